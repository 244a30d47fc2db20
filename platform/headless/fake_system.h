// The tests' system services: a clock the test sets and moves, a program directory of the
// test's choosing (the settings file goes through the core's INI engine), a recorder of
// exit-windows calls and of profile writes, a registry held in memory, and recorders of
// programs started and of shell "open" calls.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"

namespace vaskor::headless {

class FakeSystem : public platform::System {
 public:
  struct ExitCall {
    std::uint32_t flags, reserved;
    bool sent;  // false: held back, an earlier request still waiting for its answer
  };
  struct ProfileWrite {
    std::string section, key, value;
    std::int32_t result;
  };
  struct RegValue {
    std::uint32_t type;
    std::string data;  // raw bytes
  };
  struct ShellCall {
    std::string operation, file, parameters, directory;
    int show;
  };
  struct StartCall {
    std::string path;
    int show;
  };

  // Installs itself as the process's system services for its lifetime.
  FakeSystem();
  ~FakeSystem() override;

  // Clock: the local time as fields, or moved by seconds.
  void SetNow(const platform::LocalTime& t) { m_now = t; }
  // Moves both clocks, as time passing does.
  void Advance(int seconds);
  // The wall clock alone, as a clock set (either way) or the time asleep (forward) move it:
  // the monotonic clock stays.
  void JumpWall(int seconds);
  // A resume from sleep, as the system signals it.
  void SignalResume() { ++m_resumes; }

  // Program directory as the system would report it.
  void SetExecutableDirectory(std::string dir) { m_exeDir = std::move(dir); }
  void SetPathSeparator(char c) { m_sep = c; }
  void SetSystemName(std::string name) { m_systemName = std::move(name); }

  // Registry contents: a key path below a root (case-insensitive) and its values.
  void SetRegistryValue(std::uint32_t root, const std::string& key, const std::string& name,
                        std::uint32_t type, const std::string& data);
  void AddRegistryKey(std::uint32_t root, const std::string& key);
  // Files that QueryFile knows of.
  void SetFile(const std::string& path, platform::FileInfo info) { m_files[path] = info; }
  void SetStartResult(bool ok) { m_startResult = ok; }

  // Exit-windows answers. With a refusal set, every call is refused so: at once, or, with
  // later, when the test calls AnswerExits (as logind answers from the event loop); a call
  // made while an earlier one waits for its answer is not sent and hears Pending at once.
  void RefuseExits(std::optional<platform::ExitRefusal> refusal, bool later = false) {
    m_refusal = std::move(refusal);
    m_answersLater = later;
  }
  // The next count requests are taken, as a system takes the first and answers the repeats that
  // one is under way; the refusal set applies from then on.
  void AcceptExits(int count) { m_acceptsLeft = count; }
  // Delivers the refusal to every request waiting for its answer; returns how many.
  int AnswerExits();
  int pendingExits() const { return static_cast<int>(m_pending.size()); }

  // Sleep: what CanSleep answers for each kind (no by default, as a system that cannot tell),
  // and every RequestSleep call. With a refusal set, each request is refused so at once;
  // otherwise it is taken. keptAwakeAtSleep says whether the system was held awake when it
  // was asked.
  void SetCanSleep(platform::SleepKind kind, bool can) { m_canSleep[Index(kind)] = can; }
  // An answer that comes later, as logind's does: CanSleep says it from now on, and the
  // watcher hears of it when it changed what CanSleep said.
  void AnswerSleepAbility(platform::SleepKind kind, bool can) {
    const bool changed = m_canSleep[Index(kind)] != can;
    m_canSleep[Index(kind)] = can;
    if (changed && m_sleepWatcher) m_sleepWatcher();
  }
  int sleepAbilityAsks = 0;  // AskSleepAbility calls
  void RefuseSleep(std::optional<platform::ExitRefusal> refusal) {
    m_sleepRefusal = std::move(refusal);
  }
  struct SleepCall {
    platform::SleepKind kind;
    bool keptAwake;
  };
  std::vector<SleepCall> sleepCalls;
  std::vector<platform::SleepKind> canSleepQueries;

