// The Linux system services: the local clock, the program's directory (/proc/self/exe), the
// settings through core's INI engine, shutdown, restart, sleep and hibernation requests to
// systemd-logind over the system D-Bus, the shell "open" through the desktop's URL handlers,
// starting programs and file attributes. There is no registry: every key is missing.
//
// Shutdown requests. An ordinary request and a restart honour block inhibitors, as
// `systemctl poweroff` does; a forced one ignores them, as `systemctl poweroff -i` does. Each is
// sent with interactive authorization allowed, so that polkit may ask the user. logind's
// answers differ by version, so a request is a short plan of calls, each tried when the one
// before it was refused for not being understood:
//  - PowerOffWithFlags / RebootWithFlags (logind 246 and later) carry the inhibitor choice:
//    ordinary with SD_LOGIND_ROOT_CHECK_INHIBITORS, which makes even a privileged caller
//    respect block inhibitors; forced with SD_LOGIND_SKIP_INHIBITORS, which newer logind needs
//    before it overrides a block inhibitor (with polkit's consent); a logind that does not know
//    that flag refuses it as an invalid argument, and the forced request is sent again with no
//    flag, which on those versions already lets a permitted caller override inhibitors.
//  - PowerOff(b) / Reboot(b) for a logind without the flag methods (unknown method): it cannot
//    tell the two kinds apart; logind then applies its own default.
// Any other refusal (not permitted, blocked by an inhibitor) ends the plan: the system said no,
// and the caller's handler hears why, from the event loop. Sleep and hibernation are a plan of
// one call, Suspend(true) / Hibernate(true), answered and refused in the same way.
//
// One request at a time: while a request has no answer from logind yet, another is not sent
// (its handler hears Pending at once). An authorization prompt is up during that time, and a
// countdown asking every second would stack prompts. A sleep and a shutdown count alike here. A
// refusal is never to be repeated by itself (mayRepeat false): the user cancelled a prompt, or the
// answer will be the same.
//
// A countdown holds logind's "sleep:idle" block inhibitor while it runs, taken and answered like
// the requests, from the event loop; the lock lives as long as its file descriptor, which is
// closed when the countdown lets go. Desktops show its reason when the user tries to suspend.
//
// Connecting to the system bus blocks until the bus answers, so it happens on a thread of its
// own, started by the first request; a request made meanwhile waits for the connection and is
// refused with NoService when it fails. A lost connection is made again by the next request.
// Nothing here waits for logind on the interface thread: whether the machine can sleep is
// asked in the background and its last answer is what a menu shows as it opens.
#pragma once

#include <QDBusMessage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/session_copy_linux.h"
#include "platform/system.h"

namespace vaskor::qt {

inline constexpr std::uint64_t kLogindRootCheckInhibitors = 1u << 0;
inline constexpr std::uint64_t kLogindSkipInhibitors = 1u << 4;
const char* const kLogindService = "org.freedesktop.login1";
const char* const kLogindPath = "/org/freedesktop/login1";
const char* const kLogindManager = "org.freedesktop.login1.Manager";

// One call to org.freedesktop.login1.Manager.
struct LogindCall {
  std::string method;  // "PowerOffWithFlags", "PowerOff", ...
  bool withFlags = false;
  std::uint64_t flags = 0;  // the argument of a ...WithFlags call
  bool interactive = true;  // the argument of a plain call
  friend bool operator==(const LogindCall&, const LogindCall&) = default;
};

// The calls that an exit-windows flag word stands for, first choice first; empty for a word
// that asks for neither a shutdown nor a restart (a log-off).
std::vector<LogindCall> LogindPlan(platform::PowerRequest request);
// The one call that asks for sleep or hibernation: Suspend(true) / Hibernate(true).
LogindCall LogindSleepCall(platform::SleepKind kind);
// The question whether it may be asked for ("CanSuspend" / "CanHibernate"), and whether its
// answer allows it: "yes", or "challenge" (polkit will ask the user).
const char* LogindAbilityMethod(platform::SleepKind kind);
bool LogindAbilityAllows(const std::string& answer);
// The index of the call to try after plan[failed] was refused with the D-Bus error errorName;
// plan.size() when there is none.
std::size_t NextLogindCall(const std::vector<LogindCall>& plan, std::size_t failed,
                           const std::string& errorName);

// What a D-Bus error name that ended a plan means for the user.
platform::ExitRefusalKind LogindRefusalKind(const std::string& errorName);

// The method call for one of them: logind's manager object, the flag word as a uint64 or the
// interactive boolean, and interactive authorization allowed in the header.
QDBusMessage LogindMessage(const LogindCall& call);

// What an errno of open or read means for a file to be read.
platform::FileReadCheck ReadCheckForError(int error);

// The folder part of an absolute path: no trailing separator, except for the root "/".
std::string DirectoryOfPath(const std::string& path);

// The inhibitor's who and, unless the countdown names its own, why, as logind lists them.
inline constexpr const char* kInhibitWho = "Vaskor";
inline constexpr const char* kInhibitWhy = "予約されたシャットダウンを待っています。";

class LinuxSystem : public platform::System {
 public:
  // busAddress: the D-Bus address logind is asked on; empty for the system bus
  // (DBUS_SYSTEM_BUS_ADDRESS, or the system's default).
  explicit LinuxSystem(std::string busAddress = {});
  ~LinuxSystem() override;
  LinuxSystem(const LinuxSystem&) = delete;
  LinuxSystem& operator=(const LinuxSystem&) = delete;

