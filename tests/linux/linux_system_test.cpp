// The Linux system services: the settings rules through core's engine, the program's directory,
// the clock, file attributes, starting a program whose path has blanks, the shell "open", the
// absent registry and the current directory; what logind's refusals mean, the sleep calls and
// which answers of CanSuspend / CanHibernate allow them, and a request or a question when the
// bus is missing or does not answer. (Requests that reach logind: logind_bus_test.cpp.)
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/settings.h"
#include "platform/linux/system_linux.h"
#include "tests/core/settings_rules.h"
#include "tests/qt/qt_fixture.h"

namespace vaskor::qt {
namespace {

namespace fs = std::filesystem;

// The real services, with the program's directory moved to the test's folder.
class RelocatedLinuxSystem : public LinuxSystem {
 public:
  explicit RelocatedLinuxSystem(std::string dir) : m_dir(std::move(dir)) {
    // Core's free functions, such as AppDirectory(), reach the services through the installed
    // pointer. It points at this object, so the destructor has to withdraw it before the object is
    // gone.
    platform::InstallSystem(this);
  }
  ~RelocatedLinuxSystem() override { platform::InstallSystem(nullptr); }
  // Returned without a slash at the end, as the real service does; AppDirectory() is what adds the
  // "/".
  std::string ExecutableDirectory() override { return m_dir; }

 private:
  std::string m_dir;
};

// Each settings rule of the shared list becomes a test of its own, so a broken rule fails under
// its own name.
class SettingsRuleLinuxTest : public ::testing::TestWithParam<rules::SettingsRule> {};

TEST_P(SettingsRuleLinuxTest, HoldsThroughTheLinuxServices) {
  // Declared before the services, so that it outlives them: locals are destroyed in reverse order.
  rules::TempFolder folder;
  RelocatedLinuxSystem sys(folder.Utf8());
  // Stops the test unless core really sees the test's folder; otherwise the rule would be checked
  // against another directory than the one handed to it below.
  ASSERT_EQ(AppDirectory(), folder.Utf8() + "/");
  rules::RunSettingsRule(GetParam(), folder.path());
}

INSTANTIATE_TEST_SUITE_P(Rules, SettingsRuleLinuxTest, ::testing::ValuesIn(rules::SettingsRules()),
                         rules::RuleName);

// XDG_RUNTIME_DIR for one test, put back afterwards.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    // The XDG base directory rules ask for a runtime folder only its owner can enter, mode 0700.
    // Replacing the bits gives exactly that, whatever the umask left.
    fs::permissions(m_folder.path(), fs::perms::owner_all, fs::perm_options::replace);
    // Copied into a string before setenv runs, because the pointer getenv returns need not stay
    // valid once the variable is changed.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_old = old;
    setenv("XDG_RUNTIME_DIR", m_folder.Utf8().c_str(), 1);
  }
  ~RuntimeFolder() {
    // An empty m_old means there was no value to put back, so the variable is removed rather than
    // set to an empty text.
    if (m_old.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    }
  }
  const rules::TempFolder& folder() const { return m_folder; }

 private:
  // As a member, the folder exists before the constructor's body names it and goes only after the
  // destructor's body has put the variable back.
  rules::TempFolder m_folder;
  std::string m_old;
};

