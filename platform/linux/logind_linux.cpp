// The requests to logind over D-Bus: the connection, the one request that has no answer yet,
// the sleep inhibitor and the resume count (see system_linux.h). What is asked: its plan in
// logind_plan_linux.cpp.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/shutdown.h"
#include "platform/linux/resume_watch_linux.h"
#include "platform/linux/system_linux.h"

namespace vaskor::qt {
namespace {

// Long enough for a user to answer polkit's prompt; a logind silent for longer is taken for
// gone.
constexpr int kLogindReplyTimeoutMs = 5 * 60 * 1000;

// The name of a connection that could not be made, when D-Bus gave none.
const char* const kNoServer = "org.freedesktop.DBus.Error.NoServer";

}  // namespace

// The requests to logind: the connection to the bus, made on a thread of its own, and the one
// request that has no answer yet. Lives on the interface thread.
class LinuxSystem::Logind {
 public:
  explicit Logind(std::string address)
      : m_address(std::move(address)), m_mailbox(std::make_shared<Mailbox>()) {}
  ~Logind() {
    bool unclaimed = false;
    {
      // A connection still being made finds nobody to tell; one made but not taken yet goes.
      const std::lock_guard lock(m_mailbox->mutex);
      m_mailbox->context = nullptr;
      unclaimed = m_mailbox->result && m_mailbox->result->connected;
      m_mailbox->result.reset();
    }
    m_context.reset();
    if (m_connection || unclaimed) QDBusConnection::disconnectFromBus(m_connectionName);
  }

  std::int32_t Request(std::vector<LogindCall> calls, const platform::ExitRefusalHandler& refused) {
    auto plan = std::make_shared<const std::vector<LogindCall>>(std::move(calls));
    if (plan->empty()) {
      Tell(refused, {platform::ExitRefusalKind::Other, "", false});
      return 0;
    }
    if (m_current) {
      Tell(refused, {platform::ExitRefusalKind::Pending, "", false});
      return 0;
    }
    m_current = Current{plan, refused};
    if (m_connection && m_connection->isConnected()) {
      Send(0);
    } else if (!m_connecting) {
      Connect();
    }
    return 1;
  }

  // The resumes logind has signalled since the first call: that call subscribes to them, on
  // the connection the requests use, made on its thread if there is none yet.
  unsigned Resumes() {
    if (!m_resumes) {
      m_resumes = std::make_unique<ResumeWatch>();
      if (m_connection && m_connection->isConnected()) {
        Subscribe();
      } else if (!m_connecting) {
        Connect();
      }
    }
    return m_resumes->count();
  }

  // What logind said last of sleep or hibernation: never waited for, since a menu about to
  // open asks (polkit may take a second to decide on "challenge"). Nothing heard yet is a no,
  // and sends the question when none went out yet.
  bool Can(platform::SleepKind kind) {
    Ability& ability = m_abilities[Index(kind)];
    if (!ability.heard && !ability.asking) AskAbility(kind);
    return ability.can;
  }

  // Both questions, again, in the background: each menu as it opens, and each resume (a
  // hibernation file or a policy may have changed meanwhile). A question with no answer yet is
  // not sent twice.
  void AskAbilities() {
    for (platform::SleepKind kind : {platform::SleepKind::Sleep, platform::SleepKind::Hibernate}) {
      if (!m_abilities[Index(kind)].asking) AskAbility(kind);
    }
  }

  void WatchAbilities(std::function<void()> changed) { m_abilityChanged = std::move(changed); }

  void KeepAwake(bool held, const std::string& reason) {
    m_awakeWanted = held;
    if (held && !reason.empty()) m_why = reason;
    if (!held) {
      m_inhibitor.reset();  // closing the descriptor is what lets logind go of the lock
      return;
    }
    if (m_inhibitor || m_inhibiting) return;
    if (m_connection && m_connection->isConnected()) {
      SendInhibit();
    } else if (!m_connecting) {
      Connect();
    }
  }

 private:
  struct Current {
    std::shared_ptr<const std::vector<LogindCall>> plan;
    platform::ExitRefusalHandler refused;
  };
  struct MadeConnection {
    QDBusConnection bus;
    bool connected = false;
    std::string error;
  };
  // Where the connecting thread leaves its result, and the interface thread's object that it
  // tells while that lives. The result waits there until the interface thread takes it: from
  // the event loop.
  struct Mailbox {
    std::mutex mutex;
    QObject* context = nullptr;
    std::optional<MadeConnection> result;
  };
  // What logind said last of sleep or hibernation.
  struct Ability {
    bool can = false;
    bool heard = false;   // an answer came (or the bus could not be reached)
    bool asking = false;  // a question has no answer yet
  };

