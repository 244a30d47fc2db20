// Shutdown requests as they reach a logind stand-in (python3-dbusmock's logind template) on a
// private bus: which methods arrive with which arguments for the flag words 1, 5 and 2, how
// the request follows logind versions that lack the skip flag or the flag methods, what the
// caller hears of a refusal, that a request is not sent while another is unanswered, and the
// sleep inhibitor a countdown holds; sleep and hibernation: their calls and refusals, and what
// CanSuspend / CanHibernate answer, a logind slow to answer included. These tests run only from
// logind_test.sh, and refuse to call anything unless the system bus is the script's own.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/system_linux.h"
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
const char* const kNotAuthorized =
    "raise dbus.exceptions.DBusException('Not authorized', "
    "name='org.freedesktop.PolicyKit1.Error.NotAuthorized')";
const char* const kPromptRefused =
    "raise dbus.exceptions.DBusException('Interactive authorization required', "
    "name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')";
const char* const kInhibited =
    "raise dbus.exceptions.DBusException('Operation denied due to active block inhibitor', "
    "name='org.freedesktop.login1.BlockedByInhibitorLock')";
const char* const kInProgress =
    "raise dbus.exceptions.DBusException('Action poweroff already in progress', "
    "name='org.freedesktop.login1.OperationInProgress')";
// logind takes the first request; until the machine is off, every later one hears that the
// shutdown is under way.
const char* const kTakesTheFirst =
    "if getattr(self, 'vaskor_taken', False): raise dbus.exceptions.DBusException("
    "'Action poweroff already in progress', name='org.freedesktop.login1.OperationInProgress')\n"
    "self.vaskor_taken = True";
const char* const kStrangeError =
    "raise dbus.exceptions.DBusException('Something else', name='org.example.Strange')";
const char* const kNoLogind =
    "raise dbus.exceptions.DBusException('The name is not activatable', "
    "name='org.freedesktop.DBus.Error.ServiceUnknown')";

using platform::ExitRefusal;
using platform::ExitRefusalKind;

using platform::SleepKind;
using platform::PowerRequest;

struct Case {
  const char* name;
  const char* requestMethods;  // how the stand-in's flag methods, Suspend and Hibernate behave
  PowerRequest request;  // a sleep's is given by sleep
  std::vector<std::string> calls;
  std::optional<ExitRefusalKind> refusal = std::nullopt;  // none: logind took it
  const char* errorName = "";
  std::optional<SleepKind> sleep = std::nullopt;  // asked for in place of the request
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Gives the stand-in's method the code (dbusmock's AddMethod replaces the template's).
void SetStandInMethod(const char* method, const char* in, const char* out, const char* code) {
  const QDBusMessage added =
      MockCall("AddMethod", {QString("org.freedesktop.login1.Manager"), QString(method),
                             QString(in), QString(out), QString(code)});
  ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
}

// Refuses to go on unless the stand-in is the script's own; gives its flag methods, Suspend and
// Hibernate the code, and has CanSuspend and CanHibernate answer "yes".
void PrepareStandIn(const char* requestMethods) {
  const char* socket = std::getenv("VASKOR_LOGIND_BUS");
  if (socket == nullptr) GTEST_SKIP() << "runs from tests/linux/logind_test.sh only";
  const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  // Never the machine's own logind: the system bus must be the script's private one, and
  // the logind on it the stand-in, which answers its mock interface.
  ASSERT_TRUE(address != nullptr && std::string(address) == std::string("unix:path=") + socket)
      << "refusing to run: DBUS_SYSTEM_BUS_ADDRESS is not the private bus " << socket;
  ASSERT_EQ(MockCall("ClearCalls").type(), QDBusMessage::ReplyMessage)
      << "refusing to run: no logind stand-in on the private bus";
  for (const char* method : {"PowerOffWithFlags", "RebootWithFlags"}) {
    SetStandInMethod(method, "t", "", requestMethods);
  }
  for (const char* method : {"Suspend", "Hibernate"}) {
    SetStandInMethod(method, "b", "", requestMethods);
  }
  for (const char* method : {"CanSuspend", "CanHibernate"}) {
    SetStandInMethod(method, "", "s", "ret = 'yes'");
  }
}

class LogindBusTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { PrepareStandIn(GetParam().requestMethods); }
};

