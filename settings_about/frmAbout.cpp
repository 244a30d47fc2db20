// frmAbout: the About window. The only window that reports a failure: when the
// system-information tool cannot be found or started.
#include "settings_about/frmAbout.h"

#include "platform/system.h"
#include "vaskor_version.h"

namespace vaskor {
namespace {

using forms::Kind;
constexpr forms::Rgb kBlack{0, 0, 0};

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "frmAbout",
    .caption = "",
    .border = forms::Border::FixedDialog,
    .minButton = false,
    .maxButton = false,
    .showInTaskbar = false,
    .clientWidth = 5730,
    .clientHeight = 3555,
    .clientPosition = forms::Point{2340, 1935},
    .controls =
        {
            {.name = "cmdOK", .kind = Kind::CommandButton, .text = "OK",
             .rect = {4260, 2625, 1310, 345}, .tabIndex = 0, .isDefault = true,
             .isCancel = true},
            {.name = "picIcon", .kind = Kind::PictureBox, .rect = {240, 240, 540, 540},
             .tabIndex = 1, .picture = forms::Picture::ProgramIcon32, .sunkenBorder = true},
            {.name = "cmdSysInfo", .kind = Kind::CommandButton, .text = "ｼｽﾃﾑ情報(&S)...",
             .rect = {4260, 3075, 1310, 345}, .tabIndex = 2},
            {.name = "lblDisclaimer", .kind = Kind::Label,
             .text = "警告: 著作権は作者にあります。改変したものの配布を禁じます。"
                     "本ソフトウェアは無保証です。使用による損害に作者は責任を負いません。",
             .rect = {240, 2625, 3870, 825}, .tabIndex = 3, .foreColor = kBlack, .wrap = true},
            {.name = "lblTitle", .kind = Kind::Label, .rect = {1050, 240, 3885, 480},
             .tabIndex = 4, .foreColor = kBlack},
            {.name = "lblVersion", .kind = Kind::Label, .rect = {1050, 780, 3885, 225},
             .tabIndex = 5},
            {.name = "Copy", .kind = Kind::Label,
             .text = "Copyright (C) 2026 Vaskor Project. All rights reserved.",
             .rect = {120, 1200, 5535, 255}, .tabIndex = 6, .align = forms::Align::Center},
            {.name = "Line1(1)", .kind = Kind::Line, .rect = {90, 1678, 5654, 1672},
             .foreColor = forms::Rgb{128, 128, 128}, .lineWidth = 1},
            {.name = "Line1(0)", .kind = Kind::Line, .rect = {105, 1680, 5654, 1680},
             .foreColor = forms::Rgb{255, 255, 255}, .lineWidth = 2},
            {.name = "HP", .kind = Kind::CommandButton, .text = "https://www.example.jp/vaskor/",
             .rect = {480, 1800, 4815, 375}, .tabIndex = 7},
            {.name = "Mail", .kind = Kind::CommandButton, .text = "mailto:vaskor@example.jp",
             .rect = {480, 2160, 4815, 375}, .tabIndex = 8},
        },
};
// clang-format on

}  // namespace

// Fills in what kDesign leaves blank: the window's caption and the texts of lblVersion and
// lblTitle. A label renamed in the table must be renamed here too, since both are found by name.
void frmAbout::Form_Load() {
  Window().SetCaption(std::string(kAppTitle) + "のﾊﾞｰｼﾞｮﾝ情報");
  // Major, minor and the fourth part, the revision: the form the window always showed.
  SetText("lblVersion", "ﾊﾞｰｼﾞｮﾝ " + std::to_string(VASKOR_VERSION_MAJOR) + "." +
                            std::to_string(VASKOR_VERSION_MINOR) + "." +
                            std::to_string(VASKOR_VERSION_TWEAK));
  SetText("lblTitle", kAppTitle);
}

// cmdOK is marked both isDefault and isCancel in kDesign, so this one handler serves to confirm
// and to dismiss; there is nothing to save or undo.
void frmAbout::cmdOK_Click() { Close(); }
// The box appears only when the call returns false, and the About window stays open either way.
void frmAbout::cmdSysInfo_Click() {
  if (!platform::Sys().OpenSystemInformation()) {
    MsgBox(kSysInfoUnavailable, kAppTitle, forms::kMbOk);
  }
}
void frmAbout::HP_Click() { OpenLink("HP"); }
void frmAbout::Mail_Click() { OpenLink("Mail"); }

// The button's own caption is the target: HP_Click passes "HP", Text("HP") returns the text shown
// on that button, and that text is what gets opened. Editing a link's caption in kDesign therefore
// changes where it leads, so it has to stay a complete address with its scheme, not a friendly
// label.
void frmAbout::OpenLink(const std::string& control) {
  platform::System& sys = platform::Sys();
  sys.ShellExecute("open", Text(control), "", sys.CurrentDirectory(), platform::kSwShowNormal);
}

namespace {
// Pairs a control's name in kDesign with its handler. The names are plain strings, so the compiler
// does not notice a mismatch. The handlers have to be public for their addresses to be taken here,
// outside the class; OpenLink, reached only through two of them, can stay private.
const forms::Handler<frmAbout> kClicks[] = {{"cmdOK", &frmAbout::cmdOK_Click},
                                            {"cmdSysInfo", &frmAbout::cmdSysInfo_Click},
                                            {"HP", &frmAbout::HP_Click},
                                            {"Mail", &frmAbout::Mail_Click}};
}  // namespace

// Only the toolkit is taken from program; no reference to it is kept, as no handler here reaches
// another window.
frmAbout::frmAbout(Program& program) : Form(program.toolkit, kDesign) { HandleClicks(kClicks); }

}  // namespace vaskor
