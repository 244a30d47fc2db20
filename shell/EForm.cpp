// EForm: the corner exit button. A left click asks for the shutdown in the mode of
// ExitButton/Doing at once; a right press pops up the main menu.
#include "shell/EForm.h"

#include "core/shutdown.h"
#include "core/state.h"
#include "shell/MenuForm.h"

namespace vaskor {
namespace {

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "EForm",
    .caption = "Form1",
    .border = forms::Border::None,
    .showInTaskbar = false,
    .guardsPresses = true,
    .clientWidth = 240,
    .clientHeight = 210,
    .controls =
        {
            {.name = "ExitPic",
             .kind = forms::Kind::PictureBox,
             .rect = {0, 0, 240, 210},
             .picture = forms::Picture::CornerButton},
        },
};
// clang-format on

}  // namespace

void EForm::Form_Load() {
  // The window is exactly the picture, flush with the screen's top-right corner.
  const forms::Rect picture = Window().ControlRect("ExitPic");
  Window().Resize(picture.width, picture.height);
  Window().Move(Kit().ScreenLeft() + Kit().ScreenWidth() - picture.width, Kit().ScreenTop());
  ApiResult = Window().SendToBottom();
}

void EForm::ExitPic_Click() {
  ShutdownByMode("ExitButton", RefusalReporter(*this));
  // A refusal box owned by the button raised the button with it when it took activation.
  if (IsOpen()) ApiResult = Window().SendToBottom();
}

void EForm::ExitPic_MouseDown(int button, int, float, float) {
  if (button == forms::kRightButton) {
    m_program.menuForm.PopupMenu(Window(), MenuForm::MainMenu());
    // The pop-up raised the button with its owner; above a maximized window's close box it
    // would take the next flick to the corner for a shutdown.
    if (IsOpen()) ApiResult = Window().SendToBottom();
  }
}

namespace {
const forms::Handler<EForm> kClicks[] = {{"ExitPic", &EForm::ExitPic_Click}};
}  // namespace

EForm::EForm(Program& program) : Form(program.toolkit, kDesign), m_program(program) {
  HandleClicks(kClicks);
}

void EForm::OnMouseDown(const std::string& control, int button, float x, float y) {
  if (control == "ExitPic") ExitPic_MouseDown(button, 0, x, y);
}

}  // namespace vaskor
