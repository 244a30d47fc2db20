// MenuForm: the hidden main window, the main menu and its commands, the tray callback and the
// exit sequence.
#include "shell/MenuForm.h"

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "core/schedule.h"
#include "core/shutdown.h"
#include "core/countdown.h"
#include "core/state.h"
#include "countdown/CheckForm.h"
#include "countdown/ProcessInput.h"
#include "countdown/QuietInput.h"
#include "countdown/TimeInput.h"
#include "countdown/TimerFrm.h"
#include "platform/system.h"
#include "platform/work.h"
#include "settings_about/PropatyForm.h"
#include "settings_about/frmAbout.h"
#include "shell/EForm.h"

namespace vaskor {

TrayIconRecord TrayIconData{};

namespace {

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "MenuForm",
    .caption = "Menu",
    .border = forms::Border::FixedSingle,
    .showInTaskbar = false,
    .neverShown = true,
    .clientWidth = 1680,
    .clientHeight = 1020,
    .icon = forms::WindowIcon::Tray,
};
// clang-format on

// The main menu and the command of each item, in one table: the pop-up is made from it and a
// chosen item's name finds its command in it.
struct Entry {
  const char* name;
  const char* caption;
  void (MenuForm::*command)() = nullptr;
  std::vector<Entry> items = {};
};

using M = MenuForm;
// The design table stands as the designer laid it out.
// clang-format off
const Entry kMenu{
    "MainMenu",
    "MainMenu",
    nullptr,
    {
        {"MnuWinExit",
         "Windowsの終了",
         nullptr,
         {
             {"MnuWinExit_Nomal", "通常終了", &M::MnuWinExit_Nomal_Click},
             {"MnuWinExit_Strong", "強制終了", &M::MnuWinExit_Strong_Click},
             {"MnuWinExit_Reboot", "再起動", &M::MnuWinExit_Reboot_Click},
             {"hifn1", "-"},
             {"MnuWinExit_Sleep", "スリープ", &M::MnuWinExit_Sleep_Click},
             {"MnuWinExit_Hibernate", "休止状態", &M::MnuWinExit_Hibernate_Click},
         }},
        {"MnuMinExit",
         "時間で終了",
         nullptr,
         {
             {"MnuMinExit_755", "７時５５分", &M::MnuMinExit_755_Click},
             {"MnuMinExit_900", "９時", &M::MnuMinExit_900_Click},
             {"MnuMinExit_1200", "１２時", &M::MnuMinExit_1200_Click},
             {"MnuMinExit_1300", "１３時", &M::MnuMinExit_1300_Click},
             {"MnuMinExit_1700", "１７時", &M::MnuMinExit_1700_Click},
             {"MnuMinExit_2300", "２３時", &M::MnuMinExit_2300_Click},
             {"MnuMinExit_2400", "２４時", &M::MnuMinExit_2400_Click},
             {"haifn2", "-"},
             {"MnuMinExit_Get", "指定時に", &M::MnuMinExit_Get_Click},
         }},
        {"MnuTimeExit",
         "時間後の終了",
         nullptr,
         {
             {"MnuTimeExit_180", "３時間後", &M::MnuTimeExit_180_Click},
             {"MnuTimeExit_60", "１時間後", &M::MnuTimeExit_60_Click},
             {"MnuTimeExit_45", "４５分後", &M::MnuTimeExit_45_Click},
             {"MnuTimeExit_30", "３０分後", &M::MnuTimeExit_30_Click},
             {"MnuTimeExit_15", "１５分後", &M::MnuTimeExit_15_Click},
             {"MnuTimeExit_10", "１０分後", &M::MnuTimeExit_10_Click},
             {"MnuTimeExit_3", "３分後", &M::MnuTimeExit_3_Click},
             {"hifn3", "-"},
             {"MnuTimeExit_Get", "指定時間後", &M::MnuTimeExit_Get_Click},
         }},
        {"MnuWorkExit",
         "作業の後で終了",
         nullptr,
         {
             {"MnuWorkExit_Process", "プログラムの終了後...", &M::MnuWorkExit_Process_Click},
             {"MnuWorkExit_Quiet", "パソコンが静かになったら...", &M::MnuWorkExit_Quiet_Click},
         }},
        {"hifn", "-"},
        {"about", "About.", &M::about_Click},
        {"MnuPropaty", "設定", &M::MnuPropaty_Click},
        {"MnuExit", "常駐終了", &M::MnuExit_Click},
    }};

forms::MenuItem MenuOf(const Entry& entry) {
  forms::MenuItem item{entry.name, entry.caption, {}};
  for (const Entry& child : entry.items) item.items.push_back(MenuOf(child));
  return item;
}
// clang-format on

const Entry* FindEntry(const Entry& entry, const std::string& name) {
  if (entry.command != nullptr && name == entry.name) return &entry;
  for (const Entry& child : entry.items) {
    if (const Entry* found = FindEntry(child, name)) return found;
  }
  return nullptr;
}

const forms::MenuItem kMainMenu = MenuOf(kMenu);

// The items that only some systems can do, and what they ask of the system.
struct Optional {
  const char* name;
  platform::SleepKind kind;
};
constexpr Optional kOptional[] = {{"MnuWinExit_Sleep", platform::SleepKind::Sleep},
                                  {"MnuWinExit_Hibernate", platform::SleepKind::Hibernate}};

void Grey(forms::MenuItem& item, const bool (&can)[std::size(kOptional)]) {
  for (std::size_t i = 0; i < std::size(kOptional); ++i) {
    if (item.name == kOptional[i].name) item.enabled = can[i];
  }
  for (forms::MenuItem& child : item.items) Grey(child, can);
}

}  // namespace