// Lets every answer that is on its way arrive; nothing more may follow them.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    MockCall("GetCalls");
  }
  QCoreApplication::processEvents();
}

TEST_P(LogindBusTest, RequestArrivesAsPlanned) {
  const Case& c = GetParam();
  LinuxSystem system;
  std::vector<ExitRefusal> refusals;
  const auto into = [&](const ExitRefusal& r) { refusals.push_back(r); };
  EXPECT_EQ(
      system.RequestPower(!c.sleep                           ? c.request
                          : *c.sleep == SleepKind::Hibernate ? PowerRequest::Hibernate
                                                             : PowerRequest::Sleep,
                          into),
      1);
  // A refusal is told from the event loop, never before the request is on its way.
  EXPECT_TRUE(refusals.empty());
  std::vector<std::string> calls;
  EXPECT_TRUE(Until([&] {
    calls = LoggedCalls();
    return calls.size() >= c.calls.size() && (!c.refusal || !refusals.empty());
  }));
  Settle();
  EXPECT_EQ(LoggedCalls(), c.calls);
  if (!c.refusal) {
    EXPECT_TRUE(refusals.empty());
    return;
  }
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].kind, *c.refusal);
  EXPECT_EQ(refusals[0].detail, c.errorName);
  // A cancelled prompt must not come back every second.
  EXPECT_FALSE(refusals[0].mayRepeat);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LogindBusTest,
    ::testing::Values(
        Case{"Ordinary", kAccepts, PowerRequest::Shutdown, {"PowerOffWithFlags 1"}},
        Case{"Forced", kAccepts, PowerRequest::ForcedShutdown, {"PowerOffWithFlags 16"}},
        Case{"Restart", kAccepts, PowerRequest::Restart, {"RebootWithFlags 1"}},
        Case{"ForcedBeforeSkipFlag",
             kSkipFlagUnknown,
             PowerRequest::ForcedShutdown,
             {"PowerOffWithFlags 16", "PowerOffWithFlags 0"}},
        Case{"OrdinaryBeforeSkipFlag", kSkipFlagUnknown, PowerRequest::Shutdown, {"PowerOffWithFlags 1"}},
        Case{"OrdinaryWithoutFlagMethods",
             kNoFlagMethods,
             PowerRequest::Shutdown,
             {"PowerOffWithFlags 1", "PowerOff true"}},
        Case{"ForcedWithoutFlagMethods",
             kNoFlagMethods,
             PowerRequest::ForcedShutdown,
             {"PowerOffWithFlags 16", "PowerOff true"}},
        Case{"RestartWithoutFlagMethods", kNoFlagMethods, PowerRequest::Restart, {"RebootWithFlags 1", "Reboot true"}},
        Case{"RefusedIsNotRetried",
             kRefuses,
             PowerRequest::ForcedShutdown,
             {"PowerOffWithFlags 16"},
             ExitRefusalKind::NotPermitted,
             "org.freedesktop.DBus.Error.AccessDenied"},
        Case{"OrdinaryRefused",
             kRefuses,
             PowerRequest::Shutdown,
             {"PowerOffWithFlags 1"},
             ExitRefusalKind::NotPermitted,
             "org.freedesktop.DBus.Error.AccessDenied"},
        Case{"RestartNotAuthorized",
             kNotAuthorized,
             PowerRequest::Restart,
             {"RebootWithFlags 1"},
             ExitRefusalKind::NotPermitted,
             "org.freedesktop.PolicyKit1.Error.NotAuthorized"},
        Case{"PromptRefused",
             kPromptRefused,
             PowerRequest::Shutdown,
             {"PowerOffWithFlags 1"},
             ExitRefusalKind::NotPermitted,
             "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"},
        Case{"BlockedByInhibitor",
             kInhibited,
             PowerRequest::Shutdown,
             {"PowerOffWithFlags 1"},
             ExitRefusalKind::Blocked,
             "org.freedesktop.login1.BlockedByInhibitorLock"},
        Case{"AlreadyInProgress",
             kInProgress,
             PowerRequest::ForcedShutdown,
             {"PowerOffWithFlags 16"},
             ExitRefusalKind::InProgress,
             "org.freedesktop.login1.OperationInProgress"},
        Case{"UnknownError",
             kStrangeError,
             PowerRequest::Shutdown,
             {"PowerOffWithFlags 1"},
             ExitRefusalKind::Other,
             "org.example.Strange"},
        // Sleep and hibernation: one call each, never a fallback (a logind that does not know
        // the method cannot sleep), refused as a shutdown is.
        Case{"Sleep", kAccepts, PowerRequest::Sleep, {"Suspend true"}, std::nullopt, "", SleepKind::Sleep},
        Case{"Hibernate", kAccepts, PowerRequest::Sleep, {"Hibernate true"}, std::nullopt, "", SleepKind::Hibernate},
        Case{"SleepRefused",
             kRefuses,
             PowerRequest::Sleep,
             {"Suspend true"},
             ExitRefusalKind::NotPermitted,
             "org.freedesktop.DBus.Error.AccessDenied",
             SleepKind::Sleep},
        Case{"HibernateRefused",
             kRefuses,
             PowerRequest::Sleep,
             {"Hibernate true"},
             ExitRefusalKind::NotPermitted,
             "org.freedesktop.DBus.Error.AccessDenied",
             SleepKind::Hibernate},
        Case{"SleepNotAuthorized",
             kNotAuthorized,
             PowerRequest::Sleep,
             {"Suspend true"},
             ExitRefusalKind::NotPermitted,
             "org.freedesktop.PolicyKit1.Error.NotAuthorized",
             SleepKind::Sleep},
        Case{"HibernatePromptRefused",
             kPromptRefused,
             PowerRequest::Sleep,
             {"Hibernate true"},
             ExitRefusalKind::NotPermitted,
             "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
             SleepKind::Hibernate},
        Case{"SleepBlocked",
             kInhibited,
             PowerRequest::Sleep,
             {"Suspend true"},
             ExitRefusalKind::Blocked,
             "org.freedesktop.login1.BlockedByInhibitorLock",
             SleepKind::Sleep},
        Case{"HibernateInProgress",
             kInProgress,
             PowerRequest::Sleep,
             {"Hibernate true"},
             ExitRefusalKind::InProgress,
             "org.freedesktop.login1.OperationInProgress",
             SleepKind::Hibernate},
        Case{"SleepNoService",
             kNoLogind,
             PowerRequest::Sleep,
             {"Suspend true"},
             ExitRefusalKind::NoService,
             "org.freedesktop.DBus.Error.ServiceUnknown",
             SleepKind::Sleep},
        Case{"HibernateUnknownMethod",
             kNoFlagMethods,
             PowerRequest::Sleep,
             {"Hibernate true"},
             ExitRefusalKind::Other,
             "org.freedesktop.DBus.Error.UnknownMethod",
             SleepKind::Hibernate},
        Case{"SleepStrangeError",
             kStrangeError,
             PowerRequest::Sleep,
             {"Suspend true"},
             ExitRefusalKind::Other,
             "org.example.Strange",
             SleepKind::Sleep}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class OneAtATimeLogindBusTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareStandIn(kRefuses); }
};

