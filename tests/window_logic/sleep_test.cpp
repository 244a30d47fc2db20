// Sleep and hibernation: the two menu items (greyed by what the system can do, asked as each
// menu opens), the settings window's four timer choices and what OK writes, and a countdown
// that ends in a sleep: its sentence, one request with the system let go, the countdown over,
// a refusal told once.
#include <algorithm>

#include "core/settings.h"
#include "countdown/CheckForm.h"
#include "program_fixture.h"

namespace vaskor::testing {
namespace {

using headless::HeadlessWindow;
using platform::SleepKind;

// The result points into the menu passed in, so it is good only while that menu lives and its
// items stay put. It is nullptr for an unknown name, and many checks below dereference it
// directly, so a renamed item crashes them instead of failing an expectation.
const forms::MenuItem* Find(const forms::MenuItem& menu, const std::string& name) {
  return forms::FindMenuItem(menu, name);
}

// --- the menu items ------------------------------------------------------------------------

struct ItemCase {
  const char* item;
  SleepKind kind;
  // The two answers set for the system. The one that matches kind decides whether the pressed item
  // works; the other must affect only its own item.
  bool canSleep, canHibernate;
  forms::TrayEvent tray;  // the press that opens the menu: left (short menu) or right (whole menu)
};

// Serves both TEST_P and TEST_F. Only the TEST_P may call GetParam(): in a TEST_F no parameter is
// set and googletest aborts.
class SleepItems : public ProgramTest, public ::testing::WithParamInterface<ItemCase> {};

// The settings name other actions on purpose: Action=Hibernate must not turn the Sleep item into a
// hibernation, and Doing=False of the corner button must not make an exit request. The kind has to
// come from the item pressed.
TEST_P(SleepItems, AreGreyedAsTheSystemAnswersAndAskAtOnceWhenNot) {
  const ItemCase& c = GetParam();
  WriteIni("[Timer]\r\nAction=Hibernate\r\n[ExitButton]\r\nDoing=False\r\n");
  sys.SetCanSleep(SleepKind::Sleep, c.canSleep);
  sys.SetCanSleep(SleepKind::Hibernate, c.canHibernate);
  Start();
  // The choice is laid down before the tray press, because the menu opens, takes its click and
  // closes within Tray(). Set afterwards, it would come too late for this menu.
  kit.Choose(c.item);
  Tray(c.tray);
  ASSERT_EQ(kit.menus.size(), 1u);
  const forms::MenuItem& shown = kit.menus[0].menu;
  ASSERT_NE(Find(shown, "MnuWinExit_Sleep"), nullptr);
  EXPECT_EQ(Find(shown, "MnuWinExit_Sleep")->enabled, c.canSleep);
  EXPECT_EQ(Find(shown, "MnuWinExit_Hibernate")->enabled, c.canHibernate);
  EXPECT_TRUE(Find(shown, "MnuWinExit_Reboot")->enabled);
  // Picks the answer that belongs to the pressed item. For Hibernate with canSleep=false and
  // canHibernate=true this is true, so one sleep call is expected although the Sleep item is grey.
  const bool enabled = c.kind == SleepKind::Sleep ? c.canSleep : c.canHibernate;
  if (enabled) {
    ASSERT_EQ(sys.sleepCalls.size(), 1u);
    EXPECT_EQ(sys.sleepCalls[0].kind, c.kind);
  } else {
    EXPECT_TRUE(sys.sleepCalls.empty());  // a greyed item takes no click
  }
  EXPECT_TRUE(sys.exitCalls.empty());
  EXPECT_TRUE(kit.boxes.empty());  // no question, as for the three items above
  // The item acts at once, without starting a countdown of its own.
  EXPECT_FALSE(Open("TimerFrm"));
}

// Each item is tried with both abilities, with its own alone and with the other alone. The last
// kind of row catches an item greyed by its neighbour's answer. The tray presses alternate, so a
// working item is seen in both the short and the whole menu.
INSTANTIATE_TEST_SUITE_P(
    Items, SleepItems,
    ::testing::Values(
        ItemCase{"MnuWinExit_Sleep", SleepKind::Sleep, true, true, kTrayLeftDown},
        ItemCase{"MnuWinExit_Sleep", SleepKind::Sleep, true, false, kTrayRightDown},
        ItemCase{"MnuWinExit_Sleep", SleepKind::Sleep, false, true, kTrayLeftDown},
        ItemCase{"MnuWinExit_Hibernate", SleepKind::Hibernate, true, true, kTrayRightDown},
        ItemCase{"MnuWinExit_Hibernate", SleepKind::Hibernate, false, true, kTrayLeftDown},
        ItemCase{"MnuWinExit_Hibernate", SleepKind::Hibernate, true, false, kTrayRightDown}));

TEST_F(SleepItems, TheShortMenuHoldsTheFiveItemsAfterASeparator) {
  Start();
  Tray(kTrayLeftDown);
  ASSERT_EQ(kit.menus.size(), 1u);
  std::vector<std::string> names;
  for (const auto& i : kit.menus[0].menu.items) names.push_back(i.name);
  // Compares names and order exactly. There are six names for five items because the separator,
  // hifn1, is an entry of the list too.
  EXPECT_EQ(names,
            (std::vector<std::string>{"MnuWinExit_Nomal", "MnuWinExit_Strong", "MnuWinExit_Reboot",
                                      "hifn1", "MnuWinExit_Sleep", "MnuWinExit_Hibernate"}));
}

// Neither ability is set before Start(), so this also relies on the fake system answering no by
// default, which the first menu shows.
TEST_F(SleepItems, TheSystemIsAskedAgainEachTimeAMenuOpens) {
  Start();
  Tray(kTrayLeftDown);
  sys.SetCanSleep(SleepKind::Hibernate, true);
  Tray(kTrayRightDown);
  W("EForm").PressMouse("ExitPic", forms::kRightButton);  // the corner button's menu
  ASSERT_EQ(kit.menus.size(), 3u);
  EXPECT_FALSE(Find(kit.menus[0].menu, "MnuWinExit_Hibernate")->enabled);
  EXPECT_TRUE(Find(kit.menus[1].menu, "MnuWinExit_Hibernate")->enabled);
  sys.SetCanSleep(SleepKind::Hibernate, false);
  // The answer was withdrawn after the third menu had closed, so the record of that menu must
  // still show the item enabled. Only the fourth menu, opened afterwards, shows the change.
  EXPECT_TRUE(Find(kit.menus[2].menu, "MnuWinExit_Hibernate")->enabled);
  Tray(kTrayRightDown);
  EXPECT_FALSE(Find(kit.menus[3].menu, "MnuWinExit_Hibernate")->enabled);
  EXPECT_FALSE(Find(kit.menus[3].menu, "MnuWinExit_Sleep")->enabled);
}

// A system that answers later (logind asking polkit): the menu shows the last answers at once,
// the question goes out as it opens, and an answer that comes while it is open changes its
// items there, so that an item enabled meanwhile takes the click.
TEST_F(SleepItems, AMenuShowsTheLastAnswersAtOnceAndTakesOnesThatComeWhileItIsOpen) {
  sys.SetCanSleep(SleepKind::Sleep, true);
  Start();
  // The number of questions at start is left open, so the later checks count from here: one more
  // as the first menu opens, two more once the status-notifier menu has opened as well.
  const int asksAtStart = sys.sleepAbilityAsks;
  EXPECT_GE(asksAtStart, 1) << "asked at start, for the first menu";
  bool shownAsLastAnswered = false;
  // The callback runs while the menu is open and before the click is taken. Hibernate is grey at
  // that moment, so the click can succeed only through the answer given inside the callback.
  kit.Choose("MnuWinExit_Hibernate", [&] {
    const forms::MenuItem& shown = kit.menus.back().menu;
    // Must be worked out before the two answers below, since they change the items of this same
    // open menu. The flag starts false, so the check after Tray() also fails if the callback never
    // ran.
    shownAsLastAnswered = Find(shown, "MnuWinExit_Sleep")->enabled &&
                          !Find(shown, "MnuWinExit_Hibernate")->enabled &&
                          sys.sleepAbilityAsks == asksAtStart + 1;
    sys.AnswerSleepAbility(SleepKind::Sleep, false);
    sys.AnswerSleepAbility(SleepKind::Hibernate, true);
  });
  Tray(kTrayRightDown);
  EXPECT_TRUE(shownAsLastAnswered);
  ASSERT_EQ(kit.menus.size(), 1u);
  EXPECT_FALSE(Find(kit.menus[0].menu, "MnuWinExit_Sleep")->enabled);
  EXPECT_TRUE(Find(kit.menus[0].menu, "MnuWinExit_Hibernate")->enabled);
  ASSERT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_EQ(sys.sleepCalls[0].kind, SleepKind::Hibernate);
  // Closed, the menu takes nothing more; the status-notifier menu still does.
  const std::size_t logged = kit.log.size();
  // Only log entries from the mark onwards are counted, which leaves out the updates made while
  // the menu was still open. Sleep was last answered no, so this yes is a real change that the
  // status-notifier menu has to show.
  sys.AnswerSleepAbility(SleepKind::Sleep, true);
  EXPECT_EQ(std::count(kit.log.begin() + static_cast<std::ptrdiff_t>(logged), kit.log.end(),
                       "menu update"),
            0);
  ASSERT_TRUE(kit.trayMenu);
  EXPECT_TRUE(Find(*kit.trayMenu, "MnuWinExit_Sleep")->enabled);
  EXPECT_TRUE(Find(*kit.trayMenu, "MnuWinExit_Hibernate")->enabled);
  kit.OpenTrayMenu();
  EXPECT_EQ(sys.sleepAbilityAsks, asksAtStart + 2) << "asked again as that menu opens";
}

// This menu is handed over at Start() and kept by the host, unlike the tray menus that exist for
// one press. The test therefore changes both answers and opens it again before looking at the
// items.
TEST_F(SleepItems, AStatusNotifierMenuIsGivenAnewEachTimeItOpens) {
  sys.SetCanSleep(SleepKind::Sleep, true);
  Start();
  ASSERT_TRUE(kit.trayMenu);
  EXPECT_TRUE(Find(*kit.trayMenu, "MnuWinExit_Sleep")->enabled);
  EXPECT_FALSE(Find(*kit.trayMenu, "MnuWinExit_Hibernate")->enabled);
  kit.ChooseFromTrayMenu("MnuWinExit_Hibernate");  // greyed: the host sends nothing
  EXPECT_TRUE(sys.sleepCalls.empty());
  sys.SetCanSleep(SleepKind::Sleep, false);
  sys.SetCanSleep(SleepKind::Hibernate, true);
  kit.OpenTrayMenu();
  EXPECT_FALSE(Find(*kit.trayMenu, "MnuWinExit_Sleep")->enabled);
  EXPECT_TRUE(Find(*kit.trayMenu, "MnuWinExit_Hibernate")->enabled);
  kit.ChooseFromTrayMenu("MnuWinExit_Hibernate");
  ASSERT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_EQ(sys.sleepCalls[0].kind, SleepKind::Hibernate);
}

// One RefuseSleep() covers both rounds: the refusal stands until it is replaced, and std::nullopt
// lifts it in a later test.
TEST_F(SleepItems, ARefusalIsToldOnceNamingWhatWasAsked) {
  const ExitRefusal refusal{ExitRefusalKind::Other, "50", true};
  sys.SetCanSleep(SleepKind::Sleep, true);
  sys.SetCanSleep(SleepKind::Hibernate, true);
  sys.RefuseSleep(refusal);
  Start();
  for (auto [item, asked] : {std::pair{"MnuWinExit_Sleep", TimerAction::Sleep},
                             std::pair{"MnuWinExit_Hibernate", TimerAction::Hibernate}}) {
    SCOPED_TRACE(item);
    // Emptied each round so that the size check below counts the boxes of this item alone.
    kit.boxes.clear();
    kit.Choose(item);
    Tray(kTrayLeftDown);
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text, RefusalMessage(refusal, asked));
    EXPECT_EQ(kit.boxes[0].style, forms::kMbOk | forms::kMbIconWarning);
  }
  // The box was compared with RefusalMessage() itself, which would also pass if the function
  // ignored the action. These checks make sure that the text differs with and without an action,
  // differs between the two kinds, and carries the refusal's code in brackets.
  EXPECT_NE(RefusalMessage(refusal, TimerAction::Sleep), RefusalMessage(refusal));
  EXPECT_NE(RefusalMessage(refusal, TimerAction::Sleep),
            RefusalMessage(refusal, TimerAction::Hibernate));
  EXPECT_NE(RefusalMessage(refusal, TimerAction::Sleep).find("(50)"), std::string::npos);
  EXPECT_TRUE(Open("MenuForm"));  // the program stays
}

// Follows the hold that keeps the machine awake through three cases: a sleep that succeeds, one
// that is refused, and one with no countdown running. The recorded call carries the state of the
// hold at the moment of the request, which sys.keptAwake() can no longer tell afterwards.
TEST_F(SleepItems, ARunningCountdownLetsTheSystemGoForTheSleepAndHoldsItAgainAfter) {
  sys.SetCanSleep(SleepKind::Sleep, true);
  sys.SetCanSleep(SleepKind::Hibernate, true);
  Start();
  Menu("MnuTimeExit_60");
  ASSERT_TRUE(sys.keptAwake());
  kit.Choose("MnuWinExit_Sleep");
  Tray(kTrayLeftDown);
  ASSERT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_FALSE(sys.sleepCalls[0].keptAwake);
  // Ticks alone must not bring the hold back. Only the resume signal, followed by a tick, does so
  // below.
  Second(5);
  EXPECT_FALSE(sys.keptAwake());  // still asleep, as far as the program can tell
  sys.SignalResume();
  Second();
  EXPECT_TRUE(sys.keptAwake());
  EXPECT_TRUE(Open("TimerFrm"));  // the countdown goes on after the wake
  // Refused: held again at once, and the user told.
  sys.RefuseSleep(ExitRefusal{ExitRefusalKind::Blocked, "", true});
  kit.Choose("MnuWinExit_Hibernate");
  Tray(kTrayLeftDown);
  ASSERT_EQ(sys.sleepCalls.size(), 2u);
  // Let go at the request, yet held again by the next line with no resume signal in between: a
  // refused sleep brings no wake, so waiting for one would leave the countdown without its hold.
  EXPECT_FALSE(sys.sleepCalls[1].keptAwake);
  EXPECT_TRUE(sys.keptAwake());
  EXPECT_EQ(kit.boxes.size(), 1u);
  // Without a countdown nothing is held or let go.
  W("TimerFrm").RequestClose(forms::kCloseCode);
  // Counts the calls rather than reading the state, because a release followed by a new hold would
  // leave the state looking unchanged.
  const std::size_t calls = sys.keepAwakeCalls.size();
  sys.RefuseSleep(std::nullopt);
  kit.Choose("MnuWinExit_Sleep");
  Tray(kTrayLeftDown);
  sys.SignalResume();
  Second();
  EXPECT_EQ(sys.keepAwakeCalls.size(), calls);
  EXPECT_EQ(sys.sleepCalls.size(), 3u);
}

// --- the settings window -------------------------------------------------------------------

struct ChoiceCase {
  const char* ini;
  const char* selected;  // the timer option selected when the window opens
  const char* click;     // "" for none
  const char* doing;     // Timer/Doing after OK
  const char* action;    // Timer/Action after OK, nullptr when absent
};

// As with SleepItems, the TEST_F cases that share this class must not call GetParam().
class TimerChoices : public ProgramTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The handler is registered before the menu item is chosen, since Menu() returns only when the
// modal window has closed. What was written is checked after that.
TEST_P(TimerChoices, ShowTheStoredActionAndOkWritesDoingAndAction) {
  const ChoiceCase& c = GetParam();
  WriteIni(c.ini);
  Start();
  kit.WhenModal("PropatyForm", [&](HeadlessWindow& w) {
    int selected = 0;
    for (const char* option : {"TimerE_Do1", "TimerE_Do2", "TimerE_Do3", "TimerE_Do4"}) {
      EXPECT_EQ(w.Value(option), std::string(option) == c.selected) << option;
      EXPECT_TRUE(w.Enabled(option)) << option;
      // Adds one for each selected option. The sum of 1 checked below also catches a case whose
      // selected name matches none of the four.
      selected += w.Value(option);
    }
    EXPECT_EQ(selected, 1);
    if (*c.click) w.ClickOn(c.click);
    w.ClickOn("Cmd_OK");
  });
  Menu("MnuPropaty");
  EXPECT_FALSE(Open("PropatyForm"));
  EXPECT_EQ(ReadSetting("Timer", "Doing"), c.doing);
  const std::string ini = ReadIni();
  if (c.action == nullptr) {
    // Looks through the whole file, so the key itself has to be gone, not merely left without a
    // value.
    EXPECT_EQ(ini.find("Action"), std::string::npos) << ini;
  } else {
    EXPECT_EQ(ReadSetting("Timer", "Action"), c.action);
  }
  ASSERT_GE(sys.profileWrites.size(), 3u);  // Doing is written on every OK
  // Fixes the place of Doing as the third write of an OK. The test of a failed write below counts
  // on this order.
  EXPECT_EQ(sys.profileWrites[2].key, "Doing");
}

// The first two options write Doing as True or False and remove Action; the third and fourth write
// Sleep or Hibernate and leave Doing at its earlier meaning. With Action=Sleep stored, a click on
// TimerE_Do2 gives Doing=False and no Action, while TimerE_Do4 gives Action=Hibernate and
// Doing=True, the value for a file without Doing.
INSTANTIATE_TEST_SUITE_P(
    Files, TimerChoices,
    ::testing::Values(
        ChoiceCase{"", "TimerE_Do1", "", "True", nullptr},
        ChoiceCase{"[Timer]\r\nAction=Sleep\r\n", "TimerE_Do3", "", "True", "Sleep"},
        ChoiceCase{"[Timer]\r\nAction=Hibernate\r\nDoing=False\r\n", "TimerE_Do4", "", "False",
                   "Hibernate"},
        // Exact and case-sensitive, as "False" is: any other text is the shutdown of Doing.
        ChoiceCase{"[Timer]\r\nAction=sleep\r\nDoing=False\r\n", "TimerE_Do2", "", "False",
                   nullptr},
        ChoiceCase{"[Timer]\r\nAction=Suspend\r\n", "TimerE_Do1", "", "True", nullptr},
        ChoiceCase{"[Timer]\r\nAction=\r\n", "TimerE_Do1", "", "True", nullptr},
        // A sleep keeps the shutdown mode the file held, for a program that knows no Action.
        ChoiceCase{"[Timer]\r\nDoing=False\r\n", "TimerE_Do2", "TimerE_Do3", "False", "Sleep"},
        ChoiceCase{"", "TimerE_Do1", "TimerE_Do4", "True", "Hibernate"},
        ChoiceCase{"[Timer]\r\nAction=Sleep\r\n", "TimerE_Do3", "TimerE_Do4", "True", "Hibernate"},
        ChoiceCase{"[Timer]\r\nAction=Sleep\r\n", "TimerE_Do3", "TimerE_Do2", "False", nullptr},
        ChoiceCase{"[Timer]\r\nAction=Hibernate\r\nDoing=False\r\n", "TimerE_Do4", "TimerE_Do1",
                   "True", nullptr}));

TEST_F(TimerChoices, TheTimerFrameGrowsByTwoRowsAndTheButtonsStayBelowIt) {
  Start();
  kit.WhenModal("PropatyForm", [&](HeadlessWindow& w) {
    const forms::Rect frame = w.ControlRect("TFrame");
    const forms::Rect left = w.ControlRect("BFrame");
    EXPECT_EQ(frame.top, left.top);
    EXPECT_EQ(frame.width, left.width);
    // Two more rows of 480 each, the same step that separates the options below.
    EXPECT_EQ(frame.height, left.height + 960);
    const forms::Rect forced = w.ControlRect("TimerE_Do2");
    for (const char* option : {"TimerE_Do3", "TimerE_Do4"}) {
      const forms::Rect r = w.ControlRect(option);
      EXPECT_EQ(r.left, forced.left) << option;
      EXPECT_EQ(r.height, forced.height) << option;
      // Options are measured from the top of their frame, so the frame's height is the limit. The
      // buttons are measured from the window, which is why their check adds frame.top.
      EXPECT_LE(r.top + r.height, frame.height) << option;  // inside the frame
    }
    EXPECT_EQ(w.ControlRect("TimerE_Do3").top, forced.top + 480);
    EXPECT_EQ(w.ControlRect("TimerE_Do4").top, forced.top + 960);
    for (const char* button : {"Cmd_OK", "Cmd_NG"}) {
      const forms::Rect b = w.ControlRect(button);
      EXPECT_GT(b.top, frame.top + frame.height) << button;
      EXPECT_LE(b.top + b.height, w.design().clientHeight) << button;
    }
    // Pins an option of another frame to fixed numbers, so that making room for the new rows
    // cannot shift it unnoticed.
    EXPECT_EQ(w.ControlRect("ExitButton_Do2"), (forms::Rect{240, 840, 1095, 375}));
    w.PressEsc();
  });
  Menu("MnuPropaty");
}

TEST_F(TimerChoices, AFailedWriteOfTheActionPutsBackWhatWasWritten) {
  WriteIni("[Timer]\r\nDoing=False\r\n");
  const std::string before = ReadIni();
  Start();
  // Doing is the third write of an OK, so the fourth is the Action. If a write is added or moved
  // before it, this number has to follow, or the test will fail a different key.
  sys.FailWrite(4);
  kit.WhenModal("PropatyForm", [&](HeadlessWindow& w) {
    // Changes a setting outside the timer as well, so that putting back covers more than the
    // timer's own keys.
    w.ClickOn("ExitButton_Vi");
    w.ClickOn("TimerE_Do3");
    w.PressEnter();
    // After the failure the window stays open with the choice still selected, so the user can try
    // again. Esc then leaves without writing, and the file must equal its first contents byte for
    // byte.
    EXPECT_TRUE(w.alive());
    EXPECT_TRUE(w.Value("TimerE_Do3"));
    w.PressEsc();
  });
  Menu("MnuPropaty");
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(ReadIni(), before);
  EXPECT_EQ(ApiResult, 0);
}

// --- a countdown that ends in a sleep ------------------------------------------------------

struct CountdownCase {
  const char* ini;
  const char* sentence;
  SleepKind kind;
};

// Shared by TEST_P and TEST_F like the two classes above, with the same limit on GetParam().
class SleepCountdown : public ProgramTest, public ::testing::WithParamInterface<CountdownCase> {};

// The countdown is 180 seconds. After 160 the warning window is open, after 160 + 20 = 180 nothing
// has been asked yet, and the 181st second brings the request.
TEST_P(SleepCountdown, SaysSoAsksOnceWithTheSystemLetGoAndIsOver) {
  const CountdownCase& c = GetParam();
  WriteIni(c.ini);
  Start();
  Menu("MnuTimeExit_3");
  Second(160);
  ASSERT_TRUE(Open("CheckForm"));
  EXPECT_EQ(W("CheckForm").Text("Label1"), c.sentence);
  EXPECT_TRUE(sys.keptAwake());
  Second(20);
  ASSERT_TRUE(sys.sleepCalls.empty());
  Second();  // the target passes
  ASSERT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_EQ(sys.sleepCalls[0].kind, c.kind);
  EXPECT_FALSE(sys.sleepCalls[0].keptAwake);  // let go before the request
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_FALSE(Open("CheckForm"));
  EXPECT_TRUE(Stopped());
  EXPECT_TRUE(kit.boxes.empty());  // no stop question for a countdown that ended by itself
  EXPECT_TRUE(sys.exitCalls.empty());
  // The machine wakes: nothing is left to send it back to sleep.
  sys.SignalResume();
  // Well past the old target. A countdown left running would ask again here and send a machine
  // that has just woken back to sleep.
  Second(120);
  EXPECT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_TRUE(sys.exitCalls.empty());
  EXPECT_TRUE(Open("MenuForm"));
}

// The first case also stores Doing=False: with a sleep action present, no forced shutdown may be
// requested.
INSTANTIATE_TEST_SUITE_P(
    Actions, SleepCountdown,
    ::testing::Values(CountdownCase{"[Timer]\r\nAction=Sleep\r\nDoing=False\r\n", kSleepSentence,
                                    SleepKind::Sleep},
                      CountdownCase{"[Timer]\r\nAction=Hibernate\r\n", kHibernateSentence,
                                    SleepKind::Hibernate}));

// Standby is not a known action, so Doing=False decides and the shutdown is forced.
TEST_F(SleepCountdown, WithoutASleepActionTheSentenceAndTheRepeatedShutdownStay) {
  WriteIni("[Timer]\r\nAction=Standby\r\nDoing=False\r\n");
  Start();
  Menu("MnuTimeExit_3");
  Second(160);
  EXPECT_EQ(W("CheckForm").Text("Label1"), "Windowsを終了します。");
  Second(21);
  Second(2);
  // 160 + 21 = 181 seconds bring the first request and the next two seconds one each, which makes
  // three. A shutdown is repeated while the countdown's window stays open; a sleep is asked for
  // once and ends the countdown.
  EXPECT_EQ(Requests(), (std::vector<PowerRequest>{kForced, kForced, kForced}));
  EXPECT_TRUE(sys.sleepCalls.empty());
  EXPECT_TRUE(Open("TimerFrm"));
}

TEST_F(SleepCountdown, ARefusalIsToldOnceAndTheCountdownIsOverAllTheSame) {
  const ExitRefusal refusal{ExitRefusalKind::NotPermitted, "5", true};
  WriteIni("[Timer]\r\nAction=Hibernate\r\n");
  sys.RefuseSleep(refusal);
  Start();
  Menu("MnuTimeExit_3");
  Second(181);
  ASSERT_EQ(sys.sleepCalls.size(), 1u);
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, RefusalMessage(refusal, TimerAction::Hibernate));
  EXPECT_EQ(kit.boxes[0].style, forms::kMbOk | forms::kMbIconWarning);
  EXPECT_FALSE(Open("TimerFrm"));
  // Unlike a refused sleep from the menu during a countdown, the hold is not taken again, because
  // no countdown is left to need it.
  EXPECT_FALSE(sys.keptAwake());
  Second(60);
  EXPECT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_EQ(kit.boxes.size(), 1u);
  EXPECT_TRUE(sys.exitCalls.empty());
  // A new countdown asks again: each countdown has its one request.
  Menu("MnuTimeExit_3");
  EXPECT_TRUE(sys.keptAwake());
  Second(181);
  // The refusal set at the top still stands, so the second countdown gets its own request and its
  // own box, one more of each.
  EXPECT_EQ(sys.sleepCalls.size(), 2u);
  EXPECT_EQ(kit.boxes.size(), 2u);
}

