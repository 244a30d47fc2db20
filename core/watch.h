// The two watches that end in a countdown's confirmation: until the chosen programs have ended
// (and a grace has passed in which one of their names may start again), or until the machine
// has gone quiet for N minutes without a break. Each is a rule object driven by clock readings
// and by what the system reports (platform/work.h); neither asks the system for anything. When
// one is done, its owner hands the countdown the confirmation (Countdown::WorkDone), which
// keeps the one rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/countdown.h"
#include "platform/work.h"

namespace vaskor {

// The quiet watch's measures, in the order the dialog lists them.
enum class Measure { Cpu, Network, Disk, Input };
inline constexpr int kMeasureCount = 4;

// Nothing counts as quiet this soon after arming, after the program started, or after a resume
// or a clock set: the machine is busy waking, and the user may be about to come back.
inline constexpr std::int64_t kArmingDelayMs = 60'000;
// Samples this far apart on the awake clock are no second-by-second record: the quiet time
// starts again rather than count what nobody measured.
inline constexpr std::int64_t kSampleGapMs = 3'000;

struct QuietPlan {
  bool use[kMeasureCount] = {true, true, true, false};
  // CPU: percent of the busiest processor; network and disk: bytes per second. Input has no
  // threshold: any input breaks the quiet.
  double below[kMeasureCount] = {10.0, 50.0 * 1024, 1024.0 * 1024, 0};
  int minutes = 10;
};

// The figures of one second, from two readings of the counters. A measure the system does not
// offer, or whose counter went back (an interface or disk gone), is absent.
struct Figures {
  std::optional<double> value[kMeasureCount];  // CPU %, network B/s, disk B/s, input: idle s
  bool inputSeen = false;                      // a key or the mouse between the readings
};
Figures FiguresBetween(const platform::WorkReadings& before, const platform::WorkReadings& after,
                       std::int64_t ms);

// Whether the clocks show a resume or a clock set between two readings.
bool ClocksJumped(const Clocks& before, const Clocks& after);

struct QuietStep {
  bool done = false;
  bool delayStarted = false;  // a resume or a clock set: the arming delay begins again
  bool reset = false;         // the quiet time began again...
  std::optional<Measure> by;  // ...on this measure above its threshold (none: samples missed)
  std::optional<double> figure;
};

struct QuietStatus {
  std::int64_t delayLeftMs = 0;  // > 0: the arming delay runs
  std::int64_t quietMs = 0;
  std::int64_t neededMs = 0;
  std::optional<Measure> holding;  // the chosen measure nearest its threshold
  std::optional<double> holdingFigure;
};

class QuietWatch {
 public:
  void Arm(const Clocks& now, const QuietPlan& plan);
  void Disarm() { m_armed = false; }
  bool Armed() const { return m_armed; }
  const QuietPlan& Plan() const { return m_plan; }
  // The figures of the second that ended at now. Done is answered once.
  QuietStep Sample(const Clocks& now, const Figures& figures);
  // Not done before now + ms (the quiet already counted stays counted).
  void Extend(const Clocks& now, std::int64_t ms);
  QuietStatus Status(const Clocks& now) const;

 private:
  bool Above(Measure m, const Figures& figures) const;

  bool m_armed = false;
  bool m_done = false;
  QuietPlan m_plan;
  Clocks m_last;
  std::int64_t m_delayUntilMs = 0;  // awake clock
  std::int64_t m_quietSinceMs = 0;
  std::int64_t m_notBeforeMs = 0;
  Figures m_figures;
};

struct ProcessPlan {
  std::vector<platform::ProcessEntry> chosen;
  bool allOfName = false;  // every process of a chosen name, also those that start meanwhile
  int graceSeconds = 60;
};

struct ProcessStep {
  std::vector<platform::ProcessEntry> ended;    // watched processes seen ending now
  std::vector<platform::ProcessEntry> toWatch;  // of a watched name: to be opened and watched
  bool graceStarted = false;
  bool done = false;
};

class ProcessWatch {
 public:
  void Arm(const Clocks& now, ProcessPlan plan);
  void Disarm() { m_armed = false; }
  bool Armed() const { return m_armed; }
  // ended: the watched processes whose waits say they ended (or that could not be opened);
  // running: the process list now, null when it could not be read. A watched process missing
  // from the list, or listed under its id with another start, has ended too.
  ProcessStep Poll(const Clocks& now, const std::vector<platform::ProcessKey>& ended,
                   const std::vector<platform::ProcessEntry>* running);
  // Not done before now + ms: with nothing left to watch, a grace that long.
  void Extend(const Clocks& now, std::int64_t ms);
  const std::vector<platform::ProcessEntry>& Watching() const { return m_watching; }
  // The names the watch follows, as chosen.
  const std::vector<std::string>& Names() const { return m_names; }
  bool AllOfName() const { return m_allOfName; }
  // What is left of the grace; -1 while something is watched.
  std::int64_t GraceLeftMs(const Clocks& now) const;

 private:
  bool Gone(const platform::ProcessKey& key) const;
  bool Watched(const platform::ProcessKey& key) const;
  bool Named(const std::string& name) const;

  bool m_armed = false;
  bool m_done = false;
  bool m_allOfName = false;
  std::int64_t m_graceMs = 0;
  std::int64_t m_graceUntilMs = -1;  // awake clock; -1: not in grace
  std::int64_t m_notBeforeMs = 0;
  std::vector<std::string> m_names;
  std::vector<platform::ProcessEntry> m_watching;
  std::vector<platform::ProcessKey> m_gone;
  // Processes of the chosen names that ran beside the chosen ones at the first list.
  std::vector<platform::ProcessKey> m_present;
  bool m_listed = false;
};

}  // namespace vaskor
