// Start-up, the tray icon and its callback, the main menu's commands, the corner exit button
// and the exit sequence.
#include <cstring>

#include "core/schedule.h"
#include "countdown/CheckForm.h"
#include "countdown/TimeInput.h"
#include "countdown/TimerFrm.h"
#include "program_fixture.h"
#include "settings_about/PropatyForm.h"
#include "settings_about/frmAbout.h"
#include "shell/EForm.h"

namespace vaskor::testing {
namespace {

using headless::HeadlessToolkit;

// A settings text and whether the corner button appears with it. The menu window is expected in
// either case.
struct VisibleCase {
  const char* ini;
  bool cornerButton;
};

class StartUp : public ProgramTest, public ::testing::WithParamInterface<VisibleCase> {};

// The window behind the tray icon exists but stays hidden. The first log entry shows that the
// corner button, where there is one, is made before it.
TEST_P(StartUp, ShowsTheCornerButtonUnlessVisibleIsExactlyZero) {
  // The row with no text writes no file at all, so it covers a first start without settings.
  if (*GetParam().ini) WriteIni(GetParam().ini);
  Start();
  EXPECT_EQ(Open("EForm"), GetParam().cornerButton);
  ASSERT_TRUE(Open("MenuForm"));
  EXPECT_FALSE(W("MenuForm").shown());
  EXPECT_EQ(kit.log.front(), GetParam().cornerButton ? "create EForm" : "create MenuForm");
}

// Section and key are found whatever their case, as the lower-case row shows, but the value must
// be exactly "0": 00 keeps the button.
INSTANTIATE_TEST_SUITE_P(Settings, StartUp,
                         ::testing::Values(VisibleCase{"", true},
                                           VisibleCase{"[ExitButton]\r\nVisible=1\r\n", true},
                                           VisibleCase{"[ExitButton]\r\nVisible=00\r\n", true},
                                           VisibleCase{"[exitbutton]\r\nvisible=0\r\n", false},
                                           VisibleCase{"[ExitButton]\r\nVisible=0\r\n", false}));

// The record is checked field by field as it is handed to the tray. Window and icon handles are
// compared with those of the hidden window, so the icon's events have a live window to reach.
TEST_F(StartUp, AddsTheTrayIconWithTheRecordOfTheHiddenWindow) {
  Start();
  ASSERT_EQ(kit.trayCalls.size(), 1u);
  const auto& call = kit.trayCalls[0];
  EXPECT_EQ(call.message, kNimAdd);
  const TrayIconRecord& r = call.record;
  EXPECT_EQ(r.cbSize, 88u);
  EXPECT_EQ(r.hWnd, W("MenuForm").Handle());
  EXPECT_EQ(r.uID, 1u);
  EXPECT_EQ(r.uFlags, 7u);
  EXPECT_EQ(r.uCallbackMessage, 519u);
  EXPECT_EQ(r.hIcon, W("MenuForm").IconHandle());
  EXPECT_NE(r.hIcon, 0u);
  // The string is built with the full size of the array because the tip has a terminator in its
  // middle; built from the pointer alone it would stop there. 6 characters, the terminator and 57
  // spaces make 64.
  std::string tip(r.szTip, sizeof r.szTip);
  EXPECT_EQ(tip, std::string("Vaskie") + '\0' + std::string(57, ' '));
  EXPECT_EQ(ApiResult, 1);
}

// A second copy must end before it creates anything. Comparing the whole log with one entry proves
// this for windows, and the empty list of tray calls for the icon.
TEST_F(StartUp, ASecondCopyOfTheSessionSaysSoAndEndsWithNothingShown) {
  sys.SetAnotherCopyRunning(true);
  // Queued before the run, since RunProgram returns only after the box has been answered.
  kit.Answer(forms::kIdOk);
  EXPECT_EQ(RunProgram(kit), 0);
  EXPECT_EQ(sys.copyClaims, 1);
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, "Vaskorは既に起動しています。");
  EXPECT_EQ(kit.boxes[0].title, "Vaskor");
  EXPECT_EQ(kit.boxes[0].style, forms::kMbOk | forms::kMbIconInformation);
  EXPECT_TRUE(kit.trayCalls.empty()) << "no second tray icon";
  EXPECT_EQ(kit.log, std::vector<std::string>{"box Vaskorは既に起動しています。"})
      << "no window at all, the corner button included";
}

// The claim is made once and, when it succeeds, raises no box; the corner button is then the first
// window, as without a settings file it is shown.
TEST_F(StartUp, TheOnlyCopyClaimsTheSessionBeforeItShowsAnything) {
  EXPECT_EQ(RunProgram(kit), 0);  // the headless loop returns at once
  EXPECT_EQ(sys.copyClaims, 1);
  EXPECT_TRUE(kit.boxes.empty());
  ASSERT_FALSE(kit.log.empty());
  EXPECT_EQ(kit.log.front(), "create EForm");
  EXPECT_EQ(kit.trayCalls.size(), 1u);
}

// Positions are pixels times the screen factor, here 15. The left edge is 1008 * 15 and the width
// 16 * 15, which together give 1024 * 15, the right edge of the screen.
TEST_F(StartUp, PlacesTheCornerButtonFlushTopRightAtTheBottomOfTheStack) {
  kit.SetScreen(1024, 768, 15);
  Start();
  auto& e = W("EForm");
  EXPECT_EQ(e.outer(), (forms::Rect{1008 * 15, 0, 16 * 15, 14 * 15}));
  // The button is sent to the bottom of the window stack once, so other windows can lie over it.
  // The tests of stray presses below depend on that.
  EXPECT_EQ(e.bottomCalls(), 1);
  EXPECT_TRUE(e.shown());
}

// --- the tray callback ---------------------------------------------------------------------

struct TrayCase {
  // One event from the tray and the name of the menu it must open.
  forms::TrayEvent event;
  const char* menu;  // "" when nothing pops up
};

class TrayCallback : public ProgramTest, public ::testing::WithParamInterface<TrayCase> {};

// Both menus belong to the hidden window; only the button decides which one opens.
TEST_P(TrayCallback, LeftPressShowsTheImmediateItemsRightPressTheWholeMenu) {
  Start();
  Tray(GetParam().event);
  if (*GetParam().menu == '\0') {
    EXPECT_TRUE(kit.menus.empty());
    // Ends the test here for events that open nothing, because the checks below need one recorded
    // menu.
    return;
  }
  ASSERT_EQ(kit.menus.size(), 1u);
  EXPECT_EQ(kit.menus[0].owner, "MenuForm");
  EXPECT_EQ(kit.menus[0].menu.name, GetParam().menu);
}

using forms::TrayAction;
using forms::TrayButton;
// A menu opens on the press alone. If the release or the double click opened one too, a single use
// of the icon would bring up several menus in a row.
INSTANTIATE_TEST_SUITE_P(
    Events, TrayCallback,
    ::testing::Values(TrayCase{{TrayButton::Left, TrayAction::Press}, "MnuWinExit"},
                      TrayCase{{TrayButton::Right, TrayAction::Press}, "MainMenu"},
                      TrayCase{{TrayButton::Left, TrayAction::Release}, ""},
                      TrayCase{{TrayButton::Left, TrayAction::DoubleClick}, ""},
                      TrayCase{{TrayButton::Right, TrayAction::Release}, ""},
                      TrayCase{{TrayButton::Right, TrayAction::DoubleClick}, ""},
                      TrayCase{{TrayButton::Middle, TrayAction::Press}, ""},
                      TrayCase{{TrayButton::Middle, TrayAction::Release}, ""}));

// A press on the hidden window itself is no tray event.
TEST_F(TrayCallback, OnlyTheTraysEventsPopUpAMenu) {
  // The presses go straight to the hidden window and not through the tray, with each of the three
  // buttons and at two positions.
  Start();
  for (const int button : {forms::kLeftButton, forms::kRightButton, forms::kMiddleButton}) {
    kit.Get("MenuForm").PressMouse("", button, 516.0f * 15, 0);
    kit.Get("MenuForm").PressMouse("", button, 513.0f * 15, 0);
  }
  EXPECT_TRUE(kit.menus.empty());
}

// Runs with a factor of 12 where the corner button's test has 15, so the way from a tray event to
// its menu must not depend on the scale of the screen.
TEST_F(TrayCallback, TheShortMenuAtOtherScreenFactors) {
  kit.SetScreen(1280, 1024, 12);
  Start();
  Tray(kTrayLeftDown);
  ASSERT_EQ(kit.menus.size(), 1u);
  const auto& items = kit.menus[0].menu.items;
  std::vector<std::string> captions;
  for (const auto& i : items) captions.push_back(i.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"通常終了", "強制終了", "再起動", "-", "スリープ",
                                                "休止状態"}));
}

