// The Linux system services (see system_qt.h).
#include "platform/qt/system_qt.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <ctime>
#include <memory>

#include "core/ini_file.h"

namespace vaskor::qt {
namespace {

// Answers Windows-style system calls with Linux means: logind over D-Bus for shutdown, /proc and
// getcwd for paths, the desktop for opening files, and fixed error codes for the registry. A
// shutdown is a chain: ExitWindows has LogindPlan turn the flags into an ordered list of calls and
// SendLogind sends the first. When a reply is an error, NextLogindCall picks the call to try next
// or ends the chain. The plan is shared and constant because the replies arrive after ExitWindows
// has returned.
constexpr std::uint32_t kEwxShutdown = 0x1;
constexpr std::uint32_t kEwxReboot = 0x2;
constexpr std::uint32_t kEwxForce = 0x4;
constexpr std::uint32_t kEwxPowerOff = 0x8;
constexpr std::uint32_t kEwxForceIfHung = 0x10;

constexpr std::int32_t kErrorInvalidHandle = 6;

const char* const kLogindService = "org.freedesktop.login1";
const char* const kLogindPath = "/org/freedesktop/login1";
const char* const kLogindManager = "org.freedesktop.login1.Manager";

}  // namespace

QDBusMessage LogindMessage(const LogindCall& call) {
  QDBusMessage message = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
                                                        QString::fromStdString(call.method));
  if (call.withFlags) {
    // The argument's D-Bus type must match the method's signature: an unsigned 64-bit number for
    // the flag methods, a boolean for the plain ones.
    message << static_cast<qulonglong>(call.flags);
  } else {
    message << call.interactive;
  }
  // The flag methods take the wish to be asked from the message header, not from an argument.
  message.setInteractiveAuthorizationAllowed(call.interactive);
  return message;
}

namespace {

// Sends plan[index] and, when logind refuses it for not understanding it, the next call.
void SendLogind(QDBusConnection bus, std::shared_ptr<const std::vector<LogindCall>> plan,
                std::size_t index) {
  // Sent without waiting, so the windows stay alive while the user may be asked for a password.
  QDBusPendingCall pending = bus.asyncCall(LogindMessage((*plan)[index]));
  auto* watcher = new QDBusPendingCallWatcher(pending, QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [bus, plan, index](QDBusPendingCallWatcher* w) {
                     // Deleted later, not here, because the watcher is still emitting this signal.
                     w->deleteLater();
                     if (!w->isError()) return;
                     const std::size_t next =
                         NextLogindCall(*plan, index, w->error().name().toStdString());
                     // The next index is always larger than the failed one, so the chain ends
                     // after at most one pass over the plan.
                     if (next < plan->size()) SendLogind(bus, plan, next);
                   });
}

}  // namespace

std::vector<LogindCall> LogindPlan(std::uint32_t flags) {
  const bool reboot = (flags & kEwxReboot) != 0;
  const bool powerOff = (flags & (kEwxShutdown | kEwxPowerOff)) != 0;
  // Flags that ask for neither, such as 0 for a log-off, give an empty plan, which ExitWindows
  // reports as failure.
  if (!reboot && !powerOff) return {};
  const bool forced = (flags & (kEwxForce | kEwxForceIfHung)) != 0;
  const std::string base = reboot ? "Reboot" : "PowerOff";
  const std::string withFlags = base + "WithFlags";
  // For example 0x6, reboot with force, gives RebootWithFlags skipping inhibitors, then
  // RebootWithFlags with no flags, then plain Reboot. Reboot wins when a power-off bit is set too.
  if (forced) {
    return {{withFlags, true, kLogindSkipInhibitors, true},
            {withFlags, true, 0, true},
            {base, false, 0, true}};
  }
  return {{withFlags, true, kLogindRootCheckInhibitors, true}, {base, false, 0, true}};
}