// The tests run without a session bus: the runtime folder's lock file is the claim.
TEST(LinuxSystem, OneCopyOfTheSessionWithoutABusByTheRuntimeFoldersLock) {
  RuntimeFolder runtime;
  {
    // The inner scope ends this copy's life before the last claim below; nothing else releases its
    // lock.
    LinuxSystem first;
    EXPECT_EQ(first.ClaimSessionCopy(), platform::SessionCopy::Only);
    EXPECT_EQ(first.ClaimSessionCopy(), platform::SessionCopy::Only)
        << "claimed again by its holder";
    {
      // Both copies live in one process, so the lock has to conflict between two holders there
      // too. An fcntl F_SETLK record lock belongs to the process as a whole and would let this one
      // succeed.
      LinuxSystem second;
      EXPECT_EQ(second.ClaimSessionCopy(), platform::SessionCopy::AnotherRunning);
    }
    LinuxSystem third;
    EXPECT_EQ(third.ClaimSessionCopy(), platform::SessionCopy::AnotherRunning)
        << "a copy that was told so holds nothing: the first still runs";
    struct stat st {};
    ASSERT_EQ(stat((runtime.folder().path() / kSessionLockName).c_str(), &st), 0);
    // st_mode also carries the file type, so only the permission bits are compared: a regular
    // file's 0100600 & 0777 leaves 0600, read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  LinuxSystem after;
  EXPECT_EQ(after.ClaimSessionCopy(), platform::SessionCopy::Only)
      << "the claim ends with its copy";
}

TEST(LinuxSystem, ARuntimeFolderThatIsNotTheUsersOwnHoldsNoClaimAndTheCopyStarts) {
  rules::TempFolder scratch;
  const fs::path own = scratch.path() / "own";
  fs::create_directory(own);
  const fs::path theirs = scratch.path() / "theirs";
  fs::create_directory(theirs);
  // A group of -1 leaves the group as it is. Giving a folder away needs root's privilege, so for
  // an ordinary user chown fails and the check of another user's folder is left out.
  const bool chowned = chown(theirs.c_str(), 54321, static_cast<gid_t>(-1)) == 0;
  EXPECT_EQ(SessionLockPath(own.string()), (own / kSessionLockName).string());
  // A slash at the end of the folder gives the same path, not one with a doubled slash. The
  // expectations that follow use the empty text as the answer for "no lock here".
  EXPECT_EQ(SessionLockPath(own.string() + "/"), (own / kSessionLockName).string());
  EXPECT_EQ(SessionLockPath(""), "");
  EXPECT_EQ(SessionLockPath("runtime"), "") << "a relative folder is none";
  EXPECT_EQ(SessionLockPath((scratch.path() / "missing").string()), "");
  if (chowned) {
    EXPECT_EQ(SessionLockPath(theirs.string()), "") << "another user's folder";
  }
  // A link planted where the lock goes is not followed, and no claim is made on it.
  fs::create_symlink(scratch.path() / "elsewhere", own / kSessionLockName);
  CopyLockFile lock;
  EXPECT_EQ(lock.Take((own / kSessionLockName).string()), CopyLock::Unavailable);
  // The link's target does not exist, so an open that followed the link while creating the lock
  // would have made this file. Its absence shows that the link was not followed.
  EXPECT_FALSE(fs::exists(scratch.path() / "elsewhere"));
  RuntimeFolder runtime;
  fs::create_symlink(scratch.path() / "elsewhere", runtime.folder().path() / kSessionLockName);
  LinuxSystem sys;
  // The same link met through the whole service: a lock that cannot be taken counts as Only, not
  // as AnotherRunning, so a bad runtime folder never keeps the program from starting.
  EXPECT_EQ(sys.ClaimSessionCopy(), platform::SessionCopy::Only);
}

TEST(LinuxSystem, ReadErrorsMeanWhatTheUserIsTold) {
  const struct {
    int error;
    platform::FileReadKind kind;
    // Only an error without a kind of its own carries a detail, made from its number: EIO is 5 on
    // Linux, hence "errno 5".
    const char* detail;
  } cases[] = {{ENOENT, platform::FileReadKind::Absent, ""},
               {ENOTDIR, platform::FileReadKind::Absent, ""},
               {EACCES, platform::FileReadKind::Denied, ""},
               {EPERM, platform::FileReadKind::Denied, ""},
               {EISDIR, platform::FileReadKind::Folder, ""},
               {EIO, platform::FileReadKind::Other, "errno 5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const platform::FileReadCheck check = ReadCheckForError(c.error);
    EXPECT_EQ(check.kind, c.kind);
    EXPECT_EQ(check.detail, c.detail);
  }
}

TEST(LinuxSystem, CheckReadableOpensTheFileAsItsReaderWould) {
  rules::TempFolder folder;
  LinuxSystem sys;
  const fs::path file = folder.path() / "VSK.INI";
  std::ofstream(file) << "[Timer]\n";
  const fs::path fifo = folder.path() / "fifo";
  // Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does
  // here, so a check that opened it that way would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    fs::path path;
    platform::FileReadKind kind;
  } cases[] = {{file, platform::FileReadKind::Readable},
               {folder.path(), platform::FileReadKind::Folder},
               {folder.path() / "missing", platform::FileReadKind::Absent},
               {file / "below-a-file", platform::FileReadKind::Absent},
               {fifo, platform::FileReadKind::Other}};  // and no wait for a writer
  // The path below a plain file fails with ENOTDIR instead of ENOENT, and still counts as Absent:
  // either way there is no such file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(sys.CheckReadable(c.path.string()).kind, c.kind);
  }
  // No permission to read stops only a user other than root: the check runs as one.
  fs::permissions(file, fs::perms::none);
  // The other user must be able to pass through the folder. Otherwise the folder would cause the
  // denial, and the file's own missing permission would go untested.
  fs::permissions(folder.path(), fs::perms::all);
  // The identity is changed in a child process, so the remaining tests keep the user they were
  // started as.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group.
    // Exit code 2 reports that the switch itself was not possible.
    if (setresgid(54321, 54321, 54321) != 0 || setresuid(54321, 54321, 54321) != 0) _exit(2);
    // Exit code 0 means Denied and 1 any other answer. _exit leaves without running destructors or
    // exit handlers, so the child does not clean up what the parent still uses.
    _exit(sys.CheckReadable(file.string()).kind == platform::FileReadKind::Denied ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Has to come before the last expectation, which would take the 2 of an ordinary user's run for
  // a failure.
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "only root can run the check as another user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a file without read permission is Denied";
}

TEST(LinuxSystem, ProgramDirectoryHoldsTheRunningProgram) {
  LinuxSystem sys;
  const std::string dir = sys.ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
  EXPECT_NE(dir.back(), '/');
  EXPECT_EQ(sys.PathSeparator(), '/');
  EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / "qt_tests"));
  // The kernel's link to the running binary gives the expected folder, whatever the current
  // directory or the way the program was called.
  EXPECT_EQ(fs::path(dir), fs::canonical("/proc/self/exe").parent_path());
}