TEST_F(TrayCallback, TheWholeMenuHasItsTreeInDisplayOrder) {
  // The tree is read without starting the program, so these are the texts as designed, before a
  // system name is put into the first one.
  const forms::MenuItem& menu = MenuForm::MainMenu();
  std::vector<std::string> top;
  for (const auto& i : menu.items) top.push_back(i.caption);
  EXPECT_EQ(top, (std::vector<std::string>{"Windowsの終了", "時間で終了", "時間後の終了", "-",
                                           "About.", "設定", "常駐終了"}));
  // The submenus are taken by position, items 1 and 2 of the order checked above; moving an entry
  // in the main menu shifts both.
  std::vector<std::string> clock, after;
  for (const auto& i : menu.items[1].items) clock.push_back(i.caption);
  for (const auto& i : menu.items[2].items) after.push_back(i.caption);
  EXPECT_EQ(clock, (std::vector<std::string>{"７時５５分", "９時", "１２時", "１３時", "１７時",
                                             "２３時", "２４時", "-", "指定時に"}));
  EXPECT_EQ(after, (std::vector<std::string>{"３時間後", "１時間後", "４５分後", "３０分後",
                                             "１５分後", "１０分後", "３分後", "-", "指定時間後"}));
}

// The shutdown submenu and the confirmation name the system that the program shuts down.
struct NameCase {
  // The name the system reports and the two texts built from it, the submenu's caption and the
  // line in the confirmation window.
  const char* system;
  const char* submenu;
  const char* confirmation;
};

