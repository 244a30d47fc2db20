// The paths on which the program could power off without being asked, or fail without a word:
// a dialog's menu item chosen again while it is open, a target that is due already, the
// settings window's view of the modes, the corner button after its pop-up, refused requests,
// failed writes, and a start with no notification area.
#include <filesystem>
#include <functional>

#include "core/schedule.h"
#include "core/settings.h"
#include "core/shutdown.h"
#include "countdown/TimeInput.h"
#include "countdown/TimerFrm.h"
#include "program_fixture.h"

namespace vaskor::testing {
namespace {

using headless::HeadlessWindow;

struct DialogItem {
  const char* window;
  const char* item;
};
constexpr DialogItem kDialogs[] = {{"TimeInput", "MnuMinExit_Get"},
                                   {"TimerInput", "MnuTimeExit_Get"}};

class NeverUnasked : public ProgramTest {
 protected:
  // A countdown confirmed in the dialog, stopped by the user, its target long gone by now: what
  // an earlier OK leaves behind in the shared state.
  void LeaveAnEarlierOkBehind(const DialogItem& d) {
    kit.WhenModal(d.window, [](HeadlessWindow& w) {
      w.Type("TextH", "13");
      w.Type("TextM", "0");
      w.PressEnter();
    });
    Menu(d.item);
    ASSERT_TRUE(Open("TimerFrm"));
    kit.Answer(forms::kIdYes);
    W("TimerFrm").RequestClose(forms::kCloseUser);
    ASSERT_FALSE(Open("TimerFrm"));
    ASSERT_TRUE(InputAccepted);
    sys.Advance(86400);
    ASSERT_LT(Target(), ClockNow());
    kit.log.clear();
    kit.boxes.clear();
  }
};

TEST_F(NeverUnasked, ADialogsItemChosenAgainWhileItIsOpenOnlyBringsItToTheFront) {
  for (const DialogItem& d : kDialogs) {
    SCOPED_TRACE(d.window);
    Start();
    LeaveAnEarlierOkBehind(d);
    kit.WhenModal(d.window, [&](HeadlessWindow& w) {
      const int shows = w.showCount();
      Menu(d.item);  // found again from the tray, behind other windows
      EXPECT_EQ(w.showCount(), shows + 1);
      EXPECT_FALSE(Open("TimerFrm"));
      EXPECT_TRUE(sys.exitCalls.empty());
      w.PressEsc();
    });
    Menu(d.item);
    EXPECT_FALSE(Open("TimerFrm"));
    EXPECT_TRUE(sys.exitCalls.empty());
    EXPECT_EQ(std::count(kit.log.begin(), kit.log.end(), std::string("create ") + d.window), 1);
    EXPECT_TRUE(kit.abandonedModals.empty());
    program.reset();
  }
}

TEST_F(NeverUnasked, TheCommandThatRanTheDialogStillTakesItsOk) {
  Start();
  kit.WhenModal("TimerInput", [&](HeadlessWindow& w) {
    Menu("MnuTimeExit_Get");
    w.Type("TextH", "1");
    w.PressEnter();
  });
  Menu("MnuTimeExit_Get");
  ASSERT_TRUE(Open("TimerFrm"));
  EXPECT_EQ(W("TimerFrm").Caption(), "01:00:00 - 残り時間 - ");
  EXPECT_EQ(std::count(kit.log.begin(), kit.log.end(), "create TimerFrm"), 1);
}

// OK with a target that is not later than now: asked first, No keeps everything as it was.
struct PastCase {
  const char* window;
  const char* item;
  const char* hour;
  const char* minute;
  bool asked;
  int answer;  // to the question, when asked
};

class PastTargets : public NeverUnasked, public ::testing::WithParamInterface<PastCase> {};

TEST_P(PastTargets, AreAskedAboutAndNoChangesNothing) {
  const PastCase& c = GetParam();
  sys.SetNow({2026, 12, 20, 9, 30, 0});
  WriteIni("[Timer]\r\nTimeH=8\r\nTimeM=1\r\nTimerH=8\r\nTimerM=1\r\n");
  const std::string before = ReadIni();
  Start();
  Menu("MnuTimeExit_3");
  const ClockValue target = Target();
  InputAccepted = false;
  sys.profileWrites.clear();
  if (c.asked) kit.Answer(c.answer);
  bool stayed = false;
  kit.WhenModal(c.window, [&](HeadlessWindow& w) {
    w.Type("TextH", c.hour);
    w.Type("TextM", c.minute);
    w.PressEnter();
    stayed = w.alive();
    if (stayed) {
      EXPECT_EQ(w.Text("TextH"), c.hour);
      EXPECT_EQ(w.Text("TextM"), c.minute);
      EXPECT_EQ(ReadIni(), before);
      EXPECT_TRUE(sys.profileWrites.empty());
      EXPECT_EQ(Target(), target);
      EXPECT_FALSE(InputAccepted);
      w.PressEsc();
    }
  });
  Menu(c.item);
  ASSERT_EQ(kit.boxes.size(), c.asked ? 1u : 0u);
  if (c.asked) {
    EXPECT_EQ(kit.boxes[0].text,
              "指定された時刻は既に過ぎています。今すぐ終了してもよろしいですか？");
    EXPECT_EQ(kit.boxes[0].title, "Vaskor");
    EXPECT_EQ(kit.boxes[0].style, forms::kMbYesNo | forms::kMbIconQuestion | forms::kMbDefButton2);
    EXPECT_EQ(kit.boxes[0].owner, c.window);
  }
  const bool goesOn = !c.asked || c.answer == forms::kIdYes;
  EXPECT_EQ(stayed, !goesOn);
  if (goesOn) {
    EXPECT_EQ(sys.profileWrites.size(), 2u);
    EXPECT_NE(Target(), target);
  } else {
    EXPECT_EQ(Target(), target);
  }
  // The running countdown acts on the new target at its next tick, only when the user said Yes.
  EXPECT_TRUE(sys.exitCalls.empty());
  Second();
  EXPECT_EQ(sys.exitCalls.size(), c.asked && goesOn ? 1u : 0u);
  EXPECT_TRUE(kit.abandonedModals.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PastTargets,
    ::testing::Values(
        // 9:30 now: an earlier time of the day is not rolled over to tomorrow.
        PastCase{"TimeInput", "MnuMinExit_Get", "8", "0", true, forms::kIdNo},
        PastCase{"TimeInput", "MnuMinExit_Get", "8", "0", true, forms::kIdYes},
        PastCase{"TimeInput", "MnuMinExit_Get", "", "", true, forms::kIdNo},
        PastCase{"TimeInput", "MnuMinExit_Get", "9", "30", true, forms::kIdNo},
        PastCase{"TimeInput", "MnuMinExit_Get", "9", "31", false, 0},
        // An unanswered (closed) question is no Yes.
        PastCase{"TimeInput", "MnuMinExit_Get", "-1", "0", true, forms::kIdCancel},
        PastCase{"TimerInput", "MnuTimeExit_Get", "0", "0", true, forms::kIdNo},
        PastCase{"TimerInput", "MnuTimeExit_Get", "0", "0", true, forms::kIdYes},
        PastCase{"TimerInput", "MnuTimeExit_Get", "0", "-5", true, forms::kIdNo},
        PastCase{"TimerInput", "MnuTimeExit_Get", "0", "1", false, 0}));

TEST_F(NeverUnasked, TheExitChosenWhileTheQuestionIsUpSetsNothing) {
  Start();
  const ClockValue target = Target();
  kit.Answer(forms::kIdYes, [this] {
    kit.Choose("MnuExit");
    Tray(kTrayRightDown);
  });
  kit.WhenModal("TimerInput", [](HeadlessWindow& w) { w.PressEnter(); });  // 0:00
  Menu("MnuTimeExit_Get");
  EXPECT_FALSE(Open("MenuForm"));
  EXPECT_TRUE(sys.profileWrites.empty());
  EXPECT_EQ(Target(), target);
  EXPECT_TRUE(sys.exitCalls.empty());
}

TEST_F(NeverUnasked, TheSettingsWindowNamesTheCornerWhereTheButtonSits) {
  Start();
  kit.WhenModal("PropatyForm", [](HeadlessWindow& w) {
    EXPECT_EQ(w.Text("ExitButton_Vi"), "右上に終了ボタンを表示");
    w.PressEsc();
  });
  Menu("MnuPropaty");
}

TEST_F(NeverUnasked, TheCornerButtonGoesBackToTheBottomAfterItsPopUp) {
  Start();
  auto& corner = W("EForm");
  const int before = corner.bottomCalls();
  kit.Choose("");  // dismissed
  corner.PressMouse("ExitPic", forms::kRightButton);
  EXPECT_EQ(corner.bottomCalls(), before + 1);
  kit.Choose("MnuTimeExit_3");
  corner.PressMouse("ExitPic", forms::kRightButton);
  EXPECT_EQ(corner.bottomCalls(), before + 2);
  // The exit chosen from it leaves no window to send down.
  kit.Answer(forms::kIdYes);
  kit.Choose("MnuExit");
  corner.PressMouse("ExitPic", forms::kRightButton);
  EXPECT_FALSE(Open("EForm"));
}

// --- the stop question, and targets set again -----------------------------------------------

// How the user comes to the countdown's stop question.
enum class StopWay { kCancelInConfirmation, kCloseBox, kTaskManager };

struct QuestionCase {
  const char* name;
  StopWay way;
  int left;  // seconds to the target when the question opens
  int answer;
  bool stops;
};

class StopQuestionOpen : public NeverUnasked, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(StopQuestionOpen, NothingIsRequestedWhileItWaitsAndACancelNeverShutsDown) {
  const QuestionCase& c = GetParam();
  Start();
  Menu("MnuTimeExit_3");
  Second(180 - c.left);
  const bool confirming = Open("CheckForm");
  ASSERT_EQ(confirming, c.left < 30);
  kit.Answer(c.answer, [&] {
    Second(c.left + 5);  // the target passes while the question waits for its answer
    EXPECT_TRUE(sys.exitCalls.empty());
    EXPECT_EQ(Open("CheckForm"), confirming);  // neither closed for the expiry nor opened anew
    EXPECT_EQ(W("TimerFrm").Caption(), "00:00:05 - 残り時間 - ");
  });
  switch (c.way) {
    case StopWay::kCancelInConfirmation:
      W("CheckForm").ClickOn("NG");
      break;
    case StopWay::kCloseBox:
      W("TimerFrm").RequestClose(forms::kCloseUser);
      break;
    case StopWay::kTaskManager:
      W("TimerFrm").RequestClose(forms::kCloseTaskManager);
      break;
  }
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, kStopQuestion);
  EXPECT_TRUE(sys.exitCalls.empty());
  EXPECT_EQ(Open("TimerFrm"), !c.stops);
  kit.FireTimers(100);
  Second();
  if (c.stops) {
    EXPECT_FALSE(Open("CheckForm"));
    Second(60);
    EXPECT_TRUE(sys.exitCalls.empty());
  } else {
    // Answered No: the countdown goes on, and its passed target gets the whole confirmation
    // before the request.
    EXPECT_TRUE(sys.exitCalls.empty());
    EXPECT_TRUE(Open("CheckForm"));
    Second(29);
    EXPECT_TRUE(sys.exitCalls.empty());
    Second();
    EXPECT_EQ(Requests(), std::vector<PowerRequest>{kOrdinary});
    EXPECT_FALSE(Open("CheckForm"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StopQuestionOpen,
    ::testing::Values(
        QuestionCase{"CancelYes", StopWay::kCancelInConfirmation, 3, forms::kIdYes, true},
        QuestionCase{"CancelNo", StopWay::kCancelInConfirmation, 3, forms::kIdNo, false},
        QuestionCase{"CancelUnanswered", StopWay::kCancelInConfirmation, 20, forms::kIdCancel,
                     true},
        QuestionCase{"CloseBoxYes", StopWay::kCloseBox, 40, forms::kIdYes, true},
        QuestionCase{"CloseBoxNo", StopWay::kCloseBox, 40, forms::kIdNo, false},
        QuestionCase{"CloseBoxNoConfirming", StopWay::kCloseBox, 10, forms::kIdNo, false},
        QuestionCase{"TaskManagerNo", StopWay::kTaskManager, 3, forms::kIdNo, false}),
    [](const auto& info) { return std::string(info.param.name); });

const ExitRefusal kPromptRefused{ExitRefusalKind::NotPermitted,
                                 "org.freedesktop.DBus.Error.AccessDenied", false};

// After an expiry whose refusal is not asked again, each target a command sets is a new one.
TEST_F(NeverUnasked, EveryTargetSetByACommandAfterARefusedExpiryIsRequestedAndItsRefusalTold) {
  const auto entry = [this](const char* window, const char* item, const char* h, const char* m) {
    return [=, this] {
      kit.Answer(forms::kIdYes);  // the target is past: the user confirms
      kit.WhenModal(window, [=](HeadlessWindow& w) {
        w.Type("TextH", h);
        w.Type("TextM", m);
        w.PressEnter();
      });
      Menu(item);
    };
  };
  const struct {
    const char* name;
    std::function<void()> command;
    int seconds;  // until the new target is due
  } cases[] = {
      {"TimerInput 0 / 0", entry("TimerInput", "MnuTimeExit_Get", "0", "0"), 1},
      {"TimeInput, an earlier time", entry("TimeInput", "MnuMinExit_Get", "11", "0"), 1},
      // A passed target after an arrow: 30 s from now, with the whole confirmation.
      {"the down arrow", [this] { W("TimerFrm").ClickOn("LabelDown"); }, 31},
      {"the up arrow, still past", [this] { W("TimerFrm").ClickOn("LabelUP"); }, 31},
      {"a preset", [this] { Menu("MnuTimeExit_3"); }, 181},
  };
  const auto told = [this] {
    return std::count_if(kit.boxes.begin(), kit.boxes.end(),
                         [](const auto& b) { return b.text == RefusalMessage(kPromptRefused); });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    sys.RefuseExits(kPromptRefused);
    Menu("MnuTimeExit_3");
    Second(181);
    Second(65);  // the refused expiry is not asked again
    ASSERT_EQ(sys.exitCalls.size(), 1u);
    ASSERT_EQ(told(), 1);
    c.command();
    Second(c.seconds);
    EXPECT_EQ(sys.exitCalls.size(), 2u);
    EXPECT_EQ(told(), 2);
    Second(5);
    EXPECT_EQ(sys.exitCalls.size(), 2u);  // and that one is not asked again either
    program.reset();
    kit.boxes.clear();
    sys.exitCalls.clear();
  }
}

// The past-target question answered after midnight: Yes goes on with the target it asked about.
TEST_F(NeverUnasked, TheTargetIsTheOneThePastQuestionWasAbout) {
  const struct {
    const char* window;
    const char* item;
    const char* hour;
    const char* minute;
    ClockValue fromQuestion;  // the target, from the moment of the question
  } cases[] = {
      {"TimeInput", "MnuMinExit_Get", "23", "0", -(59 * 60 + 50)},  // 23:00 today
      {"TimerInput", "MnuTimeExit_Get", "0", "0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    sys.SetNow({2026, 12, 20, 23, 59, 50});
    Start();
    const ClockValue asked = ClockNow();
    kit.Answer(forms::kIdYes, [this] { sys.Advance(20); });  // answered at 00:00:10
    kit.WhenModal(c.window, [&](HeadlessWindow& w) {
      w.Type("TextH", c.hour);
      w.Type("TextM", c.minute);
      w.PressEnter();
    });
    Menu(c.item);
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text, kTargetPassed);
    EXPECT_EQ(Target(), asked + c.fromQuestion);
    ASSERT_TRUE(Open("TimerFrm"));
    EXPECT_EQ(sys.exitCalls.size(), 1u);  // due already: the countdown's first tick asks
    program.reset();
    kit.boxes.clear();
    sys.exitCalls.clear();
  }
}

// --- failures the user is told of ----------------------------------------------------------

const ExitRefusal kNotPermitted{ExitRefusalKind::NotPermitted, "1314", true};
const ExitRefusal kPromptCancelled{ExitRefusalKind::NotPermitted,
                                   "org.freedesktop.DBus.Error.AccessDenied", false};

TEST_F(NeverUnasked, TheCornerButtonGoesBackToTheBottomAfterItsRefusalBox) {
  Start();
  sys.RefuseExits(kNotPermitted);
  auto& corner = W("EForm");
  const int before = corner.bottomCalls();
  corner.ClickOn("ExitPic");
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].owner, "EForm");
  EXPECT_EQ(corner.bottomCalls(), before + 1) << "left above the window it lay under";
}

struct ImmediateCase {
  const char* item;  // "" for the corner button's left click
  PowerRequest request;
  const char* owner;
};

class RefusedRequests : public NeverUnasked, public ::testing::WithParamInterface<ImmediateCase> {};

TEST_P(RefusedRequests, EachRefusalOfAnImmediateRequestIsToldOnce) {
  Start();
  sys.RefuseExits(kNotPermitted);
  for (int i = 0; i < 2; ++i) {
    if (*GetParam().item) {
      Menu(GetParam().item);
    } else {
      W("EForm").ClickOn("ExitPic");
    }
  }
  EXPECT_EQ(Requests(), std::vector<PowerRequest>(2, GetParam().request));
  ASSERT_EQ(kit.boxes.size(), 2u);
  for (const auto& box : kit.boxes) {
    EXPECT_EQ(box.title, "Vaskor");
    EXPECT_EQ(box.style, forms::kMbOk | forms::kMbIconWarning);
    EXPECT_EQ(box.text, RefusalMessage(kNotPermitted));
    EXPECT_EQ(box.owner, GetParam().owner);
  }
  EXPECT_NE(kit.boxes[0].text.find("1314"), std::string::npos);
  // Still resident: the menu opens and takes a command.
  Menu("MnuTimeExit_3");
  EXPECT_TRUE(Open("TimerFrm"));
  EXPECT_TRUE(Open("MenuForm"));
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusedRequests,
                         ::testing::Values(ImmediateCase{"MnuWinExit_Nomal", kOrdinary, "MenuForm"},
                                           ImmediateCase{"MnuWinExit_Strong", kForced, "MenuForm"},
                                           ImmediateCase{"MnuWinExit_Reboot", kRestart, "MenuForm"},
                                           ImmediateCase{"", kOrdinary, "EForm"}));

TEST_F(NeverUnasked, ARefusalAnsweredLaterIsToldWhenItComes) {
  Start();
  sys.RefuseExits(kPromptCancelled, /*later=*/true);
  Menu("MnuWinExit_Nomal");
  EXPECT_TRUE(kit.boxes.empty());
  Menu("MnuWinExit_Reboot");  // while the first waits for its answer: not sent, and said so
  ASSERT_EQ(sys.exitCalls.size(), 2u);
  EXPECT_FALSE(sys.exitCalls[1].sent);
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, RefusalMessage({ExitRefusalKind::Pending, "", true}));
  EXPECT_EQ(sys.AnswerExits(), 1);
  ASSERT_EQ(kit.boxes.size(), 2u);
  EXPECT_EQ(kit.boxes[1].text, RefusalMessage(kPromptCancelled));
}

TEST_F(NeverUnasked, AnExpiredCountdownRepeatsARefusedRequestButTellsOfItOnce) {
  Start();
  sys.RefuseExits(kNotPermitted);
  Menu("MnuTimeExit_3");
  Second(181);
  ASSERT_EQ(sys.exitCalls.size(), 1u);
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].owner, "TimerFrm");
  EXPECT_EQ(kit.boxes[0].style, forms::kMbOk | forms::kMbIconWarning);
  Second(5);
  EXPECT_EQ(sys.exitCalls.size(), 6u);
  EXPECT_EQ(kit.boxes.size(), 1u);
  EXPECT_FALSE(Open("CheckForm"));
  // A new countdown that expires is a new request: told again.
  Menu("MnuTimeExit_3");
  kit.Answer(forms::kIdYes);
  W("TimerFrm").RequestClose(forms::kCloseUser);
  Menu("MnuTimeExit_3");
  Second(181);
  EXPECT_EQ(kit.boxes.size(), 3u);  // the stop question, then the second refusal
  EXPECT_EQ(kit.boxes[2].text, RefusalMessage(kNotPermitted));
}