  static void Tell(const platform::ExitRefusalHandler& refused, const platform::ExitRefusal& r) {
    if (refused) refused(r);
  }

  QObject* Context() {
    if (!m_context) {
      m_context = std::make_unique<QObject>();
      const std::lock_guard lock(m_mailbox->mutex);
      m_mailbox->context = m_context.get();
    }
    return m_context.get();
  }

  void Connect() {
    if (m_connection) {
      // The bus went away since; its name must be free for the new connection.
      m_connection.reset();
      QDBusConnection::disconnectFromBus(m_connectionName);
    }
    static std::atomic<int> serial{0};
    m_connectionName = QStringLiteral("vaskor-logind-%1").arg(++serial);
    m_connecting = true;
    Context();
    // The thread only hands self back to the interface thread, which calls it while the context
    // (owned by self) lives.
    std::thread([self = this, mailbox = m_mailbox, address = m_address, name = m_connectionName] {
      QDBusConnection bus =
          address.empty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                          : QDBusConnection::connectToBus(QString::fromStdString(address), name);
      const bool connected = bus.isConnected();
      std::string error = bus.lastError().name().toStdString();
      if (!connected) QDBusConnection::disconnectFromBus(name);
      const std::lock_guard lock(mailbox->mutex);
      if (mailbox->context == nullptr) {
        if (connected) QDBusConnection::disconnectFromBus(name);
        return;
      }
      mailbox->result = MadeConnection{bus, connected, error};
      QMetaObject::invokeMethod(
          mailbox->context, [self] { self->TakeConnection(); }, Qt::QueuedConnection);
    }).detach();
  }

  void TakeConnection() {
    std::optional<MadeConnection> made;
    {
      const std::lock_guard lock(m_mailbox->mutex);
      made.swap(m_mailbox->result);
    }
    if (made) Connected(made->bus, made->connected, made->error);
  }

  static QDBusMessage AbilityMessage(platform::SleepKind kind) {
    return QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
                                          QString::fromUtf8(LogindAbilityMethod(kind)));
  }

  // No answer in time, as against an answer that is an error.
  static bool Silent(const std::string& errorName) {
    return errorName == "org.freedesktop.DBus.Error.NoReply" ||
           errorName == "org.freedesktop.DBus.Error.Timeout" ||
           errorName == "org.freedesktop.DBus.Error.TimedOut";
  }

  static std::size_t Index(platform::SleepKind kind) {
    return kind == platform::SleepKind::Hibernate ? 1 : 0;
  }

  // The question goes out as soon as there is a connection; the resumes are listened to from
  // then on, since each one asks again.
  void AskAbility(platform::SleepKind kind) {
    Ability& ability = m_abilities[Index(kind)];
    ability.asking = true;
    const bool connected = m_connection && m_connection->isConnected();
    if (!m_resumes) {
      m_resumes = std::make_unique<ResumeWatch>();
      if (connected) Subscribe();
    }
    m_resumes->onResume = [this] { AskAbilities(); };
    if (connected) {
      SendAbility(kind);
    } else if (!m_connecting) {
      Connect();
    }
  }

