// CheckForm: redraws bar and number every 100 ms from the confirmation values; closes itself
// when the countdown was stopped; "キャンセル" stops the countdown.
#include "countdown/CheckForm.h"

#include "core/countdown.h"
#include "core/schedule.h"
#include "core/shutdown.h"
#include "countdown/TimerFrm.h"
#include "platform/system.h"

namespace vaskor {
namespace {

constexpr forms::Rgb kBlue{0, 0, 255};
constexpr forms::Rgb kBlack{0, 0, 0};

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "CheckForm",
    .caption = "確認",
    .border = forms::Border::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .showInTaskbar = true,
    // It opens by itself during the last 30 seconds: over everything, but an open menu and
    // the window being typed in keep the activation and the keys.
    .activateOnShow = false,
    .staysOnTop = true,
    .clientWidth = 4680,
    .clientHeight = 1770,
    .controls =
        {
            {.name = "Label1",
             .kind = forms::Kind::Label,
             .text = kShutdownSentence,
             .rect = {240, 120, 4215, 495},
             .tabIndex = 1,
             .align = forms::Align::Center,
             .font = forms::Font{"ＭＳ Ｐゴシック", 18, forms::kShiftJisCharset}},
            {.name = "PictureBar",
             .kind = forms::Kind::PictureBox,
             .rect = {240, 720, 4215, 375},
             .tabIndex = 0,
             .foreColor = kBlue,
             .backColor = forms::Rgb{255, 255, 255},
             .fillColor = kBlue,
             .sunkenBorder = true},
            {.name = "NG",
             .kind = forms::Kind::CommandButton,
             .text = "キャンセル",
             .rect = {1440, 1200, 1815, 495},
             .tabIndex = 2},
        },
    .timers = {{.name = "TimerRepaint", .intervalMs = 100, .enabled = false}},
};
// clang-format on

}  // namespace

void CheckForm::Form_Load() {
  // The sentence says what the end of the countdown will do.
  switch (m_program.countdown.Action()) {
    case TimerAction::Sleep:
      SetText("Label1", kSleepSentence);
      break;
    case TimerAction::Hibernate:
      SetText("Label1", kHibernateSentence);
      break;
    case TimerAction::Shutdown:
      SetText("Label1", platform::Sys().SystemName() +
                            (m_program.countdown.End() == PlanEnd::Reboot ? "を再起動します。"
                                                                         : "を終了します。"));
      break;
  }
  Window().SetTimerEnabled("TimerRepaint", true);
  m_program.countdown.ConfirmationShown(ReadClocks());
}

void CheckForm::Form_QueryUnload(bool&, int) {
  if (IsOpen()) Window().SetTimerEnabled("TimerRepaint", false);
  m_program.countdown.ConfirmationGone();
}

void CheckForm::NG_Click() {
  // The stop question decides: answered no, the countdown goes on and this window with it.
  m_program.timerFrm.Close();
  if (m_program.countdown.Stopped()) Close();
}

void CheckForm::TimerRepaint_Timer() {
  if (m_program.countdown.Stopped()) {
    Close();
    return;
  }
  forms::Surface& bar = Window().Drawing("PictureBar");
  bar.SetForeColor(kBlue);
  bar.Clear();
  const int s = m_program.countdown.SecondsFigure(ClockNow());
  // The box reaches down to the window's height; the picture box clips it to its own.
  bar.Box(0, 0, BarWidth(bar.ScaleWidth(), s), static_cast<float>(Design().clientHeight));
  bar.SetForeColor(kBlack);
  const std::string number = NumberText(s);
  const TextPoint at = NumberPosition(bar.ScaleWidth(), bar.ScaleHeight(), bar.TextWidth(number),
                                      bar.TextHeight(number));
  bar.SetCurrentPos(at.x, at.y);
  bar.Print(number);
}

namespace {
const forms::Handler<CheckForm> kClicks[] = {{"NG", &CheckForm::NG_Click}};
const forms::Handler<CheckForm> kTimers[] = {{"TimerRepaint", &CheckForm::TimerRepaint_Timer}};
}  // namespace

CheckForm::CheckForm(Program& program) : Form(program.toolkit, kDesign), m_program(program) {
  HandleClicks(kClicks);
  HandleTimers(kTimers);
}

}  // namespace vaskor
