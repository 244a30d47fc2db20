// The running copy handed commands by the command line: the same roads as the menu's (the
// countdown window, 確認's whole 30 s, the immediate items for now), cancel without the stop
// question, snooze, the watches refused at one place, bad input changing nothing, a command
// while 設定 is open.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/command_line.h"
#include "platform/headless/fake_work.h"
#include "program_fixture.h"
#include "settings_about/PropatyForm.h"
#include "shell/RemoteCommands.h"

namespace vaskor::testing {
namespace {

// Drives the running program through the command entry the fake system holds, then checks the
// answer's status and text against the windows, the countdown's target and the calls the fakes
// recorded. The clock starts at 12:00:00 and moves only through Second, so expected times can be
// worked out by hand. Start must come before Run, because Main is what installs the server.
class Remote : public ProgramTest {
 protected:
  platform::CommandAnswer Run(std::vector<std::string> words) { return sys.Command(words); }
  std::string Caption() { return W("TimerFrm").Caption(); }
};

// Walks one plan through its life, each step building on the last: 12:05, then 12:15 and 12:20 by
// snoozes, then 13:00 as a restart, then cancelled. The remaining time is counted from the moved
// clock, so 65 s in, at 12:01:05, the 12:05 plan has 0:03:55 left.
TEST_F(Remote, StatusScheduleSnoozeCancelAsTheTrayShowsThem) {
  Start();
  ASSERT_TRUE(sys.server) << "Main serves no commands";
  auto answer = Run({"status"});
  EXPECT_EQ(answer.status, kExitNone);
  EXPECT_EQ(answer.text, "nothing planned");

  answer = Run({"shutdown", "+5"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text, "shutdown at 2026-12-20 12:05 (in 0:05:00)");
  ASSERT_TRUE(Open("TimerFrm")) << "no countdown window";
  EXPECT_EQ(Caption(), "00:05:00 - 残り時間 - ");
  EXPECT_EQ(Target(), Today(12, 5));
  // The system is told of plan changes in the same words the caller gets. The emptiness check
  // comes first because back() on an empty vector is undefined.
  ASSERT_FALSE(sys.planChanges.empty());
  EXPECT_EQ(sys.planChanges.back(), answer.text);

  Second(65);
  answer = Run({"status"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text, "shutdown at 2026-12-20 12:05 (in 0:03:55)");

  // With no number a snooze adds 10 minutes, and it adds them to the target, not to the present
  // time: 12:05 becomes 12:15, which from 12:01:05 is 0:13:55.
  answer = Run({"snooze"});
  EXPECT_EQ(answer.text, "shutdown at 2026-12-20 12:15 (in 0:13:55)");
  EXPECT_EQ(Caption(), "00:13:55 - 残り時間 - ") << "the window did not show the new time";
  answer = Run({"snooze", "5"});
  EXPECT_EQ(Target(), Today(12, 20));

  // A second plan only moves the target of the open window, and names its own end.
  answer = Run({"reboot", "13:00"});
  EXPECT_EQ(answer.text, "restart at 2026-12-20 13:00 (in 0:58:55)");
  // The request to keep the system awake belongs to the start of a countdown, so a single true
  // after two snoozes and a new plan shows that the first countdown is still the one running.
  EXPECT_EQ(std::count(sys.keepAwakeCalls.begin(), sys.keepAwakeCalls.end(), true), 1)
      << "the countdown started again";

  // The count is taken before the cancel so that a message box raised by it would show as a
  // difference.
  const std::size_t boxes = kit.boxes.size();
  answer = Run({"cancel"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text, "cancelled: restart at 2026-12-20 13:00 (in 0:58:55)");
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_EQ(kit.boxes.size(), boxes) << "cancel asked the stop question";
  EXPECT_FALSE(sys.keptAwake());
  EXPECT_EQ(sys.planChanges.back(), "nothing planned");
  // With the plan gone, cancel, snooze and status all report that there is nothing to act on, and
  // none of them counts as bad input.
  EXPECT_EQ(Run({"cancel"}).status, kExitNone);
  EXPECT_EQ(Run({"snooze"}).status, kExitNone);
  EXPECT_EQ(Run({"status"}).status, kExitNone);
  EXPECT_TRUE(sys.exitCalls.empty());
}

// The watches from the command line, over the tests' work services.
class RemoteWatch : public Remote {
 protected:
  // The processes and readings are in place before the test body calls Start. Processor and
  // network get a reading but disk gets none, and the refusal of --disk further down rests on
  // that.
  RemoteWatch() {
    work.Start(kSleep);
    work.Start(kRender1);
    work.Start(kRender2);
    work.readings.cpus = {{0, 0}};
    work.readings.networkBytes = 0;
  }
  // Counts the seconds until the first exit request, looking before each tick, so 0 means it was
  // already made. When none is seen the clock has moved limit + 1 seconds, and the last of those
  // ticks is not looked at: UntilRequest(60) uses up 61 s.
  int UntilRequest(int limit) {
    for (int s = 0; s <= limit; ++s) {
      if (!sys.exitCalls.empty()) return s;
      Second();
    }
    return -1;
  }
  static constexpr platform::ProcessEntry kSleep{{1234, 7}, "sleep", "", 0};
  // Two entries share one name under different ids, so that a watch by name has more than one
  // process to wait for.
  static constexpr platform::ProcessEntry kRender1{{4100, 8}, "render", "", 0};
  static constexpr platform::ProcessEntry kRender2{{4101, 9}, "render", "", 0};
  headless::FakeWork work;
};

// Follows a watch through its stages: 3 s after the process ends is still inside the 5 s grace,
// then the confirmation opens, and the request comes 31 ticks later, on the first tick past its 30
// s.
TEST_F(RemoteWatch, AfterExitByIdWaitsThenTheGraceThenTheWholeConfirmationThenOneRequest) {
  WriteIni("[Work]\r\nProcessGrace=5\r\n");
  Start();
  auto answer = Run({"after-exit", "1234", "shutdown"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text, "waiting for sleep (1234) to end, then shutdown");
  ASSERT_TRUE(Open("TimerFrm")) << "no countdown window";
  Second(2);
  EXPECT_EQ(Caption(), "待機中: sleep");
  answer = Run({"status"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text, "waiting for sleep (1234) to end, then shutdown; now: 待機中: sleep");
  // No time to move while the watch waits: told, and nothing changes.
  answer = Run({"snooze"});
  EXPECT_EQ(answer.status, kExitBadInput);
  EXPECT_EQ(answer.text, kSnoozeWhileWaiting);
  EXPECT_TRUE(program->countdown.Waiting());

  work.End(kSleep.key.id);
  Second(3);
  EXPECT_FALSE(Open("CheckForm")) << "within the grace";
  for (int s = 0; s < 5 && !Open("CheckForm"); ++s) Second();
  ASSERT_TRUE(Open("CheckForm")) << "no 確認 after the grace";
  EXPECT_EQ(UntilRequest(40), 31);
  Second(5);
  // Only the first request is compared, since the 5 s just passed may have added repeats to the
  // list. The log is what shows that they belong to one request.
  EXPECT_EQ(Requests().front(), platform::PowerRequest::Shutdown);
  // One request, repeated as a shutdown's is, and no other.
  const std::string log = ReadFile("vaskor.log");
  EXPECT_NE(log.find("シャットダウンを要求"), std::string::npos) << log;
  // Equal results from find and rfind mean the text occurs once. The check before it is needed,
  // because both would also be equal, at npos, if the text were absent.
  EXPECT_EQ(log.find("シャットダウンを要求"), log.rfind("シャットダウンを要求")) << log;
}

TEST_F(RemoteWatch, AfterExitByNameWaitsForEveryProcessOfThatName) {
  Start();
  // The last word is the action to take, although a process named sleep is running too.
  auto answer = Run({"after-exit", "render", "sleep"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text, "waiting for every render to end (now 4100, 4101), then sleep");
  work.End(kRender1.key.id);
  // 70 s is longer than the 65 s allowed below for the default grace to run out. The
  // confirmation's absence therefore shows that the watch still waits for the second render, not
  // that a grace is under way.
  Second(70);
  EXPECT_FALSE(Open("CheckForm")) << "one render still runs";
  EXPECT_TRUE(program->countdown.Waiting());
  work.End(kRender2.key.id);
  for (int s = 0; s < 65 && !Open("CheckForm"); ++s) Second();
  EXPECT_TRUE(Open("CheckForm")) << "no 確認 after the grace of [Work]'s default";
  EXPECT_EQ(program->countdown.End(), PlanEnd::Sleep);
}

TEST_F(RemoteWatch, AProcessThatCannotBeWatchedIsRefusedAndNothingIsArmed) {
  Start();
  // A plain countdown is running first, so that each refusal can be shown to leave its target
  // alone and not turn it into a wait for work.
  Run({"shutdown", "+30"});
  const ClockValue target = Target();
  // Refusals are keyed by process id: the process exists and is found, but the watch on it is
  // denied. That is a different answer from the unknown id and the unknown name below.
  work.refusals[kSleep.key.id] = platform::WatchRefusal::NoAccess;
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"after-exit", "1234"},
       "vaskor: cannot watch sleep (1234): this user may not watch it (test); nothing armed"},
      {{"after-exit", "999"},
       "vaskor: after-exit 999: no process of this user has this id; nothing armed"},
      {{"after-exit", "nosuch"},
       "vaskor: after-exit nosuch: no process of this user has this name; nothing armed"},
      {{"when-quiet", "--disk", "5"},
       "vaskor: when-quiet --disk: this system does not measure it; nothing armed"},
  };
  for (const auto& [words, line] : cases) {
    const platform::CommandAnswer answer = Run(words);
    EXPECT_EQ(answer.status, kExitBadInput) << words[1];
    EXPECT_EQ(answer.text, line);
    EXPECT_FALSE(program->work.Armed()) << words[1];
    EXPECT_FALSE(program->countdown.ForWork()) << words[1];
    EXPECT_EQ(Target(), target) << "the countdown was changed by " << words[1];
  }
}

TEST_F(RemoteWatch, WhenQuietTakesTheNamedMeasuresOrTheStoredOnesAndCancelDisarms) {
  Start();
  auto answer = Run({"when-quiet", "--cpu", "20", "--net", "100", "--minutes", "3", "sleep"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text,
            "waiting for the computer to be quiet for 3 min (CPU < 20 %, network < 100 KB/s), "
            "then sleep");
  ASSERT_TRUE(Open("TimerFrm"));
  EXPECT_TRUE(program->work.Quiet().Armed());
  // Cancel has to end both halves, the window and the armed watch. A watch left armed could still
  // bring up a plan after the user was told it was cancelled.
  answer = Run({"cancel"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text,
            "cancelled: waiting for the computer to be quiet for 3 min (CPU < 20 %, network < "
            "100 KB/s), then sleep");
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_FALSE(program->work.Armed());
  EXPECT_EQ(Run({"status"}).status, kExitNone);

  // None named: [Work]'s choices, without the disk that this system does not count.
  WriteIni("[Work]\r\nQuietCpuBelow=15\r\nQuietInput=1\r\nQuietMinutes=20\r\n");
  // Gives the idle time a reading, which the constructor does not set, before the stored
  // QuietInput choice is used.
  work.readings.idleMs = 0;
  answer = Run({"when-quiet"});
  // The processor limit, the input choice and the minutes come from the file just written,
  // although the program was already running. The file names no network limit, so the 50 KB/s is a
  // default.
  EXPECT_EQ(answer.text,
            "waiting for the computer to be quiet for 20 min (CPU < 15 %, network < 50 KB/s, no "
            "input), then shutdown");
}

TEST_F(RemoteWatch, SnoozeOnceTheWatchsConfirmationIsUpMovesItAsACountdown) {
  WriteIni("[Work]\r\nProcessGrace=0\r\n");
  Start();
  Run({"after-exit", "sleep"});
  work.End(kSleep.key.id);
  for (int s = 0; s < 5 && !Open("CheckForm"); ++s) Second();
  ASSERT_TRUE(Open("CheckForm"));
  // The confirmation has turned the wait into a plan with a target, so the snooze refused during
  // the wait is accepted here.
  const platform::CommandAnswer answer = Run({"snooze", "5"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text.rfind("shutdown at ", 0), 0u) << answer.text;
  Second();
  EXPECT_FALSE(Open("CheckForm"));
  // Runs 61 s, well past the 30 s the confirmation had left, so a request at the old target would
  // be caught.
  EXPECT_EQ(UntilRequest(60), -1) << "asked before the moved target";
  // The snooze put 5 minutes on top of the confirmation's 30 s, about 330 s in all. Some 62 s are
  // used up, which leaves about 270. A request that never came would give -1 and fail as well.
  EXPECT_GT(UntilRequest(5 * 60), 200);
}

// The user's own stop question is up when the command line cancels: the countdown stops, and
// the question answered late keeps nothing.
TEST_F(Remote, ACancelWhileTheStopQuestionIsUpStopsTheCountdown) {
  Start();
  Run({"shutdown", "+10"});
  platform::CommandAnswer answer;
  // The cancel runs from inside the stop question, before its No is handed back. The close request
  // on the next line is what raises the question.
  kit.Answer(forms::kIdNo, [&] { answer = Run({"cancel"}); });
  W("TimerFrm").RequestClose(forms::kCloseUser);
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_TRUE(Stopped());
  EXPECT_FALSE(sys.keptAwake());
  // 700 s goes past the 600 s of the plan, so a countdown that had survived would have asked by
  // now.
  Second(700);
  EXPECT_TRUE(sys.exitCalls.empty());
  EXPECT_EQ(Run({"status"}).status, kExitNone);
}

TEST_F(Remote, APlanGetsTheWholeConfirmationAndItsOwnKind) {
  // Turns on the slash forms of the command. Without it "/s" is refused, as the bad input test
  // expects.
  sys.windowsForms = true;
  WriteIni("[Timer]\r\nDoing=True\r\n");
  Start();
  // /t 0 is no "now": the confirmation opens at once and has its whole time.
  auto answer = Run({"/s", "/f", "/t", "0"});
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text, "forced shutdown at 2026-12-20 12:00:30 (in 0:00:30)");
  // The plan is for 12:00:30. The confirmation is up at 12:00:01, nothing is asked at 12:00:30
  // itself, and the request goes out on the tick to 12:00:31.
  Second(1);
  EXPECT_TRUE(Open("CheckForm")) << "no 確認";
  Second(29);
  EXPECT_TRUE(sys.exitCalls.empty()) << "asked before 確認's 30 s";
  Second(1);
  EXPECT_EQ(Requests(), (std::vector<PowerRequest>{kForced}));
}

TEST_F(Remote, SnoozeClosesTheConfirmationUntilItIsDueAgain) {
  Start();
  Run({"sleep", "+1"});
  // 12:00:35 lies inside the last 30 s before the 12:01 target, which is when the confirmation is
  // up.
  Second(35);
  ASSERT_TRUE(Open("CheckForm"));
  EXPECT_EQ(W("CheckForm").Text("Label1"), "スリープします。");
  Run({"snooze", "2"});
  EXPECT_FALSE(Open("CheckForm")) << "確認 stayed after the plan was put off";
  // The target is now 12:03:00, so the confirmation is due at 12:02:30. These 114 s lead from
  // 12:00:35 to 12:02:29, one second short of it, and the two after them step past it.
  Second(120 + 25 - 31);
  EXPECT_FALSE(Open("CheckForm"));
  Second(2);
  EXPECT_TRUE(Open("CheckForm"));
  EXPECT_TRUE(sys.sleepCalls.empty());
}

TEST_F(Remote, NowTakesTheImmediateItemsRoadAfterTheAnswer) {
  Start();
  struct Case {
    const char* word;
    PowerRequest request;
    const char* line;
  } cases[] = {
      {"shutdown", kOrdinary, "shutdown now: asked the system"},
      {"force", kForced, "forced shutdown now: asked the system"},
      {"reboot", kRestart, "restart now: asked the system"},
  };
  for (const Case& c : cases) {
    sys.exitCalls.clear();
    // Calls the server directly and not through Run, to hold the answer before its follow-up has
    // run. The request must wait in then, so that the caller has its reply before the system
    // begins to go down.
    const platform::CommandAnswer answer = sys.server({c.word, "now"});
    EXPECT_EQ(answer.text, c.line);
    EXPECT_TRUE(sys.exitCalls.empty()) << "asked before the answer went out";
    // Must stop the test if then is empty, since calling an empty std::function throws.
    ASSERT_TRUE(answer.then);
    answer.then();
    EXPECT_EQ(Requests(), (std::vector<PowerRequest>{c.request})) << c.word;
    EXPECT_FALSE(Open("TimerFrm"));
  }
}

TEST_F(Remote, BadInputAndTheWatchesChangeNothing) {
  Start();
  Run({"shutdown", "+30"});
  const ClockValue target = Target();
  // Covers an impossible clock time, an unknown word, a snooze of zero, an option that does not
  // fit and a slash form that is not enabled. after-exit is refused because this fixture, unlike
  // RemoteWatch, sets up no work services.
  const std::vector<std::vector<std::string>> refused = {
      {"shutdown", "25:61"},    {"bogus"}, {"snooze", "0"}, {"after-exit", "1"},
      {"when-quiet", "--idle"}, {"/s"}};
  for (const auto& words : refused) {
    const platform::CommandAnswer answer = Run(words);
    EXPECT_EQ(answer.status, kExitBadInput) << words[0];
    EXPECT_EQ(answer.text.rfind("vaskor: ", 0), 0u) << answer.text;
    EXPECT_EQ(Target(), target) << words[0];
    EXPECT_TRUE(Open("TimerFrm"));
  }
  EXPECT_EQ(Run({"after-exit", "1"}).text, "vaskor: after-exit is not available on this system");
}

TEST_F(Remote, ACommandWhileTheSettingsAreOpenIsCarriedOutAndTheDialogStays) {
  Start();
  platform::CommandAnswer answer;
  bool stillOpen = false;
  // The command arrives while the dialog's modal loop is up. Both windows are checked before Esc,
  // which closes the dialog.
  kit.WhenModal("PropatyForm", [&](headless::HeadlessWindow& settings) {
    answer = Run({"hibernate", "+10"});
    stillOpen = Open("PropatyForm") && Open("TimerFrm");
    settings.PressEsc();
  });
  Menu("MnuPropaty");
  EXPECT_EQ(answer.status, kExitDone);
  EXPECT_EQ(answer.text, "hibernation at 2026-12-20 12:10 (in 0:10:00)");
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(Open("TimerFrm"));
}

// Start is not called, so no server is installed. status only reports that, on the ordinary
// output, while a plan tries to start a copy and reports the failure as an error.
TEST_F(Remote, TheCommandLineStartsACopyOnlyForAPlan) {
  // No copy serves here: the fake system has none, and starts none.
  std::vector<std::string> words = {"status"};
  CommandLineResult result = RunCommandLine(words, {});
  EXPECT_EQ(result.status, kExitNone);
  EXPECT_EQ(result.out, "no copy of Vaskor is running\n");
  result = RunCommandLine({"shutdown", "+5"}, {});
  EXPECT_EQ(result.status, kExitNone);
  EXPECT_EQ(result.err,
            "vaskor: no copy of Vaskor is running, and none could be started: this system cannot "
            "start one\n");
  // The words are checked before a running copy is looked for: the malformed time gives the bad
  // input status, not the message about a missing copy.
  result = RunCommandLine({"shutdown", "+abc"}, {});
  EXPECT_EQ(result.status, kExitBadInput);
  EXPECT_EQ(result.err, "vaskor: shutdown '+abc': expected now, +MINUTES, +H:MM or HH:MM\n");
  EXPECT_TRUE(result.out.empty());
}

// 設定's "ログイン時に起動する": shown as the system holds it, written only when changed, and a
// failure told without losing the rest of the OK.
TEST_F(Remote, TheLoginBoxShowsTheSystemsStateAndWritesItApart) {
  // Set before the dialog opens, so a ticked box can only come from the system's state.
  sys.startsAtLogin = true;
  Start();
  bool shown = false;
  kit.WhenModal("PropatyForm", [&](headless::HeadlessWindow& settings) {
    shown = settings.Value("LoginStart");
    settings.ClickOn("Cmd_OK");
  });
  Menu("MnuPropaty");
  EXPECT_TRUE(shown) << "the box does not show the start at login the system holds";
  EXPECT_TRUE(sys.loginWrites.empty()) << "an unchanged box was written";

  kit.WhenModal("PropatyForm", [&](headless::HeadlessWindow& settings) {
    // The click unticks a box that was shown ticked, hence the single write of false.
    settings.ClickOn("LoginStart");
    settings.ClickOn("Cmd_OK");
  });
  Menu("MnuPropaty");
  EXPECT_EQ(sys.loginWrites, std::vector<bool>{false});
  EXPECT_FALSE(sys.startsAtLogin);
  kit.WhenModal("PropatyForm", [&](headless::HeadlessWindow& settings) {
    shown = settings.Value("LoginStart");
    settings.PressEsc();
  });
  Menu("MnuPropaty");
  EXPECT_FALSE(shown);

  // The system's place cannot be written: told, the file's choices are written all the same,
  // and the window stays with the box as the user left it.
  sys.failLogin = "the folder is read-only";
  bool open = false, checked = false;
  // Prepares the reply to the message box that the failed write will raise.
  kit.Answer(forms::kIdOk);
  kit.WhenModal("PropatyForm", [&](headless::HeadlessWindow& settings) {
    // Changes a choice kept in the settings file along with the login box, so that Visible=0 in
    // the file shows the rest of the OK was written despite the failure.
    settings.ClickOn("ExitButton_Vi");
    settings.ClickOn("LoginStart");
    settings.ClickOn("Cmd_OK");
    // Read inside the callback, before Esc closes the window. The box was unticked when the dialog
    // opened and clicked once, so it must still be ticked although the system refused the change.
    open = Open("PropatyForm");
    checked = settings.Value("LoginStart");
    settings.PressEsc();
  });
  Menu("MnuPropaty");
  ASSERT_FALSE(kit.boxes.empty());
  EXPECT_EQ(kit.boxes.back().text,
            std::string(PropatyForm::kLoginStartFailed) + "\n\nthe folder is read-only");
  EXPECT_TRUE(open);
  EXPECT_TRUE(checked);
  EXPECT_NE(ReadIni().find("Visible=0"), std::string::npos) << ReadIni();
}

}  // namespace
}  // namespace vaskor::testing
