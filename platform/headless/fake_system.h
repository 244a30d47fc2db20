// The tests' system services: a clock the test sets and moves, a program directory of the
// test's choosing (the settings file goes through the core's INI engine), a recorder of
// power requests and of profile writes, the system-information program's answer, and recorders of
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
    platform::PowerRequest request;  // a shutdown or a restart
    bool sent;  // false: held back, an earlier request still waiting for its answer
  };
  struct ProfileWrite {
    std::string section, key, value;
    std::int32_t result;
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

  // Another copy of the program holds the session's claim (none by default); each claim made.
  void SetAnotherCopyRunning(bool running) { m_anotherCopy = running; }
  int copyClaims = 0;

  // Clock: the local time as fields, or moved by seconds.
  void SetNow(const platform::LocalTime& t) { m_now = t; }
  // Moves every clock, as time passing does.
  void Advance(int seconds);
  // The wall clock alone, as a clock set (either way) moves it: the monotonic and the elapsed
  // clocks stay.
  void JumpWall(int seconds);
  // Time asleep: the wall and the elapsed clocks move, the monotonic one stays (no resume is
  // signalled: SignalResume does).
  void Sleep(int seconds);
  // A resume from sleep, as the system signals it.
  void SignalResume() { ++m_resumes; }

  // Program directory as the system would report it.
  void SetExecutableDirectory(std::string dir) { m_exeDir = std::move(dir); }
  void SetPathSeparator(char c) { m_sep = c; }
  void SetSystemName(std::string name) { m_systemName = std::move(name); }
  void SetNtShutdownLimit(bool limited) { m_ntShutdownLimit = limited; }

  // Whether the system-information program opens; every opening asked for.
  void SetSystemInformation(bool opens) { m_systemInformation = opens; }
  int systemInformationOpened = 0;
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
  // That write and every one after it fails, as on a disk that has filled up; 0 for none.
  void FailWritesFrom(int fromNow) {
    m_failingFrom = fromNow;
    m_failingAll = false;
  }
  // Every KeepAwake call, in order; and whether the system is held awake now.
  std::vector<bool> keepAwakeCalls;
  bool keptAwake() const { return !keepAwakeCalls.empty() && keepAwakeCalls.back(); }
  std::vector<std::string> keepAwakeReasons;  // beside each call
  std::vector<ShellCall> shellCalls;
  std::vector<StartCall> startCalls;

  // The command line: what the program serves (empty until Main), the changes it told, and a
  // command handed to it as the command line would hand it, its "then" run after the answer.
  platform::CommandServer server;
  std::vector<std::string> planChanges;  // each text told
  platform::CommandAnswer Command(const std::vector<std::string>& words) {
    platform::CommandAnswer answer = server(words);
    if (answer.then) answer.then();
    return answer;
  }
  void ServeCommands(platform::CommandServer s) override { server = std::move(s); }
  void PlanChanged(int, const std::string& text) override { planChanges.push_back(text); }
  bool TakesWindowsForms() const override { return windowsForms; }
  bool windowsForms = false;
  // The start at login, as the system's place holds it; a write fails with failLogin's text.
  bool startsAtLogin = false;
  std::string failLogin;
  std::vector<bool> loginWrites;
  bool StartsAtLogin() override { return startsAtLogin; }
  bool SetStartAtLogin(bool on, std::string* why) override {
    loginWrites.push_back(on);
    if (!failLogin.empty()) {
      if (why != nullptr) *why = failLogin;
      return false;
    }
    startsAtLogin = on;
    return true;
  }

  // platform::System
  platform::SessionCopy ClaimSessionCopy() override {
    ++copyClaims;
    return m_anotherCopy ? platform::SessionCopy::AnotherRunning : platform::SessionCopy::Only;
  }
  platform::LocalTime Now() override { return m_now; }
  std::int64_t MonotonicMs() override { return m_monotonicMs; }
  std::int64_t ElapsedMs() override { return m_elapsedMs; }
  unsigned Resumes() override { return m_resumes; }
  std::string ExecutableDirectory() override { return m_exeDir; }
  char PathSeparator() const override { return m_sep; }
  std::string SystemName() const override { return m_systemName; }
  bool HasNtShutdownLimit() const override { return m_ntShutdownLimit; }
  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& defaultValue, std::size_t bufferSize,
                               const std::string& path) override;
  std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override;
  std::int32_t DeleteProfileString(const std::string& section, const std::string& key,
                                   const std::string& path) override;
  // The real file: a folder by its type, a file that cannot be opened as one without the right
  // to read it. Each check is counted.
  platform::FileReadCheck CheckReadable(const std::string& path) override;
  int readChecks = 0;
  // Shutdowns and restarts are recorded in exitCalls, sleeps and hibernations in sleepCalls.
  std::int32_t RequestPower(platform::PowerRequest request,
                            const platform::ExitRefusalHandler& refused) override;
  bool CanSleep(platform::SleepKind kind) override {
    canSleepQueries.push_back(kind);
    return m_canSleep[Index(kind)];
  }
  void AskSleepAbility() override { ++sleepAbilityAsks; }
  void WatchSleepAbility(std::function<void()> changed) override {
    m_sleepWatcher = std::move(changed);
  }
  void KeepAwake(bool held, const std::string& reason) override {
    keepAwakeCalls.push_back(held);
    keepAwakeReasons.push_back(reason);
  }
  bool OpenSystemInformation() override {
    ++systemInformationOpened;
    return m_systemInformation;
  }
  void ShellExecute(const std::string& operation, const std::string& file,
                    const std::string& parameters, const std::string& directory, int show) override;
  bool StartProgram(const std::string& path, int show) override;
  platform::FileInfo QueryFile(const std::string& path) override;
  std::string CurrentDirectory() override { return m_exeDir; }

 private:
  std::int32_t Suspend(platform::SleepKind kind, const platform::ExitRefusalHandler& refused);
  static int Index(platform::SleepKind kind) { return kind == platform::SleepKind::Sleep ? 0 : 1; }
  bool m_canSleep[2] = {false, false};
  std::function<void()> m_sleepWatcher;
  std::optional<platform::ExitRefusal> m_sleepRefusal;
  platform::LocalTime m_now{2026, 12, 20, 12, 0, 0};
  std::int64_t m_monotonicMs = 86'400'000;
  std::int64_t m_elapsedMs = 90'000'000;
  unsigned m_resumes = 0;
  std::string m_exeDir = ".";
  char m_sep = '/';
  std::string m_systemName = "Windows";
  bool m_ntShutdownLimit = true;
  bool m_startResult = true;
  bool m_anotherCopy = false;
  int m_failingWrite = 0;
  int m_failingFrom = 0;
  bool m_failingAll = false;
  bool NextWriteFails();
  bool m_systemInformation = false;
  std::map<std::string, platform::FileInfo> m_files;
  platform::System* m_previous = nullptr;
  std::optional<platform::ExitRefusal> m_refusal;
  bool m_answersLater = false;
  int m_acceptsLeft = 0;
  std::vector<platform::ExitRefusalHandler> m_pending;
};

}  // namespace vaskor::headless