  void SendAbility(platform::SleepKind kind) {
    QDBusPendingCall pending = m_connection->asyncCall(AbilityMessage(kind), kLogindReplyTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(pending, Context());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, kind](QDBusPendingCallWatcher* w) {
                       w->deleteLater();
                       const QDBusPendingReply<QString> reply = *w;
                       Heard(kind,
                             !reply.isError() && LogindAbilityAllows(reply.value().toStdString()));
                     });
  }

  // Anything but "yes" or "challenge", an error or no bus is a no.
  void Heard(platform::SleepKind kind, bool can) {
    Ability& ability = m_abilities[Index(kind)];
    ability.asking = false;
    ability.heard = true;
    if (ability.can == can) return;
    ability.can = can;
    if (m_abilityChanged) m_abilityChanged();
  }

  void Connected(const QDBusConnection& bus, bool connected, const std::string& error) {
    m_connecting = false;
    if (connected) m_connection = bus;
    if (connected && m_resumes) Subscribe();
    if (connected && m_awakeWanted && !m_inhibitor && !m_inhibiting) SendInhibit();
    for (platform::SleepKind kind : {platform::SleepKind::Sleep, platform::SleepKind::Hibernate}) {
      if (!m_abilities[Index(kind)].asking) continue;
      if (connected) {
        SendAbility(kind);
      } else {
        Heard(kind, false);
      }
    }
    if (!m_current) return;
    if (connected) {
      Send(0);
    } else {
      Finish({platform::ExitRefusalKind::NoService, error.empty() ? kNoServer : error, false});
    }
  }

  // Sends the current plan's call at index; a refusal for not being understood sends the next.
  void Send(std::size_t index) {
    const auto plan = m_current->plan;
    QDBusPendingCall pending =
        m_connection->asyncCall(LogindMessage((*plan)[index]), kLogindReplyTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(pending, Context());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, plan, index](QDBusPendingCallWatcher* w) {
                       w->deleteLater();
                       if (!m_current || m_current->plan != plan) return;
                       if (!w->isError()) {
                         m_current.reset();
                         return;
                       }
                       const std::string name = w->error().name().toStdString();
                       const std::size_t next = NextLogindCall(*plan, index, name);
                       if (next < plan->size()) {
                         Send(next);
                         return;
                       }
                       Finish({LogindRefusalKind(name), name, false});
                     });
  }

  void Subscribe() {
    m_connection->connect(kLogindService, kLogindPath, kLogindManager,
                          QStringLiteral("PrepareForSleep"), m_resumes.get(),
                          SLOT(PrepareForSleep(bool)));
  }

  // The lock's answer comes from the event loop; a countdown that ended meanwhile lets it go at
  // once. A lock refused (no logind, no right to it) leaves the countdown as it would run
  // without one.
  void SendInhibit() {
    m_inhibiting = true;
    QDBusMessage message = QDBusMessage::createMethodCall(
        kLogindService, kLogindPath, kLogindManager, QStringLiteral("Inhibit"));
    message << QStringLiteral("sleep:idle") << QString::fromUtf8(kInhibitWho)
            << QString::fromStdString(m_why) << QStringLiteral("block");
    QDBusPendingCall pending = m_connection->asyncCall(message, kLogindReplyTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(pending, Context());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this](QDBusPendingCallWatcher* w) {
                       w->deleteLater();
                       m_inhibiting = false;
                       const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
                       if (!m_awakeWanted) return;
                       if (!reply.isError() && reply.value().isValid()) {
                         m_inhibitor = reply.value();
                       }
                     });
  }

  void Finish(const platform::ExitRefusal& refusal) {
    // Free before telling: the user may ask again while the box is up.
    const platform::ExitRefusalHandler refused = std::move(m_current->refused);
    m_current.reset();
    Tell(refused, refusal);
  }

  std::string m_address;
  std::shared_ptr<Mailbox> m_mailbox;
  std::unique_ptr<QObject> m_context;
  std::optional<QDBusConnection> m_connection;
  QString m_connectionName;
  bool m_connecting = false;
  std::optional<Current> m_current;
  Ability m_abilities[2];  // sleep, hibernation
  std::function<void()> m_abilityChanged;
  std::unique_ptr<ResumeWatch> m_resumes;
  bool m_awakeWanted = false;
  std::string m_why = kInhibitWhy;  // the reason of the hold wanted last
  bool m_inhibiting = false;  // an Inhibit call has no answer yet
  std::optional<QDBusUnixFileDescriptor> m_inhibitor;
};

LinuxSystem::LinuxSystem(std::string busAddress)
    : m_logind(std::make_unique<Logind>(std::move(busAddress))) {}

LinuxSystem::~LinuxSystem() {
  // A later object of this process (the tests make many) claims afresh.
  if (m_ownsBusName) LetGoOfSessionBusName();
}

unsigned LinuxSystem::Resumes() { return m_logind->Resumes(); }

std::int32_t LinuxSystem::RequestPower(platform::PowerRequest request,
                                       const platform::ExitRefusalHandler& refused) {
  return m_logind->Request(LogindPlan(request), refused);
}

bool LinuxSystem::CanSleep(platform::SleepKind kind) { return m_logind->Can(kind); }

void LinuxSystem::AskSleepAbility() { m_logind->AskAbilities(); }

void LinuxSystem::WatchSleepAbility(std::function<void()> changed) {
  m_logind->WatchAbilities(std::move(changed));
}

void LinuxSystem::KeepAwake(bool held, const std::string& reason) {
  m_logind->KeepAwake(held, reason);
}

}  // namespace vaskor::qt