TEST_F(NeverUnasked, ARefusalThatMustNotBeAskedAgainEndsTheRequestsOfThatExpiry) {
  Start();
  sys.RefuseExits(kPromptCancelled, /*later=*/true);
  const auto sent = [this] {
    return std::count_if(sys.exitCalls.begin(), sys.exitCalls.end(),
                         [](const auto& c) { return c.sent; });
  };
  Menu("MnuTimeExit_3");
  Second(181);
  Second(3);  // unanswered meanwhile: nothing more is sent
  EXPECT_EQ(sent(), 1);
  EXPECT_TRUE(kit.boxes.empty());
  EXPECT_EQ(sys.AnswerExits(), 1);
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, RefusalMessage(kPromptCancelled));
  const std::size_t calls = sys.exitCalls.size();
  Second(10);
  EXPECT_EQ(sys.exitCalls.size(), calls);  // the prompt does not come back every second
  EXPECT_EQ(kit.boxes.size(), 1u);
  EXPECT_TRUE(Open("TimerFrm"));
  // Moved past now and expired again, the countdown asks once more.
  for (int i = 0; i < 2; ++i) W("TimerFrm").ClickOn("LabelUP");
  EXPECT_EQ(sys.exitCalls.size(), calls);
  Second(120);
  EXPECT_EQ(sent(), 2);
}

