// The countdown's rules with clocks the test moves and a recorder of what it asks of the system:
// the whole confirmation before every request, whatever command, question, clock set or sleep
// came between; a duration against a clock time; refusals told once per expiry; the hold.
#include "core/countdown.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vaskor {
namespace {

class RecordingPower : public PowerPort {
 public:
  TimerAction action = TimerAction::Shutdown;
  std::optional<ExitRefusal> refusal;
  std::vector<TimerAction> requests;
  std::vector<bool> holds;
  std::vector<std::string> reasons;

  TimerAction Action() override { return action; }
  bool Request(TimerAction asked, const ExitRefusalHandler& refused) override {
    requests.push_back(asked);
    if (refusal && refused) refused(*refusal);
    return !refusal;
  }
  // Counted among the requests, so that the rule's check sees them too.
  std::vector<PlanEnd> exits;
  bool RequestExit(PlanEnd end, const ExitRefusalHandler& refused) override {
    exits.push_back(end);
    return Request(TimerAction::Shutdown, refused);
  }
  void KeepAwake(bool held, TimerAction why) override {
    holds.push_back(held);
    reasons.push_back(held ? KeepAwakeReason(why) : "");
  }
};

constexpr ClockValue kNoon = 20'442 * kDaySeconds + 12 * 3600;

// A countdown and the windows around it as far as the rules see them: the confirmation opens
// and closes as the ticks say, a question may be up. It also keeps, on its own, how long the
// confirmation has been in sight (up, and no question over it, no sleep since), to check the
// one rule against every request.
struct Harness {
  RecordingPower power;
  Countdown countdown{power};
  Clocks now{kNoon, 5'000'000, 4'000'000, 0};
  std::vector<std::string> refusalsTold;
  bool confirmation = false;
  bool asking = false;
  std::int64_t inSightSinceMs = -1;  // -1: not in sight
  std::size_t checkedRequests = 0;
  bool answeredNow = false;

  Harness() {
    countdown.TellRefusalsTo(
        [this](const ExitRefusal& r, TimerAction) { refusalsTold.push_back(r.detail); });
  }

