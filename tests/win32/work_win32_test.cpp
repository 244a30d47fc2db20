// The Win32 work services under Wine: a started process is listed with its name and start, is
// watched through its handle until it is ended, a gone id is refused, and a busy thread raises
// the busiest processor's figure.
#include "platform/win32/work_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/schedule.h"
#include "core/watch.h"
#include "platform/system.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {
namespace {

// A copy of this test program started with this variable only waits to be ended.
const bool kWaitingAsChild = [] {
  if (GetEnvironmentVariableW(L"VASKOR_WORK_CHILD", nullptr, 0) == 0) return false;
  Sleep(120'000);
  ExitProcess(0);
}();

struct Child {
  UniqueKernelHandle process;
  DWORD id = 0;
};

Child StartChild() {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(module) + L"\"";
  SetEnvironmentVariableW(L"VASKOR_WORK_CHILD", L"1");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL made =
      CreateProcessW(module, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"VASKOR_WORK_CHILD", nullptr);
  Child child;
  if (!made) return child;
  CloseHandle(pi.hThread);
  *child.process.put() = pi.hProcess;
  child.id = pi.dwProcessId;
  return child;
}

std::optional<platform::ProcessEntry> Listed(Win32Work& work, DWORD id) {
  const auto list = work.Processes();
  if (!list) return std::nullopt;
  for (const platform::ProcessEntry& e : *list) {
    if (e.key.id == id) return e;
  }
  return std::nullopt;
}

TEST(Win32Work, AStartedProcessIsListedWatchedAndSeenEnding) {
  Win32Work work;
  Win32System system;  // the local clock, as the program reads it
  platform::InstallSystem(&system);
  const ClockValue before = ClockNow();
  Child child = StartChild();
  ASSERT_TRUE(child.process);
  const std::optional<platform::ProcessEntry> entry = Listed(work, child.id);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, "win32_tests.exe");
  FILETIME created{}, exited{}, kernel{}, user{};
  ASSERT_TRUE(GetProcessTimes(child.process.get(), &created, &exited, &kernel, &user));
  EXPECT_EQ(entry->key.start,
            (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
  EXPECT_GE(entry->started, before - 2);
  EXPECT_LE(entry->started, ClockNow() + 2);
  platform::InstallSystem(nullptr);
  // This program itself is never offered.
  EXPECT_FALSE(Listed(work, GetCurrentProcessId()).has_value());

  platform::OpenedProcess opened = work.Open(*entry);
  ASSERT_TRUE(opened.process) << opened.detail;
  EXPECT_FALSE(opened.process->Ended());
  ASSERT_TRUE(TerminateProcess(child.process.get(), 0));
  ASSERT_EQ(WaitForSingleObject(child.process.get(), 30'000), WAIT_OBJECT_0);
  EXPECT_TRUE(opened.process->Ended());
  // Ended, the process is no watch's any more.
  const platform::OpenedProcess again = work.Open(*entry);
  EXPECT_FALSE(again.process);
  EXPECT_EQ(again.refusal, platform::WatchRefusal::Gone);
}

TEST(Win32Work, AnotherStartUnderTheIdIsAProcessGone) {
  Win32Work work;
  Child child = StartChild();
  ASSERT_TRUE(child.process);
  std::optional<platform::ProcessEntry> entry = Listed(work, child.id);
  ASSERT_TRUE(entry.has_value());
  entry->key.start -= 10'000'000;  // the id's earlier owner, a second older
  const platform::OpenedProcess opened = work.Open(*entry);
  TerminateProcess(child.process.get(), 0);
  EXPECT_FALSE(opened.process);
  EXPECT_EQ(opened.refusal, platform::WatchRefusal::Gone);
}

TEST(Win32Work, AGoneIdIsRefusedWithTheSystemsCode) {
  Win32Work work;
  Child child = StartChild();
  ASSERT_TRUE(child.process);
  const std::optional<platform::ProcessEntry> entry = Listed(work, child.id);
  ASSERT_TRUE(entry.has_value());
  TerminateProcess(child.process.get(), 0);
  WaitForSingleObject(child.process.get(), 30'000);
  child.process.reset();  // no handle keeps the id
  const platform::OpenedProcess opened = work.Open(*entry);
  EXPECT_FALSE(opened.process);
  EXPECT_EQ(opened.refusal, platform::WatchRefusal::Gone);
  EXPECT_FALSE(opened.detail.empty());
}

TEST(Win32Work, ABusyThreadRaisesTheBusiestProcessor) {
  Win32Work work;
  std::atomic<bool> stop{false};
  std::thread busy([&] {
    volatile unsigned long n = 0;
    while (!stop) n = n + 1;
  });
  Sleep(200);
  const platform::WorkReadings before = work.Read();
  Sleep(1000);
  const platform::WorkReadings after = work.Read();
  stop = true;
  busy.join();
  ASSERT_FALSE(before.cpus.empty());
  EXPECT_EQ(before.cpus.size(), after.cpus.size());
  const Figures f = FiguresBetween(before, after, 1000);
  ASSERT_TRUE(f.value[0].has_value());
  EXPECT_GT(*f.value[0], 50.0);
  EXPECT_TRUE(after.idleMs.has_value());
}

}  // namespace
}  // namespace vaskor::win32
