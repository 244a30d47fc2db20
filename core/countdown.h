// The countdown: its target and how it was set, the rules of its ticks, the last warning's 30
// seconds, what it asks of the system and what it does with a refusal, and the hold that keeps
// the machine awake meanwhile. The windows show what a tick answers and pass the user's
// commands on; nothing else decides when a countdown asks the system for anything.
//
// The one rule: a countdown asks for its shutdown, restart, sleep or hibernation only after
// the confirmation has been on the screen for its whole 30 seconds (on the clock that stops
// while the machine sleeps), or after the user answered "now" to an explicit question about a
// target already due. A command, a clock set, a sleep or a question answered late that leaves
// less than the whole confirmation moves the target to 30 seconds from now instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/schedule.h"
#include "core/shutdown.h"

namespace vaskor {

// How a target was set: a clock time follows the wall clock; a duration counts real time, so
// that a clock set moves neither its end nor its display.
enum class TargetKind { Clock, Duration };

// The clocks read at one moment.
struct Clocks {
  ClockValue wall = 0;         // the local wall clock, to the second
  std::int64_t elapsedMs = 0;  // real time, sleep included; no clock setting moves it
  std::int64_t awakeMs = 0;    // stops while the machine sleeps; no clock setting moves it
  unsigned resumes = 0;        // the system's resume count
};
// The installed system's clocks, now.
Clocks ReadClocks();

// What a countdown asks of the system. SystemPower() is the installed system's; tests record.
class PowerPort {
 public:
  virtual ~PowerPort() = default;
  // What the end of a countdown does, as the settings say now.
  virtual TimerAction Action() = 0;
  // The shutdown of Timer/Doing, or the sleep; true when the system took it or it is on its
  // way. Every refusal goes to refused, now or later.
  virtual bool Request(TimerAction action, const ExitRefusalHandler& refused) = 0;
  // The ordinary shutdown, the forced one or the restart that a command named, whatever
  // Timer/Doing says; as Request otherwise.
  virtual bool RequestExit(PlanEnd end, const ExitRefusalHandler& refused) = 0;
  virtual void KeepAwake(bool held, TimerAction action) = 0;
};
PowerPort& SystemPower();

// Why the machine is held awake, as the system's list of holds shows it.
const char* KeepAwakeReason(TimerAction action);

// How long the confirmation must have been on the screen before its countdown may ask: its
// whole lead, less what a tick aligned to the wall clock's second may come early by.
inline constexpr std::int64_t kConfirmationShownMs = kConfirmationLead * 1000 - 500;

// What "１０分延長" adds to a countdown's target.
inline constexpr ClockValue kExtensionSeconds = 600;

enum class ConfirmationStep { Keep, Open, Close };

// What one tick answers.
struct CountdownView {
  std::string remaining;  // the label's text
  std::string caption;    // the window's caption (the taskbar button)
  ConfirmationStep confirmation = ConfirmationStep::Keep;
  // The countdown ended in a sleep: the window closes without a question, then SleepNow.
  bool sleepDue = false;
};

class Countdown {
 public:
  explicit Countdown(PowerPort& power = SystemPower());
  Countdown(const Countdown&) = delete;
  Countdown& operator=(const Countdown&) = delete;

  // Told of each refusal once per expiry, with the action that was asked.
  using RefusalTeller = std::function<void(const ExitRefusal&, TimerAction)>;
  void TellRefusalsTo(RefusalTeller tell) { m_tell = std::move(tell); }
  // Told of each expiry's first request, in a line for the decisions log.
  void LogTo(std::function<void(const std::string&)> log) { m_log = std::move(log); }

  // Commands. answeredNow: the user confirmed, in a question that said so, that a target
  // already due is to be acted on now.
  // end: what the countdown does at its end; 設定's choice, read then, unless a command named
  // one.
  void SetTarget(const Clocks& now, ClockValue target, TargetKind kind, bool answeredNow = false,
                 PlanEnd end = PlanEnd::Setting);
  // An arrow: the target a minute later (+1) or earlier (-1).
  void Adjust(const Clocks& now, int step);
  // The plan put off: its target (or now, once past) so many minutes later. An open
  // confirmation closes at the next tick and opens again when the new target is due.
  void Postpone(const Clocks& now, int minutes);

  // Told each time a command changed the plan or the countdown started or stopped.
  void TellChangesTo(std::function<void()> tell) { m_changed = std::move(tell); }

