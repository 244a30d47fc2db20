// The countdown window and the confirmation window: the road of one request, the stop
// question, the arrows, the confirmation's drawing, its cancel and expiry, and the system kept
// awake while a countdown runs.
#include "core/schedule.h"
#include "countdown/TimerFrm.h"
#include "program_fixture.h"

namespace vaskor::testing {
namespace {

using headless::DrawOp;

// --- the road of one request ---------------------------------------------------------------

struct RoadCase {
  const char* ini;
  PowerRequest request;
};

class Road : public ProgramTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(Road, ThirtyMinutesFromTheRightPressToTheRequest) {
  WriteIni(GetParam().ini);
  Start();
  Menu("MnuTimeExit_30");
  auto& timer = W("TimerFrm");
  EXPECT_TRUE(timer.design().startMinimized);
  EXPECT_EQ(timer.Caption(), "00:30:00 - 残り時間 - ");
  EXPECT_EQ(timer.Text("LabelTimerView"), "00:30:00");
  Second();
  EXPECT_EQ(timer.Caption(), "00:29:59 - 残り時間 - ");
  EXPECT_EQ(timer.Text("LabelTimerView"), "00:29:59");

  Second(30 * 60 - 31);  // exactly 30 seconds left: not yet
  EXPECT_EQ(timer.Text("LabelTimerView"), "00:00:30");
  EXPECT_FALSE(Open("CheckForm"));
  Second();  // 29 left
  ASSERT_TRUE(Open("CheckForm"));
  EXPECT_EQ(W("CheckForm").Text("Label1"), "Windowsを終了します。");

  Second(29);  // at the target: not yet expired
  EXPECT_EQ(timer.Text("LabelTimerView"), "00:00:00");
  EXPECT_TRUE(sys.exitCalls.empty());
  EXPECT_TRUE(Open("CheckForm"));

  Second();  // one second past it
  EXPECT_FALSE(Open("CheckForm"));
  EXPECT_EQ(Requests(), std::vector<PowerRequest>{GetParam().request});
  EXPECT_EQ(timer.Text("LabelTimerView"), "00:00:01");

