// The Linux work services (platform/work.h): the user's programs from /proc, a wait on one
// through a pidfd (or, on a kernel without pidfd_open, its start time read again), the
// processors' times from /proc/stat, the network's bytes from /proc/net/dev, the whole disks'
// from /proc/diskstats, and the time since the last input from the X server's screen-saver
// extension. The parsers are plain functions of the files' text, so that tests hand them
// fixtures.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/work.h"

namespace vaskor::linux_work {

// Per-processor times of /proc/stat ("cpuN" lines; the "cpu" total is left out): busy is
// user, nice, system, irq, softirq and steal; total adds idle and iowait. Guest time is already
// in user.
std::vector<platform::CpuTimes> ParseProcStat(std::string_view text);
// The boot time of /proc/stat ("btime"), in seconds since the epoch.
std::optional<std::int64_t> ParseBootTime(std::string_view text);
// Received + sent bytes of every interface of /proc/net/dev but loopback ("lo").
std::optional<std::uint64_t> ParseNetDev(std::string_view text);
// Whether a block device of /proc/diskstats counts: a whole disk (listed in /sys/block), not a
// loop, RAM, compressed-RAM, device-mapper, software-RAID or optical device, whose traffic is
// the traffic of a disk counted already or of none.
bool CountedDisk(std::string_view name, bool inSysBlock);
// Read + written bytes (sectors of 512 bytes) of the devices that count.
std::optional<std::uint64_t> ParseDiskStats(std::string_view text,
                                            const std::function<bool(std::string_view)>& counts);

struct PidStat {
  std::string name;  // comm, which may hold blanks and parentheses
  std::uint32_t parent = 0;
  std::uint64_t start = 0;  // clock ticks after boot
  bool kernelThread = false;
  bool zombie = false;  // ended, not yet reaped by its parent
};
std::optional<PidStat> ParsePidStat(std::string_view text);

class X11Work;

class LinuxWork : public platform::Work {
 public:
  LinuxWork();
  ~LinuxWork() override;
  std::optional<std::vector<platform::ProcessEntry>> Processes() override;
  platform::OpenedProcess Open(const platform::ProcessEntry& entry) override;
  platform::WorkReadings Read() override;

 private:
  std::unique_ptr<X11Work> m_x11;
};

// For tests: a wait by the start time alone, as on a kernel without pidfd_open.
std::unique_ptr<platform::WatchedProcess> StartTimeWait(const platform::ProcessKey& key);

}  // namespace vaskor::linux_work
