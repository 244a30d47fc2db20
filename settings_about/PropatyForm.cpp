// PropatyForm: whether the corner exit button is shown (from the next start), which shutdown
// mode the corner button requests, and what the countdown does when it ends (a shutdown in
// one of the two modes, a sleep or a hibernation).
#include "settings_about/PropatyForm.h"

#include "core/settings.h"
#include "core/shutdown.h"
#include "core/state.h"
#include "platform/system.h"

namespace vaskor {
namespace {

using forms::Kind;
constexpr forms::Rgb kRed{255, 0, 0};
// The timer frame holds two more options than the corner button's: it, the window and the
// buttons below it are taller by their two rows.
constexpr int kTimerRows = 2 * 480;

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "PropatyForm",
    .caption = "Vaskor  -Propaty-",
    .border = forms::Border::FixedDialog,
    .minButton = false,
    .maxButton = false,
    .showInTaskbar = false,
    .clientWidth = 5775,
    .clientHeight = 2715 + kTimerRows,
    .controls =
        {
            {.name = "BFrame", .kind = Kind::Frame, .rect = {240, 360, 2415, 1455},
             .tabIndex = 0},
            {.name = "ExitButton_Vi", .kind = Kind::CheckBox, .text = "右上に終了ボタンを表示",
             .rect = {360, 360, 2175, 180}, .tabIndex = 1},
            {.name = "Cmd_OK", .kind = Kind::CommandButton, .text = "OK",
             .rect = {120, 2160 + kTimerRows, 1455, 495}, .tabIndex = 2, .isDefault = true},
            {.name = "Cmd_NG", .kind = Kind::CommandButton, .text = "キャンセル",
             .rect = {1680, 2160 + kTimerRows, 1455, 495}, .tabIndex = 3, .isCancel = true},
            {.name = "ExitButton_Do1", .kind = Kind::OptionButton, .text = "通常終了",
             .rect = {240, 360, 1095, 375}, .container = "BFrame", .tabIndex = 4,
             .enabled = false},
            {.name = "ExitButton_Do2", .kind = Kind::OptionButton, .text = "強制終了",
             .rect = {240, 840, 1095, 375}, .container = "BFrame", .tabIndex = 5,
             .enabled = false},
            {.name = "Label1", .kind = Kind::Label, .text = "NTでは使用不可",
             .rect = {1320, 360, 735, 375}, .container = "BFrame", .tabIndex = 6,
             .foreColor = kRed},
            {.name = "TFrame", .kind = Kind::Frame, .text = "タイマー",
             .rect = {2880, 360, 2415, 1455 + kTimerRows}, .tabIndex = 7},
            {.name = "TimerE_Do1", .kind = Kind::OptionButton, .text = "通常終了",
             .rect = {240, 360, 1095, 375}, .container = "TFrame", .tabIndex = 8},
            {.name = "TimerE_Do2", .kind = Kind::OptionButton, .text = "強制終了",
             .rect = {240, 840, 1095, 375}, .container = "TFrame", .tabIndex = 9},
            {.name = "Label2", .kind = Kind::Label, .text = "NTでは使用不可",
             .rect = {1320, 360, 735, 375}, .container = "TFrame", .tabIndex = 10,
             .foreColor = kRed},
            {.name = "TimerE_Do3", .kind = Kind::OptionButton, .text = "スリープ",
             .rect = {240, 1320, 1095, 375}, .container = "TFrame", .tabIndex = 11},
            {.name = "TimerE_Do4", .kind = Kind::OptionButton, .text = "休止状態",
             .rect = {240, 1800, 1095, 375}, .container = "TFrame", .tabIndex = 12},
            // Below the corner button's frame, beside the taller timer frame.
            {.name = "LoginStart", .kind = Kind::CheckBox, .text = "ログイン時に起動する",
             .rect = {240, 2040, 2415, 255}, .tabIndex = 13},
        },
};
// clang-format on

}  // namespace

void PropatyForm::EnableExitButtonModes(bool enabled) {
  Window().SetEnabled("ExitButton_Do1", enabled);
  Window().SetEnabled("ExitButton_Do2", enabled);
}

void PropatyForm::Form_Load() {
  m_readFailure = SettingsReadFailure();
  // The start at login is the system's own setting, not VSK.INI's: shown as it is there.
  m_startsAtLogin = platform::Sys().StartsAtLogin();
  Window().SetValue("LoginStart", m_startsAtLogin);
  ShowChoices();
  if (!m_readFailure.empty()) ReportSettingsReadFailure(*this, m_readFailure);
}