MenuForm::MenuForm(Program& program) : Form(program.toolkit, kDesign), m_program(program) {}

MenuForm::~MenuForm() {
  if (platform::System* system = platform::InstalledSystem()) system->WatchSleepAbility({});
}

void MenuForm::Form_Load() {
  // Asked now, so that the first menu has an answer to show; a menu never waits for one.
  platform::Sys().WatchSleepAbility([this] { SleepAbilityChanged(); });
  platform::Sys().AskSleepAbility();
}

void MenuForm::SleepAbilityChanged() {
  if (m_openMenu) Kit().UpdatePopupMenu(Available(*m_openMenu));
  if (TrayIconData.hWnd != 0) Kit().SetTrayMenu(TrayIconData, Available(MainMenu()));
}

forms::MenuItem MenuForm::MainMenu() {
  forms::MenuItem menu = kMainMenu;
  menu.items.front().caption = platform::Sys().SystemName() + "の終了";
  // Without the system's work services there is nothing to watch with: no such submenu.
  if (platform::InstalledWork() == nullptr) {
    std::erase_if(menu.items, [](const forms::MenuItem& i) { return i.name == "MnuWorkExit"; });
  }
  return menu;
}

forms::MenuItem MenuForm::MnuWinExit() { return MainMenu().items.front(); }

forms::MenuItem MenuForm::Available(const forms::MenuItem& menu) {
  // The system's last answers: it is asked again as each menu opens (a hibernation file made
  // or removed, a policy changed), and an answer that comes while the menu is open changes it.
  bool can[std::size(kOptional)];
  for (std::size_t i = 0; i < std::size(kOptional); ++i) {
    can[i] = platform::Sys().CanSleep(kOptional[i].kind);
  }
  forms::MenuItem copy = menu;
  Grey(copy, can);
  return copy;
}

void MenuForm::OnMenuOpening() {
  Kit().SetTrayMenu(TrayIconData, Available(MainMenu()));
  platform::Sys().AskSleepAbility();
}

void MenuForm::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  const forms::MenuItem shown = Available(menu);
  const std::optional<forms::MenuItem> outer = std::exchange(m_openMenu, menu);
  platform::Sys().AskSleepAbility();
  const std::string chosen = Kit().PopupMenu(owner, shown);
  m_openMenu = outer;
  if (!chosen.empty()) RunCommand(chosen);
}

bool MenuForm::RunCommand(const std::string& item) {
  const Entry* entry = FindEntry(kMenu, item);
  if (entry == nullptr) return false;
  (this->*(entry->command))();
  return true;
}

void MenuForm::TrayIcon_Event(const forms::TrayEvent& event) {
  if (event.action != forms::TrayAction::Press) return;
  if (event.button == forms::TrayButton::Left) {
    PopupMenu(Window(), MnuWinExit());
  } else if (event.button == forms::TrayButton::Right) {
    PopupMenu(Window(), MainMenu());
  }
}

void MenuForm::Plan(const Clocks& now, ClockValue target, TargetKind kind, PlanEnd end) {
  m_program.countdown.SetTarget(now, target, kind, false, end);
  StartCountdown();
}

void MenuForm::ClockPreset(int h, int m) {
  const Clocks now = ReadClocks();
  Plan(now, ClockPresetTarget(now.wall, h, m), TargetKind::Clock);
}

