// The watches' rules: the figures of a second from two readings, the quiet time with its arming
// delay, and the process watch with its grace.
#include "core/watch.h"

#include <algorithm>

namespace vaskor {
namespace {

// Subtracts as unsigned numbers, so that readings far apart wrap around where a signed subtraction
// would overflow.
std::int64_t Step(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

// The growth of a counter per second, whatever the interval: 3000 more in 1500 ms is 2000.0.
// Nothing when either reading is missing.
std::optional<double> Rate(const std::optional<std::uint64_t>& before,
                           const std::optional<std::uint64_t>& after, std::int64_t ms) {
  // A counter that went back lost an interface or a disk: this second tells nothing.
  if (!before || !after || *after < *before || ms <= 0) return std::nullopt;
  return static_cast<double>(*after - *before) * 1000.0 / static_cast<double>(ms);
}

// The share of the busiest single processor in percent, not the average, so that one fully loaded
// core is not hidden by idle ones. A processor that was busy for 30 of 40 units gives 75.
std::optional<double> Busiest(const std::vector<platform::CpuTimes>& before,
                              const std::vector<platform::CpuTimes>& after) {
  // A processor brought on or off line between the readings leaves them unpaired.
  if (before.empty() || before.size() != after.size()) return std::nullopt;
  std::optional<double> busiest;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // A processor whose total did not advance would divide by zero, and a busy time that went back
    // would wrap. If each one is skipped, the result is nothing, not 0.
    if (after[i].total <= before[i].total || after[i].busy < before[i].busy) continue;
    const double share = static_cast<double>(after[i].busy - before[i].busy) * 100.0 /
                         static_cast<double>(after[i].total - before[i].total);
    busiest = std::max(busiest.value_or(0.0), std::min(share, 100.0));
  }
  return busiest;
}

}  // namespace

Figures FiguresBetween(const platform::WorkReadings& before, const platform::WorkReadings& after,
                       std::int64_t ms) {
  Figures f;
  if (ms <= 0) return f;
  f.value[static_cast<int>(Measure::Cpu)] = Busiest(before.cpus, after.cpus);
  f.value[static_cast<int>(Measure::Network)] = Rate(before.networkBytes, after.networkBytes, ms);
  f.value[static_cast<int>(Measure::Disk)] = Rate(before.diskBytes, after.diskBytes, ms);
  if (after.idleMs) {
    f.value[static_cast<int>(Measure::Input)] = static_cast<double>(*after.idleMs) / 1000.0;
    // The last input lies inside the interval when the idle time is shorter than it: 400 ms idle
    // after a 1000 ms interval is input, 1000 ms idle is not.
    f.inputSeen = *after.idleMs < ms;
  }
  return f;
}

// Three signs of a jump: a resume was counted, the elapsed clock ran ahead of the awake one, or
// the wall clock left the elapsed one in either direction. With the wall 5 s on and 1000 ms
// elapsed, the drift is 4000 ms and counts; exactly 2000 ms does not.
bool ClocksJumped(const Clocks& before, const Clocks& after) {
  const std::int64_t elapsedMs = Step(after.elapsedMs, before.elapsedMs);
  const std::int64_t awakeMs = Step(after.awakeMs, before.awakeMs);
  const std::int64_t wallMs = Step(after.wall, before.wall) * 1000;
  const std::int64_t drift = Step(wallMs, elapsedMs);
  return after.resumes != before.resumes || Step(elapsedMs, awakeMs) > kClockJumpToleranceMs ||
         drift > kClockJumpToleranceMs || drift < -kClockJumpToleranceMs;
}

void QuietWatch::Arm(const Clocks& now, const QuietPlan& plan) {
  m_armed = true;
  m_done = false;
  m_plan = plan;
  m_last = now;
  m_delayUntilMs = now.awakeMs + kArmingDelayMs;
  // The quiet time starts where the delay ends, so the delay never counts towards the plan's
  // minutes.
  m_quietSinceMs = m_delayUntilMs;
  m_notBeforeMs = 0;
  m_figures = {};
}

bool QuietWatch::Above(Measure m, const Figures& figures) const {
  const int i = static_cast<int>(m);
  if (!figures.value[i]) return true;  // unknown errs towards waiting
  if (m == Measure::Input) return figures.inputSeen;
  // A figure equal to its limit counts as activity; only one below it is quiet.
  return *figures.value[i] >= m_plan.below[i];
}

QuietStep QuietWatch::Sample(const Clocks& now, const Figures& figures) {
  QuietStep step;
  if (!m_armed) return step;
  const Clocks last = m_last;
  // Replaced before any early return, so that each sample is compared with the one just before it
  // and a jump is seen only once.
  m_last = now;
  m_figures = figures;
  if (ClocksJumped(last, now)) {
    m_delayUntilMs = now.awakeMs + kArmingDelayMs;
    m_quietSinceMs = m_delayUntilMs;
    step.delayStarted = true;
    return step;
  }
  if (now.awakeMs < m_delayUntilMs) return step;
  // Nothing is known of the time between two samples too far apart, so it cannot count as quiet.
  if (Step(now.awakeMs, last.awakeMs) > kSampleGapMs) {
    m_quietSinceMs = now.awakeMs;
    step.reset = true;
    return step;
  }
  for (int i = 0; i < kMeasureCount; ++i) {
    const Measure m = static_cast<Measure>(i);
    if (!m_plan.use[i] || !Above(m, figures)) continue;
    m_quietSinceMs = now.awakeMs;
    // Each measure above its limit restarts the quiet time, but only the first in index order is
    // reported as the cause.
    if (!step.reset) {
      step.reset = true;
      step.by = m;
      step.figure = figures.value[i];
    }
  }
  const std::int64_t needed = static_cast<std::int64_t>(m_plan.minutes) * 60'000;
  // Reported once; m_done then holds it back until Arm or Extend clears it. A plan of 10 minutes
  // needs 600,000 ms.
  if (!m_done && Step(now.awakeMs, m_quietSinceMs) >= needed && now.awakeMs >= m_notBeforeMs) {
    m_done = true;
    step.done = true;
  }
  return step;
}

// The quiet time gathered so far is kept: if it stays quiet, the end comes again once ms have
// passed, while activity in between demands the full minutes anew.
void QuietWatch::Extend(const Clocks& now, std::int64_t ms) {
  m_done = false;
  m_notBeforeMs = now.awakeMs + ms;
}

QuietStatus QuietWatch::Status(const Clocks& now) const {
  QuietStatus status;
  status.neededMs = static_cast<std::int64_t>(m_plan.minutes) * 60'000;
  status.delayLeftMs = std::max<std::int64_t>(0, Step(m_delayUntilMs, now.awakeMs));
  status.quietMs = std::max<std::int64_t>(0, Step(now.awakeMs, m_quietSinceMs));
  // Below every ratio, so that the first measure in use is taken even at 0. On a tie the earlier
  // one stays. A figure of 50 against a limit of 20 gives 2.5 and outranks an unknown one.
  double nearest = -1;
  for (int i = 0; i < kMeasureCount; ++i) {
    if (!m_plan.use[i]) continue;
    const Measure m = static_cast<Measure>(i);
    double ratio;
    if (!m_figures.value[i]) {
      ratio = 2.0;  // unknown holds it back
    } else if (m == Measure::Input) {
      ratio = m_figures.inputSeen ? 1.0 : 0.0;
    } else {
      ratio = m_plan.below[i] > 0 ? *m_figures.value[i] / m_plan.below[i] : 1.0;
    }
    if (ratio > nearest) {
      nearest = ratio;
      status.holding = m;
      status.holdingFigure = m_figures.value[i];
    }
  }
  return status;
}

void ProcessWatch::Arm(const Clocks&, ProcessPlan plan) {
  m_armed = true;
  m_done = false;
  m_allOfName = plan.allOfName;
  m_graceMs = static_cast<std::int64_t>(plan.graceSeconds) * 1000;
  m_graceUntilMs = -1;
  m_notBeforeMs = 0;
  m_names.clear();
  // Collects each name once, and must run before the list is moved away below.
  for (const platform::ProcessEntry& e : plan.chosen) {
    if (!Named(e.name)) m_names.push_back(e.name);
  }
  m_watching = std::move(plan.chosen);
  m_gone.clear();
  m_present.clear();
  m_listed = false;
}

bool ProcessWatch::Gone(const platform::ProcessKey& key) const {
  return std::find(m_gone.begin(), m_gone.end(), key) != m_gone.end();
}

bool ProcessWatch::Watched(const platform::ProcessKey& key) const {
  return std::any_of(m_watching.begin(), m_watching.end(),
                     [&](const platform::ProcessEntry& e) { return e.key == key; });
}

bool ProcessWatch::Named(const std::string& name) const {
  return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

// Without a running list only the told ends are handled; new processes are neither found nor
// added. Ends are taken out first, so that a successor in the same list is picked up before any
// grace starts.
ProcessStep ProcessWatch::Poll(const Clocks& now, const std::vector<platform::ProcessKey>& ended,
                               const std::vector<platform::ProcessEntry>* running) {
  ProcessStep step;
  if (!m_armed) return step;
  const auto listed = [&](const platform::ProcessKey& key) {
    return std::any_of(running->begin(), running->end(),
                       [&](const platform::ProcessEntry& e) { return e.key == key; });
  };
  // Ended: told by its wait, or missing from the list (an id listed with another start is
  // another process).
  for (auto it = m_watching.begin(); it != m_watching.end();) {
    const bool told = std::find(ended.begin(), ended.end(), it->key) != ended.end();
    if (told || (running && !listed(it->key))) {
      m_gone.push_back(it->key);
      step.ended.push_back(*it);
      it = m_watching.erase(it);
    } else {
      ++it;
    }
  }
  if (running) {
    if (!m_listed) {
      // What ran of the chosen names beside the chosen processes when the watch was armed:
      // without "every process of the name" these are not waited for, and starting again
      // means a start after that.
      m_listed = true;
      for (const platform::ProcessEntry& e : *running) {
        if (Named(e.name) && !Watched(e.key)) m_present.push_back(e.key);
      }
    }
    // Taken before the loop, since the first process added would end the grace and shut out others
    // started beside it.
    const bool inGrace = m_watching.empty() && !m_done;
    for (const platform::ProcessEntry& e : *running) {
      if (!Named(e.name) || Gone(e.key) || Watched(e.key)) continue;
      const bool present = std::find(m_present.begin(), m_present.end(), e.key) != m_present.end();
      if (m_allOfName || (inGrace && !present)) {
        m_watching.push_back(e);
        step.toWatch.push_back(e);
      }
    }
  }
  // A process found again cancels the grace; the next one starts at its full length.
  if (!m_watching.empty()) {
    m_graceUntilMs = -1;
    return step;
  }
  if (m_graceUntilMs < 0 && !m_done) {
    m_graceUntilMs = now.awakeMs + m_graceMs;
    step.graceStarted = true;
  }
  // With a grace of 0 seconds this can hold in the same poll that started it.
  if (!m_done && m_graceUntilMs >= 0 && now.awakeMs >= m_graceUntilMs &&
      now.awakeMs >= m_notBeforeMs) {
    m_done = true;
    m_graceUntilMs = -1;
    step.done = true;
  }
  return step;
}

void ProcessWatch::Extend(const Clocks& now, std::int64_t ms) {
  m_done = false;
  m_notBeforeMs = now.awakeMs + ms;
  // With nothing left to watch, the extension becomes the grace, so a new start of a chosen name
  // is still picked up during it.
  if (m_watching.empty()) m_graceUntilMs = m_notBeforeMs;
}

// -1 means that no grace is running; 0 means that it has run out but no poll has reported it yet.
// The later of the two limits counts, as Poll waits for both.
std::int64_t ProcessWatch::GraceLeftMs(const Clocks& now) const {
  if (!m_watching.empty() || m_graceUntilMs < 0) return -1;
  return std::max<std::int64_t>(0, Step(std::max(m_graceUntilMs, m_notBeforeMs), now.awakeMs));
}

}  // namespace vaskor