void PropatyForm::ShowChoices() {
  forms::NativeWindow& w = Window();
  // Each pair shows what its requests do: the forced shutdown exactly for "False".
  const std::string exitMode = ReadSetting("ExitButton", "Doing");
  w.SetValue(exitMode == "False" ? "ExitButton_Do2" : "ExitButton_Do1", true);
  const std::string timerMode = ReadSetting("Timer", "Doing");
  switch (TimerActionSetting()) {
    case TimerAction::Sleep:
      w.SetValue("TimerE_Do3", true);
      break;
    case TimerAction::Hibernate:
      w.SetValue("TimerE_Do4", true);
      break;
    case TimerAction::Shutdown:
      w.SetValue(timerMode == "False" ? "TimerE_Do2" : "TimerE_Do1", true);
      break;
  }

  const bool visible = ReadSetting("ExitButton", "Visible") != "0";
  w.SetValue("ExitButton_Vi", visible);
  EnableExitButtonModes(visible);

  // The notes tell of the NT family's limit on the modes; where it does not hold they would
  // only puzzle.
  if (!platform::Sys().HasNtShutdownLimit()) {
    w.SetText("Label1", "");
    w.SetText("Label2", "");
  }
}

void PropatyForm::ExitButton_Vi_Click() { EnableExitButtonModes(Window().Value("ExitButton_Vi")); }

void PropatyForm::Cmd_OK_Click() {
  if (!m_readFailure.empty() && SettingsReadFailure().empty() && SettingsFileExists()) {
    // The window shows the defaults, not what the file holds now: written unasked, they would
    // take the user's choices away.
    const std::string question =
        std::string(kReadableAgain) + "\n\n" + SettingsPath() + "\n\n" + kOverwriteQuestion;
    const int answer = MsgBox(question, kAppTitle,
                              forms::kMbYesNo | forms::kMbIconQuestion | forms::kMbDefButton2);
    m_readFailure.clear();
    if (!IsOpen()) return;
    if (answer != forms::kIdYes) {
      ShowChoices();
      return;
    }
  }
  forms::NativeWindow& w = Window();
  const TimerAction action = w.Value("TimerE_Do3")   ? TimerAction::Sleep
                             : w.Value("TimerE_Do4") ? TimerAction::Hibernate
                                                     : TimerAction::Shutdown;
  // Doing is written whatever the action, for a program that knows no Action: with a sleep
  // chosen it keeps the shutdown mode the file held.
  const bool timerForced = action == TimerAction::Shutdown
                               ? !w.Value("TimerE_Do1")
                               : ReadSetting("Timer", "Doing") == "False";
  std::optional<std::string> actionText;
  if (action != TimerAction::Shutdown) actionText = TimerActionText(action);
  // All or none: a write that fails puts back the ones before it.
  bool partly = false;
  ApiResult = WriteSettings(
      {
          {"ExitButton", "Visible", w.Value("ExitButton_Vi") ? "1" : "0"},
          {"ExitButton", "Doing", w.Value("ExitButton_Do1") ? "True" : "False"},
          {"Timer", "Doing", timerForced ? "False" : "True"},
          {"Timer", "Action", actionText},
      },
      &partly);
  // The start at login is written apart from the file: a failure of either loses nothing of
  // the other.
  const bool loginWritten = WriteStartAtLogin(w.Value("LoginStart"));
  if (ApiResult == 0) {
    // The user's choices stay on the screen: they may free the file and press OK again.
    ReportSettingsWriteFailure(*this, partly ? kSettingsPartlyWritten : nullptr);
    return;
  }
  if (loginWritten && IsOpen()) Close();
}

bool PropatyForm::WriteStartAtLogin(bool on) {
  if (on == m_startsAtLogin) return true;
  std::string why;
  if (platform::Sys().SetStartAtLogin(on, &why)) {
    m_startsAtLogin = on;
    return true;
  }
  MsgBox(std::string(on ? kLoginStartFailed : kLoginStopFailed) + "\n\n" + why, kAppTitle,
         forms::kMbOk | forms::kMbIconWarning);
  return false;
}

void PropatyForm::Cmd_NG_Click() { Close(); }

namespace {
const forms::Handler<PropatyForm> kClicks[] = {{"ExitButton_Vi", &PropatyForm::ExitButton_Vi_Click},
                                               {"Cmd_OK", &PropatyForm::Cmd_OK_Click},
                                               {"Cmd_NG", &PropatyForm::Cmd_NG_Click}};
}  // namespace

PropatyForm::PropatyForm(Program& program) : Form(program.toolkit, kDesign) {
  HandleClicks(kClicks);
}

}  // namespace vaskor