void MenuForm::DurationPreset(int minutes) {
  const Clocks now = ReadClocks();
  Plan(now, DurationPresetTarget(now.wall, minutes), TargetKind::Duration);
}

void MenuForm::WaitForWork(const Clocks& now, PlanEnd end) {
  m_program.countdown.WaitForWork(now, end);
  StartCountdown();
}

void MenuForm::StartCountdown() { m_program.timerFrm.Show(); }

void MenuForm::MnuWinExit_Nomal_Click() { ShutdownNormal(RefusalReporter(*this)); }
void MenuForm::MnuWinExit_Strong_Click() { ShutdownForced(RefusalReporter(*this)); }
void MenuForm::MnuWinExit_Reboot_Click() { RebootSystem(RefusalReporter(*this)); }
void MenuForm::MnuWinExit_Sleep_Click() { AskToSleep(TimerAction::Sleep); }
void MenuForm::MnuWinExit_Hibernate_Click() { AskToSleep(TimerAction::Hibernate); }

void MenuForm::AskToSleep(TimerAction action) {
  // A running countdown's hold on the system would stand in the way of the sleep.
  m_program.countdown.LetGoForSleep();
  SleepSystem(action, [this, action](const ExitRefusal& refusal) {
    m_program.countdown.SleepAnswered();
    ReportExitRefusal(*this, refusal, action);
  });
}
void MenuForm::MnuMinExit_755_Click() { ClockPreset(7, 55); }
void MenuForm::MnuMinExit_900_Click() { ClockPreset(9, 0); }
void MenuForm::MnuMinExit_1200_Click() { ClockPreset(12, 0); }
void MenuForm::MnuMinExit_1300_Click() { ClockPreset(13, 0); }
void MenuForm::MnuMinExit_1700_Click() { ClockPreset(17, 0); }
void MenuForm::MnuMinExit_2300_Click() { ClockPreset(23, 0); }

void MenuForm::MnuMinExit_2400_Click() {
  const Clocks now = ReadClocks();
  Plan(now, MidnightPresetTarget(now.wall), TargetKind::Clock);
}

void MenuForm::MnuMinExit_Get_Click() {
  // A second choice of the item while the dialog is open only brings it to the front; the
  // outcome belongs to the command that ran it.
  if (m_program.timeInput.ShowModal() && InputAccepted && !m_exited) StartCountdown();
}

void MenuForm::MnuTimeExit_180_Click() { DurationPreset(180); }
void MenuForm::MnuTimeExit_60_Click() { DurationPreset(60); }
void MenuForm::MnuTimeExit_45_Click() { DurationPreset(45); }
void MenuForm::MnuTimeExit_30_Click() { DurationPreset(30); }
void MenuForm::MnuTimeExit_15_Click() { DurationPreset(15); }
void MenuForm::MnuTimeExit_10_Click() { DurationPreset(10); }
void MenuForm::MnuTimeExit_3_Click() { DurationPreset(3); }

void MenuForm::MnuTimeExit_Get_Click() {
  if (m_program.timerInput.ShowModal() && InputAccepted && !m_exited) StartCountdown();
}

void MenuForm::MnuWorkExit_Process_Click() {
  if (platform::InstalledWork() == nullptr) return;
  if (m_program.processInput.ShowModal() && m_program.processInput.Accepted() && !m_exited) {
    StartCountdown();
  }
}

void MenuForm::MnuWorkExit_Quiet_Click() {
  if (platform::InstalledWork() == nullptr) return;
  if (m_program.quietInput.ShowModal() && m_program.quietInput.Accepted() && !m_exited) {
    StartCountdown();
  }
}

void MenuForm::about_Click() { m_program.about.Show(); }
void MenuForm::MnuPropaty_Click() { m_program.propatyForm.ShowModal(); }

void MenuForm::MnuExit_Click() {
  // A countdown asks first; answered no, it goes on and so does the program.
  m_program.timerFrm.Close();
  if (m_program.timerFrm.IsOpen()) return;
  m_exited = true;
  m_program.eForm.Close();
  m_program.propatyForm.Close();
  m_program.checkForm.Close();
  m_program.timeInput.Close();
  m_program.timerInput.Close();
  m_program.processInput.Close();
  m_program.quietInput.Close();
  m_program.about.Close();
  Close();
  ApiResult = Kit().ShellNotifyIcon(kNimDelete, TrayIconData);
}

}  // namespace vaskor