// The second request is made before the event loop has run, so the first cannot have been
// answered (it has not even left): it is held back and told Pending at once.
TEST_F(OneAtATimeLogindBusTest, RequestWhileAnotherIsUnansweredIsNotSent) {
  LinuxSystem system;
  std::vector<ExitRefusal> first, second, third;
  auto into = [](std::vector<ExitRefusal>& v) {
    return [&v](const ExitRefusal& r) { v.push_back(r); };
  };
  EXPECT_EQ(system.RequestPower(PowerRequest::Shutdown, into(first)), 1);
  EXPECT_EQ(system.RequestPower(PowerRequest::ForcedShutdown, into(second)), 0);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].kind, ExitRefusalKind::Pending);
  EXPECT_TRUE(first.empty());

  ASSERT_TRUE(Until([&] { return !first.empty(); }));
  Settle();
  EXPECT_EQ(LoggedCalls(), std::vector<std::string>{"PowerOffWithFlags 1"});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].kind, ExitRefusalKind::NotPermitted);
  EXPECT_EQ(second.size(), 1u);

  // Answered: the next request goes out again.
  EXPECT_EQ(system.RequestPower(PowerRequest::Restart, into(third)), 1);
  ASSERT_TRUE(Until([&] { return !third.empty(); }));
  Settle();
  EXPECT_EQ(LoggedCalls(), (std::vector<std::string>{"PowerOffWithFlags 1", "RebootWithFlags 1"}));
  EXPECT_EQ(third[0].kind, ExitRefusalKind::NotPermitted);
}

