// The Linux work services: the /proc parsers against fixture files, then the real system: a
// busy thread raises the busiest processor's figure, traffic over a veth pair in a private
// network namespace raises the network's and loopback's does not, a real process is listed
// with its name and watched through its pidfd, and a start that does not match is a process
// gone.
#include "platform/linux/work_linux.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/watch.h"

namespace vaskor::linux_work {
namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(VASKOR_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LinuxWorkFiles, ProcessorsAreCountedOneByOneWithoutTheTotal) {
  const std::string stat = Fixture("proc_stat.txt");
  const std::vector<platform::CpuTimes> cpus = ParseProcStat(stat);
  ASSERT_EQ(cpus.size(), 3u);
  EXPECT_EQ(cpus[0], (platform::CpuTimes{2016177, 15365599}));
  EXPECT_EQ(cpus[1], (platform::CpuTimes{1816, 927144}));
  EXPECT_EQ(cpus[2], (platform::CpuTimes{2081, 927077}));
  EXPECT_EQ(ParseBootTime(stat), 1062191376);
  EXPECT_TRUE(ParseProcStat("").empty());
  EXPECT_FALSE(ParseBootTime("cpu0 1 2 3 4\n").has_value());
}

TEST(LinuxWorkFiles, NetworkBytesOfEveryInterfaceButLoopbackIn64Bits) {
  EXPECT_EQ(ParseNetDev(Fixture("net_dev.txt")), 18446744073000600000ull + 4000ull);
  EXPECT_FALSE(ParseNetDev("garbage").has_value());
}

TEST(LinuxWorkFiles, DiskBytesOfTheWholeDisksOnly) {
  const struct {
    const char* name;
    bool inSysBlock, counts;
  } devices[] = {{"sda", true, true},         {"sda1", false, false}, {"nvme0n1", true, true},
                 {"nvme0n1p1", false, false}, {"loop0", true, false}, {"dm-0", true, false},
                 {"md0", true, false},        {"zram0", true, false}, {"sr0", true, false},
                 {"vda", true, true}};
  std::set<std::string> whole;
  for (const auto& d : devices) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(CountedDisk(d.name, d.inSysBlock), d.counts);
    if (d.inSysBlock) whole.insert(d.name);
  }
  const auto counts = [&](std::string_view name) {
    return CountedDisk(name, whole.count(std::string(name)) != 0);
  };
  EXPECT_EQ(ParseDiskStats(Fixture("diskstats.txt"), counts), (500000ull + 48ull) * 512ull);
}

TEST(LinuxWorkFiles, AProcessStatWithParenthesesInItsName) {
  const std::optional<PidStat> stat = ParsePidStat(Fixture("pid_stat.txt"));
  ASSERT_TRUE(stat.has_value());
  EXPECT_EQ(stat->name, "my (odd) prog");
  EXPECT_EQ(stat->parent, 1u);
  EXPECT_EQ(stat->start, 987654u);
  EXPECT_FALSE(stat->kernelThread);
  EXPECT_FALSE(ParsePidStat("12 (cut").has_value());
}

TEST(LinuxWorkSystem, ABusyThreadRaisesTheBusiestProcessor) {
  LinuxWork work;
  std::atomic<bool> stop{false};
  std::thread busy([&] {
    volatile unsigned long n = 0;
    while (!stop) n = n + 1;
  });
  // Wait for the thread to be running and measure a whole second of it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const platform::WorkReadings before = work.Read();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const platform::WorkReadings after = work.Read();
  stop = true;
  busy.join();
  ASSERT_FALSE(before.cpus.empty());
  const Figures f = FiguresBetween(before, after, 1000);
  ASSERT_TRUE(f.value[0].has_value());
  // One processor was busy all the time: however many there are, the busiest shows it.
  EXPECT_GT(*f.value[0], 50.0);
}