  // The plan is a watch (core/watch.h): no target, nothing asked and no confirmation while it
  // waits for the watched work, whatever the clocks do. A SetTarget replaces the watch.
  // end: what follows its confirmation, as for SetTarget.
  void WaitForWork(const Clocks& now, PlanEnd end = PlanEnd::Setting);
  // The watched work is done: the confirmation from now, in whole (the target 30 s from now).
  void WorkDone(const Clocks& now);
  bool Waiting() const { return m_waiting; }
  // The plan is a watch's, waiting or in its confirmation.
  bool ForWork() const { return m_forWork; }
  // "１０分延長" in the confirmation: a countdown's target ten minutes later; a watch's goes
  // back to waiting (its watch watches ten minutes more). The confirmation closes and opens
  // again when it is due.
  void Extend(const Clocks& now);

  // The countdown's window opened (a fresh countdown: held awake, a new expiry) and closed.
  void Start(const Clocks& now);
  void Stop();
  // True from a stop to the next start (TimerStopped).
  bool Stopped() const { return m_stopped; }

  // A stop question is up; while one is, ticks only refresh the displays. Answered with kept,
  // the countdown goes on, and a target it left under 30 seconds away gets the whole
  // confirmation again.
  void QuestionOpened() { ++m_questions; }
  void QuestionAnswered(const Clocks& now, bool kept);
  bool Asking() const { return m_questions > 0; }

  // One tick of the countdown's window.
  CountdownView Tick(const Clocks& now);
  // The confirmation window is on the screen from now, or has gone.
  void ConfirmationShown(const Clocks& now);
  void ConfirmationGone();
  bool ConfirmationUp() const { return m_shown; }
  // The confirmation's figure: the seconds to the target, modulo a minute.
  int SecondsFigure(ClockValue now) const;

  // The sleep a tick said is due; asks once and tells a refusal.
  void SleepNow();

  // A sleep asked for from the menu while the countdown runs: the hold is let go before the
  // request and taken again once the system woke (or refused).
  void LetGoForSleep();
  void SleepAnswered();

  ClockValue Target() const { return m_target; }
  TargetKind Kind() const { return m_kind; }
  PlanEnd End() const { return m_end; }
  // What the end does, as it would be asked now: the command's kind, or 設定's choice.
  TimerAction Action();
  // Its window is open and it counts (TimerFrm between its start and its stop).
  bool Running() const { return m_running; }

 private:
  void NewExpiry();
  void FullConfirmation(const Clocks& now);
  void FollowClocks(const Clocks& now);
  void RequestShutdown();
  void Refused(unsigned expiry, unsigned request, TimerAction action, const ExitRefusal& refusal);
  void Hold(bool held);
  void Changed() {
    if (m_changed) m_changed();
  }

  PowerPort& m_power;
  RefusalTeller m_tell;
  std::function<void()> m_changed;
  std::function<void(const std::string&)> m_log;
  unsigned m_loggedExpiry = 0;

  ClockValue m_target = 0;
  TargetKind m_kind = TargetKind::Clock;
  PlanEnd m_end = PlanEnd::Setting;
  bool m_closeConfirmation = false;  // put off: an open confirmation goes until due again
  bool m_stopped = false;
  bool m_running = false;
  bool m_waiting = false;
  bool m_forWork = false;

  // The confirmation: whether it is up, and since when on the awake clock.
  bool m_shown = false;
  std::int64_t m_shownSinceMs = 0;
  bool m_openAtStart = false;  // given its whole time back while closed: it opens now
  // The expiry the user answered "now" for, and the one whose request the rule let through;
  // 0: none.
  unsigned m_answeredNow = 0;
  unsigned m_granted = 0;

  // Each target reached counts as one expiry (the one the countdown opened with, each one a
  // command set since, or the same one again after the clock went back before it): the user
  // hears of a refusal once per expiry, and where asking again would bother them (an
  // authorization prompt) it is not asked again.
  unsigned m_expiry = 0;
  bool m_wasExpired = false;
  unsigned m_reported = 0;  // the last expiry whose refusal the user was told of
  unsigned m_noRepeat = 0;  // the last expiry whose refusal must not be asked again
  // Requests are numbered as they are made. The first request of m_takenExpiry that the system
  // took and has not refused: once one has been accepted, the repeats of that expiry hear that
  // a shutdown is already under way, which is this one, not a refusal.
  unsigned m_requests = 0;
  unsigned m_takenExpiry = 0;
  unsigned m_takenRequest = 0;  // 0: none of m_takenExpiry stands

  int m_questions = 0;
  Clocks m_last;  // at the last tick

  bool m_keptAwake = false;
  TimerAction m_heldFor = TimerAction::Shutdown;
  bool m_letGoForSleep = false;
  bool m_sleepDue = false;
  TimerAction m_sleepAction = TimerAction::Sleep;
};

}  // namespace vaskor
