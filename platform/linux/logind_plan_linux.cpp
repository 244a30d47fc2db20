// What logind is asked for: the calls a power request stands for, in the order they are tried,
// what a refusal's error means, and the questions whether the machine can sleep (see
// system_linux.h).
#include <QDBusMessage>
#include <string>
#include <vector>

#include "platform/linux/system_linux.h"

namespace vaskor::qt {

QDBusMessage LogindMessage(const LogindCall& call) {
  QDBusMessage message = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
                                                        QString::fromStdString(call.method));
  if (call.withFlags) {
    message << static_cast<qulonglong>(call.flags);
  } else {
    message << call.interactive;
  }
  // The flag methods take the wish to be asked from the message header, not from an argument.
  message.setInteractiveAuthorizationAllowed(call.interactive);
  return message;
}

std::vector<LogindCall> LogindPlan(platform::PowerRequest request) {
  using platform::PowerRequest;
  if (request == PowerRequest::Sleep) return {LogindSleepCall(platform::SleepKind::Sleep)};
  if (request == PowerRequest::Hibernate) return {LogindSleepCall(platform::SleepKind::Hibernate)};
  const bool reboot = request == PowerRequest::Restart;
  const bool forced = request == PowerRequest::ForcedShutdown;
  const std::string base = reboot ? "Reboot" : "PowerOff";
  const std::string withFlags = base + "WithFlags";
  if (forced) {
    return {{withFlags, true, kLogindSkipInhibitors, true},
            {withFlags, true, 0, true},
            {base, false, 0, true}};
  }
  return {{withFlags, true, kLogindRootCheckInhibitors, true}, {base, false, 0, true}};
}

LogindCall LogindSleepCall(platform::SleepKind kind) {
  return {kind == platform::SleepKind::Hibernate ? "Hibernate" : "Suspend", false, 0, true};
}

const char* LogindAbilityMethod(platform::SleepKind kind) {
  return kind == platform::SleepKind::Hibernate ? "CanHibernate" : "CanSuspend";
}

bool LogindAbilityAllows(const std::string& answer) {
  // "challenge": polkit will ask the user, which the request allows.
  return answer == "yes" || answer == "challenge";
}

// QUIRK(logind): a logind older than 246 has no ...WithFlags methods, and one from before
// SD_LOGIND_SKIP_INHIBITORS refuses that flag as an invalid argument; the plan goes on with the
// call such a logind understands.
std::size_t NextLogindCall(const std::vector<LogindCall>& plan, std::size_t failed,
                           const std::string& errorName) {
  if (failed >= plan.size()) return plan.size();
  if (errorName == "org.freedesktop.DBus.Error.UnknownMethod") {
    // An older logind: the plain method, whatever flags were tried.
    for (std::size_t i = failed + 1; i < plan.size(); ++i) {
      if (!plan[i].withFlags) return i;
    }
    return plan.size();
  }
  if (errorName == "org.freedesktop.DBus.Error.InvalidArgs" &&
      (plan[failed].flags & kLogindSkipInhibitors) != 0) {
    // A logind from before the skip flag: the same request without it.
    return failed + 1;
  }
  return plan.size();
}

platform::ExitRefusalKind LogindRefusalKind(const std::string& errorName) {
  using Kind = platform::ExitRefusalKind;
  struct Entry {
    const char* name;
    Kind kind;
  };
  static const Entry kEntries[] = {
      {"org.freedesktop.DBus.Error.AccessDenied", Kind::NotPermitted},
      {"org.freedesktop.DBus.Error.AuthFailed", Kind::NotPermitted},
      {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", Kind::NotPermitted},
      {"org.freedesktop.PolicyKit1.Error.NotAuthorized", Kind::NotPermitted},
      {"org.freedesktop.PolicyKit1.Error.Cancelled", Kind::NotPermitted},
      // Newer logind; an older one refuses a blocked request as AccessDenied.
      {"org.freedesktop.login1.BlockedByInhibitorLock", Kind::Blocked},
      {"org.freedesktop.login1.OperationInProgress", Kind::InProgress},
      {"org.freedesktop.systemd1.ShuttingDown", Kind::InProgress},
      {"org.freedesktop.DBus.Error.ServiceUnknown", Kind::NoService},
      {"org.freedesktop.DBus.Error.NameHasNoOwner", Kind::NoService},
      {"org.freedesktop.DBus.Error.NoReply", Kind::NoService},
      {"org.freedesktop.DBus.Error.Timeout", Kind::NoService},
      {"org.freedesktop.DBus.Error.TimedOut", Kind::NoService},
      {"org.freedesktop.DBus.Error.Disconnected", Kind::NoService},
      {"org.freedesktop.DBus.Error.NoServer", Kind::NoService},
      {"org.freedesktop.DBus.Error.NoNetwork", Kind::NoService},
      {"org.freedesktop.DBus.Error.FileNotFound", Kind::NoService},
  };
  for (const Entry& e : kEntries) {
    if (errorName == e.name) return e.kind;
  }
  return Kind::Other;
}

}  // namespace vaskor::qt