// Runs body in a child process in a network namespace of its own; its exit code is the result.
int InPrivateNetwork(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(77);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(LinuxWorkSystem, VethTrafficCountsAndLoopbackDoesNot) {
  const int result = InPrivateNetwork([] {
    // No addresses and no IPv6 on the pair: nothing but the test's frames crosses it.
    if (std::system("echo 1 > /proc/sys/net/ipv6/conf/all/disable_ipv6 && "
                    "echo 1 > /proc/sys/net/ipv6/conf/default/disable_ipv6 && "
                    "ip link set lo up && ip link add va type veth peer name vb && "
                    "ip link set va up && ip link set vb up") != 0) {
      return 10;
    }
    LinuxWork work;
    const auto bytes = [&] { return work.Read().networkBytes.value_or(0); };
    const std::uint64_t start = bytes();
    // 200 KB to loopback: not counted.
    if (std::system("head -c 200000 /dev/zero | timeout 5 python3 -c \"import socket,sys;"
                    "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM);d=sys.stdin.buffer.read();"
                    "[s.sendto(d[i:i+1000],('127.0.0.1',9)) for i in range(0,len(d),1000)]\"") !=
        0) {
      return 11;
    }
    const std::uint64_t afterLoopback = bytes();
    if (afterLoopback != start) return 12;
    // 200 KB of raw frames out of one end of the pair (an address of the namespace's own would
    // be routed over loopback): counted.
    if (std::system("timeout 5 python3 -c \"import socket;"
                    "s=socket.socket(socket.AF_PACKET,socket.SOCK_RAW);s.bind(('va',0));"
                    "f=b'\\xff'*6+b'\\x02'*6+b'\\x88\\xb5'+bytes(986);"
                    "[s.send(f) for i in range(200)]\"") != 0) {
      return 13;
    }
    return bytes() >= afterLoopback + 200000 ? 0 : 14;
  });
  if (result == 77) GTEST_SKIP() << "no private network namespace (needs root)";
  EXPECT_EQ(result, 0) << "10 set-up, 11/13 send, 12 loopback counted, 14 veth not counted";
}

TEST(LinuxWorkSystem, ARealProcessIsListedAndItsEndSeenThroughItsWait) {
  const pid_t child = fork();
  if (child == 0) {
    execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  LinuxWork work;
  std::optional<platform::ProcessEntry> entry;
  for (int i = 0; i < 200 && !entry; ++i) {
    const auto list = work.Processes();
    ASSERT_TRUE(list.has_value());
    for (const platform::ProcessEntry& e : *list) {
      if (e.key.id == static_cast<std::uint32_t>(child) && e.name == "sleep") entry = e;
    }
    if (!entry) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(entry.has_value()) << "the child is not listed as sleep";
  EXPECT_NE(entry->key.start, 0u);
  EXPECT_GT(entry->started, 0);
  const auto list = work.Processes();
  ASSERT_TRUE(list.has_value());
  for (const platform::ProcessEntry& e : *list) {
    EXPECT_NE(e.key.id, static_cast<std::uint32_t>(getpid())) << "the program itself is listed";
  }

  platform::OpenedProcess opened = work.Open(*entry);
  ASSERT_TRUE(opened.process) << opened.detail;
  std::unique_ptr<platform::WatchedProcess> byStart = StartTimeWait(entry->key);
  EXPECT_FALSE(opened.process->Ended());
  EXPECT_FALSE(byStart->Ended());
  // Another start under the same id is another process.
  EXPECT_TRUE(StartTimeWait({entry->key.id, entry->key.start + 1})->Ended());

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(opened.process->Ended());
  EXPECT_TRUE(byStart->Ended());
  const platform::OpenedProcess gone = work.Open(*entry);
  EXPECT_FALSE(gone.process);
  EXPECT_EQ(gone.refusal, platform::WatchRefusal::Gone);
}

}  // namespace
}  // namespace vaskor::linux_work
