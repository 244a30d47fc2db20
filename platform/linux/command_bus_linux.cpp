// The command line on Linux: the running copy's interface on the session bus, the command
// line's call of it, and the start of a resident copy (command_bus_linux.h).
#include "platform/linux/command_bus_linux.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdlib>

#include "core/schedule.h"
#include "platform/linux/session_copy_linux.h"
#include "platform/linux/system_linux.h"

namespace vaskor::qt {
namespace {

// Both ends of the bus use this list: CommandCall to choose the Schedule method, and Schedule to
// check what a caller sent. The match is exact and case-sensitive.
bool IsPlanWord(const QString& w) {
  return w == "shutdown" || w == "force" || w == "reboot" || w == "sleep" || w == "hibernate";
}

// A variable set to an empty string counts as not given.
bool Given(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// readlink neither ends the text with a null nor reports a cut-off path, so a result that fills
// all 4096 bytes is taken for truncated and gives an empty string, as an error does. The longest
// path returned is 4095 bytes.
std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

}  // namespace

// Qt sends a slot's return value and its non-const reference argument as the reply's two output
// values, so status and text set here reach the caller as (i, s).
int CommandBus::Serve(const std::vector<std::string>& words, QString& reply) {
  if (!m_server) {
    reply = QString::fromUtf8(kNoCopyText);
    return 1;
  }
  platform::CommandAnswer answer = m_server(words);
  reply = QString::fromStdString(answer.text);
  // A request that may bring a box follows once the caller has its answer.
  if (answer.then) QTimer::singleShot(0, this, std::move(answer.then));
  return answer.status;
}

// Only the action is checked here; the time goes to the server as it came. An empty time is left
// out: ("sleep", "") becomes {"sleep"}, while ("sleep", "+30") becomes {"sleep", "+30"}.
int CommandBus::Schedule(const QString& action, const QString& when, QString& reply) {
  if (!IsPlanWord(action)) {
    reply = "vaskor: unknown action '" + action +
            "' (expected shutdown, force, reboot, sleep or hibernate)";
    return 2;
  }
  std::vector<std::string> words{action.toStdString()};
  if (!when.isEmpty()) words.push_back(when.toStdString());
  return Serve(words, reply);
}

int CommandBus::Watch(const QStringList& words, QString& reply) {
  // The empty list is tested first because front() needs an element.
  if (words.isEmpty() || (words.front() != "after-exit" && words.front() != "when-quiet")) {
    reply = "vaskor: Watch expects the words of after-exit or when-quiet";
    return 2;
  }
  std::vector<std::string> plain;
  for (const QString& w : words) plain.push_back(w.toStdString());
  return Serve(plain, reply);
}

int CommandBus::Status(QString& reply) { return Serve({"status"}, reply); }
int CommandBus::Cancel(QString& reply) { return Serve({"cancel"}, reply); }
int CommandBus::Snooze(uint minutes, QString& reply) {
  return Serve({"snooze", std::to_string(minutes)}, reply);
}

// An empty list, or a first word that no branch names, ends up as a Status call without arguments.
QDBusMessage CommandCall(const std::vector<std::string>& words) {
  const QString first = words.empty() ? QString() : QString::fromStdString(words[0]);
  QString method = "Status";
  QVariantList args;
  if (IsPlanWord(first)) {
    method = "Schedule";
    // Schedule takes two strings, so a missing time travels as "" and is dropped again at the
    // other end.
    args = {first, words.size() > 1 ? QString::fromStdString(words[1]) : QString()};
  } else if (first == "after-exit" || first == "when-quiet") {
    method = "Watch";
    QStringList list;
    // The first word stays in the list, since Watch checks it to tell the two requests apart.
    for (const std::string& w : words) list << QString::fromStdString(w);
    args = {list};
  } else if (first == "cancel") {
    method = "Cancel";
  } else if (first == "snooze") {
    method = "Snooze";
    // Read and checked by the command line before: digits, maybe full-width.
    const uint minutes =
        words.size() > 1
            ? static_cast<uint>(std::strtoul(AsciiForms(words[1]).c_str(), nullptr, 10))
            : 10u;
    // The variant must hold a uint to match the slot's parameter; {"snooze"} alone sends 10.
    args = {QVariant::fromValue(minutes)};
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kSessionBusName, kCommandPath, kCommandInterface, method);
  call.setArguments(args);
  return call;
}

void LinuxSystem::ServeCommands(platform::CommandServer server) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (m_commandBus) {
    // The path is released before the object answering at it is destroyed. With an empty server
    // the function stops after this, which ends the serving.
    if (bus.isConnected()) bus.unregisterObject(kCommandPath);
    m_commandBus.reset();
  }
  if (!server || !bus.isConnected()) return;
  m_commandBus = std::make_shared<CommandBus>(std::move(server));
  bus.registerObject(kCommandPath, m_commandBus.get(),
                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

void LinuxSystem::PlanChanged(int status, const std::string& text) {
  if (m_commandBus) m_commandBus->Tell(status, text);
}

platform::CommandReply LinuxSystem::SendCommand(const std::vector<std::string>& words) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return {platform::Delivery::Failed, 1,
            "no session bus (DBUS_SESSION_BUS_ADDRESS): the copy in the tray cannot be reached"};
  }
  // A name without an owner means no copy is running, reported as NoCopy and kept apart from a
  // copy that fails to answer.
  if (bus.interface() != nullptr && !bus.interface()->isServiceRegistered(kSessionBusName)) {
    return {platform::Delivery::NoCopy, 1, {}};
  }
  const QDBusMessage reply = bus.call(CommandCall(words), QDBus::Block, 30000);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    const QString name = reply.errorName();
    // The copy may quit between the check above and the call, so these errors also mean NoCopy.
    if (name == QDBusError::errorString(QDBusError::ServiceUnknown) ||
        name == "org.freedesktop.DBus.Error.NameHasNoOwner") {
      return {platform::Delivery::NoCopy, 1, {}};
    }
    return {platform::Delivery::Failed, 1,
            "the copy in the tray did not answer: " + reply.errorMessage().toStdString() + " (" +
                name.toStdString() + ")"};
  }
  const QList<QVariant> out = reply.arguments();
  if (out.size() != 2) {
    return {platform::Delivery::Failed, 1, "the copy in the tray answered in another form"};
  }
  return {platform::Delivery::Answered, out[0].toInt(), out[1].toString().toStdString()};
}