// Returns an index into the plan; plan.size() means there is nothing more to try.
std::size_t NextLogindCall(const std::vector<LogindCall>& plan, std::size_t failed,
                           const std::string& errorName) {
  if (failed >= plan.size()) return plan.size();
  if (errorName == "org.freedesktop.DBus.Error.UnknownMethod") {
    // An older logind: the plain method, whatever flags were tried.
    for (std::size_t i = failed + 1; i < plan.size(); ++i) {
      // From call 0 of a forced plan this jumps to call 2, as call 1 names the same unknown
      // method.
      if (!plan[i].withFlags) return i;
    }
    return plan.size();
  }
  if (errorName == "org.freedesktop.DBus.Error.InvalidArgs" &&
      (plan[failed].flags & kLogindSkipInhibitors) != 0) {
    // A logind from before the skip flag: the same request without it.
    return failed + 1;
  }
  // Other errors, such as a refused authorization, are final: a further call would only put the
  // same request again.
  return plan.size();
}

// "/opt/app/run" gives "/opt/app", "/run" gives "/", and a name without a slash gives an empty
// string.
std::string DirectoryOfPath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

platform::LocalTime LinuxSystem::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm counts years from 1900 and months from 0.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string LinuxSystem::ExecutableDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink neither ends the text with a zero nor reports a cut, so a completely filled buffer
    // may hold only part of the path. A path of exactly 256 bytes is therefore read again with
    // 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return DirectoryOfPath(buffer);
    }
    buffer.resize(buffer.size() * 2);  // the path was cut
  }
}

std::string LinuxSystem::GetProfileString(const std::string& section, const std::string& key,
                                          const std::string& defaultValue, std::size_t bufferSize,
                                          const std::string& path) {
  return ini::GetProfileString(section, key, defaultValue, bufferSize, path);
}

std::int32_t LinuxSystem::WriteProfileString(const std::string& section, const std::string& key,
                                             const std::string& value, const std::string& path) {
  return ini::WriteProfileString(section, key, value, path);
}

std::int32_t LinuxSystem::ExitWindows(std::uint32_t flags, std::uint32_t reserved,
                                      const platform::ExitRefusalHandler& refused) {
  (void)reserved, (void)refused;
  auto plan = std::make_shared<const std::vector<LogindCall>>(LogindPlan(flags));
  if (plan->empty()) return 0;
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return 0;
  SendLogind(bus, plan, 0);
  // 1 says only that the first call was handed to the bus; logind's answer comes later, through
  // the event loop.
  return 1;
}

std::int32_t LinuxSystem::RegOpenKey(std::uint32_t, const std::string&, std::uint32_t,
                                     std::uint32_t, std::uintptr_t* key) {
  // There is no registry here: each key is reported as not found, and the handle is zeroed so the
  // caller never holds an unset value.
  if (key) *key = 0;
  return platform::kErrorFileNotFound;
}

std::int32_t LinuxSystem::RegQueryValue(std::uintptr_t, const std::string&, std::uint32_t*,
                                        std::uint8_t*, std::uint32_t*) {
  // RegOpenKey hands out no usable handle, so whatever arrives here is invalid.
  return kErrorInvalidHandle;
}

std::int32_t LinuxSystem::RegCloseKey(std::uintptr_t) { return kErrorInvalidHandle; }

void LinuxSystem::ShellExecute(const std::string& operation, const std::string& file,
                               const std::string& parameters, const std::string& directory,
                               int show) {
  (void)parameters, (void)directory, (void)show;
  // An empty operation is the default verb, which is taken as "open"; other verbs do nothing.
  if (operation != "open" && !operation.empty()) return;
  QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(file)));
}

bool LinuxSystem::StartProgram(const std::string& path, int show) {
  (void)show;
  if (path.empty()) return false;
  // The path is passed whole as the program, with no arguments, so spaces in it do not split it.
  // The started program outlives this one.
  return QProcess::startDetached(QString::fromStdString(path), {});
}

platform::FileInfo LinuxSystem::QueryFile(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  platform::FileInfo result;
  result.exists = info.exists();
  if (!result.exists) return result;
  result.directory = info.isDir();
  // Linux has no hidden attribute; a leading dot in the name marks the file.
  result.hidden = info.fileName().startsWith('.');
  return result;
}

std::string LinuxSystem::CurrentDirectory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer was too small and is worth a retry at twice the size; other errors,
    // such as a deleted folder, give an empty string.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  // Unlike readlink, getcwd ends its text with a zero, which marks where to trim the buffer.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace vaskor::qt
