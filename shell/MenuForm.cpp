// MenuForm: the hidden main window, the main menu and its commands, the tray callback and the
// exit sequence.
#include "shell/MenuForm.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "core/schedule.h"
#include "core/shutdown.h"
#include "core/state.h"
#include "countdown/CheckForm.h"
#include "countdown/TimeInput.h"
#include "countdown/TimerFrm.h"
#include "platform/system.h"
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

void MenuForm::OnMouseDown(const std::string& control, int button, float x, float y) {
  if (control.empty()) Form_MouseDown(button, 0, x, y);
}

void MenuForm::Form_MouseDown(int button, int, float x, float) {
  if ((button & forms::kMiddleButton) == 0) return;
  // The shell's callback carries the mouse message where the toolkit reads a position.
  const long twips = std::lrint(x);
  const long factor = std::lrint(static_cast<float>(Kit().TwipsPerPixelX()));
  if (factor == 0) return;
  const long message = twips / factor;
  if (message == kTrayLeftDown) {
    PopupMenu(Window(), MnuWinExit());
  } else if (message == kTrayRightDown) {
    PopupMenu(Window(), MainMenu());
  }
}

void MenuForm::ClockPreset(int h, int m) {
  TargetTime = ClockPresetTarget(ClockNow(), h, m);
  StartCountdown();
}

void MenuForm::DurationPreset(int minutes) {
  TargetTime = DurationPresetTarget(ClockNow(), minutes);
  StartCountdown();
}

void MenuForm::StartCountdown() {
  m_program.timerFrm.NewTarget();
  m_program.timerFrm.Show();
}

void MenuForm::MnuWinExit_Nomal_Click() { ShutdownNormal(RefusalReporter(*this)); }
void MenuForm::MnuWinExit_Strong_Click() { ShutdownForced(RefusalReporter(*this)); }
void MenuForm::MnuWinExit_Reboot_Click() { RebootSystem(RefusalReporter(*this)); }
void MenuForm::MnuWinExit_Sleep_Click() { AskToSleep(TimerAction::Sleep); }
void MenuForm::MnuWinExit_Hibernate_Click() { AskToSleep(TimerAction::Hibernate); }

void MenuForm::AskToSleep(TimerAction action) {
  // A running countdown's hold on the system would stand in the way of the sleep.
  m_program.timerFrm.LetGoForSleep();
  SleepSystem(action, [this, action](const ExitRefusal& refusal) {
    m_program.timerFrm.SleepAnswered();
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
  TargetTime = MidnightPresetTarget(ClockNow());
  StartCountdown();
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

void MenuForm::about_Click() { m_program.about.Show(); }
void MenuForm::MnuPropaty_Click() { m_program.propatyForm.ShowModal(); }

void MenuForm::MnuExit_Click() {
  m_exited = true;
  m_program.timerFrm.Close();
  m_program.eForm.Close();
  m_program.propatyForm.Close();
  m_program.checkForm.Close();
  m_program.timeInput.Close();
  m_program.timerInput.Close();
  m_program.about.Close();
  Close();
  ApiResult = Kit().ShellNotifyIcon(kNimDelete, TrayIconData);
}

}  // namespace vaskor