// A countdown's expiry whose first request the system takes: the repeats of each second hear
// how the system answers them, at once (ExitWindowsEx's last error) or later (logind).
struct RepeatCase {
  const char* name;
  int accepted;  // requests taken before the answer below
  ExitRefusal answer;
  bool later;
  bool told;
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class RepeatsAfterAnExpiry : public NeverUnasked,
                             public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatsAfterAnExpiry, OnlyARealRefusalIsTold) {
  const RepeatCase& c = GetParam();
  Start();
  sys.AcceptExits(c.accepted);
  sys.RefuseExits(c.answer, c.later);
  Menu("MnuTimeExit_3");
  for (int i = 0; i < 185; ++i) {
    Second();
    if (c.later) sys.AnswerExits();
  }
  const auto sent = std::count_if(sys.exitCalls.begin(), sys.exitCalls.end(),
                                  [](const auto& call) { return call.sent; });
  EXPECT_GT(sent, c.accepted);  // the answer was heard
  const auto refusals = std::count_if(kit.boxes.begin(), kit.boxes.end(), [&](const auto& b) {
    return b.text == RefusalMessage(c.answer);
  });
  EXPECT_EQ(refusals, c.told ? 1 : 0);
  EXPECT_EQ(kit.boxes.size(), c.told ? 1u : 0u);
  EXPECT_TRUE(Open("TimerFrm"));
}

