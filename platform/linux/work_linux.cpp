// The Linux work services: /proc read and parsed, the user's programs listed, a wait on one
// through its pidfd or its start time. The X server's part is in x11_work_linux.cpp.
#include "platform/linux/work_linux.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/linux/x11_work_linux.h"

namespace vaskor::linux_work {
namespace {

// The words of one line.
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into line, so the text behind it must outlive them. Only blanks and tabs
  // separate: a newline would stay attached to its word.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of the line leave start at its end, and no empty word is added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

template <class F>
void ForEachLine(std::string_view text, F&& f) {
  // A newline at the end adds no empty line: "a\nb\n" calls f with "a" and "b". A return inside f
  // skips just that line.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    f(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

template <class T>
std::optional<T> Number(std::string_view word) {
  T value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be digits of the type: "12a", "" and, for an unsigned type, "-1" give
  // nothing. Processes relies on this to tell process folders from the other names in /proc.
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  // Files in /proc report a size of 0, so the text is read to its end and not by size.
  s << in.rdbuf();
  return s.str();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

constexpr unsigned kPfKthread = 0x00200000;

std::optional<PidStat> ReadPidStat(std::uint32_t id) {
  // The file goes when the process does, so nothing here often means that it has ended.
  const std::optional<std::string> text = ReadText("/proc/" + std::to_string(id) + "/stat");
  if (!text) return std::nullopt;
  return ParsePidStat(*text);
}

// A wait that reads the process's start again: gone, a zombie, or another start is an end.
class StartWait : public platform::WatchedProcess {
 public:
  explicit StartWait(platform::ProcessKey key) : m_key(key) {}
  bool Ended() override {
    const std::optional<PidStat> stat = ReadPidStat(m_key.id);
    // The missing case must come first, as the other tests read stat. A process that took over the
    // id has another start, which ends the wait for the old one.
    return !stat || stat->zombie || stat->start != m_key.start;
  }

 private:
  platform::ProcessKey m_key;
};

// A wait on the process's pidfd, which becomes readable when it ends and cannot be taken by a
// process that reuses its id later.
class PidfdWait : public platform::WatchedProcess {
 public:
  // Takes ownership of fd; the destructor closes it.
  explicit PidfdWait(int fd) : m_fd(fd) {}
  ~PidfdWait() override { close(m_fd); }
  bool Ended() override {
    pollfd p{m_fd, POLLIN, 0};
    // A timeout of 0 makes this a question, not a wait. A failed poll is negative and counts as
    // still running.
    return poll(&p, 1, 0) > 0;
  }

 private:
  int m_fd;
};

}  // namespace

std::vector<platform::CpuTimes> ParseProcStat(std::string_view text) {
  std::vector<platform::CpuTimes> cpus;
  ForEachLine(text, [&](std::string_view line) {
    // The line "cpu" without a number sums up all processors and would count them twice, so a
    // digit must follow. The length test guards line[3].
    if (!StartsWith(line, "cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9') return;
    const std::vector<std::string_view> w = Words(line);
    std::uint64_t f[8] = {};
    // Columns that the line lacks stay 0. The guest columns after the eighth are left out because
    // the kernel already counts them in user and nice.
    for (std::size_t i = 0; i < 8 && i + 1 < w.size(); ++i)
      f[i] = Number<std::uint64_t>(w[i + 1]).value_or(0);
    // user nice system idle iowait irq softirq steal
    const std::uint64_t busy = f[0] + f[1] + f[2] + f[5] + f[6] + f[7];
    // "cpu0 10 0 5 80 5 0 0 0" gives busy 15 and total 100. An entry's position is its order in
    // the text: a processor that is offline has no line, so the position need not be its number.
    cpus.push_back({busy, busy + f[3] + f[4]});
  });
  return cpus;
}

std::optional<std::int64_t> ParseBootTime(std::string_view text) {
  std::optional<std::int64_t> boot;
  ForEachLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> w = Words(line);
    // Exactly two words are wanted; a btime that is no number leaves the answer empty.
    if (w.size() == 2 && w[0] == "btime") boot = Number<std::int64_t>(w[1]);
  });
  return boot;
}

std::optional<std::uint64_t> ParseNetDev(std::string_view text) {
  // Stays empty until an interface counts, which keeps "nothing to measure" apart from "0 bytes so
  // far".
  std::optional<std::uint64_t> sum;
  ForEachLine(text, [&](std::string_view line) {
    // The two heading lines have no colon and drop out here. Splitting at the colon also works
    // when the first number follows it without a blank.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::vector<std::string_view> name = Words(line.substr(0, colon));
    const std::vector<std::string_view> w = Words(line.substr(colon + 1));
    // After the colon, word 0 is the bytes received and word 8 the bytes sent, hence at least 9
    // words. The loopback's traffic never leaves the machine.
    if (name.size() != 1 || name[0] == "lo" || w.size() < 9) return;
    const auto rx = Number<std::uint64_t>(w[0]);
    const auto tx = Number<std::uint64_t>(w[8]);
    if (!rx || !tx) return;
    sum = sum.value_or(0) + *rx + *tx;
  });
  return sum;
}

bool CountedDisk(std::string_view name, bool inSysBlock) {
  if (!inSysBlock) return false;  // a partition
  // loop, dm- and md devices pass their data on to other devices, whose own lines would count the
  // same bytes again.
  for (std::string_view virtualDevice : {"loop", "ram", "zram", "dm-", "md", "sr", "fd"}) {
    if (StartsWith(name, virtualDevice)) return false;
  }
  return true;
}

std::optional<std::uint64_t> ParseDiskStats(std::string_view text,
                                            const std::function<bool(std::string_view)>& counts) {
  std::optional<std::uint64_t> sectors;
  ForEachLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> w = Words(line);
    // The length is tested first because w[2], the device's name, and w[9] are read unchecked.
    if (w.size() < 10 || !counts(w[2])) return;
    const auto read = Number<std::uint64_t>(w[5]);
    const auto written = Number<std::uint64_t>(w[9]);
    if (!read || !written) return;
    sectors = sectors.value_or(0) + *read + *written;
  });
  if (!sectors) return std::nullopt;
  // The kernel counts these sectors as 512 bytes whatever the disk's own sector size: 10 read and
  // 6 written make 8192 bytes.
  return *sectors * 512;
}

std::optional<PidStat> ParsePidStat(std::string_view text) {
  // A program's name may hold blanks and brackets itself, so it runs from the first "(" to the
  // last ")": "7 (a) b) S 1" has the name "a) b".
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  // Field n of the line is w[n - 3]: the start, field 22, is w[19], which is why 20 words are
  // needed.
  const std::vector<std::string_view> w = Words(text.substr(close + 1));
  // From the state (field 3) on: parent is 4, flags 9, start 22.
  if (w.size() < 20) return std::nullopt;
  PidStat stat;
  stat.name = std::string(text.substr(open + 1, close - open - 1));
  stat.zombie = w[0] == "Z" || w[0] == "X";
  stat.parent = Number<std::uint32_t>(w[1]).value_or(0);
  stat.kernelThread = (Number<unsigned>(w[6]).value_or(0) & kPfKthread) != 0;
  const auto start = Number<std::uint64_t>(w[19]);
  // A parent or flags that cannot be read become 0, but the start is half of the process's key, so
  // without it there is no result.
  if (!start) return std::nullopt;
  stat.start = *start;
  return stat;
}

std::unique_ptr<platform::WatchedProcess> StartTimeWait(const platform::ProcessKey& key) {
  return std::make_unique<StartWait>(key);
}

// m_x11 is tested before each use: without it the list has no window titles and the readings no
// idle time.
LinuxWork::LinuxWork() : m_x11(X11Work::Open()) {}
LinuxWork::~LinuxWork() = default;

std::optional<std::vector<platform::ProcessEntry>> LinuxWork::Processes() {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  // The boot time is read once for the whole list; without it the entries go without a start time.
  const std::optional<std::string> procStat = ReadText("/proc/stat");
  const std::optional<std::int64_t> boot = procStat ? ParseBootTime(*procStat) : std::nullopt;
  const long ticks = sysconf(_SC_CLK_TCK);
  const uid_t user = getuid();
  const std::uint32_t self = static_cast<std::uint32_t>(getpid());
  const std::map<std::uint32_t, std::string> titles =
      m_x11 ? m_x11->Titles() : std::map<std::uint32_t, std::string>{};
  std::vector<platform::ProcessEntry> list;
  while (const dirent* d = readdir(proc)) {
    const std::optional<std::uint32_t> id = Number<std::uint32_t>(d->d_name);
    // The system's own: init, kernel threads, other users' processes.
    if (!id || *id == self || *id == 1) continue;
    struct stat owner {};
    // A process may end between the listing and this call; it is then skipped like another user's.
    if (::stat(("/proc/" + std::string(d->d_name)).c_str(), &owner) != 0 || owner.st_uid != user) {
      continue;
    }
    const std::optional<PidStat> ps = ReadPidStat(*id);
    if (!ps || ps->kernelThread || ps->zombie || ps->parent == 2) continue;
    platform::ProcessEntry entry;
    // The start goes into the key beside the id, so that Open can tell this process from a later
    // one with the same id.
    entry.key = {*id, ps->start};
    entry.name = ps->name;
    if (auto t = titles.find(*id); t != titles.end()) entry.title = t->second;
    if (boot && ticks > 0) {
      // The start is in ticks since boot: boot 1,000,000 and 12,345 ticks at 100 a second give
      // 1,000,123.
      const std::time_t started = static_cast<std::time_t>(
          *boot + static_cast<std::int64_t>(ps->start / static_cast<std::uint64_t>(ticks)));
      std::tm local{};
      if (localtime_r(&started, &local) != nullptr) {
        // The offset turns the time into local wall-clock seconds: nine hours east of UTC adds
        // 32,400.
        entry.started = static_cast<std::int64_t>(started) + local.tm_gmtoff;
      }
    }
    list.push_back(std::move(entry));
  }
  closedir(proc);
  return list;
}

platform::OpenedProcess LinuxWork::Open(const platform::ProcessEntry& entry) {
  platform::OpenedProcess opened;
#ifdef SYS_pidfd_open
  // The descriptor is opened before the start is read. If the listed process still has the id
  // afterwards, it had it at the opening too, so the descriptor is its own; the other order would
  // leave a gap.
  const long fd = syscall(SYS_pidfd_open, static_cast<pid_t>(entry.key.id), 0u);
#else
  const long fd = -1;
  errno = ENOSYS;
#endif
  // Kept now, since reading /proc next may change errno.
  const int error = fd < 0 ? errno : 0;
  // The id may have been handed out again between the list and the opening: the start says.
  const std::optional<PidStat> stat = ReadPidStat(entry.key.id);
  if (!stat || stat->zombie || stat->start != entry.key.start || error == ESRCH) {
    // No PidfdWait owns the descriptor yet, so it is closed here.
    if (fd >= 0) close(static_cast<int>(fd));
    opened.refusal = platform::WatchRefusal::Gone;
    opened.detail = error == 0 ? "gone" : std::strerror(error);
    return opened;
  }
  if (fd >= 0) {
    opened.process = std::make_unique<PidfdWait>(static_cast<int>(fd));
  } else if (error == ENOSYS) {
    // Only a kernel or build without the call falls back to comparing starts; other errors are
    // refusals.
    opened.process = std::make_unique<StartWait>(entry.key);
  } else {
    opened.refusal = error == EPERM || error == EACCES ? platform::WatchRefusal::NoAccess
                                                       : platform::WatchRefusal::Other;
    opened.detail = std::strerror(error);
  }
  return opened;
}

platform::WorkReadings LinuxWork::Read() {
  platform::WorkReadings r;
  // Each source stands alone: one that cannot be read leaves its reading unset and the others
  // still count. The processor, network and disk values are running totals, so a rate takes two
  // readings.
  if (const auto stat = ReadText("/proc/stat")) r.cpus = ParseProcStat(*stat);
  if (const auto net = ReadText("/proc/net/dev")) r.networkBytes = ParseNetDev(*net);
  if (const auto disks = ReadText("/proc/diskstats")) {
    r.diskBytes = ParseDiskStats(*disks, [](std::string_view name) {
      struct stat block {};
      // /sys/block lists whole disks only: sda is there, its partition sda1 is not, so its bytes
      // are not added twice.
      const bool listed = ::stat(("/sys/block/" + std::string(name)).c_str(), &block) == 0;
      return CountedDisk(name, listed);
    });
  }
  if (m_x11) r.idleMs = m_x11->IdleMs();
  return r;
}

}  // namespace vaskor::linux_work
