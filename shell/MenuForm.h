// MenuForm: the hidden main window. It owns the tray icon and its callback, the main menu and
// every menu command, and the exit of the resident program.
#pragma once

#include <optional>
#include <string>

#include "platform/form.h"
#include "platform/forms_rules.h"
#include "platform/tray.h"
#include "program/Program.h"

namespace vaskor {

// The tray record: filled once by Main, passed unchanged to the add and the delete call.
extern TrayIconRecord TrayIconData;

// The tray record's callback message (the shell's, on Windows; the other toolkits take it as
// the record's and tell the icon's events through WindowEvents::Tray).
inline constexpr std::uint32_t kTrayCallbackMessage = forms::kWmMButtonDown;

class MenuForm : public forms::Form {
 public:
  explicit MenuForm(Program& program);
  ~MenuForm() override;

  // The submenu of the shutdown itself names the installed system (platform::System).
  static forms::MenuItem MainMenu();
  static forms::MenuItem MnuWinExit();
  // A copy of menu with the items greyed that the system cannot do, as it last answered.
  static forms::MenuItem Available(const forms::MenuItem& menu);

  // Pops a menu up from owner, its sleep items greyed as the system last answered, asks the
  // system again (its answer changes the open menu), and runs the chosen item's command.
  void PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu);
  // Runs the command of the named item; false when the name is no command.
  bool RunCommand(const std::string& item);
  // The road of every scheduled plan, the presets' and the command line's: the target, then the
  // countdown's window opens, or, when open, only the target changes.
  void Plan(const Clocks& now, ClockValue target, TargetKind kind,
            PlanEnd end = PlanEnd::Setting);
  // The command line's road to a watch armed in the program's WorkWatch: the countdown waits
  // for the work, then its window opens as after the watch dialogs.
  void WaitForWork(const Clocks& now, PlanEnd end);

  // The user acted on the tray icon: a left press pops up the immediate items, a right press
  // the whole main menu; nothing else does anything.
  void TrayIcon_Event(const forms::TrayEvent& event);

  void MnuWinExit_Nomal_Click();
  void MnuWinExit_Strong_Click();
  void MnuWinExit_Reboot_Click();
  void MnuWinExit_Sleep_Click();
  void MnuWinExit_Hibernate_Click();
  void MnuMinExit_755_Click();
  void MnuMinExit_900_Click();
  void MnuMinExit_1200_Click();
  void MnuMinExit_1300_Click();
  void MnuMinExit_1700_Click();
  void MnuMinExit_2300_Click();
  void MnuMinExit_2400_Click();
  void MnuMinExit_Get_Click();
  void MnuTimeExit_180_Click();
  void MnuTimeExit_60_Click();
  void MnuTimeExit_45_Click();
  void MnuTimeExit_30_Click();
  void MnuTimeExit_15_Click();
  void MnuTimeExit_10_Click();
  void MnuTimeExit_3_Click();
  void MnuTimeExit_Get_Click();
  void MnuWorkExit_Process_Click();
  void MnuWorkExit_Quiet_Click();
  void about_Click();
  void MnuPropaty_Click();
  void MnuExit_Click();

 private:
  void OnTrayEvent(const forms::TrayEvent& event) override { TrayIcon_Event(event); }
  // Asks the system whether it can sleep, and watches its answers.
  void Form_Load() override;
  // An answer of the system changed: the open menus take it.
  void SleepAbilityChanged();
  // A choice from the main menu as a status-notifier host shows it for the tray icon.
  void OnMenuChosen(const std::string& item) override { RunCommand(item); }
  // That menu opens: its sleep items as the system answers now.
  void OnMenuOpening() override;
  void ClockPreset(int h, int m);
  void DurationPreset(int minutes);
  void StartCountdown();
  void AskToSleep(TimerAction action);

  Program& m_program;
  // The menu PopupMenu shows now, as given (before greying).
  std::optional<forms::MenuItem> m_openMenu;
  // Set by the exit command: a modal dialog that the exit closed must not start a countdown
  // when its menu command resumes.
  bool m_exited = false;
};

}  // namespace vaskor