class SystemName : public ProgramTest, public ::testing::WithParamInterface<NameCase> {};

// One name has to reach three places: the menu handed to the tray at the start, the menu that pops
// up, and the confirmation window.
TEST_P(SystemName, TheMenusAndTheConfirmationNameTheSystem) {
  // Set before the start, because the tray's menu already carries the name when Start returns.
  sys.SetSystemName(GetParam().system);
  Start();
  ASSERT_TRUE(kit.trayMenu.has_value());
  EXPECT_EQ(kit.trayMenu->items.at(0).caption, GetParam().submenu);
  Tray(kTrayRightDown);
  ASSERT_EQ(kit.menus.size(), 1u);
  EXPECT_EQ(kit.menus[0].menu.items.at(0).name, "MnuWinExit");
  EXPECT_EQ(kit.menus[0].menu.items.at(0).caption, GetParam().submenu);
  // The items under it keep their texts.
  EXPECT_EQ(kit.menus[0].menu.items.at(0).items.at(1).caption, "強制終了");

  Menu("MnuTimeExit_3");
  // Moves 151 of the 180 seconds on, leaving 29. That is inside the last 30 seconds, in which the
  // confirmation window is up.
  Second(3 * 60 - 29);
  ASSERT_TRUE(Open("CheckForm"));
  EXPECT_EQ(W("CheckForm").Text("Label1"), GetParam().confirmation);
}

INSTANTIATE_TEST_SUITE_P(Systems, SystemName,
                         ::testing::Values(NameCase{"Windows", "Windowsの終了",
                                                    "Windowsを終了します。"},
                                           NameCase{"コンピューター", "コンピューターの終了",
                                                    "コンピューターを終了します。"}));

// --- menu commands -------------------------------------------------------------------------

struct ImmediateCase {
  // A menu item and the request it makes.
  const char* item;
  PowerRequest request;
};

class ImmediateItems : public ProgramTest, public ::testing::WithParamInterface<ImmediateCase> {};

// The file asks for the forced mode in both sections, so the row that expects an ordinary request
// proves that these items do not read it. No question is asked and no countdown window opens.
TEST_P(ImmediateItems, RequestAtOnceWhateverTheSettingsSay) {
  WriteIni("[ExitButton]\r\nDoing=False\r\n[Timer]\r\nDoing=False\r\n");
  Start();
  // The choice is queued first, as the menu is shown and answered within the tray event that
  // follows.
  kit.Choose(GetParam().item);
  Tray(kTrayLeftDown);
  ASSERT_EQ(sys.exitCalls.size(), 1u);
  EXPECT_EQ(sys.exitCalls[0].request, GetParam().request);
  EXPECT_TRUE(kit.boxes.empty());
  EXPECT_FALSE(Open("TimerFrm"));
}

INSTANTIATE_TEST_SUITE_P(Items, ImmediateItems,
                         ::testing::Values(ImmediateCase{"MnuWinExit_Nomal", kOrdinary},
                                           ImmediateCase{"MnuWinExit_Strong", kForced},
                                           ImmediateCase{"MnuWinExit_Reboot", kRestart}));