  std::vector<ExitCall> exitCalls;
  std::vector<ProfileWrite> profileWrites;
  // Keys removed, as "section/key".
  std::vector<std::string> profileDeletes;
  // The write (or key removal) that many from now (1: the next) fails with 0 and leaves the
  // file as it is, as a full disk or a file locked meanwhile would; 0 for none.
  void FailWrite(int fromNow) { m_failingWrite = fromNow; }
  // Every KeepAwake call, in order; and whether the system is held awake now.
  std::vector<bool> keepAwakeCalls;
  bool keptAwake() const { return !keepAwakeCalls.empty() && keepAwakeCalls.back(); }
  std::vector<ShellCall> shellCalls;
  std::vector<StartCall> startCalls;
  int openKeys = 0;                        // keys opened and not yet closed
  std::vector<std::string> registryReads;  // value names queried

  // platform::System
  platform::LocalTime Now() override { return m_now; }
  std::int64_t MonotonicMs() override { return m_monotonicMs; }
  unsigned Resumes() override { return m_resumes; }
  std::string ExecutableDirectory() override { return m_exeDir; }
  char PathSeparator() const override { return m_sep; }
  std::string SystemName() const override { return m_systemName; }
  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& defaultValue, std::size_t bufferSize,
                               const std::string& path) override;
  std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override;
  std::int32_t DeleteProfileString(const std::string& section, const std::string& key,
                                   const std::string& path) override;
  std::int32_t ExitWindows(std::uint32_t flags, std::uint32_t reserved,
                           const platform::ExitRefusalHandler& refused) override;
  bool CanSleep(platform::SleepKind kind) override {
    canSleepQueries.push_back(kind);
    return m_canSleep[Index(kind)];
  }
  void AskSleepAbility() override { ++sleepAbilityAsks; }
  void WatchSleepAbility(std::function<void()> changed) override {
    m_sleepWatcher = std::move(changed);
  }
  std::int32_t RequestSleep(platform::SleepKind kind,
                            const platform::ExitRefusalHandler& refused) override;
  void KeepAwake(bool held) override { keepAwakeCalls.push_back(held); }
  std::int32_t RegOpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                          std::uint32_t access, std::uintptr_t* key) override;
  std::int32_t RegQueryValue(std::uintptr_t key, const std::string& valueName, std::uint32_t* type,
                             std::uint8_t* data, std::uint32_t* size) override;
  std::int32_t RegCloseKey(std::uintptr_t key) override;
  void ShellExecute(const std::string& operation, const std::string& file,
                    const std::string& parameters, const std::string& directory, int show) override;
  bool StartProgram(const std::string& path, int show) override;
  platform::FileInfo QueryFile(const std::string& path) override;
  std::string CurrentDirectory() override { return m_exeDir; }

 private:
  static std::string Fold(std::string s);
  static int Index(platform::SleepKind kind) { return kind == platform::SleepKind::Sleep ? 0 : 1; }
  bool m_canSleep[2] = {false, false};
  std::function<void()> m_sleepWatcher;
  std::optional<platform::ExitRefusal> m_sleepRefusal;
  platform::LocalTime m_now{2026, 12, 20, 12, 0, 0};
  std::int64_t m_monotonicMs = 86'400'000;
  unsigned m_resumes = 0;
  std::string m_exeDir = ".";
  char m_sep = '/';
  std::string m_systemName = "Windows";
  bool m_startResult = true;
  int m_failingWrite = 0;
  std::map<std::string, std::map<std::string, RegValue>> m_registry;  // folded key path
  std::map<std::uintptr_t, std::string> m_handles;
  std::uintptr_t m_nextHandle = 0x100;
  std::map<std::string, platform::FileInfo> m_files;
  platform::System* m_previous = nullptr;
  std::optional<platform::ExitRefusal> m_refusal;
  bool m_answersLater = false;
  int m_acceptsLeft = 0;
  std::vector<platform::ExitRefusalHandler> m_pending;
};

}  // namespace vaskor::headless