  // The session bus's name and the runtime folder's lock file (session_copy_linux.h), held
  // until this object goes. A QCoreApplication must exist.
  platform::SessionCopy ClaimSessionCopy() override;
  // The command line over the session bus (command_bus_linux.h).
  void ServeCommands(platform::CommandServer server) override;
  void PlanChanged(int status, const std::string& text) override;
  platform::CommandReply SendCommand(const std::vector<std::string>& words) override;
  bool StartCopy(std::string* why) override;
  // The desktop entry in $XDG_CONFIG_HOME/autostart (autostart_linux.cpp).
  bool StartsAtLogin() override;
  bool SetStartAtLogin(bool on, std::string* why) override;
  platform::LocalTime Now() override;
  // CLOCK_MONOTONIC, which stops while the machine sleeps.
  std::int64_t MonotonicMs() override;
  // CLOCK_BOOTTIME: CLOCK_MONOTONIC with the time asleep.
  std::int64_t ElapsedMs() override;
  // logind's PrepareForSleep(false) on the bus of the requests; the first call subscribes, so
  // nothing is asked of the bus before a countdown wants it. A QCoreApplication must exist.
  unsigned Resumes() override;
  std::string ExecutableDirectory() override;
  // Beside a copy in a folder the user owns, else (an installed program) the user's
  // configuration folder (settings_folder_linux.h).
  std::string SettingsDirectory() override;
  char PathSeparator() const override { return '/'; }
  std::string SystemName() const override { return "コンピューター"; }
  // logind decides by polkit, asking the user where it must; there is no privilege to take.
  bool HasNtShutdownLimit() const override { return false; }
  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& defaultValue, std::size_t bufferSize,
                               const std::string& path) override;
  std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override;
  std::int32_t DeleteProfileString(const std::string& section, const std::string& key,
                                   const std::string& path) override;
  platform::FileReadCheck CheckReadable(const std::string& path) override;
  // Puts the request on its way and returns 1: the first call of the plan goes out as soon as
  // the bus is connected, the rest follows from logind's answers in the event loop, and a
  // refusal reaches refused from there. 0, with refused told at once: another request has no
  // answer yet (Pending). Suspend(true) / Hibernate(true) for a sleep, the plan of LogindPlan
  // for a shutdown or restart. A QCoreApplication must exist.
  std::int32_t RequestPower(platform::PowerRequest request,
                            const platform::ExitRefusalHandler& refused) override;
  // logind's last answers to CanSuspend / CanHibernate, never waited for: the questions go out
  // in the background, the first time either is wanted, at each AskSleepAbility and at each
  // resume, and a changed answer is told to the watcher from the event loop. A
  // QCoreApplication must exist.
  bool CanSleep(platform::SleepKind kind) override;
  void AskSleepAbility() override;
  void WatchSleepAbility(std::function<void()> changed) override;
  // Inhibit("sleep:idle", kInhibitWho, kInhibitWhy, "block") on the bus, its descriptor kept
  // until let go. A QCoreApplication must exist.
  void KeepAwake(bool held, const std::string& reason) override;
  void ShellExecute(const std::string& operation, const std::string& file,
                    const std::string& parameters, const std::string& directory, int show) override;
  // The whole path is the program (blanks and all), started detached with no arguments.
  bool StartProgram(const std::string& path, int show) override;
  // Hidden: the name begins with a dot; nothing is a system file here.
  platform::FileInfo QueryFile(const std::string& path) override;
  std::string CurrentDirectory() override;

 private:
  class Logind;
  std::unique_ptr<Logind> m_logind;
  CopyLockFile m_copyLock;
  bool m_copyClaimed = false;
  bool m_ownsBusName = false;
  std::shared_ptr<class CommandBus> m_commandBus;
};

}  // namespace vaskor::qt