// The expected target is an offset from midnight of the day the item is chosen, so values from
// 86400 up lie on the next day.
struct PresetCase {
  const char* item;
  int h, m, s;          // the time the item is chosen
  ClockValue expected;  // seconds after that day's midnight
};

class Presets : public ProgramTest, public ::testing::WithParamInterface<PresetCase> {};

// The clock is fixed before the start, which makes the target exact to the second. For
// MnuTimeExit_180 at 22:00 it is 86400 + 3600, one o'clock the next morning.
TEST_P(Presets, SetTheTargetThenOpenTheCountdown) {
  const auto& c = GetParam();
  sys.SetNow({2026, 12, 20, c.h, c.m, c.s});
  Start();
  Menu(c.item);
  EXPECT_EQ(Target(), Today(0, 0) + c.expected);
  ASSERT_TRUE(Open("TimerFrm"));
  EXPECT_TRUE(W("TimerFrm").shown());
}

// At 11:59:59 noon is one second off, so the target becomes 12:00:29; at 11:59:30 exactly 30
// seconds remain and noon stands. A time equal to now counts as past: 12:00:00 chosen at noon
// means tomorrow's noon, and 24:00 chosen at 0:00:00 means the coming midnight.
INSTANTIATE_TEST_SUITE_P(
    Items, Presets,
    // A preset a second away leaves less than the confirmation: 30 s from now instead.
    ::testing::Values(PresetCase{"MnuMinExit_1200", 11, 59, 59, 12 * 3600 + 29},
                      PresetCase{"MnuMinExit_1200", 11, 59, 30, 12 * 3600},
                      PresetCase{"MnuMinExit_1200", 12, 0, 0, 86400 + 12 * 3600},
                      PresetCase{"MnuMinExit_755", 6, 0, 0, 7 * 3600 + 55 * 60},
                      PresetCase{"MnuMinExit_900", 9, 30, 0, 86400 + 9 * 3600},
                      PresetCase{"MnuMinExit_1300", 12, 0, 0, 13 * 3600},
                      PresetCase{"MnuMinExit_1700", 12, 0, 0, 17 * 3600},
                      PresetCase{"MnuMinExit_2300", 23, 30, 0, 86400 + 23 * 3600},
                      PresetCase{"MnuMinExit_2400", 23, 59, 59, 86400 + 29},
                      PresetCase{"MnuMinExit_2400", 0, 0, 0, 86400},
                      PresetCase{"MnuTimeExit_180", 22, 0, 0, 86400 + 3600},
                      PresetCase{"MnuTimeExit_60", 12, 0, 0, 13 * 3600},
                      PresetCase{"MnuTimeExit_45", 12, 0, 0, 12 * 3600 + 45 * 60},
                      PresetCase{"MnuTimeExit_30", 12, 0, 0, 12 * 3600 + 30 * 60},
                      PresetCase{"MnuTimeExit_15", 12, 0, 0, 12 * 3600 + 15 * 60},
                      PresetCase{"MnuTimeExit_10", 12, 0, 0, 12 * 3600 + 10 * 60},
                      PresetCase{"MnuTimeExit_3", 12, 0, 0, 12 * 3600 + 3 * 60}));

// The new target counts from the moment of the choice and not from the old target. The running
// window is kept, as the single create entry in the log shows, and replacing the target asks no
// question.
TEST_F(Presets, APresetWhileACountdownRunsOnlyReplacesItsTarget) {
  Start();
  Menu("MnuTimeExit_3");
  Second(160);  // 20 seconds left: the confirmation window is up
  ASSERT_TRUE(Open("CheckForm"));
  Menu("MnuTimeExit_30");
  EXPECT_EQ(Target(), ClockNow() + 30 * 60);
  // One tick brings the caption up to date: 1800 seconds less one is 00:29:59.
  Second();
  EXPECT_EQ(W("TimerFrm").Caption(), "00:29:59 - 残り時間 - ");
  EXPECT_EQ(std::count(kit.log.begin(), kit.log.end(), "create TimerFrm"), 1);
  EXPECT_TRUE(Open("CheckForm"));  // a move back to counting leaves it up
  EXPECT_TRUE(kit.boxes.empty());
}

// --- the corner exit button ----------------------------------------------------------------

struct CornerCase {
  // The settings text written after the start and the request that a click must then make.
  const char* ini;
  PowerRequest request;
};

class CornerButton : public ProgramTest, public ::testing::WithParamInterface<CornerCase> {};