const ExitRefusal kUnderWay{ExitRefusalKind::InProgress, "1115", true};
const ExitRefusal kScheduled{ExitRefusalKind::InProgress, "1190", true};
const ExitRefusal kLogindUnderWay{ExitRefusalKind::InProgress,
                                  "org.freedesktop.login1.OperationInProgress", false};

INSTANTIATE_TEST_SUITE_P(
    Answers, RepeatsAfterAnExpiry,
    ::testing::Values(RepeatCase{"UnderWayAfterTheFirst", 1, kUnderWay, false, false},
                      RepeatCase{"ScheduledAfterTheFirst", 1, kScheduled, false, false},
                      RepeatCase{"LogindUnderWayAfterTheFirst", 1, kLogindUnderWay, true, false},
                      // Another program's shutdown, under way before this one asked.
                      RepeatCase{"UnderWayAtTheFirst", 0, kUnderWay, false, true},
                      RepeatCase{"LogindUnderWayAtTheFirst", 0, kLogindUnderWay, true, true},
                      RepeatCase{"RefusedAfterTheFirst", 1, kNotPermitted, false, true},
                      RepeatCase{"PromptRefusedAfterTheFirst", 1, kPromptCancelled, true, true}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

TEST_F(NeverUnasked, TheConfirmationOpensWithoutTakingActivationAndDrawsInsideItsBorder) {
  Start();
  Menu("MnuTimeExit_3");
  Second(152);
  ASSERT_TRUE(Open("CheckForm"));
  auto& check = W("CheckForm");
  EXPECT_FALSE(check.design().activateOnShow);
  EXPECT_TRUE(W("TimerFrm").design().activateOnShow);
  // Above the user's windows, and asking for attention as it opens, where it takes no keys.
  EXPECT_TRUE(check.design().staysOnTop);
  EXPECT_EQ(check.attentionCount(), 1);
  EXPECT_EQ(W("TimerFrm").attentionCount(), 0);
  kit.FireTimers(100);
  const auto& bar = check.SurfaceOf("PictureBar");
  // Two pixels of sunken border on each side of the 4215 x 375 twips box.
  EXPECT_EQ(bar.ScaleWidth(), 4215 - 4 * 15);
  EXPECT_EQ(bar.ScaleHeight(), 375 - 4 * 15);
}

// A settings folder where nothing can be written: VSK.INI is a folder.
class FailedWrites : public NeverUnasked {
 protected:
  void BlockTheFile() {
    std::filesystem::create_directories(std::filesystem::path(AppDirectory()) / "VSK.INI");
  }
  void ExpectTheBoxNamesTheFile(const std::string& owner) {
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].title, "Vaskor");
    EXPECT_EQ(kit.boxes[0].style, forms::kMbOk | forms::kMbIconWarning);
    EXPECT_EQ(kit.boxes[0].owner, owner);
    EXPECT_NE(kit.boxes[0].text.find(AppDirectory() + "VSK.INI"), std::string::npos)
        << kit.boxes[0].text;
  }
};