TEST(LinuxSystem, ClockIsTheLocalTime) {
  LinuxSystem sys;
  auto local = [] {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
  };
  // The service's time is read between two readings of the same clock, since a second may pass on
  // the way. With 10:00:00 before and 10:00:01 from the service, the reading after is the one that
  // matches.
  const std::tm before = local();
  const platform::LocalTime now = sys.Now();
  const std::tm after = local();
  auto same = [&](const std::tm& t) {
    // tm counts years from 1900 and months from 0: February 2024 is tm_year 124 and tm_mon 1,
    // which must come out as 2024 and 2.
    return now.year == t.tm_year + 1900 && now.month == t.tm_mon + 1 && now.day == t.tm_mday &&
           now.hour == t.tm_hour && now.minute == t.tm_min && now.second == t.tm_sec;
  };
  EXPECT_TRUE(same(before) || same(after));
}

TEST(LinuxSystem, FileAttributes) {
  rules::TempFolder folder;
  const fs::path dir = folder.path();
  rules::WriteBytes(dir / "MSINFO32.EXE", "x");
  rules::WriteBytes(dir / ".hidden", "x");
  fs::create_directory(dir / "folder.exe");
  fs::create_directory(dir / ".dot");
  rules::WriteBytes(dir / ".dot" / "inside", "x");
  LinuxSystem sys;
  struct Case {
    fs::path path;
    // The braces below read exists, directory, hidden, system. A missing file has all four false,
    // and system stays false in each row.
    platform::FileInfo info;
  };
  const Case cases[] = {
      {dir / "MSINFO32.EXE", {true, false, false, false}},
      {dir / "missing", {false, false, false, false}},
      {dir / "folder.exe", {true, true, false, false}},
      {dir / ".hidden", {true, false, true, false}},
      {dir / ".dot" / "inside", {true, false, false, false}},  // only the name counts
  };
  for (const Case& c : cases) {
    const platform::FileInfo got = sys.QueryFile(c.path.string());
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(got.exists, c.info.exists);
    EXPECT_EQ(got.directory, c.info.directory);
    EXPECT_EQ(got.hidden, c.info.hidden);
    EXPECT_EQ(got.system, c.info.system);
  }
}

TEST(LinuxSystem, StartsTheWholePathAsTheProgram) {
  rules::TempFolder folder;
  // Blanks in the folder and the file name: nothing may be split off as an argument.
  const fs::path dir = folder.path() / "Shared Tools";
  fs::create_directory(dir);
  const fs::path program = dir / "msinfo 32";
  // The script writes the number of its arguments to "ran" in its own folder, which it finds
  // through $0 and not through the directory it was started in.
  rules::WriteBytes(program, "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/ran\"\n");
  // Without the execute bit the script could not be started at all.
  fs::permissions(program, fs::perms::owner_all);
  LinuxSystem sys;
  EXPECT_TRUE(sys.StartProgram(program.string(), platform::kSwShowNormal));
  ASSERT_TRUE(testing::Until([&] {
    std::error_code missing;
    // Both halves are needed. The shell creates "ran" empty before echo fills it, so a size of 0
    // is too early; and for a missing file file_size returns the largest value, which is above 0,
    // so the error code has to be looked at as well.
    return fs::file_size(dir / "ran", missing) > 0 && !missing;
  }));
  EXPECT_EQ(rules::ReadBytes(dir / "ran"), "0\n");  // started with no arguments
  // A program that cannot be started is reported by the return value, and an empty path is refused
  // in the same way.
  EXPECT_FALSE(sys.StartProgram((dir / "missing").string(), platform::kSwShowNormal));
  EXPECT_FALSE(sys.StartProgram("", platform::kSwShowNormal));
}

