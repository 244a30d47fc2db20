// The command line: the words a user, a script or a scheduled task gives the program, read into
// one command, and the lines the running copy answers with. Both are pure: the running copy
// reads the same words again when they reach it, and resolves a time against its own clock.
// Times are read the same in every locale: 24-hour digits, ASCII or full-width.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/schedule.h"
#include "core/shutdown.h"

namespace vaskor {

namespace platform {
struct ProcessEntry;
enum class WatchRefusal;
}  // namespace platform
struct QuietPlan;

// When a plan acts: now (asked at once, as the menu's immediate items ask), after a number of
// seconds, or at a clock time (today, or tomorrow once passed).
struct When {
  enum class Kind { Now, After, At };
  Kind kind = Kind::After;
  long long seconds = 60;  // After
  int hour = 0;            // At: 0..24 (24 only with minute 0: midnight)
  int minute = 0;
  friend bool operator==(const When&, const When&) = default;
};

// The watch that waits for a program to end or for the machine to be quiet.
struct WatchOptions {
  long long pid = 0;               // after-exit PID, or 0 for a name
  std::string name;                // after-exit NAME
  std::optional<double> cpu;       // when-quiet --cpu PERCENT (0..100)
  std::optional<double> netKbps;   // --net KBPS
  std::optional<double> diskMbps;  // --disk MBPS
  bool idle = false;               // --idle
  int minutes = 0;                 // --minutes N: how long quiet; 0: the watch's own default
  friend bool operator==(const WatchOptions&, const WatchOptions&) = default;
};

enum class Verb { Start, Help, Version, Plan, AfterExit, WhenQuiet, Status, Cancel, Snooze };

struct Command {
  Verb verb = Verb::Start;
  PlanEnd end = PlanEnd::Setting;  // Plan, and the watches (Setting when no ACTION was given)
  When when;                       // Plan
  WatchOptions watch;              // AfterExit, WhenQuiet
  int snoozeMinutes = 10;          // Snooze
  friend bool operator==(const Command&, const Command&) = default;
};

// A command read, or the one line that says which word was wrong and what was expected.
struct Parsed {
  std::optional<Command> command;
  std::string error;
};

// The ranges, so that a plan cannot wrap or land in another year.
inline constexpr long long kMaxPlanMinutes = 7 * 24 * 60;  // +MINUTES and +H:MM: a week
inline constexpr int kMaxSnoozeMinutes = 24 * 60;
inline constexpr long long kMaxWindowsSeconds = 315360000;  // /t, as the system's shutdown reads it
inline constexpr int kWindowsDefaultSeconds = 30;           // /s without /t, as there too

// What the shell does with its words. windowsForms: the Windows program also takes its system's
// own forms (/s /r /h with /t SECONDS, /f with /s, /a). Every word is UTF-8.
// pidExists and nameExists answer for after-exit (a process that is gone, a name no process has
// are refused); null: not asked.
struct ProcessQuery {
  bool (*pidExists)(long long pid) = nullptr;
  bool (*nameExists)(const std::string& name) = nullptr;
};
Parsed ParseCommandLine(const std::vector<std::string>& words, bool windowsForms,
                        ProcessQuery processes = {});

// Reads a WHEN word (now, +MINUTES, +H:MM, HH:MM); nothing when it is none, with why.
std::optional<When> ParseWhen(std::string_view word, std::string* why = nullptr);

// The target of a When that is not now, on the clock now, and whether it counts as a
// duration (real time) or a clock time.
struct Resolved {
  ClockValue target = 0;
  bool duration = true;
};
Resolved ResolveWhen(const When& when, ClockValue now);

// --- the lines the running copy answers with ---------------------------------------------------

// What the plan does, as a reply names it: "shutdown", "forced shutdown", "restart", "sleep",
// "hibernation".
const char* PlanEndWord(PlanEnd end);
// "2027-01-03 23:30", with ":SS" when the second is not 0.
std::string ClockText(ClockValue t);
// "2:13:05" (hours do not wrap at a day).
std::string SpanText(long long seconds);
// "shutdown at 2027-01-03 23:30 (in 2:13:05)"; once due, "(due now)".
std::string PlanLine(PlanEnd end, ClockValue target, ClockValue now);
// "shutdown now: asked the system"
std::string NowLine(PlanEnd end);
std::string CancelledLine(PlanEnd end, ClockValue target, ClockValue now);

// "waiting for notepad.exe (1234) to end, then shutdown"; with a name, every process of it:
// "waiting for every sleep to end (now 1234, 1240), then shutdown".
std::string ProcessWaitLine(const std::vector<platform::ProcessEntry>& watched,
                            const std::string& name, PlanEnd end);
// "waiting for the computer to be quiet for 10 min (CPU < 10 %, network < 50 KB/s, disk < 1
// MB/s, no input), then sleep"
std::string QuietWaitLine(const QuietPlan& plan, PlanEnd end);
// What status adds while a watch waits: what the countdown's window shows.
std::string WaitStatusLine(const std::string& waitLine, const std::string& caption);
// "vaskor: cannot watch sleep (1234): it has already ended (gone)"
std::string UnwatchableLine(const platform::ProcessEntry& entry, platform::WatchRefusal why,
                            const std::string& detail);
// after-exit's process looked for in the running copy, and not found there.
std::string NoProcessLine(long long pid, const std::string& name);
inline constexpr const char* kSnoozeWhileWaiting =
    "vaskor: snooze: the watch still waits for its work, so there is no time to move yet; "
    "once 確認 is up, snooze moves it";

inline constexpr const char* kNothingPlanned = "nothing planned";
inline constexpr const char* kNoCopyRunning = "no copy of Vaskor is running";
// Where the program has no work services, a watch is refused with this.
std::string NotAvailableLine(Verb verb);

// The exit statuses: done (a plan armed), none (nothing planned, no copy), bad input.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNone = 1;
inline constexpr int kExitBadInput = 2;

// The usage that --help prints.
extern const char* const kUsageText;
// The Windows program's own forms, after it.
extern const char* const kWindowsUsageText;

}  // namespace vaskor