// The program starts without a file, so a mode kept from the start would be the ordinary one and
// the row with Doing=False would fail.
TEST_P(CornerButton, AClickRequestsInTheModeReadAtTheClick) {
  Start();
  WriteIni(GetParam().ini);  // changed after start: the click reads it anew
  W("EForm").PressMouse("ExitPic", forms::kLeftButton);
  EXPECT_EQ(Requests(), std::vector<PowerRequest>{GetParam().request});
  EXPECT_TRUE(kit.menus.empty());
}

// The last row has an empty value for the button and False for the timer: the request stays
// ordinary, so the button does not take over the timer's mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, CornerButton,
    ::testing::Values(CornerCase{"", kOrdinary}, CornerCase{"[ExitButton]\r\nDoing=False\r\n", kForced},
                      CornerCase{"[ExitButton]\r\nDoing=True\r\n", kOrdinary},
                      CornerCase{"[ExitButton]\r\nDoing=false\r\n", kOrdinary},
                      CornerCase{"[ExitButton]\r\nDoing=\r\n[Timer]\r\nDoing=False\r\n", kOrdinary}));

// The button opens the same whole menu as a right press on the tray icon, but with its own window
// as the owner.
TEST_F(CornerButton, ARightPressPopsUpTheWholeMenuAndNeverRequests) {
  Start();
  W("EForm").PressMouse("ExitPic", forms::kRightButton);
  ASSERT_EQ(kit.menus.size(), 1u);
  EXPECT_EQ(kit.menus[0].owner, "EForm");
  EXPECT_EQ(kit.menus[0].menu.name, "MainMenu");
  EXPECT_TRUE(sys.exitCalls.empty());
}

// The exit command arrives while the button's own mouse press is still being handled, and it
// closes that very window. The press has to finish without needing the window again.
TEST_F(CornerButton, ExitFromItsMenuEndsTheProgram) {
  Start();
  kit.Choose("MnuExit");
  W("EForm").PressMouse("ExitPic", forms::kRightButton);
  EXPECT_FALSE(Open("EForm"));
  EXPECT_FALSE(Open("MenuForm"));
  ASSERT_EQ(kit.trayCalls.size(), 2u);
  EXPECT_EQ(kit.trayCalls[1].message, kNimDelete);
  // The icon is removed with a record that is byte for byte the one it was added with.
  EXPECT_EQ(std::memcmp(&kit.trayCalls[1].record, &kit.trayCalls[0].record, 88), 0);
}

// What came before a press on the button: the maximized window's close box over the corner
// clicked (that window gone at once, the button uncovered under the pointer), a press elsewhere,
// or nothing; then the press on the button that many ms after the one before.
struct StrayCase {
  // The text serves as the test's name, so it has to stay unique among the rows even after its
  // punctuation is replaced.
  const char* what;
  bool closeBoxFirst;          // the first click was on a window over the button
  int elsewhereX, elsewhereY;  // else a press at that screen pixel first (-1: none)
  int gapMs;
  int button;
  bool taken;
};

class CornerButtonPresses : public ProgramTest, public ::testing::WithParamInterface<StrayCase> {};

// The user may be clicking something that has just vanished from over the button. A press must
// then be ignored, or the second half of a double click on a close box would shut the system down.
TEST_P(CornerButtonPresses, TakesOnlyThePressesItsUserCanHaveMeant) {
  const StrayCase& c = GetParam();
  Start();
  auto& corner = W("EForm");
  // The button's pixels: 1008..1023, 0..13 on the 1024-pixel screen.
  if (c.closeBoxFirst) {
    // The button is covered while the first click lands and uncovered before the second, as when
    // the window over it closes at once.
    corner.SetCovered(true);
    kit.PressElsewhere(1015, 6);
    corner.SetCovered(false);
  } else if (c.elsewhereX >= 0) {
    kit.PressElsewhere(c.elsewhereX, c.elsewhereY);
  }
  // Sets the time between the earlier press and the one on the next line, so it must come before
  // it.
  kit.nextPressGapMs = c.gapMs;
  // Pixel 7, 6 of the button is pixel 1015, 6 of the screen, the very place of the close box's
  // click.
  corner.PressMouse("ExitPic", c.button, 7 * 15, 6 * 15);
  const bool right = c.button == forms::kRightButton;
  // What counts as taken depends on the button: a menu for the right one, a request for the left
  // one.
  EXPECT_EQ(right ? !kit.menus.empty() : !sys.exitCalls.empty(), c.taken);
  if (right) {
    EXPECT_TRUE(sys.exitCalls.empty());
  }
}