// A sleep and a shutdown are one queue: neither goes out while the other has no answer (a polkit
// prompt may be up for it), and each goes out again once it has one.
TEST_F(OneAtATimeLogindBusTest, SleepAndShutdownWaitForEachOther) {
  LinuxSystem system;
  std::vector<ExitRefusal> sleep, shutdown, hibernate;
  auto into = [](std::vector<ExitRefusal>& v) {
    return [&v](const ExitRefusal& r) { v.push_back(r); };
  };
  EXPECT_EQ(system.RequestPower(PowerRequest::Sleep, into(sleep)), 1);
  EXPECT_EQ(system.RequestPower(PowerRequest::Shutdown, into(shutdown)), 0);
  EXPECT_EQ(system.RequestPower(PowerRequest::Hibernate, into(hibernate)), 0);
  ASSERT_EQ(shutdown.size(), 1u);
  EXPECT_EQ(shutdown[0].kind, ExitRefusalKind::Pending);
  ASSERT_EQ(hibernate.size(), 1u);
  EXPECT_EQ(hibernate[0].kind, ExitRefusalKind::Pending);
  EXPECT_TRUE(sleep.empty());
  ASSERT_TRUE(Until([&] { return !sleep.empty(); }));
  Settle();
  EXPECT_EQ(LoggedCalls(), std::vector<std::string>{"Suspend true"});
  ASSERT_EQ(sleep.size(), 1u);
  EXPECT_EQ(sleep[0].kind, ExitRefusalKind::NotPermitted);

  // A shutdown unanswered holds a hibernation back in the same way.
  shutdown.clear();
  hibernate.clear();
  EXPECT_EQ(system.RequestPower(PowerRequest::Shutdown, into(shutdown)), 1);
  EXPECT_EQ(system.RequestPower(PowerRequest::Hibernate, into(hibernate)), 0);
  ASSERT_EQ(hibernate.size(), 1u);
  EXPECT_EQ(hibernate[0].kind, ExitRefusalKind::Pending);
  ASSERT_TRUE(Until([&] { return !shutdown.empty(); }));
  Settle();
  EXPECT_EQ(LoggedCalls(), (std::vector<std::string>{"Suspend true", "PowerOffWithFlags 1"}));
  EXPECT_EQ(shutdown[0].kind, ExitRefusalKind::NotPermitted);

  hibernate.clear();
  EXPECT_EQ(system.RequestPower(PowerRequest::Hibernate, into(hibernate)), 1);
  ASSERT_TRUE(Until([&] { return !hibernate.empty(); }));
  EXPECT_EQ(LoggedCalls(),
            (std::vector<std::string>{"Suspend true", "PowerOffWithFlags 1", "Hibernate true"}));
  EXPECT_EQ(hibernate[0].kind, ExitRefusalKind::NotPermitted);
}

class TakenOnceLogindBusTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareStandIn(kTakesTheFirst); }
};

// As an expired countdown asks every second: each request once the one before it is answered.
TEST_F(TakenOnceLogindBusTest, RequestsAfterTheTakenOneHearThatItIsUnderWay) {
  LinuxSystem system;
  std::vector<std::vector<ExitRefusal>> answers(3);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    auto& into = answers[i];
    EXPECT_EQ(system.RequestPower(PowerRequest::ForcedShutdown, [&into](const ExitRefusal& r) { into.push_back(r); }), 1);
    expected.push_back("PowerOffWithFlags 16");
    ASSERT_TRUE(Until([&] { return LoggedCalls().size() == expected.size(); }));
    Settle();
    if (i > 0) {
      ASSERT_TRUE(Until([&] { return !into.empty(); }));
    }
  }
  EXPECT_EQ(LoggedCalls(), expected);
  EXPECT_TRUE(answers[0].empty());
  for (std::size_t i = 1; i < answers.size(); ++i) {
    ASSERT_EQ(answers[i].size(), 1u);
    EXPECT_EQ(answers[i][0].kind, ExitRefusalKind::InProgress);
    EXPECT_EQ(answers[i][0].detail, "org.freedesktop.login1.OperationInProgress");
  }
}

// logind says PrepareForSleep(true) before the machine sleeps and (false) once it is awake.
void EmitPrepareForSleep(bool start) {
  const QDBusMessage sent =
      MockCall("EmitSignal", {QString("org.freedesktop.login1.Manager"), QString("PrepareForSleep"),
                              QString("b"), QVariant::fromValue(QVariantList{QVariant(start)})});
  ASSERT_EQ(sent.type(), QDBusMessage::ReplyMessage) << sent.errorMessage().toStdString();
}

// The count starts at the first question; only the wake-up counts, and each once.
TEST_F(OneAtATimeLogindBusTest, ResumesAreLogindsWakeUpsCounted) {
  LinuxSystem system;
  EXPECT_EQ(system.Resumes(), 0u);
  // The subscription is made once the connection is: wake-ups go out until one is heard.
  ASSERT_TRUE(Until([&] {
    EmitPrepareForSleep(false);
    return system.Resumes() > 0;
  }));
  Settle();
  const unsigned heard = system.Resumes();
  EmitPrepareForSleep(true);
  EmitPrepareForSleep(false);
  EmitPrepareForSleep(true);
  EmitPrepareForSleep(false);
  ASSERT_TRUE(Until([&] { return system.Resumes() >= heard + 2; }));
  Settle();
  EXPECT_EQ(system.Resumes(), heard + 2);
  EXPECT_TRUE(LoggedCalls().empty()) << "listening asks logind for nothing";
}

// The stand-in's inhibitors, as "what|who|why|mode" texts.
std::vector<std::string> ListedInhibitors() {
  const QDBusMessage reply = QDBusConnection::systemBus().call(
      QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "ListInhibitors"),
      QDBus::Block, 10000);
  std::vector<std::string> listed;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return listed;
  const QDBusArgument list = reply.arguments()[0].value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    QString what, who, why, mode;
    quint32 uid = 0, pid = 0;
    list.beginStructure();
    list >> what >> who >> why >> mode >> uid >> pid;
    list.endStructure();
    listed.push_back((what + "|" + who + "|" + why + "|" + mode).toStdString());
  }
  list.endArray();
  return listed;
}

const std::string kAwakeInhibitor =
    "sleep:idle|Vaskor|予約されたシャットダウンを待っています。|block";
const std::string kAwakeCall =
    "Inhibit sleep:idle Vaskor 予約されたシャットダウンを待っています。 block";

// The stand-in's calls but the listings the tests make.
std::vector<std::string> Asked() {
  std::vector<std::string> calls = LoggedCalls();
  std::erase(calls, "ListInhibitors");
  return calls;
}

class AwakeLogindBusTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareStandIn(kAccepts); }
};