  void Begin(ClockValue ahead, TargetKind kind = TargetKind::Duration, bool now_ = false) {
    countdown.SetTarget(now, now.wall + ahead, kind, now_);
    answeredNow = now_ && ahead <= 0;
    countdown.Start(now);
    Tick();
  }
  void Tick() {
    const CountdownView view = countdown.Tick(now);
    CheckRequests();
    if (view.sleepDue) {
      countdown.SleepNow();
      CheckRequests();
    }
    if (view.confirmation == ConfirmationStep::Open && !confirmation) {
      confirmation = true;
      countdown.ConfirmationShown(now);
      if (!asking) inSightSinceMs = now.awakeMs;
    } else if (view.confirmation == ConfirmationStep::Close && confirmation) {
      Gone();
    }
  }
  void Gone() {
    confirmation = false;
    countdown.ConfirmationGone();
    inSightSinceMs = -1;
  }
  // The repeats of a request the rule let through, until a command, a question or a sleep.
  bool repeating = false;
  void CheckRequests() {
    for (; checkedRequests < power.requests.size(); ++checkedRequests) {
      if (answeredNow || repeating) continue;
      repeating = true;
      ASSERT_GE(inSightSinceMs, 0) << "a request without the confirmation in sight";
      ASSERT_GE(now.awakeMs - inSightSinceMs, kConfirmationShownMs)
          << "a request after the confirmation was in sight for only "
          << now.awakeMs - inSightSinceMs << " ms";
    }
  }
  // Time passing, one tick a second.
  void Seconds(int count) {
    for (int i = 0; i < count; ++i) {
      ++now.wall;
      now.elapsedMs += 1000;
      now.awakeMs += 1000;
      Tick();
    }
  }
  void SetClock(int seconds) {
    now.wall += seconds;
    if (countdown.Kind() == TargetKind::Clock) repeating = false;
  }
  void Command() {
    repeating = false;
    answeredNow = false;
  }
  void Sleep(int seconds) {
    repeating = false;
    now.wall += seconds;
    now.elapsedMs += seconds * 1000LL;
    ++now.resumes;
    inSightSinceMs = confirmation && !asking ? now.awakeMs : -1;
  }
  void Ask() {
    asking = true;
    countdown.QuestionOpened();
    inSightSinceMs = -1;
  }
  void Answer(bool kept) {
    repeating = false;
    asking = false;
    countdown.QuestionAnswered(now, kept);
    if (!kept) {
      countdown.Stop();
      return;
    }
    answeredNow = false;
    if (confirmation) inSightSinceMs = now.awakeMs;
  }
  std::string Shown() { return countdown.Tick(now).remaining; }
  // Seconds from now until the first request, within limit; -1: none.
  int UntilRequest(int limit = 4000) {
    const std::size_t before = power.requests.size();
    for (int s = 0; s <= limit; ++s) {
      if (power.requests.size() > before) return s;
      Seconds(1);
    }
    return -1;
  }
};

// Each way a target can come to be under 30 s away or past, and when the system is then asked.
TEST(CountdownRule, EveryRoadToTheRequestPassesTheWholeConfirmation) {
  const struct {
    const char* what;
    void (*road)(Harness&);
    int untilRequest;  // seconds from the end of the road
  } cases[] = {
      {"three minutes, untouched", [](Harness& h) { h.Begin(180); }, 181},
      {"a target 10 s away", [](Harness& h) { h.Begin(10); }, 31},
      {"a target now", [](Harness& h) { h.Begin(0); }, 31},
      {"a target past, answered now", [](Harness& h) { h.Begin(-60, TargetKind::Clock, true); },
       0},
      {"a target now, answered now", [](Harness& h) { h.Begin(0, TargetKind::Clock, true); }, 1},
      {"the down arrow at 56 s", [](Harness& h) {
         h.Begin(180);
         h.Seconds(124);
         h.Command();
         h.countdown.Adjust(h.now, -1);
         h.Tick();
       }, 31},
      {"the down arrow inside the confirmation", [](Harness& h) {
         h.Begin(180);
         h.Seconds(170);
         h.Command();
         h.countdown.Adjust(h.now, -1);
         h.Tick();
       }, 31},
      {"the up arrow with the target 65 s past", [](Harness& h) {
         h.power.refusal = ExitRefusal{ExitRefusalKind::Blocked, "held", true};
         h.Begin(30);
         h.Seconds(96);
         h.Command();
         h.countdown.Adjust(h.now, +1);
         h.Tick();
       }, 31},
      {"a question left open past the target", [](Harness& h) {
         h.Begin(600);
         h.Ask();
         h.Seconds(900);
         h.Answer(true);
         h.Tick();
       }, 31},
      {"a question answered 5 s before the target", [](Harness& h) {
         h.Begin(600);
         h.Seconds(580);
         h.Ask();
         h.Seconds(15);
         h.Answer(true);
         h.Tick();
       }, 31},
      {"the confirmation closed by its close box", [](Harness& h) {
         h.Begin(60);
         h.Seconds(50);
         h.Gone();
         h.Tick();
       }, 31},
      {"a sleep past the target", [](Harness& h) {
         h.Begin(300);
         h.Seconds(10);
         h.Sleep(900);
         h.Tick();
       }, 31},
      {"a sleep inside the confirmation", [](Harness& h) {
         h.Begin(300);
         h.Seconds(280);
         h.Sleep(10);
         h.Tick();
       }, 31},
      {"a clock target the clock was set past", [](Harness& h) {
         h.Begin(300, TargetKind::Clock);
         h.Seconds(10);
         h.SetClock(3600);
         h.Tick();
       }, 31},
      {"a clock set 1 s forward inside the confirmation", [](Harness& h) {
         h.Begin(60);
         h.Seconds(40);
         h.SetClock(1);
       }, 21},
      {"a duration the clock was set 1 h ahead of", [](Harness& h) {
         h.Begin(300);
         h.Seconds(10);
         h.SetClock(3600);
         h.Tick();
       }, 291},
      {"a duration the clock was set 1 h back from", [](Harness& h) {
         h.Begin(300);
         h.Seconds(10);
         h.SetClock(-3600);
         h.Tick();
       }, 291},
      {"a clock time the clock was set 1 h back from", [](Harness& h) {
         h.Begin(300, TargetKind::Clock);
         h.Seconds(10);
         h.SetClock(-3600);
         h.Tick();
       }, 3891},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    c.road(h);
    if (c.untilRequest == 0) {
      EXPECT_EQ(h.power.requests.size(), 1u);  // at the road's own tick
      continue;
    }
    h.power.requests.clear();  // the refused ones before the road's last command
    h.checkedRequests = 0;
    h.power.refusal.reset();
    EXPECT_EQ(h.UntilRequest(), c.untilRequest);
  }
}

// Whatever the user and the clocks do, in any order, no request comes without the confirmation
// in sight for its whole time. Commands, questions, clock sets, sleeps and close boxes at random.
TEST(CountdownRule, NoSequenceOfCommandsGetsARequestPastTheConfirmation) {
  std::mt19937 random(20270103);
  for (int run = 0; run < 300; ++run) {
    SCOPED_TRACE(run);
    Harness h;
    h.power.refusal = ExitRefusal{ExitRefusalKind::Other, "again", true};
    const auto pick = [&](int n) { return static_cast<int>(random() % n); };
    h.Begin(pick(200) - 20, pick(2) ? TargetKind::Clock : TargetKind::Duration);
    for (int step = 0; step < 60 && !h.countdown.Stopped(); ++step) {
      switch (pick(9)) {
        case 0:
          h.Command();
          h.countdown.Adjust(h.now, pick(2) ? +1 : -1);
          h.Tick();
          break;
        case 1:
          h.Command();
          h.countdown.SetTarget(h.now, h.now.wall + pick(120) - 30,
                                pick(2) ? TargetKind::Clock : TargetKind::Duration);
          h.Tick();
          break;
        case 2:
          if (!h.asking) h.Ask();
          break;
        case 3:
          if (h.asking) h.Answer(pick(4) != 0);
          break;
        case 4:
          h.SetClock(pick(200) - 100);
          break;
        case 5:
          h.Sleep(pick(120));
          break;
        case 6:
          if (h.confirmation) h.Gone();
          break;
        default:
          h.Seconds(1 + pick(40));
          break;
      }
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
  }
}

// A confirmation never shown (a window that failed to open) never lets a request through: the
// target keeps its 30 s ahead.
TEST(CountdownRule, AConfirmationNeverShownNeverLetsARequestThrough) {
  RecordingPower power;
  Countdown countdown(power);
  Clocks now{kNoon, 1'000'000, 1'000'000, 0};
  countdown.SetTarget(now, now.wall + 40, TargetKind::Duration);
  countdown.Start(now);
  for (int s = 0; s < 300; ++s) {
    ++now.wall;
    now.elapsedMs += 1000;
    now.awakeMs += 1000;
    const CountdownView view = countdown.Tick(now);
    EXPECT_NE(view.remaining, "");
  }
  EXPECT_TRUE(power.requests.empty());
  EXPECT_LE(countdown.Target() - now.wall, kConfirmationLead);
}

TEST(CountdownRule, ADurationKeepsItsDisplayAcrossAClockSet) {
  for (const int set : {-3600, 3600, 86400, -5}) {
    SCOPED_TRACE(set);
    Harness h;
    h.Begin(180, TargetKind::Duration);
    h.Seconds(60);
    h.SetClock(set);
    h.Seconds(1);
    EXPECT_EQ(h.Shown(), "00:01:59");
  }
  Harness h;  // a clock time moves with the clock
  h.Begin(7200, TargetKind::Clock);
  h.SetClock(-3600);
  h.Seconds(1);
  EXPECT_EQ(h.Shown(), "02:59:59");
}

TEST(CountdownRule, ASleepActionIsAskedOnceWithTheHoldLetGoFirst) {
  Harness h;
  h.power.action = TimerAction::Sleep;
  h.Begin(40);
  EXPECT_EQ(h.power.holds, std::vector<bool>{true});
  EXPECT_EQ(h.power.reasons[0], "予約されたスリープを待っています。");
  h.Seconds(41);
  EXPECT_EQ(h.power.requests, std::vector<TimerAction>{TimerAction::Sleep});
  EXPECT_EQ(h.power.holds, (std::vector<bool>{true, false}));
  EXPECT_TRUE(h.countdown.Stopped());
  h.Sleep(600);
  h.Seconds(5);
  EXPECT_EQ(h.power.requests.size(), 1u);
}

TEST(CountdownRule, ARefusalIsToldOncePerExpiryAndNotAskedAgainWhenItWouldPrompt) {
  Harness h;
  h.power.refusal = ExitRefusal{ExitRefusalKind::NotPermitted, "prompt", false};
  h.Begin(40);
  h.Seconds(45);
  EXPECT_EQ(h.power.requests.size(), 1u);
  EXPECT_EQ(h.refusalsTold, std::vector<std::string>{"prompt"});
  h.power.refusal = ExitRefusal{ExitRefusalKind::Blocked, "blocked", true};
  h.Command();
  h.countdown.SetTarget(h.now, h.now.wall + 40, TargetKind::Duration);  // a new expiry
  h.Seconds(45);
  EXPECT_EQ(h.power.requests.size(), 6u);  // asked again every second, told once
  EXPECT_EQ(h.refusalsTold, (std::vector<std::string>{"prompt", "blocked"}));
}

TEST(CountdownRule, TheHoldIsLetGoForAMenuSleepAndTakenAgainAtTheResume) {
  Harness h;
  h.power.action = TimerAction::Hibernate;
  h.Begin(3600);
  h.countdown.LetGoForSleep();
  EXPECT_EQ(h.power.holds, (std::vector<bool>{true, false}));
  h.Sleep(60);
  h.Tick();
  EXPECT_EQ(h.power.holds, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(h.power.reasons[2], "予約された休止状態を待っています。");
  h.countdown.Stop();
  EXPECT_EQ(h.power.holds.back(), false);
}

// A plan a command named ends in its own kind, whatever 設定 says, after the same whole
// confirmation; a plan from the menu follows 設定.
TEST(CountdownPlan, ACommandsKindIsAskedForAfterTheWholeConfirmation) {
  struct Case {
    PlanEnd end;
    std::vector<PlanEnd> exits;
    std::size_t settingRequests;
    bool sleepDue;
  } cases[] = {
      {PlanEnd::Reboot, {PlanEnd::Reboot}, 0, false},
      {PlanEnd::Forced, {PlanEnd::Forced}, 0, false},
      {PlanEnd::Shutdown, {PlanEnd::Shutdown}, 0, false},
      {PlanEnd::Setting, {}, 1, false},
      {PlanEnd::Sleep, {}, 1, true},
  };
  for (const Case& c : cases) {
    Harness h;
    h.power.action = TimerAction::Hibernate;
    if (c.end == PlanEnd::Setting) h.power.action = TimerAction::Shutdown;
    h.countdown.SetTarget(h.now, h.now.wall + 90, TargetKind::Duration, false, c.end);
    h.countdown.Start(h.now);
    EXPECT_EQ(h.countdown.End(), c.end);
    h.Seconds(61);
    EXPECT_TRUE(h.confirmation);
    EXPECT_TRUE(h.power.requests.empty());
    h.Seconds(30);
    EXPECT_EQ(h.power.exits, c.exits) << static_cast<int>(c.end);
    EXPECT_EQ(h.power.requests.size() - h.power.exits.size(), c.settingRequests)
        << static_cast<int>(c.end);
    if (c.sleepDue) {
      EXPECT_EQ(h.power.requests.front(), TimerAction::Sleep);
    }
  }
  // The arrows keep the command's kind.
  Harness h;
  h.countdown.SetTarget(h.now, h.now.wall + 300, TargetKind::Duration, false, PlanEnd::Reboot);
  h.countdown.Start(h.now);
  h.countdown.Adjust(h.now, -1);
  EXPECT_EQ(h.countdown.End(), PlanEnd::Reboot);
  EXPECT_EQ(h.countdown.Target(), h.now.wall + 240);
}

// Put off while the confirmation is up: it closes at the next tick, nothing is asked at the old
// target, and the new one gets its own whole confirmation before any request.
TEST(CountdownPlan, PuttingOffClosesTheConfirmationUntilItIsDueAgain) {
  Harness h;
  int changes = 0;
  h.countdown.TellChangesTo([&] { ++changes; });
  h.Begin(40);
  h.Seconds(15);
  ASSERT_TRUE(h.confirmation);
  const ClockValue before = h.countdown.Target();
  h.countdown.Postpone(h.now, 10);
  h.Command();
  EXPECT_EQ(h.countdown.Target(), before + 600);
  EXPECT_GT(changes, 0);
  h.Tick();
  EXPECT_FALSE(h.confirmation) << "the confirmation stayed after the plan was put off";
  h.Seconds(600 + 25 - 31);
  EXPECT_FALSE(h.confirmation);
  h.Seconds(2);
  EXPECT_TRUE(h.confirmation) << "no confirmation before the new target";
  EXPECT_TRUE(h.power.requests.empty());
  EXPECT_EQ(h.UntilRequest(), 30);

  // Past its target (a refused request repeating), it is put off from now.
  Harness late;
  late.power.refusal = ExitRefusal{ExitRefusalKind::Blocked, "blocked", true};
  late.Begin(31);
  late.Seconds(40);
  ASSERT_FALSE(late.power.requests.empty());
  late.countdown.Postpone(late.now, 5);
  late.Command();
  EXPECT_EQ(late.countdown.Target(), late.now.wall + 300);
}

}  // namespace
}  // namespace vaskor