// Success means that the new copy answered a Status call, not merely that the process was started.
bool LinuxSystem::StartCopy(std::string* why) {
  const auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  // Checked before the fork because the child's output goes to /dev/null, where its own complaint
  // would be lost.
  if (!Given("QT_QPA_PLATFORM") && !Given("DISPLAY") && !Given("WAYLAND_DISPLAY")) {
    return fail("no display: DISPLAY is not set (nor WAYLAND_DISPLAY)");
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return fail("no session bus (DBUS_SESSION_BUS_ADDRESS)");
  const std::string exe = ExecutablePath();
  if (exe.empty()) return fail("the program's own path is unknown");
  const pid_t pid = fork();
  if (pid < 0) return fail("fork failed");
  if (pid == 0) {
    // A session of its own, and none of the command line's output: a script reading it would
    // otherwise wait for the resident copy to end.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the exit handlers and stdio buffers inherited from
    // the parent, and the loop below then reports status 127.
    _exit(127);
  }
  // It owns its name on the bus and then serves: until then a call finds no one, or no object.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // WNOHANG gives 0 while the child runs, so equality means it has ended and is now reaped. A
    // death by signal 11 is reported as 128 + 11 = 139.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return fail("the new copy ended at once (status " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
                  ")");
    }
    // This call may block for up to 2 s, so the loop can overrun its 30 s by about that much.
    const QDBusMessage reply = bus.call(CommandCall({"status"}), QDBus::Block, 2000);
    // Whatever status the reply carries, its arrival proves that the copy is serving.
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    QThread::msleep(100);
  }
  return fail("the new copy did not answer within 30 s");
}

}  // namespace vaskor::qt
