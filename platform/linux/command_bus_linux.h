// The running copy's interface on the session bus, io.github.vaskor.Vaskor at
// /io/github/vaskor/Vaskor under the name the copy owns: what the command line calls, and what
// any other program may call (each method answers the exit status and the line the command line
// would print):
//   Schedule(s action, s when) -> (i, s)  action: shutdown, force, reboot, sleep, hibernate;
//                                         when: now, +MINUTES, +H:MM, HH:MM, or "" for +1
//   Watch(as words) -> (i, s)             the words of after-exit or when-quiet
//   Status() -> (i, s)   Cancel() -> (i, s)   Snooze(u minutes) -> (i, s)
//   signal Changed(i status, s text)      the plan changed; what Status answers now
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/system.h"

namespace vaskor::qt {

inline constexpr const char* kCommandPath = "/io/github/vaskor/Vaskor";
inline constexpr const char* kCommandInterface = "io.github.vaskor.Vaskor";

class CommandBus : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.vaskor.Vaskor")

 public:
  explicit CommandBus(platform::CommandServer server) : m_server(std::move(server)) {}
  void Tell(int status, const std::string& text) {
    emit Changed(status, QString::fromStdString(text));
  }

 public slots:
  int Schedule(const QString& action, const QString& when, QString& reply);
  int Watch(const QStringList& words, QString& reply);
  int Status(QString& reply);
  int Cancel(QString& reply);
  int Snooze(uint minutes, QString& reply);

 signals:
  void Changed(int status, const QString& text);

 private:
  int Serve(const std::vector<std::string>& words, QString& reply);
  platform::CommandServer m_server;
};

// The words of a command line as the interface's call: which method, with which arguments.
QDBusMessage CommandCall(const std::vector<std::string>& words);

}  // namespace vaskor::qt