// Time and place decide together. After a click at nearly the same pixel, 300 ms is refused and
// 700 ms taken; after one far away, 300 ms is taken. Following the close box, 450 ms is still
// refused and 600 ms is enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, CornerButtonPresses,
    ::testing::Values(
        StrayCase{"double click on the close box", true, -1, -1, 80, forms::kLeftButton, false},
        StrayCase{"slow double click on the close box", true, -1, -1, 450, forms::kLeftButton,
                  false},
        StrayCase{"the close box, then a click of its own", true, -1, -1, 600, forms::kLeftButton,
                  true},
        StrayCase{"the second of a double click begun on another window", false, 1013, 7, 300,
                  forms::kLeftButton, false},
        StrayCase{"a quick click away from an earlier one", false, 900, 300, 300,
                  forms::kLeftButton, true},
        StrayCase{"a click long after one on another window", false, 1013, 7, 700,
                  forms::kLeftButton, true},
        StrayCase{"a right double click on the close box", true, -1, -1, 120, forms::kRightButton,
                  false},
        StrayCase{"a right click of its own", false, -1, -1, 120, forms::kRightButton, true}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the other characters become
      // underscores. The cast is needed because isalnum is undefined for a negative char.
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The second and the third press of a triple click on the close box, and the close boxes of two
// maximized windows closed in a row: none asks; the next deliberate click does.
TEST_F(CornerButtonPresses, ATripleClickAndTwoCloseBoxesInARowAskNothing) {
  // Shows that the gap is measured from the press just before, a refused one included, and not
  // from the first of the row.
  Start();
  auto& corner = W("EForm");
  corner.SetCovered(true);
  kit.PressElsewhere(1015, 6);
  corner.SetCovered(false);
  // At 300 ms each, the second of these presses comes 600 ms after the close box. That gap alone
  // was long enough in the table above, yet the press is refused because another came 300 ms
  // earlier.
  for (int press = 0; press < 2; ++press) {
    kit.nextPressGapMs = 300;
    corner.ClickOn("ExitPic");
  }
  // Two windows over it: the first close box uncovers the second, the second the button.
  corner.SetCovered(true);
  kit.PressElsewhere(1015, 6);
  kit.nextPressGapMs = 350;
  // The second close box starts the wait anew: the press on the button comes 700 ms after the
  // first one but only 350 ms after this.
  kit.PressElsewhere(1015, 6);
  corner.SetCovered(false);
  kit.nextPressGapMs = 350;
  corner.PressMouse("ExitPic", forms::kLeftButton);
  EXPECT_TRUE(sys.exitCalls.empty());
  kit.nextPressGapMs = 800;
  corner.PressMouse("ExitPic", forms::kLeftButton);
  // Exactly one request is expected, so the refused presses are dropped and not made up for later.
  EXPECT_EQ(Requests(), std::vector<PowerRequest>{kOrdinary});
}

// --- exit ----------------------------------------------------------------------------------

class Exit : public ProgramTest {};

// Without a countdown there is nothing to confirm. The windows that were open are gone, and the
// tray call that removes the icon carries the record the program keeps in TrayIconData.
TEST_F(Exit, WithNothingRunningAsksNothingAndLeavesNoWindow) {
  Start();
  Menu("MnuExit");
  EXPECT_TRUE(kit.boxes.empty());
  for (const char* name : {"MenuForm", "EForm", "TimerFrm", "CheckForm"}) {
    EXPECT_FALSE(Open(name)) << name;
  }
  ASSERT_EQ(kit.trayCalls.size(), 2u);
  EXPECT_EQ(kit.trayCalls[1].message, kNimDelete);
  EXPECT_EQ(std::memcmp(&kit.trayCalls[1].record, &TrayIconData, sizeof TrayIconData), 0);
}

// Runs the same exit with both answers. The question must come before the first window is closed,
// since No has to leave everything as it was.
TEST_F(Exit, ClosesEveryOpenWindowInOrderAskingTheStopQuestionOnce) {
  for (int answer : {forms::kIdYes, forms::kIdNo}) {
    SCOPED_TRACE(answer);
    // The toolkit's records outlive the program, so each round starts with empty ones; otherwise
    // the counts of boxes and tray calls below would include the round before.
    kit.log.clear();
    kit.boxes.clear();
    kit.trayCalls.clear();
    Start();
    Menu("about");
    Menu("MnuTimeExit_3");
    Second(155);  // 25 seconds left
    ASSERT_TRUE(Open("CheckForm"));
    // Cleared again so that only what the exit command does is left in the log.
    kit.log.clear();
    kit.Answer(answer);
    Menu("MnuExit");
    // The countdown window and the confirmation window are both open, yet the question comes once
    // for the two.
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text, kStopQuestion);
    std::vector<std::string> destroyed;
    // Keeps the names of the destroyed windows in their order; 8 is the length of "destroy " with
    // its space.
    for (const auto& line : kit.log)
      if (line.rfind("destroy ", 0) == 0) destroyed.push_back(line.substr(8));
    if (answer == forms::kIdYes) {
      // The countdown window goes first and the menu window last.
      EXPECT_EQ(destroyed, (std::vector<std::string>{"TimerFrm", "EForm", "CheckForm", "frmAbout",
                                                     "MenuForm"}));
      EXPECT_TRUE(Stopped());
      // Runs well past the old target to show that the countdown has really stopped and is not
      // merely out of sight.
      Second(60);
      EXPECT_TRUE(sys.exitCalls.empty());
    } else {
      // No: the countdown goes on, and the program with every window and its icon.
      EXPECT_TRUE(destroyed.empty());
      EXPECT_FALSE(Stopped());
      EXPECT_EQ(kit.trayCalls.size(), 1u);
      for (const char* name : {"MenuForm", "EForm", "TimerFrm", "CheckForm", "frmAbout"}) {
        EXPECT_TRUE(Open(name)) << name;
      }
      // 25 seconds were left before the question, but after No a further 30 pass without a request
      // and the 31st brings it. The answer thus leaves the user a full confirmation time again.
      Second(30);
      EXPECT_TRUE(sys.exitCalls.empty());
      Second();
      EXPECT_EQ(sys.exitCalls.size(), 1u);
    }
    program.reset();
    // The requests are kept outside the program too; the one from this round must not be counted
    // in another.
    sys.exitCalls.clear();
  }
}

