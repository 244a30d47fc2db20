// Shutdown requests as they reach a logind stand-in (python3-dbusmock's logind template) on a
// private bus: which methods arrive with which arguments for the flag words 1, 5 and 2, and how
// the request follows logind versions that lack the skip flag or the flag methods. These tests
// run only from logind_test.sh, and refuse to call anything unless the system bus is the
// script's own.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/system_qt.h"
#include "tests/qt/qt_fixture.h"

namespace vaskor::qt {
namespace {

using testing::Until;

QDBusMessage MockCall(const char* method, const QVariantList& args = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock", method);
  call.setArguments(args);
  return QDBusConnection::systemBus().call(call, QDBus::Block, 10000);
}

// The stand-in's call log, as "Method argument" texts.
std::vector<std::string> LoggedCalls() {
  const QDBusMessage reply = MockCall("GetCalls");
  std::vector<std::string> calls;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
  const QDBusArgument log = reply.arguments()[0].value<QDBusArgument>();
  log.beginArray();
  while (!log.atEnd()) {
    quint64 time = 0;
    QString method;
    QVariantList args;
    log.beginStructure();
    log >> time >> method >> args;
    log.endStructure();
    std::string text = method.toStdString();
    for (const QVariant& a : args) {
      const QVariant v = a.canConvert<QDBusVariant>() ? a.value<QDBusVariant>().variant() : a;
      text += " " + (v.typeId() == QMetaType::Bool ? std::string(v.toBool() ? "true" : "false")
                                                   : v.toString().toStdString());
    }
    calls.push_back(text);
  }
  log.endArray();
  return calls;
}

// How the stand-in's flag methods behave, as dbusmock code run for each call.
const char* const kAccepts = "";
const char* const kSkipFlagUnknown =
    "if args[0] & 16: raise dbus.exceptions.DBusException('Invalid flags parameter', "
    "name='org.freedesktop.DBus.Error.InvalidArgs')";
const char* const kNoFlagMethods =
    "raise dbus.exceptions.DBusException('Unknown method', "
    "name='org.freedesktop.DBus.Error.UnknownMethod')";
const char* const kRefuses =
    "raise dbus.exceptions.DBusException('Access denied', "
    "name='org.freedesktop.DBus.Error.AccessDenied')";

struct Case {
  const char* name;
  const char* flagMethods;
  std::uint32_t exitFlags;
  std::vector<std::string> calls;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LogindBusTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const char* socket = std::getenv("VASKOR_LOGIND_BUS");
    if (socket == nullptr) GTEST_SKIP() << "runs from tests/qt/logind_test.sh only";
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Never the machine's own logind: the system bus must be the script's private one, and
    // the logind on it the stand-in, which answers its mock interface.
    ASSERT_TRUE(address != nullptr && std::string(address) == std::string("unix:path=") + socket)
        << "refusing to run: DBUS_SYSTEM_BUS_ADDRESS is not the private bus " << socket;
    ASSERT_EQ(MockCall("ClearCalls").type(), QDBusMessage::ReplyMessage)
        << "refusing to run: no logind stand-in on the private bus";
    for (const char* method : {"PowerOffWithFlags", "RebootWithFlags"}) {
      const QDBusMessage added =
          MockCall("AddMethod", {QString("org.freedesktop.login1.Manager"), QString(method),
                                 QString("t"), QString(""), QString(GetParam().flagMethods)});
      ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    }
  }
};

TEST_P(LogindBusTest, RequestArrivesAsPlanned) {
  const Case& c = GetParam();
  LinuxSystem system;
  EXPECT_EQ(system.ExitWindows(c.exitFlags, 0, {}), 1);
  std::vector<std::string> calls;
  EXPECT_TRUE(Until([&] {
    calls = LoggedCalls();
    return calls.size() >= c.calls.size();
  }));
  // Every answer has come back by now; nothing more may follow them.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    MockCall("GetCalls");
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(LoggedCalls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LogindBusTest,
    ::testing::Values(
        Case{"Ordinary", kAccepts, 1, {"PowerOffWithFlags 1"}},
        Case{"Forced", kAccepts, 5, {"PowerOffWithFlags 16"}},
        Case{"Restart", kAccepts, 2, {"RebootWithFlags 1"}},
        Case{"ForcedBeforeSkipFlag",
             kSkipFlagUnknown,
             5,
             {"PowerOffWithFlags 16", "PowerOffWithFlags 0"}},
        Case{"OrdinaryBeforeSkipFlag", kSkipFlagUnknown, 1, {"PowerOffWithFlags 1"}},
        Case{"OrdinaryWithoutFlagMethods",
             kNoFlagMethods,
             1,
             {"PowerOffWithFlags 1", "PowerOff true"}},
        Case{"ForcedWithoutFlagMethods",
             kNoFlagMethods,
             5,
             {"PowerOffWithFlags 16", "PowerOff true"}},
        Case{"RestartWithoutFlagMethods", kNoFlagMethods, 2, {"RebootWithFlags 1", "Reboot true"}},
        Case{"RefusedIsNotRetried", kRefuses, 5, {"PowerOffWithFlags 16"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vaskor::qt