  // Repeated every second while the window is open; the confirmation, due and expired in the
  // same tick, is not opened for it.
  kit.log.clear();
  Second(2);
  EXPECT_EQ(Requests(), std::vector<PowerRequest>(3, GetParam().request));
  EXPECT_TRUE(kit.log.empty()) << ::testing::PrintToString(kit.log);
  EXPECT_TRUE(kit.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, Road,
                         ::testing::Values(RoadCase{"", kOrdinary},
                                           RoadCase{"[Timer]\r\nDoing=False\r\n", kForced},
                                           RoadCase{"[timer]\r\ndoing=False\r\n", kForced},
                                           RoadCase{"[Timer]\r\nDoing=false\r\n", kOrdinary},
                                           RoadCase{"[Timer]\r\nDoing=True\r\n", kOrdinary}));

TEST_F(Road, TheModeIsReadAtExpiryNotAtTheStart) {
  Start();
  Menu("MnuTimeExit_3");
  WriteIni("[Timer]\r\nDoing=False\r\n");
  Second(181);
  EXPECT_EQ(Requests(), std::vector<PowerRequest>{kForced});
}

TEST_F(Road, ACountdownAcrossMidnightExpiresTheNextDay) {
  sys.SetNow({2026, 12, 31, 23, 30, 0});
  Start();
  Menu("MnuMinExit_2300");
  EXPECT_EQ(W("TimerFrm").Caption(), "23:30:00 - 残り時間 - ");
  Second(23 * 3600 + 30 * 60);
  EXPECT_TRUE(sys.exitCalls.empty());
  Second();
  EXPECT_EQ(sys.exitCalls.size(), 1u);
}

TEST_F(Road, ATargetAlreadyDueAndConfirmedIsActedOnByTheLoadTick) {
  sys.SetNow({2026, 12, 20, 9, 0, 0});
  Start();
  kit.WhenModal("TimeInput", [](headless::HeadlessWindow& d) {
    d.Type("TextH", "7");
    d.Type("TextM", "0");
    d.PressEnter();
  });
  kit.Answer(forms::kIdYes);  // "already passed: shut down now?"
  Menu("MnuMinExit_Get");
  EXPECT_EQ(sys.exitCalls.size(), 1u);  // no timer has fired yet
  EXPECT_EQ(W("TimerFrm").Text("LabelTimerView"), "02:00:00");
  EXPECT_FALSE(Open("CheckForm"));
}

TEST_F(Road, TheRestoredWindowSitsAtTheRightEdgeAboveTheBottom) {
  Start();
  Menu("MnuTimeExit_60");
  const forms::Rect r = W("TimerFrm").outer();
  EXPECT_EQ(r.left + r.width, kit.ScreenWidth());
  EXPECT_EQ(r.top + r.height, kit.ScreenHeight() - 400);
  EXPECT_TRUE(W("TimerFrm").TimerEnabled("TimerRepaint"));
  EXPECT_TRUE(W("TimerFrm").design().timers[0].secondAligned);
}

// --- jumps of the clock --------------------------------------------------------------------

// A countdown `minutes` ahead, set as a duration (the presets, the arrows) or as a clock time
// (a clock preset), then between two ticks the machine sleeps for `asleep` seconds (the wall and
// the elapsed clocks run on, the monotonic one stops) and the wall clock alone is set by `set`
// seconds, with a resume signalled or not. A target that the sleep, or a clock set, carried past
// or to under 30 s away is moved to 30 s from now, with the confirmation up from its start, and
// only then requested; a duration keeps its end in real time whatever the clock is set to.
struct JumpCase {
  const char* what;
  bool clockTime;
  int minutes, asleep, set;
  bool resume;
  const char* caption;  // after the tick that follows
};

class ClockJump : public ProgramTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(ClockJump, ATargetTheJumpPassedGetsTheWholeConfirmation) {
  const JumpCase& c = GetParam();
  SCOPED_TRACE(c.what);
  if (c.clockTime) {
    sys.SetNow({2026, 12, 20, 12 - (c.minutes + 59) / 60, (60 - c.minutes % 60) % 60, 0});
  }
  Start();
  Menu(c.clockTime ? "MnuMinExit_1200" : "MnuTimeExit_3");
  auto& timer = W("TimerFrm");
  for (int m = 3; !c.clockTime && m < c.minutes; ++m) timer.ClickOn("LabelUP");
  ASSERT_EQ(timer.Caption(), RemainingTimeText(0, c.minutes * 60) + kCaptionSuffix);
  Second(10);
  sys.Sleep(c.asleep);
  sys.JumpWall(c.set);
  if (c.resume) sys.SignalResume();
  Second();
  EXPECT_EQ(timer.Caption(), c.caption);
  EXPECT_TRUE(sys.exitCalls.empty());
  const bool moved = std::string(c.caption) == "00:00:30 - 残り時間 - ";
  ASSERT_EQ(Open("CheckForm"), moved);
  if (!moved) return;
  auto& surface = W("CheckForm").SurfaceOf("PictureBar");
  surface.ops.clear();
  ASSERT_TRUE(W("CheckForm").FireTimer("TimerRepaint"));
  ASSERT_EQ(surface.ops.size(), 6u);
  EXPECT_FLOAT_EQ(surface.ops[2].x2, 0);  // the bar at its start
  EXPECT_EQ(surface.ops[5].text, " 0");
  Second(30);  // at the new target: nobody cancelled, not yet past it
  EXPECT_TRUE(sys.exitCalls.empty());
  EXPECT_TRUE(Open("CheckForm"));
  Second();
  EXPECT_EQ(sys.exitCalls.size(), 1u);
}

constexpr const char* kMoved = "00:00:30 - 残り時間 - ";

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockJump,
    ::testing::Values(
        JumpCase{"slept 15 min, target 5 min ahead", false, 5, 15 * 60, 0, true, kMoved},
        JumpCase{"slept 15 min, no resume told", false, 5, 15 * 60, 0, false, kMoved},
        JumpCase{"slept 15 min, clock target 5 min ahead", true, 5, 15 * 60, 0, true, kMoved},
        JumpCase{"slept 15 min, target 2 h ahead", false, 120, 15 * 60, 0, true,
                 "01:44:49 - 残り時間 - "},
        JumpCase{"a resume, clocks steady, target 2 h ahead", false, 120, 0, 0, true,
                 "01:59:49 - 残り時間 - "},
        JumpCase{"duration, clock set back 1 h", false, 5, 0, -3600, false,
                 "00:04:49 - 残り時間 - "},
        JumpCase{"duration, clock set 1 h ahead past its end", false, 5, 0, 3600, false,
                 "00:04:49 - 残り時間 - "},
        JumpCase{"clock time, clock set back 1 h", true, 5, 0, -3600, false,
                 "01:04:49 - 残り時間 - "},
        JumpCase{"clock time, clock set to 20 s before it", true, 5, 0, 269, false, kMoved},
        JumpCase{"clock time, clock set 1 h ahead past it", true, 5, 0, 3600, false, kMoved}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A duration follows real time across clock sets both ways, to the second, and ends with the
// confirmation's whole time; a clock time ends when the clock says so.
TEST_F(Road, ADurationEndsInRealTimeWhateverTheClockIsSetTo) {
  for (const int set : {-3600, 3600, -7, 7}) {
    SCOPED_TRACE(set);
    Start();
    Menu("MnuTimeExit_10");
    Second(100);
    sys.JumpWall(set);
    Second();
    EXPECT_EQ(W("TimerFrm").Caption(), "00:08:19 - 残り時間 - ");
    Second(10 * 60 - 101 - 30);
    EXPECT_FALSE(Open("CheckForm"));
    Second();
    EXPECT_TRUE(Open("CheckForm"));
    Second(29);
    EXPECT_TRUE(sys.exitCalls.empty());
    Second();
    EXPECT_EQ(sys.exitCalls.size(), 1u);
    program.reset();
    sys.exitCalls.clear();
  }
}

// A second skipped by the wall clock (within what a tick may be late by) is no jump, but the
// confirmation it shortened gets that second back before the request.
TEST_F(Road, ASecondJumpedOverIsNoJumpButTheConfirmationKeepsItsTime) {
  Start();
  Menu("MnuTimeExit_3");
  Second(168);  // 12 s left
  sys.JumpWall(1);
  Second();
  EXPECT_EQ(W("TimerFrm").Caption(), "00:00:10 - 残り時間 - ");
  Second(11);
  EXPECT_TRUE(sys.exitCalls.empty());
  EXPECT_TRUE(Open("CheckForm"));
  Second();
  EXPECT_EQ(sys.exitCalls.size(), 1u);
}

// --- arrows --------------------------------------------------------------------------------

TEST_F(Road, TheArrowsMoveTheTargetByAMinuteAndTickAtOnce) {
  Start();
  Menu("MnuTimeExit_3");
  auto& timer = W("TimerFrm");
  timer.ClickOn("LabelUP");
  EXPECT_EQ(timer.Caption(), "00:04:00 - 残り時間 - ");
  timer.ClickOn("LabelDown");
  EXPECT_EQ(timer.Caption(), "00:03:00 - 残り時間 - ");
  EXPECT_FALSE(Open("CheckForm"));
}

// An arrow that leaves less than the confirmation's 30 s, or a passed target, makes the target
// 30 s from now with the confirmation from its start; only then is the system asked.
TEST_F(Road, AnArrowThatLeavesLessThanTheConfirmationGivesItWhole) {
  const struct {
    int before;  // seconds left when the arrow is clicked
    const char* arrow;
  } cases[] = {{56, "LabelDown"}, {80, "LabelDown"}, {61, "LabelDown"}, {10, "LabelDown"},
               {-65, "LabelUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    Start();
    Menu("MnuTimeExit_3");
    sys.RefuseExits(platform::ExitRefusal{platform::ExitRefusalKind::Blocked, "", true});
    Second(180 - c.before);
    if (c.before < 0) {
      ASSERT_FALSE(sys.exitCalls.empty());
    }
    sys.exitCalls.clear();
    kit.boxes.clear();
    W("TimerFrm").ClickOn(c.arrow);
    EXPECT_EQ(W("TimerFrm").Caption(), "00:00:30 - 残り時間 - ");
    EXPECT_TRUE(sys.exitCalls.empty());
    Second();
    EXPECT_TRUE(Open("CheckForm"));
    Second(29);
    EXPECT_TRUE(sys.exitCalls.empty());
    Second();
    EXPECT_EQ(sys.exitCalls.size(), 1u);
    program.reset();
    sys.RefuseExits(std::nullopt);
  }
}

// --- the stop question ---------------------------------------------------------------------

struct StopCase {
  int origin;
  int answer;
  bool asked;
  bool closes;
};

class StopQuestion : public ProgramTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopQuestion, ByOriginAndAnswer) {
  const auto& c = GetParam();
  Start();
  Menu("MnuTimeExit_10");
  kit.Answer(c.answer);
  const bool closed = W("TimerFrm").RequestClose(c.origin);
  EXPECT_EQ(closed, c.closes);
  EXPECT_EQ(Open("TimerFrm"), !c.closes);
  EXPECT_EQ(Stopped(), c.closes);
  if (c.asked) {
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text, "タイマーを停止してもよろしいのですか？");
    EXPECT_EQ(kit.boxes[0].title, "Vaskor");
    EXPECT_EQ(kit.boxes[0].style, 4132u);
  } else {
    EXPECT_TRUE(kit.boxes.empty());
  }
  Second(10 * 60 + 1);
  EXPECT_EQ(sys.exitCalls.empty(), c.closes);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, StopQuestion,
    ::testing::Values(StopCase{forms::kCloseUser, forms::kIdNo, true, false},
                      StopCase{forms::kCloseUser, forms::kIdYes, true, true},
                      StopCase{forms::kCloseCode, forms::kIdNo, true, false},
                      StopCase{forms::kCloseCode, forms::kIdYes, true, true},
                      // The session is ending: no question holds up the shutdown.
                      StopCase{forms::kCloseSession, forms::kIdNo, false, true},
                      StopCase{forms::kCloseTaskManager, forms::kIdNo, true, false},
                      StopCase{forms::kCloseTaskManager, forms::kIdYes, true, true}));

TEST_F(StopQuestion, TheDisplaysTickWhileTheQuestionIsUpButNothingIsRequestedUntilNo) {
  Start();
  Menu("MnuTimeExit_3");
  Second(175);
  ASSERT_TRUE(Open("CheckForm"));
  kit.Answer(forms::kIdNo, [&] {
    Second(10);  // the target passes while the question is open
    EXPECT_EQ(W("TimerFrm").Caption(), "00:00:05 - 残り時間 - ");
    EXPECT_TRUE(Open("CheckForm"));
  });
  W("TimerFrm").RequestClose(forms::kCloseUser);
  EXPECT_TRUE(sys.exitCalls.empty());
  ASSERT_TRUE(Open("TimerFrm"));
  // Answered No: the countdown goes on, and its passed target gets the whole confirmation,
  // which was under the question meanwhile.
  Second();
  EXPECT_EQ(W("TimerFrm").Caption(), "00:00:29 - 残り時間 - ");
  EXPECT_TRUE(Open("CheckForm"));
  Second(29);
  EXPECT_TRUE(sys.exitCalls.empty());
  Second();
  EXPECT_EQ(sys.exitCalls.size(), 1u);
  EXPECT_FALSE(Open("CheckForm"));
}

// However long the question stayed open, an answer that keeps the countdown leaves the whole
// confirmation to come: under 30 s away or past, the target becomes 30 s from the answer.
TEST_F(StopQuestion, AnAnswerThatKeepsTheCountdownLeavesItsWholeConfirmation) {
  const struct {
    int left;  // seconds to the target when the question is answered
    const char* caption;
  } cases[] = {{45, "00:00:45 - 残り時間 - "}, {30, "00:00:30 - 残り時間 - "},
               {29, "00:00:30 - 残り時間 - "}, {0, "00:00:30 - 残り時間 - "},
               {-600, "00:00:30 - 残り時間 - "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    Start();
    Menu("MnuTimeExit_10");
    kit.Answer(forms::kIdNo, [&] { Second(600 - c.left); });
    W("TimerFrm").RequestClose(forms::kCloseUser);
    W("TimerFrm").FireTimer("TimerRepaint");
    EXPECT_EQ(W("TimerFrm").Caption(), c.caption);
    EXPECT_TRUE(sys.exitCalls.empty());
    Second(std::max(c.left, 30));
    EXPECT_TRUE(sys.exitCalls.empty());
    EXPECT_TRUE(Open("CheckForm"));
    Second();
    EXPECT_EQ(sys.exitCalls.size(), 1u);
    program.reset();
    sys.exitCalls.clear();
    kit.boxes.clear();
  }
}

TEST_F(StopQuestion, AJumpWhileTheQuestionIsUpStillGivesTheWholeConfirmation) {
  Start();
  Menu("MnuTimeExit_10");
  kit.Answer(forms::kIdNo, [&] {
    sys.Sleep(15 * 60);  // the machine slept with the question open
    Second();
    EXPECT_EQ(W("TimerFrm").Caption(), "00:00:30 - 残り時間 - ");
  });
  W("TimerFrm").RequestClose(forms::kCloseUser);
  ASSERT_TRUE(Open("TimerFrm"));
  Second();
  EXPECT_TRUE(Open("CheckForm"));
  Second(29);
  EXPECT_TRUE(sys.exitCalls.empty());
  Second();
  EXPECT_EQ(sys.exitCalls.size(), 1u);
}

TEST_F(StopQuestion, ASessionEndDuringTheQuestionClosesTheWindowWithoutAnotherQuestion) {
  Start();
  Menu("MnuTimeExit_3");
  kit.Answer(forms::kIdNo, [&] { W("TimerFrm").RequestClose(forms::kCloseSession); });
  W("TimerFrm").RequestClose(forms::kCloseUser);
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_TRUE(Stopped());
  EXPECT_EQ(kit.boxes.size(), 1u);
}

TEST_F(StopQuestion, ReopeningStartsAFreshCountdown) {
  Start();
  Menu("MnuTimeExit_3");
  kit.Answer(forms::kIdYes);
  W("TimerFrm").RequestClose(forms::kCloseUser);
  ASSERT_TRUE(Stopped());
  Menu("MnuTimeExit_10");
  EXPECT_FALSE(Stopped());
  EXPECT_EQ(std::count(kit.log.begin(), kit.log.end(), "create TimerFrm"), 2);
  EXPECT_EQ(W("TimerFrm").Caption(), "00:10:00 - 残り時間 - ");
}

// --- the confirmation window ---------------------------------------------------------------

class Confirmation : public ProgramTest {
 protected:
  // A countdown with `left` seconds to go and the confirmation window up.
  void Confirming(int left) {
    Start();
    Menu("MnuTimeExit_3");
    Second(180 - left);
    ASSERT_TRUE(Open("CheckForm"));
  }
};

struct DrawCase {
  int left;
  const char* number;
  float barFraction;
};

class ConfirmationDrawing : public Confirmation, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(ConfirmationDrawing, EachRefreshClearsAndDrawsBarAndNumber) {
  Confirming(GetParam().left > 29 ? 20 : GetParam().left);
  if (GetParam().left > 29) {  // the target moved one minute later while the window is up
    W("TimerFrm").ClickOn("LabelUP");
    Second(20 - (GetParam().left - 60));
  }
  auto& w = W("CheckForm");
  auto& surface = w.SurfaceOf("PictureBar");
  surface.ops.clear();
  ASSERT_TRUE(w.FireTimer("TimerRepaint"));
  const auto& ops = surface.ops;
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(ops[0].kind, DrawOp::Kind::ForeColor);
  EXPECT_EQ(ops[0].color, (forms::Rgb{0, 0, 255}));
  EXPECT_EQ(ops[1].kind, DrawOp::Kind::Clear);
  EXPECT_EQ(ops[1].color, (forms::Rgb{255, 255, 255}));
  ASSERT_EQ(ops[2].kind, DrawOp::Kind::Box);
  const float W = surface.ScaleWidth();
  EXPECT_EQ(ops[2].x1, 0);
  EXPECT_EQ(ops[2].y1, 0);
  EXPECT_FLOAT_EQ(ops[2].x2, W * GetParam().barFraction);
  EXPECT_EQ(ops[2].y2, 1770);  // the window's height: the picture box clips it
  EXPECT_EQ(ops[2].color, (forms::Rgb{0, 0, 255}));
  EXPECT_EQ(ops[3].kind, DrawOp::Kind::ForeColor);
  EXPECT_EQ(ops[3].color, (forms::Rgb{0, 0, 0}));
  ASSERT_EQ(ops[5].kind, DrawOp::Kind::Print);
  EXPECT_EQ(ops[5].text, GetParam().number);
  const float tw = headless::HeadlessSurface::kTextCharWidth *
                   static_cast<float>(std::string(GetParam().number).size());
  EXPECT_FLOAT_EQ(ops[5].x1, W / 2 - tw / 2);
  EXPECT_FLOAT_EQ(ops[5].y1,
                  surface.ScaleHeight() / 2 - headless::HeadlessSurface::kTextHeight / 2);
  EXPECT_EQ(ops[5].color, (forms::Rgb{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Values, ConfirmationDrawing,
                         ::testing::Values(DrawCase{29, " 1", 1.0f / 30}, DrawCase{15, " 15", 0.5f},
                                           DrawCase{1, " 29", 29.0f / 30}, DrawCase{0, " 30", 1.0f},
                                           DrawCase{80, " 10", 1.0f / 3}));

TEST_F(Confirmation, NothingIsDrawnAtLoadAndThePictureBoxHasTheFocusOrder) {
  Start();
  Menu("MnuTimeExit_3");
  Second(151);
  ASSERT_TRUE(Open("CheckForm"));
  auto& w = W("CheckForm");
  EXPECT_TRUE(w.SurfaceOf("PictureBar").ops.empty());
  EXPECT_TRUE(w.TimerEnabled("TimerRepaint"));
  const auto& controls = w.design().controls;
  auto pic = std::find_if(controls.begin(), controls.end(),
                          [](const auto& c) { return c.name == "PictureBar"; });
  auto ng =
      std::find_if(controls.begin(), controls.end(), [](const auto& c) { return c.name == "NG"; });
  EXPECT_EQ(pic->tabIndex, 0);
  EXPECT_FALSE(ng->isDefault || ng->isCancel);
}

TEST_F(Confirmation, ItsOwnCloseBoxLeavesTheCountdownAndItIsBackAtTheNextTick) {
  Confirming(20);
  EXPECT_TRUE(W("CheckForm").RequestClose(forms::kCloseUser));
  EXPECT_FALSE(Open("CheckForm"));
  EXPECT_FALSE(Stopped());
  Second();
  ASSERT_TRUE(Open("CheckForm"));
  EXPECT_TRUE(W("CheckForm").TimerEnabled("TimerRepaint"));
  EXPECT_TRUE(kit.boxes.empty());
}

TEST_F(Confirmation, CancelAsksAndYesStopsEverything) {
  Confirming(20);
  kit.Answer(forms::kIdYes);
  W("CheckForm").ClickOn("NG");
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, kStopQuestion);
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_FALSE(Open("CheckForm"));
  Second(60);
  kit.FireTimers(100);
  EXPECT_TRUE(sys.exitCalls.empty());
}

// No to the question keeps the countdown, and the confirmation starts its 30 s again.
TEST_F(Confirmation, CancelAnsweredNoKeepsTheCountdownAndItsWholeConfirmation) {
  Confirming(20);
  kit.Answer(forms::kIdNo);
  W("CheckForm").ClickOn("NG");
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_TRUE(Open("TimerFrm"));
  EXPECT_TRUE(Open("CheckForm"));
  EXPECT_FALSE(Stopped());
  Second();
  EXPECT_EQ(W("TimerFrm").Caption(), "00:00:29 - 残り時間 - ");
  Second(29);
  EXPECT_TRUE(sys.exitCalls.empty());
  Second();
  EXPECT_EQ(sys.exitCalls.size(), 1u);
}

TEST_F(Confirmation, ClosesItselfAtTheNextRefreshWhenTheCountdownWasClosed) {
  Confirming(20);
  kit.Answer(forms::kIdYes);
  W("TimerFrm").RequestClose(forms::kCloseUser);
  ASSERT_TRUE(Open("CheckForm"));  // the countdown window does not close it itself
  auto& surface = W("CheckForm").SurfaceOf("PictureBar");
  surface.ops.clear();
  W("CheckForm").FireTimer("TimerRepaint");
  EXPECT_FALSE(Open("CheckForm"));
}

TEST_F(Confirmation, ExpiryDuringTheCancelQuestionRequestsNothingAndTheAnswerDecides) {
  for (const int answer : {forms::kIdYes, forms::kIdNo}) {
    SCOPED_TRACE(answer);
    Confirming(3);
    kit.Answer(answer, [&] { Second(4); });
    W("CheckForm").ClickOn("NG");
    const bool kept = answer == forms::kIdNo;
    EXPECT_EQ(Open("CheckForm"), kept);
    EXPECT_EQ(Open("TimerFrm"), kept);
    Second(30);
    EXPECT_TRUE(sys.exitCalls.empty());
    Second();
    EXPECT_EQ(sys.exitCalls.size(), kept ? 1u : 0u);
    program.reset();
    sys.exitCalls.clear();
  }
}

// --- the system kept awake -----------------------------------------------------------------

// Each way a countdown can end, after a first countdown and a second one chosen while it runs.
enum class End { CloseBox, SessionEnd, Cancel, ProgramExit, Expiry };

struct AwakeCase {
  const char* name;
  End end;
  int answer;      // to the stop question, where one is asked
  bool stillHeld;  // the countdown goes on
};

class KeptAwake : public ProgramTest, public ::testing::WithParamInterface<AwakeCase> {};

TEST_P(KeptAwake, FromTheLoadToEveryEndOnceWhateverTheCountdownsBetween) {
  const auto& c = GetParam();
  Start();
  EXPECT_TRUE(sys.keepAwakeCalls.empty()) << "nothing is held before a countdown";
  Menu("MnuTimeExit_10");
  EXPECT_EQ(sys.keepAwakeCalls, std::vector<bool>{true});
  Menu("MnuTimeExit_3");  // a second countdown in the same window
  Second(170);
  ASSERT_TRUE(Open("CheckForm"));
  EXPECT_EQ(sys.keepAwakeCalls, std::vector<bool>{true});
  kit.Answer(c.answer);
  switch (c.end) {
    case End::CloseBox:
      W("TimerFrm").RequestClose(forms::kCloseUser);
      break;
    case End::SessionEnd:
      W("TimerFrm").RequestClose(forms::kCloseSession);
      break;
    case End::Cancel:
      W("CheckForm").ClickOn("NG");
      break;
    case End::ProgramExit:
      Menu("MnuExit");
      break;
    case End::Expiry:
      Second(30);
      break;
  }
  EXPECT_EQ(Open("TimerFrm"), c.stillHeld);
  EXPECT_EQ(sys.keptAwake(), c.stillHeld);
  EXPECT_EQ(sys.keepAwakeCalls.size(), c.stillHeld ? 1u : 2u);
  Second(60);
  EXPECT_EQ(sys.keepAwakeCalls.size(), c.stillHeld ? 1u : 2u);
  if (c.stillHeld || c.end == End::ProgramExit) return;
  Menu("MnuTimeExit_10");  // a countdown after the end holds again
  EXPECT_EQ(sys.keepAwakeCalls, (std::vector<bool>{true, false, true}));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, KeptAwake,
    ::testing::Values(AwakeCase{"StoppedAtTheCloseBox", End::CloseBox, forms::kIdYes, false},
                      AwakeCase{"StopRefused", End::CloseBox, forms::kIdNo, true},
                      AwakeCase{"SessionEnd", End::SessionEnd, forms::kIdNo, false},
                      AwakeCase{"ConfirmationCancelled", End::Cancel, forms::kIdYes, false},
                      AwakeCase{"CancelRefused", End::Cancel, forms::kIdNo, true},
                      AwakeCase{"ProgramExit", End::ProgramExit, forms::kIdYes, false},
                      AwakeCase{"ProgramExitRefused", End::ProgramExit, forms::kIdNo, true},
                      // The request goes out and the window stays: held until the system ends.
                      AwakeCase{"Expired", End::Expiry, forms::kIdNo, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vaskor::testing