// The command that opened the dialog goes on once the dialog has closed. It must notice that the
// program is ending and not rely on InputAccepted, which still holds true from an earlier dialog.
TEST_F(Exit, FromInsideAModalDialogStartsNoCountdownAfterwards) {
  Start();
  InputAccepted = true;  // as an earlier dialog confirmed with OK left it
  // The exit command is given while the dialog is open, inside the menu command that opened it.
  kit.WhenModal("TimeInput", [&](headless::HeadlessWindow&) { Menu("MnuExit"); });
  Menu("MnuMinExit_Get");
  EXPECT_TRUE(InputAccepted);  // a close by the exit command leaves it as it was
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_FALSE(Open("TimeInput"));
  EXPECT_FALSE(Open("MenuForm"));
  EXPECT_TRUE(kit.abandonedModals.empty());
}

// Each of the three windows is open with the exit command running inside it, and has to be closed
// as if cancelled.
TEST_F(Exit, FromInsideEachModalWindowClosesItWithoutWriting) {
  for (const char* item : {"MnuPropaty", "MnuMinExit_Get", "MnuTimeExit_Get"}) {
    SCOPED_TRACE(item);
    Start();
    std::string dialog;
    const std::string name = std::string(item) == "MnuPropaty"       ? "PropatyForm"
                             : std::string(item) == "MnuMinExit_Get" ? "TimeInput"
                                                                     : "TimerInput";
    kit.WhenModal(name, [&](headless::HeadlessWindow& d) {
      // Gives the two time dialogs an entry that could be accepted, so a close that took it would
      // open the countdown window and fail below.
      if (name != "PropatyForm") d.Type("TextH", "3");
      Menu("MnuExit");
      // Read while the action still runs, as the window is not to be used afterwards. The text
      // starts out empty, so an action that never ran fails the check as well.
      dialog = d.alive() ? "open" : "closed";
    });
    Menu(item);
    EXPECT_EQ(dialog, "closed");
    EXPECT_TRUE(sys.profileWrites.empty());
    EXPECT_FALSE(Open("MenuForm"));
    EXPECT_FALSE(Open("TimerFrm"));
    EXPECT_TRUE(kit.abandonedModals.empty());
    program.reset();
  }
}

// The handler tables: a row is checked against the window's design when the window is made.
const forms::WindowDesign kTableDesign{
    .name = "Tables",
    .controls = {{.name = "Go", .kind = forms::Kind::CommandButton},
                 {.name = "Note", .kind = forms::Kind::Label},
                 {.name = "Entry", .kind = forms::Kind::TextBox},
                 {.name = "Rule", .kind = forms::Kind::Line}},
    .timers = {{.name = "Tick"}},
};

// One handler row, by event and control name, and a word that the reason for refusing it must
// contain.
struct TableCase {
  forms::HandlerEvent event;
  const char* name;
  const char* fault;  // a word of the reason; "" when the row fits the design
};

