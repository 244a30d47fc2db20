// The work seam: what the watches of core/watch.h read of the system, in the program's words.
// The user's running programs and a wait on one of them, and the counters that tell whether the
// machine has gone quiet. A backend (Linux /proc and pidfd, Win32 Toolhelp and process handles,
// or the tests' fake) implements Work; app/ installs one at start.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vaskor::platform {

// One process: its id and its start in the system's own units (0 where the system cannot
// tell). The pair names one process: an id the system hands out again later comes with another
// start, so a reused id is never taken for the process that had it.
struct ProcessKey {
  std::uint32_t id = 0;
  std::uint64_t start = 0;
  friend bool operator==(const ProcessKey&, const ProcessKey&) = default;
};

struct ProcessEntry {
  ProcessKey key;
  std::string name;          // the program's file name ("notepad.exe", "sleep")
  std::string title;         // a window's title, where it has one
  std::int64_t started = 0;  // local clock seconds (core's ClockValue); 0: not known
};

// Why a process cannot be watched.
enum class WatchRefusal { None, Gone, NoAccess, Other };

// A wait on one process, held from its opening: the handle, the pidfd, or (where the system
// offers neither) the start time checked again.
class WatchedProcess {
 public:
  virtual ~WatchedProcess() = default;
  // Whether the process has ended, asked without waiting.
  virtual bool Ended() = 0;
};

struct OpenedProcess {
  std::unique_ptr<WatchedProcess> process;  // null: refused
  WatchRefusal refusal = WatchRefusal::None;
  std::string detail;  // the system's own code, for the log
};

// The busy and total time of one processor, in the system's own ticks.
struct CpuTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
  friend bool operator==(const CpuTimes&, const CpuTimes&) = default;
};

// One reading of the counters that the quiet watch compares from second to second. A counter
// the system does not offer is absent.
struct WorkReadings {
  std::vector<CpuTimes> cpus;                 // one per processor; empty: not known
  std::optional<std::uint64_t> networkBytes;  // received + sent over every interface but loopback
  std::optional<std::uint64_t> diskBytes;     // read + written, whole disks
  std::optional<std::int64_t> idleMs;         // since the last keyboard or mouse input
};

class Work {
 public:
  virtual ~Work() = default;
  // The user's running programs: neither this program nor the system's own processes. None
  // when the list could not be read.
  virtual std::optional<std::vector<ProcessEntry>> Processes() = 0;
  // A wait on the process, refused when it is gone or may not be opened.
  virtual OpenedProcess Open(const ProcessEntry& entry) = 0;
  virtual WorkReadings Read() = 0;
};

// The installed work services; nullptr: none (the watches are then not offered).
Work* InstalledWork();
void InstallWork(Work* work);

}  // namespace vaskor::platform