// The warning already shows the shutdown sentence when the file changes at 170 seconds. At 170 +
// 11 = 181 the new action must count, so a value remembered from the start or from the warning
// would fail here.
TEST_F(SleepCountdown, TheActionIsReadWhenTheTargetPasses) {
  Start();
  Menu("MnuTimeExit_3");
  Second(170);
  EXPECT_EQ(W("CheckForm").Text("Label1"), "Windowsを終了します。");
  WriteIni("[Timer]\r\nAction=Sleep\r\n");
  Second(11);
  EXPECT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_TRUE(sys.exitCalls.empty());
}

TEST_F(SleepCountdown, TheCornerButtonKeepsAskingForTheShutdownItsSettingNames) {
  WriteIni("[Timer]\r\nAction=Sleep\r\n[ExitButton]\r\nDoing=False\r\n");
  // Sleep is made possible so that the empty list of sleep calls below cannot be put down to a
  // system unable to sleep.
  sys.SetCanSleep(SleepKind::Sleep, true);
  Start();
  Menu("MnuTimeExit_3");
  // Pressed while a countdown with a sleep action is running. The left button acts on the
  // [ExitButton] setting, where Doing=False means a forced shutdown; the right button would open
  // the menu instead.
  W("EForm").PressMouse("ExitPic", forms::kLeftButton);
  EXPECT_EQ(Requests(), std::vector<PowerRequest>{kForced});
  EXPECT_TRUE(sys.sleepCalls.empty());
}

}  // namespace
}  // namespace vaskor::testing