// Receives what QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> urls;
 public slots:
  // Qt calls the handler by its name, "Open", through the meta-object. It therefore has to remain
  // a slot of a Q_OBJECT class, and the moc file has to be included at the end.
  void Open(const QUrl& url) { urls.push_back(url); }
};

TEST(LinuxSystem, ShellOpenHandsTheLinkToTheDesktop) {
  UrlCatcher catcher;
  // Handlers are kept per scheme, so both schemes used below need one; a link of any other scheme
  // would go to the real desktop.
  QDesktopServices::setUrlHandler("https", &catcher, "Open");
  QDesktopServices::setUrlHandler("mailto", &catcher, "Open");
  LinuxSystem sys;
  sys.ShellExecute("open", "https://www.example.jp/vaskor/", "", "/", platform::kSwShowNormal);
  sys.ShellExecute("open", "mailto:vaskor@example.jp", "", "/", platform::kSwShowNormal);
  // Only the verb "open" is passed on. This call must leave no trace, which is why two links are
  // expected after three calls.
  sys.ShellExecute("print", "https://www.example.jp/other/", "", "/", platform::kSwShowNormal);
  // The registration is global to the process and refers to a local object. It is taken back
  // before the first ASSERT, which could leave the test early.
  QDesktopServices::unsetUrlHandler("https");
  QDesktopServices::unsetUrlHandler("mailto");
  ASSERT_EQ(catcher.urls.size(), 2u);
  EXPECT_EQ(catcher.urls[0], QUrl("https://www.example.jp/vaskor/"));
  EXPECT_EQ(catcher.urls[1], QUrl("mailto:vaskor@example.jp"));
}

TEST(LinuxSystem, HasNoSystemInformationProgramAndTheCurrentDirectoryIsTheProcesses) {
  LinuxSystem sys;
  EXPECT_FALSE(sys.OpenSystemInformation());
  EXPECT_EQ(sys.CurrentDirectory(), fs::current_path().string());
}

TEST(LinuxSystem, LogindErrorsMeanWhatTheUserIsTold) {
  using Kind = platform::ExitRefusalKind;
  const std::pair<const char*, Kind> cases[] = {
      {"org.freedesktop.DBus.Error.AccessDenied", Kind::NotPermitted},
      {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", Kind::NotPermitted},
      {"org.freedesktop.PolicyKit1.Error.NotAuthorized", Kind::NotPermitted},
      {"org.freedesktop.login1.BlockedByInhibitorLock", Kind::Blocked},
      {"org.freedesktop.login1.OperationInProgress", Kind::InProgress},
      {"org.freedesktop.systemd1.ShuttingDown", Kind::InProgress},
      {"org.freedesktop.DBus.Error.ServiceUnknown", Kind::NoService},
      {"org.freedesktop.DBus.Error.NameHasNoOwner", Kind::NoService},
      {"org.freedesktop.DBus.Error.NoReply", Kind::NoService},
      {"org.freedesktop.DBus.Error.Disconnected", Kind::NoService},
      {"org.freedesktop.DBus.Error.NoServer", Kind::NoService},
      // Left over when every fallback of the plan was refused as not understood.
      {"org.freedesktop.DBus.Error.UnknownMethod", Kind::Other},
      {"org.freedesktop.DBus.Error.InvalidArgs", Kind::Other},
      {"org.freedesktop.DBus.Error.accessdenied", Kind::Other},
      {"", Kind::Other},
  };
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    // Names are compared exactly: "accessdenied" in small letters and the empty name both end as
    // Other instead of being taken for a near match.
    EXPECT_EQ(LogindRefusalKind(name), kind);
  }
}

