// The watch that is armed, if any: one of the two watches of core/watch.h with the system's
// waits and readings behind it (platform/work.h), driven once a second by the countdown's
// window. It says when the work is done; the window then hands the countdown its confirmation
// (Countdown::WorkDone), which alone decides when the system is asked. Every decision is told
// to the log sink in a line of its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/watch.h"

namespace vaskor {

// A chosen process that cannot be watched, and why; nothing was armed.
struct Unwatchable {
  platform::ProcessEntry entry;
  platform::WatchRefusal why = platform::WatchRefusal::Other;
  std::string detail;
};

// A measure's figure as the dialog and the caption show it ("ネットワーク 1.2 MB/s").
std::string MeasureName(Measure m);
std::string FigureText(Measure m, const std::optional<double>& figure);
// "M:SS" of a duration in milliseconds, minutes unbounded.
std::string MinutesText(std::int64_t ms);
// A process as a list line and the log name it: "render (100)".
std::string ProcessText(const platform::ProcessEntry& entry);

class WorkWatch {
 public:
  using LogSink = std::function<void(const std::string&)>;
  void LogTo(LogSink log) { m_log = std::move(log); }

  // Opens a wait on each chosen process; the first that cannot be opened is answered and
  // nothing is armed.
  std::optional<Unwatchable> ArmProcesses(const Clocks& now, ProcessPlan plan);
  void ArmQuiet(const Clocks& now, const QuietPlan& plan);
  void Disarm();
  bool Armed() const { return m_process.Armed() || m_quiet.Armed(); }

  // One second of the armed watch: true once, when its work is done.
  bool Tick(const Clocks& now);
  // "１０分延長": ten minutes more of watching.
  void Extend(const Clocks& now);
  // The armed watches, as a reply names them.
  const ProcessWatch& Processes() const { return m_process; }
  const QuietWatch& Quiet() const { return m_quiet; }
  // What the countdown's window shows while the watch waits.
  std::string Caption(const Clocks& now) const;

 private:
  void Log(const std::string& line) const {
    if (m_log) m_log(line);
  }
  bool TickProcesses(const Clocks& now);
  bool TickQuiet(const Clocks& now);

  struct Waiting {
    platform::ProcessKey key;
    std::unique_ptr<platform::WatchedProcess> wait;
  };

  LogSink m_log;
  ProcessWatch m_process;
  std::vector<Waiting> m_waits;
  QuietWatch m_quiet;
  std::vector<platform::ProcessKey> m_unopened;  // of a watched name, gone before its opening
  std::optional<platform::WorkReadings> m_readings;
  std::int64_t m_quietMs = 0;  // at the last second
  bool m_measuring = false;    // the arming delay was over at the last second
  std::int64_t m_readAtMs = 0;
};

}  // namespace vaskor