TEST_F(AwakeLogindBusTest, HeldOnceWhileKeptAwakeAndListedUntilLetGo) {
  LinuxSystem system;
  system.KeepAwake(true, kInhibitWhy);
  system.KeepAwake(true, kInhibitWhy);  // held already (or on its way): nothing more is asked
  ASSERT_TRUE(Until([] { return ListedInhibitors().size() == 1; }));
  EXPECT_EQ(ListedInhibitors(), std::vector<std::string>{kAwakeInhibitor});
  system.KeepAwake(true, kInhibitWhy);
  Settle();
  EXPECT_EQ(Asked(), std::vector<std::string>{kAwakeCall});
  system.KeepAwake(false, {});
  EXPECT_TRUE(Until([] { return ListedInhibitors().empty(); }));
  // Held again after it was let go, for a countdown that ends in a sleep: a second lock that
  // says so, and again let go.
  system.KeepAwake(true, "予約されたスリープを待っています。");
  ASSERT_TRUE(Until([] { return ListedInhibitors().size() == 1; }));
  system.KeepAwake(false, {});
  EXPECT_TRUE(Until([] { return ListedInhibitors().empty(); }));
  EXPECT_EQ(Asked(), (std::vector<std::string>{
                         kAwakeCall, "Inhibit sleep:idle Vaskor 予約されたスリープを待っています。 block"}));
}

TEST_F(AwakeLogindBusTest, LetGoBeforeTheAnswerIsNotKept) {
  LinuxSystem system;
  system.KeepAwake(true, kInhibitWhy);
  system.KeepAwake(false, {});  // while the bus is being connected: nothing is asked
  system.KeepAwake(true, kInhibitWhy);
  ASSERT_TRUE(Until([] { return ListedInhibitors().size() == 1; }));
  system.KeepAwake(false, {});
  ASSERT_TRUE(Until([] { return ListedInhibitors().empty(); }));
  EXPECT_EQ(Asked(), std::vector<std::string>{kAwakeCall});
  // Connected now: the call leaves at once, and its answer comes after the countdown's end.
  system.KeepAwake(true, kInhibitWhy);
  system.KeepAwake(false, {});
  ASSERT_TRUE(Until([] { return Asked().size() == 2; }));
  Settle();
  EXPECT_TRUE(Until([] { return ListedInhibitors().empty(); }));
  EXPECT_EQ(Asked(), (std::vector<std::string>{kAwakeCall, kAwakeCall}));
}

TEST_F(AwakeLogindBusTest, ARefusedLockLeavesShutdownRequestsAsTheyWere) {
  const QDBusMessage added =
      MockCall("AddMethod", {QString("org.freedesktop.login1.Manager"), QString("Inhibit"),
                             QString("ssss"), QString("h"), QString(kRefuses)});
  ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
  LinuxSystem system;
  system.KeepAwake(true, kInhibitWhy);
  ASSERT_TRUE(Until([] { return Asked().size() == 1; }));
  Settle();
  EXPECT_TRUE(ListedInhibitors().empty());
  std::vector<ExitRefusal> refusals;
  EXPECT_EQ(system.RequestPower(PowerRequest::Shutdown, [&](const ExitRefusal& r) { refusals.push_back(r); }), 1);
  ASSERT_TRUE(Until([] { return Asked().size() == 2; }));
  Settle();
  EXPECT_EQ(Asked(), (std::vector<std::string>{kAwakeCall, "PowerOffWithFlags 1"}));
  EXPECT_TRUE(refusals.empty());
  system.KeepAwake(false, {});
}

// --- sleep and hibernation: whether logind can -------------------------------------------------

struct AbilityCase {
  const char* name;
  SleepKind kind;
  const char* code;  // the stand-in's answer to the question
  bool can;
};

void PrintTo(const AbilityCase& c, std::ostream* os) { *os << c.name; }

class AbilityLogindBusTest : public ::testing::TestWithParam<AbilityCase> {
 protected:
  void SetUp() override { PrepareStandIn(kAccepts); }
};