TEST_F(FailedWrites, TheSettingsWindowSaysSoAndStaysOpen) {
  Start();
  kit.WhenModal("PropatyForm", [&](HeadlessWindow& w) {
    // Blocked once the window has read the file: a file it could not read it says so at once.
    BlockTheFile();
    w.ClickOn("TimerE_Do2");
    w.ClickOn("Cmd_OK");
    EXPECT_TRUE(w.alive());
    ExpectTheBoxNamesTheFile("PropatyForm");
    EXPECT_TRUE(w.Value("TimerE_Do2"));  // the choice is still there to try again
    EXPECT_EQ(ApiResult, 0);
    w.PressEsc();
  });
  Menu("MnuPropaty");
  EXPECT_EQ(sys.profileWrites.size(), 1u);  // stopped at the first that failed
  EXPECT_TRUE(kit.abandonedModals.empty());
}

// The modes are read at the moment of the request: a settings file that is there and cannot
// be read must not turn a chosen sleep or forced shutdown into another request unseen.
class UnreadableModes : public NeverUnasked {
 protected:
  void Block() {
    std::filesystem::remove(IniPath());
    std::filesystem::create_directory(IniPath());
  }
  void Free(const std::string& content) {
    std::filesystem::remove(IniPath());
    WriteIni(content);
  }
  void ExpectTheBoxTellsWhy() {
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text,
              "終了しませんでした。\n\n設定ファイルを読み込めないため、選ばれた終了の方法がわかりま"
              "せん。\n\n" +
                  SettingsPath() + "\n同じ名前のフォルダーがあります。");
    EXPECT_EQ(kit.boxes[0].style, forms::kMbOk | forms::kMbIconWarning);
  }
};

