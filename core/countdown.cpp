// The countdown's rules: the target and its kind, the ticks, the confirmation's whole time
// before any request, the expiries and refusals, the hold that keeps the machine awake.
#include "core/countdown.h"

#include <limits>

#include "platform/system.h"

namespace vaskor {
namespace {

class InstalledPower : public PowerPort {
 public:
  TimerAction Action() override { return TimerActionSetting(); }
  bool Request(TimerAction action, const ExitRefusalHandler& refused) override {
    if (action == TimerAction::Shutdown) return ShutdownByMode("Timer", refused) != 0;
    return SleepSystem(action, refused) != 0;
  }
  bool RequestExit(PlanEnd end, const ExitRefusalHandler& refused) override {
    switch (end) {
      case PlanEnd::Forced:
        return ShutdownForced(refused) != 0;
      case PlanEnd::Reboot:
        return RebootSystem(refused) != 0;
      default:
        return ShutdownNormal(refused) != 0;
    }
  }
  void KeepAwake(bool held, TimerAction action) override {
    platform::Sys().KeepAwake(held, KeepAwakeReason(action));
  }
};

// now + seconds, held at the largest clock value rather than wrapping.
ClockValue Later(ClockValue now, ClockValue seconds) {
  if (now > std::numeric_limits<ClockValue>::max() - seconds) {
    return std::numeric_limits<ClockValue>::max();
  }
  return now + seconds;
}

// The seconds from now to target, held within what an int64 difference can say.
std::int64_t Ahead(ClockValue now, ClockValue target) {
  if (target >= now) {
    return static_cast<std::uint64_t>(target) - static_cast<std::uint64_t>(now) >
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : target - now;
  }
  return static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(target) >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             ? std::numeric_limits<std::int64_t>::min()
             : target - now;
}

// a - b for readings of a clock that may wrap, as a signed step.
std::int64_t Step(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

}  // namespace

Clocks ReadClocks() {
  platform::System& sys = platform::Sys();
  return {ClockNow(), sys.ElapsedMs(), sys.MonotonicMs(), sys.Resumes()};
}

PowerPort& SystemPower() {
  static InstalledPower power;
  return power;
}

const char* KeepAwakeReason(TimerAction action) {
  switch (action) {
    case TimerAction::Sleep:
      return "予約されたスリープを待っています。";
    case TimerAction::Hibernate:
      return "予約された休止状態を待っています。";
    case TimerAction::Shutdown:
      break;
  }
  return "予約されたシャットダウンを待っています。";
}

Countdown::Countdown(PowerPort& power) : m_power(power) {}

void Countdown::NewExpiry() {
  ++m_expiry;
  m_wasExpired = false;
}

void Countdown::SetTarget(const Clocks& now, ClockValue target, TargetKind kind,
                          bool answeredNow, PlanEnd end) {
  FollowClocks(now);  // what the clocks did since the last tick is not this target's
  m_target = target;
  m_waiting = false;
  m_forWork = false;
  m_openAtStart = false;
  m_closeConfirmation = false;
  m_kind = kind;
  m_end = end;
  NewExpiry();
  m_answeredNow = answeredNow && target <= now.wall ? m_expiry : 0;
  // A command that leaves less than the whole confirmation gives it whole.
  if (m_answeredNow == 0 && Ahead(now.wall, m_target) < kConfirmationLead) FullConfirmation(now);
  Changed();
}

void Countdown::Adjust(const Clocks& now, int step) {
  FollowClocks(now);
  if (m_waiting) return;  // no target to move
  SetTarget(now, AdjustTarget(m_target, step), m_kind, false, m_end);
}

void Countdown::Postpone(const Clocks& now, int minutes) {
  FollowClocks(now);
  const ClockValue from = m_target > now.wall ? m_target : now.wall;
  SetTarget(now, Later(from, static_cast<ClockValue>(minutes) * 60), m_kind, false, m_end);
  m_closeConfirmation = m_shown;
}

TimerAction Countdown::Action() {
  switch (m_end) {
    case PlanEnd::Setting:
      return m_power.Action();
    case PlanEnd::Sleep:
      return TimerAction::Sleep;
    case PlanEnd::Hibernate:
      return TimerAction::Hibernate;
    case PlanEnd::Shutdown:
    case PlanEnd::Forced:
    case PlanEnd::Reboot:
      break;
  }
  return TimerAction::Shutdown;
}

void Countdown::WaitForWork(const Clocks& now, PlanEnd end) {
  FollowClocks(now);
  m_waiting = true;
  m_forWork = true;
  m_end = end;
  m_kind = TargetKind::Duration;
  m_target = now.wall;  // none: nothing reads it while waiting
  m_openAtStart = false;
  m_answeredNow = 0;
  NewExpiry();
  Changed();
}

void Countdown::WorkDone(const Clocks& now) {
  if (!m_waiting) return;
  FollowClocks(now);
  m_waiting = false;
  m_answeredNow = 0;
  // The same road as a command that leaves less than the whole confirmation.
  FullConfirmation(now);
}

void Countdown::Extend(const Clocks& now) {
  if (!m_forWork) {
    Postpone(now, static_cast<int>(kExtensionSeconds / 60));
    return;
  }
  FollowClocks(now);
  m_answeredNow = 0;
  m_openAtStart = false;
  NewExpiry();
  m_waiting = true;
}

void Countdown::FullConfirmation(const Clocks& now) {
  // A new expiry: what the rule let through for the old target does not hold for this one.
  NewExpiry();
  m_target = Later(now.wall, kConfirmationLead);
  // An open confirmation starts again: its bar is drawn from the target. A closed one opens
  // at once, at its start.
  if (m_shown) m_shownSinceMs = now.awakeMs;
  m_openAtStart = !m_shown;
}

void Countdown::Start(const Clocks& now) {
  m_stopped = false;
  m_running = true;
  m_letGoForSleep = false;
  m_sleepDue = false;
  m_heldFor = Action();
  Hold(true);
  NewExpiry();
  // The target was set before the window opened; "now" was answered for that expiry.
  if (m_answeredNow != 0) m_answeredNow = m_expiry;
  m_last = now;
  Changed();
}

void Countdown::Stop() {
  m_stopped = true;
  m_answeredNow = 0;
  m_running = false;
  m_letGoForSleep = false;
  m_closeConfirmation = false;
  Hold(false);
  Changed();
}

void Countdown::QuestionAnswered(const Clocks& now, bool kept) {
  if (m_questions > 0) --m_questions;
  if (!kept || m_questions > 0 || m_stopped) return;
  FollowClocks(now);
  // The confirmation under a question was not seen: it is owed again in whole.
  if (m_shown) m_shownSinceMs = now.awakeMs;
  if (!m_waiting && Ahead(now.wall, m_target) < kConfirmationLead) {
    m_answeredNow = 0;
    FullConfirmation(now);
  }
}

void Countdown::FollowClocks(const Clocks& now) {
  if (!m_running) return;  // a countdown not yet started begins at its start's clocks
  const std::int64_t wallMs =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(Step(now.wall, m_last.wall)) * 1000u);
  const std::int64_t elapsedMs = Step(now.elapsedMs, m_last.elapsedMs);
  const std::int64_t awakeMs = Step(now.awakeMs, m_last.awakeMs);
  const std::int64_t drift = Step(wallMs, elapsedMs);
  const bool clockSet = drift > kClockJumpToleranceMs || drift < -kClockJumpToleranceMs;
  const bool resumed = now.resumes != m_last.resumes;
  const bool slept = resumed || Step(elapsedMs, awakeMs) > kClockJumpToleranceMs;
  m_last = now;
  if (resumed) SleepAnswered();
  bool moved = slept;
  if (clockSet) {
    if (m_kind == TargetKind::Duration) {
      // The same end in real time: the target moves with the clock, to the nearest second.
      const std::int64_t seconds = (drift >= 0 ? drift + 500 : drift - 500) / 1000;
      m_target = seconds >= 0 ? Later(m_target, seconds) : m_target + seconds;
    } else {
      moved = true;
    }
  }
  // A target that the sleep or the clock carried past, or to under 30 seconds away, is not
  // acted on at once: the confirmation's whole time is left to cancel.
  if (moved && !m_waiting && Ahead(now.wall, m_target) < kConfirmationLead) {
    m_answeredNow = 0;
    FullConfirmation(now);
  }
}

CountdownView Countdown::Tick(const Clocks& now) {
  FollowClocks(now);
  CountdownView view;
  const auto show = [&] {
    view.remaining = RemainingTimeText(now.wall, m_target);
    view.caption = CaptionText(now.wall, m_target);
  };
  show();
  if (m_questions > 0 || !m_running) return view;
  if (m_waiting) {
    // Extended back to the watch: the confirmation goes until the work is done again.
    if (m_shown) view.confirmation = ConfirmationStep::Close;
    return view;
  }

  const std::int64_t ahead = Ahead(now.wall, m_target);
  const bool expired = ahead < 0;
  if (m_wasExpired && !expired) NewExpiry();  // the target was moved past now again
  if (m_closeConfirmation) {
    // Put off: the confirmation goes, and comes back with its whole time when due again.
    m_closeConfirmation = false;
    if (m_shown && ahead >= kConfirmationLead) {
      view.confirmation = ConfirmationStep::Close;
      return view;
    }
  }
  if (!expired) {
    // Once up, the confirmation stays until the end, its cancel or its close box, also when a
    // command moves the target later.
    if ((ahead < kConfirmationLead || m_openAtStart) && !m_shown) {
      // One that would open with less than its whole time (a tick that came late) opens at
      // its start, unless the user asked for now.
      if (ahead < kConfirmationLead - 1 && m_answeredNow != m_expiry) {
        FullConfirmation(now);
        show();
      }
      view.confirmation = ConfirmationStep::Open;
    }
    return view;
  }

  if (m_granted != m_expiry) {
    const bool seen = m_shown && Step(now.awakeMs, m_shownSinceMs) >= kConfirmationShownMs;
    if (m_answeredNow != m_expiry && !seen) {
      // The last warning was not on the screen for its whole time: it gets what it lacks.
      if (m_shown) {
        const std::int64_t lacking = kConfirmationLead * 1000 - Step(now.awakeMs, m_shownSinceMs);
        m_target = Later(now.wall, (lacking + 999) / 1000 - 1);
        NewExpiry();
      } else {
        FullConfirmation(now);
        view.confirmation = ConfirmationStep::Open;
      }
      show();
      return view;
    }
    m_granted = m_expiry;
  }
  m_wasExpired = true;
  // Due and expired in the same tick, it would be opened and closed at once.
  if (m_shown) view.confirmation = ConfirmationStep::Close;
  const TimerAction action = Action();
  if (action == TimerAction::Shutdown) {
    RequestShutdown();
  } else {
    // Asked once, and the countdown is over before the request: a countdown still expired
    // when the machine wakes would send it straight back to sleep. The hold goes first, as a
    // held system may refuse or put off the sleep.
    Stop();
    m_sleepDue = true;
    m_sleepAction = action;
    view.sleepDue = true;
  }
  return view;
}

void Countdown::SleepNow() {
  if (!m_sleepDue) return;
  m_sleepDue = false;
  const TimerAction action = m_sleepAction;
  const bool taken = m_power.Request(action, [this, action](const ExitRefusal& refusal) {
    if (m_tell) m_tell(refusal, action);
  });
  if (m_log) {
    m_log(std::string(action == TimerAction::Sleep ? "スリープ" : "休止状態") +
          "を要求: " + (taken ? "受け付けられました" : "拒否されました"));
  }
}

void Countdown::RequestShutdown() {
  if (m_noRepeat == m_expiry) return;
  const unsigned expiry = m_expiry;
  const unsigned request = ++m_requests;
  const ExitRefusalHandler refused = [this, expiry, request](const ExitRefusal& refusal) {
    Refused(expiry, request, TimerAction::Shutdown, refusal);
  };
  // A sleep never comes here (Action): 設定's shutdown of Timer/Doing, or the one a command named.
  const bool taken = m_end == PlanEnd::Setting ? m_power.Request(TimerAction::Shutdown, refused)
                                               : m_power.RequestExit(m_end, refused);
  if (m_log && m_loggedExpiry != expiry) {
    m_loggedExpiry = expiry;
    m_log(std::string("シャットダウンを要求: ") +
          (taken ? "受け付けられました" : "拒否されました"));
  }
  if (taken && (m_takenExpiry != expiry || m_takenRequest == 0)) {
    m_takenExpiry = expiry;
    m_takenRequest = request;
  }
}

void Countdown::Refused(unsigned expiry, unsigned request, TimerAction action,
                        const ExitRefusal& refusal) {
  // A request held back behind an unanswered one: that answer will tell.
  if (refusal.kind == ExitRefusalKind::Pending) return;
  const bool earlierAccepted =
      m_takenExpiry == expiry && m_takenRequest != 0 && m_takenRequest < request;
  if (m_takenExpiry == expiry && m_takenRequest == request) m_takenRequest = 0;
  if (!refusal.mayRepeat) m_noRepeat = expiry;
  // The shutdown under way is the one this expiry asked for.
  if (earlierAccepted && refusal.kind == ExitRefusalKind::InProgress) return;
  if (m_reported == expiry) return;
  m_reported = expiry;
  if (m_tell) m_tell(refusal, action);
}

void Countdown::ConfirmationShown(const Clocks& now) {
  m_openAtStart = false;
  if (m_shown) return;
  m_shown = true;
  m_shownSinceMs = now.awakeMs;
}

void Countdown::ConfirmationGone() { m_shown = false; }

int Countdown::SecondsFigure(ClockValue now) const { return vaskor::SecondsFigure(now, m_target); }

void Countdown::LetGoForSleep() {
  if (!m_running || !m_keptAwake) return;
  m_letGoForSleep = true;
  Hold(false);
}

void Countdown::SleepAnswered() {
  if (!m_letGoForSleep) return;
  m_letGoForSleep = false;
  if (m_running) Hold(true);
}

void Countdown::Hold(bool held) {
  if (m_keptAwake == held) return;
  m_keptAwake = held;
  m_power.KeepAwake(held, m_heldFor);
}

}  // namespace vaskor