class HandlerTables : public ::testing::TestWithParam<TableCase> {};

// The message has to hold both the reason and the name, so that whoever reads it can find the
// wrong row.
TEST_P(HandlerTables, ARowFitsTheDesignOrSaysWhyNot) {
  using E = forms::HandlerEvent;
  // Stands for the rows accepted so far. Go and Tick are taken, so another row for either is
  // refused as a second one.
  const std::vector<forms::HandlerName> bound = {{E::Click, "Go"}, {E::Timer, "Tick"}};
  const std::string fault =
      forms::HandlerFault(kTableDesign, bound, {GetParam().event, GetParam().name});
  if (*GetParam().fault == '\0') {
    EXPECT_EQ(fault, "");
  } else {
    EXPECT_NE(fault.find(GetParam().fault), std::string::npos) << fault;
    EXPECT_NE(fault.find(GetParam().name), std::string::npos) << fault;
  }
}

// Controls and timers are looked up apart: Tick exists but not for a click, and Note exists but
// not for a timer. A label takes clicks, while a text box and a line report none.
INSTANTIATE_TEST_SUITE_P(
    Rows, HandlerTables,
    ::testing::Values(TableCase{forms::HandlerEvent::Click, "Note", ""},
                      TableCase{forms::HandlerEvent::Click, "Missing", "no such control"},
                      TableCase{forms::HandlerEvent::Click, "Tick", "no such control"},
                      TableCase{forms::HandlerEvent::Timer, "Note", "no such timer"},
                      TableCase{forms::HandlerEvent::Click, "Entry", "reports no clicks"},
                      TableCase{forms::HandlerEvent::Click, "Rule", "reports no clicks"},
                      TableCase{forms::HandlerEvent::Click, "Go", "second"},
                      TableCase{forms::HandlerEvent::Timer, "Tick", "second"}));

// A window of the test's own whose click table names the given control.
class TableForm : public forms::Form {
 public:
  // The name is put into the table before HandleClicks gets it, because the table is checked there
  // and a wrong name ends the program.
  TableForm(forms::Toolkit& kit, std::string_view control) : Form(kit, kTableDesign) {
    m_clicks[0].name = control;
    HandleClicks(m_clicks);
  }
  int clicks = 0;

 private:
  void Go_Click() { ++clicks; }
  forms::Handler<TableForm> m_clicks[1] = {{"", &TableForm::Go_Click}};
};

// Note is in the design but has no row, so a click on it has to pass without effect and without
// reaching the handler of Go.
TEST(HandlerTablesTest, ARowOfAControlTheDesignHasRunsOnItsClick) {
  HeadlessToolkit kit;
  TableForm form(kit, "Go");
  form.Show();
  kit.Get("Tables").ClickOn("Note");
  EXPECT_EQ(form.clicks, 0);
  kit.Get("Tables").ClickOn("Go");
  EXPECT_EQ(form.clicks, 1);
}

#if GTEST_HAS_DEATH_TEST
TEST(HandlerTablesDeathTest, ARowOfAControlTheDesignLacksEndsTheProgramWhenTheWindowIsMade) {
  HeadlessToolkit kit;
  // The window is made in a child process, so its end does not take the test run with it. The text
  // is matched against the child's error output and names the window, the event and the control.
  EXPECT_DEATH(TableForm(kit, "Goo"), "Tables: click handler for Goo: the window has no such");
}
#endif

// Runs the program's real tables through the same check as the sample rows above, so a control
// renamed in a design but not in its table fails here with the window's name.
TEST_F(ProgramTest, EveryWindowsHandlerTablesFitItsDesign) {
  Start();
  const forms::Form* windows[] = {&program->eForm,     &program->timerFrm,   &program->checkForm,
                                  &program->timeInput, &program->timerInput, &program->propatyForm,
                                  &program->about};
  for (const forms::Form* window : windows) {
    const std::vector<forms::HandlerName> rows = window->Handlers();
    // An empty table would pass the loop below without a single check.
    EXPECT_FALSE(rows.empty()) << window->Design().name;
    std::vector<forms::HandlerName> before;
    for (const forms::HandlerName& row : rows) {
      EXPECT_EQ(forms::HandlerFault(window->Design(), before, row), "") << window->Design().name;
      // The list grows row by row, so each row is compared with those before it and a control
      // bound twice is reported at its second row.
      before.push_back(row);
    }
  }
}

}  // namespace
}  // namespace vaskor::testing