// Each answer of the question about the asked kind; the other kind's question answers the
// opposite, so an answer read from the wrong question shows.
TEST_P(AbilityLogindBusTest, AnswerOfTheQuestion) {
  const AbilityCase& c = GetParam();
  const bool hibernate = c.kind == SleepKind::Hibernate;
  const char* asked = hibernate ? "CanHibernate" : "CanSuspend";
  SetStandInMethod(asked, "", "s", c.code);
  SetStandInMethod(hibernate ? "CanSuspend" : "CanHibernate", "", "s",
                   c.can ? "ret = 'no'" : "ret = 'yes'");
  LinuxSystem system;
  if (c.can) {
    // The answer comes in the background: no until then.
    EXPECT_TRUE(Until([&] { return system.CanSleep(c.kind); }));
  } else {
    ASSERT_TRUE(Until([&] {
      EXPECT_FALSE(system.CanSleep(c.kind));
      return !LoggedCalls().empty();
    }));
    Settle();
    EXPECT_FALSE(system.CanSleep(c.kind));
  }
  const std::vector<std::string> calls = LoggedCalls();
  EXPECT_FALSE(calls.empty());
  for (const std::string& call : calls) EXPECT_EQ(call, asked) << "nothing else is asked";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AbilityLogindBusTest,
    ::testing::Values(
        AbilityCase{"SleepYes", SleepKind::Sleep, "ret = 'yes'", true},
        AbilityCase{"SleepChallenge", SleepKind::Sleep, "ret = 'challenge'", true},
        AbilityCase{"SleepNo", SleepKind::Sleep, "ret = 'no'", false},
        AbilityCase{"SleepNa", SleepKind::Sleep, "ret = 'na'", false},
        AbilityCase{"SleepRefused", SleepKind::Sleep, kRefuses, false},
        AbilityCase{"HibernateYes", SleepKind::Hibernate, "ret = 'yes'", true},
        AbilityCase{"HibernateChallenge", SleepKind::Hibernate, "ret = 'challenge'", true},
        AbilityCase{"HibernateNo", SleepKind::Hibernate, "ret = 'no'", false},
        AbilityCase{"HibernateNa", SleepKind::Hibernate, "ret = 'na'", false},
        AbilityCase{"HibernateUnknownMethod", SleepKind::Hibernate, kNoFlagMethods, false}),
    [](const ::testing::TestParamInfo<AbilityCase>& info) { return std::string(info.param.name); });

class AbilityChangesLogindBusTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareStandIn(kAccepts); }
};

// Asked again as each menu opens: a changed answer is the next one heard, and told.
TEST_F(AbilityChangesLogindBusTest, EachQuestionIsAskedAgain) {
  LinuxSystem system;
  int told = 0;
  system.WatchSleepAbility([&] { ++told; });
  system.AskSleepAbility();
  ASSERT_TRUE(Until(
      [&] { return system.CanSleep(SleepKind::Sleep) && system.CanSleep(SleepKind::Hibernate); }));
  EXPECT_EQ(told, 2);  // each "yes" changed the no of nothing heard
  const int first = told;
  SetStandInMethod("CanSuspend", "", "s", "ret = 'na'");
  system.AskSleepAbility();
  EXPECT_TRUE(Until([&] { return !system.CanSleep(SleepKind::Sleep); }));
  EXPECT_EQ(told, first + 1);
  SetStandInMethod("CanSuspend", "", "s", "ret = 'challenge'");
  system.AskSleepAbility();
  EXPECT_TRUE(Until([&] { return system.CanSleep(SleepKind::Sleep); }));
  EXPECT_EQ(told, first + 2);
  const std::vector<std::string> calls = LoggedCalls();
  const auto hibernate = std::count(calls.begin(), calls.end(), "CanHibernate");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CanSuspend"), 3);
  // Its question may still have been out as the next was asked (not sent twice, then).
  EXPECT_GE(hibernate, 1);
  EXPECT_LE(hibernate, 3);
  EXPECT_EQ(calls.size(), 3u + static_cast<std::size_t>(hibernate)) << "nothing else is asked";
}