TEST_F(UnreadableModes, TheCornerButtonAsksNothingAndSaysWhy) {
  Start();
  Block();
  W("EForm").PressMouse("ExitPic", forms::kLeftButton);
  EXPECT_TRUE(sys.exitCalls.empty());
  ASSERT_NO_FATAL_FAILURE(ExpectTheBoxTellsWhy());
  Free("[ExitButton]\r\nDoing=False\r\n");
  W("EForm").PressMouse("ExitPic", forms::kLeftButton);
  EXPECT_EQ(Requests(), std::vector<PowerRequest>{kForced});
}

TEST_F(UnreadableModes, AnExpiredCountdownWaitsForTheFileAndThenDoesWhatItSays) {
  WriteIni("[Timer]\r\nAction=Sleep\r\n");
  Start();
  Menu("MnuTimeExit_3");
  Block();
  Second(181);
  EXPECT_TRUE(sys.exitCalls.empty()) << "no shutdown for a sleep that could not be read";
  EXPECT_TRUE(sys.sleepCalls.empty());
  ASSERT_NO_FATAL_FAILURE(ExpectTheBoxTellsWhy());
  ASSERT_EQ(kit.boxes[0].owner, "TimerFrm");
  Second(3);
  EXPECT_EQ(kit.boxes.size(), 1u) << "told once for the expiry";
  EXPECT_TRUE(sys.exitCalls.empty());
  Free("[Timer]\r\nAction=Sleep\r\n");
  Second();
  EXPECT_TRUE(sys.exitCalls.empty());
  ASSERT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_EQ(sys.sleepCalls[0].kind, platform::SleepKind::Sleep);
}