TEST(LinuxSystem, SleepIsOneInteractiveCall) {
  using platform::SleepKind;
  const std::pair<SleepKind, const char*> cases[] = {{SleepKind::Sleep, "Suspend"},
                                                     {SleepKind::Hibernate, "Hibernate"}};
  for (const auto& [kind, method] : cases) {
    SCOPED_TRACE(method);
    // The message is only built and inspected, never sent, so the machine running the test does
    // not go to sleep.
    const QDBusMessage message = LogindMessage(LogindSleepCall(kind));
    EXPECT_EQ(message.service(), "org.freedesktop.login1");
    EXPECT_EQ(message.path(), "/org/freedesktop/login1");
    EXPECT_EQ(message.interface(), "org.freedesktop.login1.Manager");
    EXPECT_EQ(message.member(), method);
    ASSERT_EQ(message.arguments().size(), 1);
    EXPECT_EQ(message.arguments()[0].typeId(), QMetaType::Bool);
    // The method's single argument is logind's "interactive" flag, and the message's own flag for
    // interactive authorization is set besides. Both tell the other side that the user may be
    // asked for a password.
    EXPECT_TRUE(message.arguments()[0].toBool());
    EXPECT_TRUE(message.isInteractiveAuthorizationAllowed());
    // Ties the question to its action: Suspend is asked about with CanSuspend. Both sides are made
    // strings so that texts and not pointers are compared.
    EXPECT_EQ(std::string(LogindAbilityMethod(kind)), std::string("Can") + method);
  }
}

TEST(LinuxSystem, OnlyYesAndChallengeAllowSleep) {
  const std::pair<const char*, bool> cases[] = {
      {"yes", true}, {"challenge", true}, {"no", false},   {"na", false},
      {"", false},   {"Yes", false},      {"yes ", false}, {"challenged", false},
  };
  for (const auto& [answer, allows] : cases) {
    SCOPED_TRACE(answer);
    // "challenge" means that the action is possible once the user has authenticated, so it allows
    // sleep. Anything but the two exact words is a no, "Yes" and "yes " included.
    EXPECT_EQ(LogindAbilityAllows(answer), allows);
  }
}

// A unix socket that takes connections into its queue and never says a word: a bus that does
// not answer.
class SilentBus {
 public:
  explicit SilentBus(const fs::path& path) : m_fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string p = path.string();
    // string::copy adds no terminator. The address was zeroed and the last byte is left out of the
    // copy, so the path always ends in a zero.
    p.copy(address.sun_path, sizeof address.sun_path - 1);
    // Each step runs only if the one before it succeeded, so m_ok is true only for a socket that
    // really listens.
    m_ok = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           listen(m_fd, 8) == 0;
  }
  ~SilentBus() { Close(); }
  bool ok() const { return m_ok; }
  // Whoever waits in the queue is cut off.
  void Close() {
    if (m_fd >= 0) close(m_fd);
    // Makes a second Close do nothing. The tests close the bus themselves and the destructor
    // closes again, by which time the number could belong to another descriptor.
    m_fd = -1;
  }

 private:
  int m_fd;
  bool m_ok = false;
};

TEST(LinuxSystem, NoBusRefusesFromTheEventLoop) {
  rules::TempFolder folder;
  // No socket is ever made at this path, so connecting to the bus fails.
  LinuxSystem sys("unix:path=" + (folder.path() / "no-bus.sock").string());
  std::vector<platform::ExitRefusal> refusals;
  EXPECT_EQ(sys.RequestPower(platform::PowerRequest::Shutdown, [&](const platform::ExitRefusal& r) { refusals.push_back(r); }),
            1);
  // The 1 says the request was taken on. Its refusal must not arrive inside the call, only once
  // the event loop runs.
  EXPECT_TRUE(refusals.empty());
  ASSERT_TRUE(testing::Until([&] { return !refusals.empty(); }));
  // One more round of events, so that a refusal told twice would show in the count.
  QCoreApplication::processEvents();
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].kind, platform::ExitRefusalKind::NoService);
  EXPECT_FALSE(refusals[0].detail.empty());
  EXPECT_FALSE(refusals[0].mayRepeat);

  // The next request tries again, and is told again.
  EXPECT_EQ(sys.RequestPower(platform::PowerRequest::ForcedShutdown, [&](const platform::ExitRefusal& r) { refusals.push_back(r); }),
            1);
  ASSERT_TRUE(testing::Until([&] { return refusals.size() == 2; }));
  EXPECT_EQ(refusals[1].kind, platform::ExitRefusalKind::NoService);
}

