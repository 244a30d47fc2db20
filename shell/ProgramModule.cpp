// Start-up of the resident program, and the windows it is made of.
#include "shell/ProgramModule.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "countdown/CheckForm.h"
#include "countdown/TimeInput.h"
#include "countdown/TimerFrm.h"
#include "platform/system.h"
#include "settings_about/PropatyForm.h"
#include "settings_about/frmAbout.h"
#include "shell/EForm.h"
#include "shell/MenuForm.h"
#include "shell/RemoteCommands.h"

namespace vaskor {

struct Program::Owned {
  explicit Owned(Program& p)
      : menuForm(p),
        eForm(p),
        timerFrm(p),
        checkForm(p),
        timeInput(p),
        timerInput(p),
        propatyForm(p),
        about(p) {}
  Countdown countdown;  // before the windows, which show it
  MenuForm menuForm;
  EForm eForm;
  TimerFrm timerFrm;
  CheckForm checkForm;
  TimeInput timeInput;
  TimerInput timerInput;
  PropatyForm propatyForm;
  frmAbout about;
};

Program::Program(forms::Toolkit& kit)
    : toolkit(kit),
      m_owned(std::make_unique<Owned>(*this)),
      countdown(m_owned->countdown),
      menuForm(m_owned->menuForm),
      eForm(m_owned->eForm),
      timerFrm(m_owned->timerFrm),
      checkForm(m_owned->checkForm),
      timeInput(m_owned->timeInput),
      timerInput(m_owned->timerInput),
      propatyForm(m_owned->propatyForm),
      about(m_owned->about) {}

Program::~Program() = default;

void Main(Program& program) {
  const bool cornerButton = ReadSetting("ExitButton", "Visible") != "0";
  if (cornerButton) program.eForm.Show();

  program.menuForm.Load();
  forms::NativeWindow& menu = program.menuForm.Window();
  // The command line reaches this copy from now on.
  ServeCommands(program);

  TrayIconRecord record{};
  record.cbSize = sizeof(TrayIconRecord);
  record.hWnd = menu.Handle();
  record.uID = 1;
  record.uFlags = kNifMessage | kNifIcon | kNifTip;
  record.uCallbackMessage = kTrayCallbackMessage;
  record.hIcon = menu.IconHandle();
  // "Vaskie", one NUL, then spaces to the end of the 64-byte field.
  std::memset(record.szTip, ' ', sizeof record.szTip);
  std::memcpy(record.szTip, "Vaskie", 6);
  record.szTip[6] = '\0';
  TrayIconData = record;

  ApiResult = program.toolkit.ShellNotifyIcon(kNimAdd, TrayIconData);
  // A status-notifier host shows this menu by itself; its sleep items are asked for again each
  // time it opens.
  program.toolkit.SetTrayMenu(TrayIconData, MenuForm::Available(MenuForm::MainMenu()));
  if (ApiResult == 0) {
    // No notification area took the icon: without the corner button nothing would be left to
    // reach the menu, or to end the program, until one appears (the icon then comes by itself).
    program.menuForm.MsgBox(kNoTray, kAppTitle, forms::kMbOk | forms::kMbIconWarning);
    if (!cornerButton) program.eForm.Show();
  }
}

int RunProgram(forms::Toolkit& toolkit) {
  // A second copy would put a second icon in the tray and a second button in the corner.
  if (platform::Sys().ClaimSessionCopy() == platform::SessionCopy::AnotherRunning) {
    toolkit.MessageBox(nullptr, kAlreadyRunning, kAppTitle,
                       forms::kMbOk | forms::kMbIconInformation);
    return 0;
  }
  Program program(toolkit);
  Main(program);
  const int result = toolkit.Run();
  // Nothing reaches the windows once they are gone.
  platform::Sys().ServeCommands({});
  program.countdown.TellChangesTo({});
  return result;
}

}  // namespace vaskor