TEST_F(FailedWrites, ATimeEntryDialogSaysSoAndSetsNothing) {
  for (const DialogItem& d : kDialogs) {
    SCOPED_TRACE(d.window);
    Start();
    Menu("MnuTimeExit_30");
    const ClockValue target = Target();
    InputAccepted = false;
    BlockTheFile();
    kit.boxes.clear();
    kit.WhenModal(d.window, [&](HeadlessWindow& w) {
      w.Type("TextH", "15");
      w.Type("TextM", "0");
      w.PressEnter();
      EXPECT_TRUE(w.alive());
      ExpectTheBoxNamesTheFile(d.window);
      EXPECT_EQ(w.Text("TextH"), "15");
      w.PressEsc();
    });
    Menu(d.item);
    EXPECT_EQ(Target(), target);
    EXPECT_FALSE(InputAccepted);
    std::filesystem::remove_all(std::filesystem::path(AppDirectory()) / "VSK.INI");
    kit.Answer(forms::kIdYes);
    program.reset();
  }
}

// An OK whose Nth write fails changes nothing in the file: the keys written before it get back
// what they held, and those that were absent are removed again.
struct InterruptedOk {
  const char* window;
  const char* item;  // the menu item that opens it
  int writes;        // the keys its OK writes
  const char* consequence;
};
constexpr InterruptedOk kOks[] = {
    {"PropatyForm", "MnuPropaty", 4, nullptr},
    {"TimeInput", "MnuMinExit_Get", 2, "タイマーは設定されていません。"},
    {"TimerInput", "MnuTimeExit_Get", 2, "タイマーは設定されていません。"},
};
const char* const kStartFiles[] = {
    "",  // no file
    "[ExitButton]\r\nVisible=0\r\nDoing=False\r\n[Timer]\r\nDoing=True\r\nTimeH=7\r\nTimeM=5\r\n"
    "TimerH=3\r\nTimerM=4\r\n",
    "[ExitButton]\r\nVisible=0\r\n",  // no Timer section
    "; kept\r\n[Timer]\r\nTimerM=9\r\n\r\n[ExitButton]\r\nDoing=False\r\n[Other]\r\nX=1\r\n",
    "[Timer]\r\nAction=Hibernate\r\nDoing=True\r\n",  // the Action that OK removes
};