TEST(LinuxSystem, NoBusCannotSleepAndRefusesTheRequestFromTheEventLoop) {
  using platform::SleepKind;
  rules::TempFolder folder;
  LinuxSystem sys("unix:path=" + (folder.path() / "no-bus.sock").string());
  // With no answer ever heard from logind the ability is no, and asking does not turn the missing
  // bus into an error for the caller.
  EXPECT_FALSE(sys.CanSleep(SleepKind::Sleep));
  EXPECT_FALSE(sys.CanSleep(SleepKind::Hibernate));
  for (const SleepKind kind : {SleepKind::Sleep, SleepKind::Hibernate}) {
    std::vector<platform::ExitRefusal> refusals;
    EXPECT_EQ(
        sys.RequestPower(kind == SleepKind::Hibernate ? platform::PowerRequest::Hibernate : platform::PowerRequest::Sleep, [&](const platform::ExitRefusal& r) { refusals.push_back(r); }), 1);
    EXPECT_TRUE(refusals.empty());
    // The callback writes into this round's vector, so the refusal has to be in before the round
    // ends and the vector is gone.
    ASSERT_TRUE(testing::Until([&] { return !refusals.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].kind, platform::ExitRefusalKind::NoService);
    EXPECT_FALSE(refusals[0].detail.empty());
    EXPECT_FALSE(refusals[0].mayRepeat);
    EXPECT_FALSE(sys.CanSleep(kind));
  }
}

// The question comes as a menu opens: a bus that takes the connection and never answers must
// not keep the menu (nor the rest of the interface) waiting. Waiting for that bus would never
// end here, as it is closed only after the questions.
TEST(LinuxSystem, SilentBusDoesNotHoldTheMenuUp) {
  using platform::SleepKind;
  rules::TempFolder folder;
  const fs::path socketPath = folder.path() / "silent.sock";
  SilentBus bus(socketPath);
  // Without a listening socket this would quietly become the test of a missing bus, which passes
  // without showing that nobody waits.
  ASSERT_TRUE(bus.ok());
  LinuxSystem sys("unix:path=" + socketPath.string());
  EXPECT_FALSE(sys.CanSleep(SleepKind::Sleep));
  EXPECT_FALSE(sys.CanSleep(SleepKind::Hibernate));
  EXPECT_FALSE(sys.CanSleep(SleepKind::Sleep));
  // A request meanwhile waits for the connection as a shutdown does.
  std::vector<platform::ExitRefusal> refusals;
  EXPECT_EQ(sys.RequestPower(platform::PowerRequest::Sleep,
                             [&](const platform::ExitRefusal& r) { refusals.push_back(r); }),
            1);
  EXPECT_TRUE(refusals.empty());
  // Cutting the connection off ends the wait: the attempt to connect fails and the request held
  // for it is refused as NoService.
  bus.Close();
  ASSERT_TRUE(testing::Until([&] { return !refusals.empty(); }));
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0].kind, platform::ExitRefusalKind::NoService);
}

// Connecting would block until the bus answers; the request returns at once and waits, as the
// unanswered one, for the connection.
TEST(LinuxSystem, SilentBusDoesNotHoldTheRequestUp) {
  rules::TempFolder folder;
  const fs::path socketPath = folder.path() / "silent.sock";
  SilentBus bus(socketPath);
  ASSERT_TRUE(bus.ok());
  LinuxSystem sys("unix:path=" + socketPath.string());
  std::vector<platform::ExitRefusal> first, second;
  EXPECT_EQ(sys.RequestPower(platform::PowerRequest::Shutdown, [&](const platform::ExitRefusal& r) { first.push_back(r); }), 1);
  EXPECT_TRUE(first.empty());
  // Still connecting: a second request is held back.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(first.empty());
  // Unlike the refusal of a request that was taken on, Pending is told inside the call: no event
  // is handled between this line and the check of the vector. The 0 says that nothing was taken
  // on.
  EXPECT_EQ(sys.RequestPower(platform::PowerRequest::Shutdown, [&](const platform::ExitRefusal& r) { second.push_back(r); }), 0);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].kind, platform::ExitRefusalKind::Pending);

  bus.Close();
  ASSERT_TRUE(testing::Until([&] { return !first.empty(); }));
  // The request that was turned away has not displaced the first one, which still gets its own
  // answer, and gets it once.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].kind, platform::ExitRefusalKind::NoService);
}

}  // namespace
}  // namespace vaskor::qt

#include "linux_system_test.moc"