// A stand-in whose CanSuspend answers only once the test opens its gate (polkit deciding on
// "challenge"): while the stand-in holds it, it answers nothing else either, so the test asks it
// nothing until the gate is open.
class GatedAbility {
 public:
  explicit GatedAbility(const char* answer) : m_gate(Gate()) {
    std::remove(m_gate.c_str());
    const std::string code =
        "import os, time\n"
        "end = time.monotonic() + 30\n"
        "while not os.path.exists('" +
        m_gate +
        "') and time.monotonic() < end:\n"
        "    time.sleep(0.01)\n"
        "ret = '" +
        answer + "'";
    SetStandInMethod("CanSuspend", "", "s", code.c_str());
  }
  ~GatedAbility() { Open(); }
  void Open() const {
    if (FILE* f = std::fopen(m_gate.c_str(), "w")) std::fclose(f);
  }

 private:
  static std::string Gate() { return std::string(std::getenv("VASKOR_LOGIND_BUS")) + ".gate"; }
  std::string m_gate;
};

// A logind slow to answer is never waited for: the last answer stands until the new one is
// in, which the watcher then hears of; before any answer, the answer is no.
TEST_F(AbilityChangesLogindBusTest, ASlowAnswerIsNotWaitedForAndToldWhenItComes) {
  LinuxSystem system;
  int told = 0;
  bool canWhenTold = true;
  system.WatchSleepAbility([&] {
    ++told;
    canWhenTold = system.CanSleep(SleepKind::Sleep);
  });
  system.AskSleepAbility();
  ASSERT_TRUE(Until([&] { return system.CanSleep(SleepKind::Sleep); }));
  ASSERT_TRUE(Until([&] { return system.CanSleep(SleepKind::Hibernate); }));
  Settle();
  told = 0;
  {
    GatedAbility slow("na");
    system.AskSleepAbility();
    system.AskSleepAbility();  // asked again meanwhile: not sent twice
    EXPECT_TRUE(system.CanSleep(SleepKind::Sleep)) << "the last answer, at once";
    EXPECT_TRUE(system.CanSleep(SleepKind::Hibernate));
    EXPECT_EQ(told, 0);
    slow.Open();
    ASSERT_TRUE(Until([&] { return told > 0; }));
  }
  EXPECT_FALSE(canWhenTold);
  EXPECT_FALSE(system.CanSleep(SleepKind::Sleep));
  Settle();
  EXPECT_EQ(told, 1) << "only the changed answer is told";
  const std::vector<std::string> calls = LoggedCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CanSuspend"), 2);

  // Nothing heard yet: no, at once, whatever logind will say.
  LinuxSystem fresh;
  GatedAbility slow("yes");
  EXPECT_FALSE(fresh.CanSleep(SleepKind::Sleep));
  fresh.AskSleepAbility();
  EXPECT_FALSE(fresh.CanSleep(SleepKind::Sleep));
  slow.Open();
  EXPECT_TRUE(Until([&] { return fresh.CanSleep(SleepKind::Sleep); }));
}

// Each resume asks again by itself: the machine may have changed while it slept.
TEST_F(AbilityChangesLogindBusTest, AResumeAsksAgain) {
  LinuxSystem system;
  int told = 0;
  system.WatchSleepAbility([&] { ++told; });
  system.AskSleepAbility();
  ASSERT_TRUE(Until([&] { return system.CanSleep(SleepKind::Hibernate); }));
  Settle();
  told = 0;
  SetStandInMethod("CanHibernate", "", "s", "ret = 'no'");
  EXPECT_TRUE(Until([&] {
    EmitPrepareForSleep(false);
    return told > 0;
  }));
  EXPECT_FALSE(system.CanSleep(SleepKind::Hibernate));
}

}  // namespace
}  // namespace vaskor::qt