TEST_F(FailedWrites, AnOkThatFailsHalfWayLeavesTheFileAsItWas) {
  const char* const keys[][2] = {
      {"ExitButton", "Visible"}, {"ExitButton", "Doing"}, {"Timer", "Doing"},  {"Timer", "TimeH"},
      {"Timer", "TimeM"},        {"Timer", "TimerH"},     {"Timer", "TimerM"}, {"Timer", "Action"}};
  for (const InterruptedOk& ok : kOks) {
    for (const char* start : kStartFiles) {
      for (int n = 1; n <= ok.writes; ++n) {
        SCOPED_TRACE(std::string(ok.window) + " write " + std::to_string(n) + " of " + start);
        if (*start) WriteIni(start);
        const std::string before = ReadIni();
        std::vector<std::string> values;
        for (const auto& k : keys) values.push_back(ReadSetting(k[0], k[1]));
        Start();
        const ClockValue target = Target();
        sys.FailWrite(n);
        kit.WhenModal(ok.window, [&](HeadlessWindow& w) {
          if (ok.writes == 2) {
            w.Type("TextH", "13");
            w.Type("TextM", "30");
          } else {
            w.ClickOn("ExitButton_Vi");  // every choice differs from what the file holds
            w.ClickOn("ExitButton_Do1");
            w.ClickOn("TimerE_Do2");
          }
          w.PressEnter();
          EXPECT_TRUE(w.alive());
          EXPECT_EQ(ReadIni(), before);
          w.PressEsc();
        });
        Menu(ok.item);
        ASSERT_EQ(kit.boxes.size(), 1u);
        std::string expected = std::string(kSettingsWriteFailed) + "\n\n" + SettingsPath();
        if (ok.consequence) expected += std::string("\n\n") + ok.consequence;
        EXPECT_EQ(kit.boxes[0].text, expected);
        EXPECT_EQ(ReadIni(), before);
        for (std::size_t i = 0; i < values.size(); ++i) {
          EXPECT_EQ(ReadSetting(keys[i][0], keys[i][1]), values[i]) << keys[i][1];
        }
        EXPECT_EQ(Target(), target);
        EXPECT_FALSE(Open("TimerFrm"));
        program.reset();
        kit.boxes.clear();
        std::filesystem::remove(std::filesystem::path(AppDirectory()) / "VSK.INI");
      }
    }
  }
}

TEST_F(NeverUnasked, WithNoNotificationAreaTheCornerButtonStandsInForTheIcon) {
  WriteIni("[ExitButton]\r\nVisible=0\r\n");
  kit.trayAvailable = false;
  Start();
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].title, "Vaskor");
  EXPECT_EQ(kit.boxes[0].style, forms::kMbOk | forms::kMbIconWarning);
  ASSERT_TRUE(Open("EForm"));
  // Its right press gives the whole menu, through which the program is used and ended.
  kit.Answer(forms::kIdYes);
  kit.Choose("MnuExit");
  W("EForm").PressMouse("ExitPic", forms::kRightButton);
  EXPECT_FALSE(Open("EForm"));
  EXPECT_FALSE(Open("MenuForm"));
}

TEST_F(NeverUnasked, WithANotificationAreaNothingIsSaidAndVisibleZeroIsKept) {
  WriteIni("[ExitButton]\r\nVisible=0\r\n");
  Start();
  EXPECT_TRUE(kit.boxes.empty());
  EXPECT_FALSE(Open("EForm"));
}

TEST_F(NeverUnasked, AHostThatShowsTheTrayMenuItselfGetsTheWholeMenuAndItsChoicesRun) {
  Start();
  ASSERT_TRUE(kit.trayMenu.has_value());
  EXPECT_EQ(kit.trayMenu->name, "MainMenu");
  ASSERT_EQ(kit.trayMenu->items.size(), MenuForm::MainMenu().items.size());
  EXPECT_EQ(kit.trayMenu->items.back().caption, "常駐終了");
  kit.ChooseFromTrayMenu("MnuTimeExit_3");
  ASSERT_TRUE(Open("TimerFrm"));
  EXPECT_EQ(W("TimerFrm").Caption(), "00:03:00 - 残り時間 - ");
  kit.Answer(forms::kIdYes);
  kit.ChooseFromTrayMenu("MnuExit");
  EXPECT_FALSE(Open("MenuForm"));
  EXPECT_EQ(kit.trayCalls.back().message, kNimDelete);
}

TEST_F(NeverUnasked, TheStopQuestionIsOwnedByTheCountdown) {
  Start();
  Menu("MnuTimeExit_3");
  kit.Answer(forms::kIdNo);
  W("TimerFrm").RequestClose(forms::kCloseUser);
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].owner, "TimerFrm");
}

}  // namespace
}  // namespace vaskor::testing
