// The Win32 work services under Wine: a started process is listed with its name and start, is
// watched through its handle until it is ended, a gone id is refused, and a busy thread raises
// the busiest processor's figure.
#include "platform/win32/work_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/schedule.h"
#include "core/watch.h"
#include "platform/system.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/windows_api.h"
// After windows.h, which it needs.
#include <tlhelp32.h>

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

// The names of every process running now, by id, as the system lists them.
std::vector<std::pair<DWORD, std::wstring>> Running() {
  std::vector<std::pair<DWORD, std::wstring>> running;
  UniqueKernelHandle snapshot;
  *snapshot.put() = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snapshot.get(), &e); more;
       more = Process32NextW(snapshot.get(), &e)) {
    running.emplace_back(e.th32ProcessID, e.szExeFile);
  }
  return running;
}

// What Wine runs for itself in the user's session beside the user's programs: the service
// control manager, the services it started, and the desktop's process. None is the user's to
// wait for; a command interpreter running a script, and what the script runs, are.
TEST(Win32Work, TheSystemsOwnAreLeftOutAndAScriptsProgramsStay) {
  wchar_t line[] = L"cmd.exe /c ping -n 60 127.0.0.1 >nul";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &si, &pi));
  UniqueKernelHandle script(pi.hProcess);
  CloseHandle(pi.hThread);
  // A window of this program's own makes sure the desktop's process runs.
  UniqueWindow window(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      nullptr, nullptr));
  DWORD pinger = 0;
  for (int i = 0; i < 200 && pinger == 0; ++i) {
    for (const auto& [id, name] : Running()) {
      if (_wcsicmp(name.c_str(), L"ping.exe") == 0) pinger = id;
    }
    if (pinger == 0) Sleep(50);
  }
  ASSERT_NE(pinger, 0u) << "the script's ping did not start";

  Win32Work work;
  const auto list = work.Processes();
  TerminateProcess(script.get(), 0);
  if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, pinger)) {
    TerminateProcess(p, 0);
    CloseHandle(p);
  }
  ASSERT_TRUE(list.has_value());
  const auto listed = [&](DWORD id) {
    for (const platform::ProcessEntry& e : *list) {
      if (e.key.id == id) return true;
    }
    return false;
  };
  EXPECT_TRUE(listed(pi.dwProcessId)) << "the command interpreter running a script";
  EXPECT_TRUE(listed(pinger)) << "the script's program";
  int seen = 0;
  for (const auto& [id, name] : Running()) {
    for (const wchar_t* own : {L"services.exe", L"rpcss.exe", L"plugplay.exe", L"winedevice.exe",
                               L"svchost.exe", L"explorer.exe"}) {
      if (_wcsicmp(name.c_str(), own) != 0) continue;
      ++seen;
      EXPECT_FALSE(listed(id)) << "the system's own " << Narrow(name) << " (" << id << ")";
    }
  }
  EXPECT_GE(seen, 3) << "Wine's own processes were not running: the test saw none of them";
}

// A disk figure is one that counts: 16 MB written through to the disk raise it by as much. A
// system without the disks' counters (Wine) gives none, never a figure that stays still and
// would read as a quiet disk.
TEST(Win32Work, WritesThroughToTheDiskRaiseItsFigure) {
  Win32Work work;
  const std::optional<std::uint64_t> before = work.Read().diskBytes;
  if (!before) GTEST_SKIP() << "this system offers no disk counters";
  wchar_t folder[MAX_PATH], path[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameW(folder, L"vsk", 0, path), 0u);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::vector<char> block(1 << 20, 'v');
  DWORD written = 0;
  for (int i = 0; i < 16; ++i) WriteFile(file, block.data(), 1 << 20, &written, nullptr);
  CloseHandle(file);
  DeleteFileW(path);
  const std::optional<std::uint64_t> after = work.Read().diskBytes;
  ASSERT_TRUE(after.has_value());
  EXPECT_GE(*after - *before, 16u << 20);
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
