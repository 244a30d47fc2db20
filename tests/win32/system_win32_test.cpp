// The Win32 system services under Wine: the shutdown privilege (ExitWindowsEx itself is never
// called here: it would end the Wine session), the sleep capabilities and request (this one
// under Wine only), the program's directory, file attributes, the
// registry, starting a program whose path has blanks, the clock and the current directory.
#include "platform/win32/system_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/settings.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/windows_api.h"
#include "tests/core/settings_rules.h"

namespace vaskor::win32 {
namespace {

namespace fs = std::filesystem;

// A started copy of this test program reports here and ends before any test runs: the
// environment names the file for its command line and module path, and the event to set.
const bool kReportedAsChild = [] {
  // GetEnvironmentVariableW returns 0 when a variable is not set, so an ordinary run, with neither
  // name in its environment, leaves here with false and goes on to its tests.
  wchar_t out[MAX_PATH], event[MAX_PATH];
  if (GetEnvironmentVariableW(L"VASKOR_CHILD_REPORT", out, MAX_PATH) == 0 ||
      GetEnvironmentVariableW(L"VASKOR_CHILD_EVENT", event, MAX_PATH) == 0) {
    return false;
  }
  wchar_t module[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::ofstream report(fs::path(out), std::ios::binary);
  report << Narrow(GetCommandLineW()) << '\n' << Narrow(std::wstring_view(module, length));
  // Closed by hand before the event is set: the parent reads the file as soon as it wakes, and
  // ExitProcess below runs no destructor that would flush the stream.
  report.close();
  if (HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, event)) SetEvent(done);
  // Does not return, so false is the only value the constant can get. It runs while the globals
  // are initialised, ahead of main, which keeps GoogleTest from starting in the child.
  ExitProcess(0);
}();

// Whether SE_SHUTDOWN_NAME is enabled in this process's token now.
bool ShutdownPrivilegeEnabled() {
  UniqueKernelHandle token;
  // A token that cannot be opened gives the same false as a privilege that is off.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
  DWORD size = 0;
  // Called with no buffer only to learn the size: this call fails, but it writes the number of
  // bytes that the second call needs.
  GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  bool enabled = false;
  LUID shutdown{};
  if (GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size) &&
      LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdown)) {
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    // The structure ends in an array of variable length, so PrivilegeCount sets the bound, and the
    // buffer has to be as large as the first call said.
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const auto& p = privileges->Privileges[i];
      // A LUID has two halves and no comparison operator. The wanted one is looked up by name
      // because the system assigns the number.
      if (p.Luid.LowPart == shutdown.LowPart && p.Luid.HighPart == shutdown.HighPart) {
        // A privilege can be listed in the token and still be switched off, so finding it is not
        // enough. One that is not listed at all leaves the result false.
        enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
      }
    }
  }
  return enabled;
}

// The assertions here leave only this function and not the test that called it. That is why the
// callers check ShutdownPrivilegeEnabled themselves right afterwards.
void DisableShutdownPrivilege() {
  UniqueKernelHandle token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.put()));
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  // No attribute bits means disabled but still in the token, so that it can be enabled again
  // later. Removing it instead could not be undone for this process.
  privileges.Privileges[0].Attributes = 0;
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid));
  // This call reports success even when the token lacks the privilege, so the result alone does
  // not prove that anything changed.
  ASSERT_TRUE(AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr));
}

TEST(MonotonicClock, IsTheInterruptTimeLessTheTimeAsleep) {
  Win32System system;
  ULONGLONG units = 0;
  const std::int64_t before = system.MonotonicMs();
  // The system's own reading is taken between two of the service's, so the test needs no
  // tolerance: the middle value must lie within the outer ones, however long the calls take.
  ASSERT_TRUE(QueryUnbiasedInterruptTime(&units));
  const std::int64_t after = system.MonotonicMs();
  // The interrupt time counts in units of 100 ns, 10,000 to the millisecond, and the division
  // drops the rest: 25,000 units give 2 ms.
  EXPECT_LE(before, static_cast<std::int64_t>(units / 10'000));
  EXPECT_GE(after, static_cast<std::int64_t>(units / 10'000));
}

// The elapsed clock counts the time asleep: never behind the one that stops then, and moving on.
TEST(ElapsedClock, RunsOnWithTheMonotonicOne) {
  Win32System sys;
  const std::int64_t elapsed = sys.ElapsedMs();
  const std::int64_t awake = sys.MonotonicMs();
  // The elapsed clock was read first, so the other may already be a little further on. The 50 ms
  // cover that gap and any difference in how finely the two advance.
  EXPECT_GE(elapsed + 50, awake);
  Sleep(40);
  // Asks for only half of the 40 ms slept, to allow for a clock that advances in coarse steps:
  // from 1000 the next reading must be at least 1020.
  EXPECT_GE(sys.ElapsedMs(), elapsed + 20);
}

// Each request in the program's words has its ExitWindowsEx words; a sleep has none.
TEST(PowerRequests, EachShutdownHasItsExitWindowsWords) {
  using platform::PowerRequest;
  EXPECT_EQ(ExitWordsFor(PowerRequest::Shutdown), static_cast<std::uint32_t>(EWX_SHUTDOWN));
  EXPECT_EQ(ExitWordsFor(PowerRequest::ForcedShutdown),
            static_cast<std::uint32_t>(EWX_SHUTDOWN | EWX_FORCE));
  EXPECT_EQ(ExitWordsFor(PowerRequest::Restart), static_cast<std::uint32_t>(EWX_REBOOT));
  // Zero is also the value of EWX_LOGOFF, so for these two kinds the result means "no words" and
  // must not be passed on to ExitWindowsEx.
  EXPECT_EQ(ExitWordsFor(PowerRequest::Sleep), 0u);
  EXPECT_EQ(ExitWordsFor(PowerRequest::Hibernate), 0u);
}

TEST(ShutdownPrivilege, IsEnabledInTheProcessToken) {
  // A child that reports has ended before any test, so the constant is false here.
  ASSERT_FALSE(kReportedAsChild);
  // Starts from the disabled state, because with a privilege that was already on the test would
  // pass even if EnableShutdownPrivilege did nothing.
  DisableShutdownPrivilege();
  ASSERT_FALSE(ShutdownPrivilegeEnabled());
  EXPECT_TRUE(EnableShutdownPrivilege());
  EXPECT_TRUE(ShutdownPrivilegeEnabled());
  EXPECT_TRUE(EnableShutdownPrivilege());  // again: already enabled is success too
  EXPECT_TRUE(ShutdownPrivilegeEnabled());
}

TEST(ModuleFolder, DropsTheFileNameAndKeepsADriveRoot) {
  EXPECT_EQ(DirectoryOfModulePath(L"C:\\Program Files\\Vaskor\\vaskor.exe"),
            L"C:\\Program Files\\Vaskor");
  // The root keeps its backslash because "C:" alone means the current directory of that drive, not
  // its top folder.
  EXPECT_EQ(DirectoryOfModulePath(L"C:\\vaskor.exe"), L"C:\\");
  EXPECT_EQ(DirectoryOfModulePath(L"\\\\server\\share\\vaskor.exe"), L"\\\\server\\share");
  EXPECT_EQ(DirectoryOfModulePath(L"Z:\\tmp\\a b\\x.exe"), L"Z:\\tmp\\a b");
}

// GoogleTest builds a new fixture for each test, so no test sees the services object or the folder
// of another.
class Win32SystemTest : public ::testing::Test {
 protected:
  std::string Utf8(const fs::path& p) {
    // In C++20 u8string yields char8_t text, so the bytes are copied one by one into the
    // std::string that the services take.
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
  }
  Win32System sys;
  rules::TempFolder folder;
};

TEST_F(Win32SystemTest, ExecutableDirectoryHoldsThisProgram) {
  const std::string dir = sys.ExecutableDirectory();
  // Three characters are the length of a drive root such as "C:\". The assertion also keeps back()
  // below from being called on an empty string.
  ASSERT_GE(dir.size(), 3u);
  EXPECT_NE(dir.back(), '\\');
  wchar_t module[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  const std::string name = Narrow(fs::path(std::wstring(module, length)).filename().wstring());
  // Finding this program's own file name in the folder shows that the folder is the right one,
  // without comparing two spellings of its path.
  const platform::FileInfo exe = sys.QueryFile(dir + "\\" + name);
  EXPECT_TRUE(exe.exists);
  EXPECT_FALSE(exe.directory);
}

TEST_F(Win32SystemTest, AppDirectoryEndsWithOneBackslash) {
  platform::InstallSystem(&sys);
  const std::string dir = AppDirectory();
  // Uninstalled before the first assertion, because a failed ASSERT returns at once and would
  // leave the installed pointer aimed at a fixture that is about to be destroyed.
  platform::InstallSystem(nullptr);
  ASSERT_GE(dir.size(), 3u);
  EXPECT_EQ(dir, sys.ExecutableDirectory() + "\\");
  // The last character is the separator, so the one before it must be something else. The size
  // check above keeps the index in range.
  EXPECT_NE(dir[dir.size() - 2], '\\');
}

TEST_F(Win32SystemTest, QueryFileTellsFilesFoldersAndAttributes) {
  const fs::path plain = folder.path() / "plain.txt";
  const fs::path hidden = folder.path() / "hidden.txt";
  const fs::path system = folder.path() / "system.txt";
  // A name outside ASCII has to survive the way through Widen when the file is made and through
  // Utf8 when it is asked for.
  const fs::path japanese = folder.path() / fs::path(Widen("\xE7\xB5\x82\xE4\xBA\x86.txt"));
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // and closed before their attributes change.
  for (const auto& p : {plain, hidden, system, japanese}) std::ofstream(p) << "x";
  ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_SYSTEM));

  struct Case {
    fs::path path;
    bool exists, directory, hidden, system;
  };
  // The hidden file and the system file each expect only their own flag, so two attributes swapped
  // in QueryFile would show. A missing path expects every flag false.
  const Case cases[] = {{plain, true, false, false, false},
                        {hidden, true, false, true, false},
                        {system, true, false, false, true},
                        {japanese, true, false, false, false},
                        {folder.path(), true, true, false, false},
                        {folder.path() / "missing.exe", false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    const platform::FileInfo info = sys.QueryFile(Utf8(c.path));
    EXPECT_EQ(info.exists, c.exists);
    EXPECT_EQ(info.directory, c.directory);
    EXPECT_EQ(info.hidden, c.hidden);
    EXPECT_EQ(info.system, c.system);
  }
  // FILE_ATTRIBUTE_NORMAL takes the special bits off again. The checks in the loop are EXPECTs, so
  // a failed case does not skip this step.
  SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32SystemTest, CheckReadableTellsAFolderAndAMissingFileFromOneThatReads) {
  const fs::path plain = folder.path() / "VSK.INI";
  std::ofstream(plain) << "[Timer]\r\n";
  const fs::path locked = folder.path() / "locked.ini";
  std::ofstream(locked) << "x";
  // Opened by another with no sharing at all, as an editor may hold it.
  UniqueKernelHandle holder(CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
  // CreateFileW reports failure as INVALID_HANDLE_VALUE and not as null. The holder lives to the
  // end of the test, so the file is still locked for the last check too.
  ASSERT_TRUE(holder.get() != INVALID_HANDLE_VALUE);
  struct Case {
    fs::path path;
    platform::FileReadKind kind;
  };
  // Windows has one error for a missing file and another for a missing folder on the way to it.
  // The two missing cases require both to count as Absent.
  const Case cases[] = {{plain, platform::FileReadKind::Readable},
                        {folder.path(), platform::FileReadKind::Folder},
                        {folder.path() / "missing.ini", platform::FileReadKind::Absent},
                        {folder.path() / "missing" / "VSK.INI", platform::FileReadKind::Absent},
                        {locked, platform::FileReadKind::Other}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    EXPECT_EQ(sys.CheckReadable(Utf8(c.path)).kind, c.kind);
  }
  // For a file that exists but cannot be opened, the detail carries the Windows error number as
  // decimal text.
  EXPECT_EQ(sys.CheckReadable(Utf8(locked)).detail, "32") << "ERROR_SHARING_VIOLATION";
}

TEST(SessionCopy, OneMutexOfTheSessionNamedForTheUser) {
  // The "Local\" prefix places the name in the session's own namespace, so the same user in a
  // second session gets a separate mutex.
  EXPECT_EQ(SessionCopyMutexName(L"alice"), L"Local\\Vaskor-alice");
  {
    Win32System first;
    EXPECT_EQ(first.ClaimSessionCopy(), platform::SessionCopy::Only);
    // All the claimants live in one thread, and a Windows mutex lets its owning thread take it
    // again. Waiting on it would therefore not tell the holder from the others, yet the two must
    // get different answers.
    EXPECT_EQ(first.ClaimSessionCopy(), platform::SessionCopy::Only)
        << "claimed again by its holder";
    {
      Win32System second;
      // This object is destroyed at the closing brace. The third then checks that the end of a
      // refused claimant did not give up the claim of the first.
      EXPECT_EQ(second.ClaimSessionCopy(), platform::SessionCopy::AnotherRunning);
    }
    Win32System third;
    EXPECT_EQ(third.ClaimSessionCopy(), platform::SessionCopy::AnotherRunning)
        << "the first still holds it";
  }
  Win32System after;
  EXPECT_EQ(after.ClaimSessionCopy(), platform::SessionCopy::Only)
      << "the claim ends with its holder";
}

TEST_F(Win32SystemTest, RegistryReadsAValueEveryPrefixHas) {
  std::uintptr_t key = 0;
  ASSERT_EQ(
      sys.RegOpenKey(platform::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                     0, platform::kKeyRead, &key),
      platform::kErrorSuccess);
  std::uint8_t data[1024] = {};
  std::uint32_t type = 0, size = sizeof data;
  ASSERT_EQ(sys.RegQueryValue(key, "CurrentVersion", &type, data, &size), platform::kErrorSuccess);
  EXPECT_EQ(type, platform::kRegSz);
  // At least one character and the NUL, which also keeps size - 1 from wrapping round below.
  ASSERT_GE(size, 2u);
  EXPECT_EQ(data[size - 1], 0);  // the text's NUL is part of the value
  const std::string version(reinterpret_cast<const char*>(data), size - 1);
  EXPECT_NE(version.find('.'), std::string::npos) << version;

  // The size goes both ways: the caller passes the room it has and gets back the room needed. One
  // byte is too small for any text with its NUL.
  std::uint32_t small = 1;
  EXPECT_EQ(sys.RegQueryValue(key, "CurrentVersion", &type, data, &small),
            platform::kErrorMoreData);
  // Compares with the size of the first, successful read, so it has to come before size is set
  // again for the next query.
  EXPECT_EQ(small, size);
  size = sizeof data;
  EXPECT_EQ(sys.RegQueryValue(key, "NoSuchValue-Vaskor", &type, data, &size),
            platform::kErrorFileNotFound);
  EXPECT_EQ(sys.RegCloseKey(key), platform::kErrorSuccess);

  EXPECT_EQ(sys.RegOpenKey(platform::kHkeyLocalMachine, "SOFTWARE\\NoSuchKey-Vaskor", 0,
                           platform::kKeyRead, &key),
            platform::kErrorFileNotFound);
}

TEST_F(Win32SystemTest, RegistryTextSizeIsHeldAgainstTheStoredCodePageBytes) {
  // "日本語テキスト": 7 characters, 14 bytes in code page 932 and 21 in UTF-8, each with its
  // NUL. The caller's size counts against the 15 bytes that RegQueryValueExA holds.
  ASSERT_EQ(GetACP(), 932u) << "the test runs with the Japanese code page";
  // The root as the plain number that RegOpenKey is given here, since HKEY_CURRENT_USER from the
  // Windows header is a handle type.
  constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
  const std::wstring value = L"日本語テキスト";
  const std::string utf8 = Narrow(value);
  ASSERT_EQ(utf8.size(), 21u);
  UniqueKey created;
  // The process number in the name keeps two runs at the same time from writing to one key.
  const std::wstring path = L"Software\\VaskorTest-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            created.put(), nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminator: (7 + 1) * 2 = 16.
  ASSERT_EQ(RegSetValueExW(created.get(), L"Text", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  created.reset();

  std::uintptr_t key = 0;
  ASSERT_EQ(sys.RegOpenKey(kHkeyCurrentUser, Narrow(path), 0, platform::kKeyRead, &key),
            platform::kErrorSuccess);
  struct Case {
    std::uint32_t buffer;
    std::int32_t result;
    std::string text;    // what the buffer holds up to its NUL
    std::uint32_t size;  // *size afterwards
  };
  // The stored text takes 14 + 1 = 15 bytes and the converted one 21 + 1 = 22. A buffer below 15
  // is refused and told 22, the size that will hold everything. With 15, four characters of 3
  // bytes and the NUL make 13, and a fifth would need 16. With 16 that fifth just fits.
  const Case cases[] = {
      {1024, platform::kErrorSuccess, utf8, 22},
      {22, platform::kErrorSuccess, utf8, 22},
      // Fits as stored, not once converted: the text is read, cut at a character.
      {15, platform::kErrorSuccess, "日本語テ", 13},
      {16, platform::kErrorSuccess, "日本語テキ", 16},
      {14, platform::kErrorMoreData, "", 22},
      {1, platform::kErrorMoreData, "", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffer);
    // Eight bytes more than the service is told of, filled with a pattern, so that a write past
    // the stated size shows up in the last loop.
    std::vector<std::uint8_t> data(c.buffer + 8, 0xEE);
    std::uint32_t type = 0, size = c.buffer;
    ASSERT_EQ(sys.RegQueryValue(key, "Text", &type, data.data(), &size), c.result);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(type, platform::kRegSz);
    // After a refusal only the size and the type are promised, so what the buffer then holds is
    // not checked.
    if (c.result != platform::kErrorSuccess) continue;
    EXPECT_EQ(data[size - 1], 0) << "ends with its NUL";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data())), c.text);
    for (std::size_t i = c.buffer; i < data.size(); ++i) ASSERT_EQ(data[i], 0xEE) << "overrun";
  }
  std::uint32_t type = 0, size = 0;
  // With no buffer, a size of 0 is a question and not a buffer that is too small, hence success
  // where the cases of 14 and 1 expect kErrorMoreData.
  EXPECT_EQ(sys.RegQueryValue(key, "Text", &type, nullptr, &size), platform::kErrorSuccess);
  EXPECT_EQ(size, 22u) << "a size query gives the converted length";
  EXPECT_EQ(sys.RegCloseKey(key), platform::kErrorSuccess);
  RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

TEST(Win32ExitRefusal, TheLastErrorNamesTheReason) {
  using platform::ExitRefusalKind;
  struct Case {
    std::uint32_t error;
    ExitRefusalKind kind;
  };
  const Case cases[] = {
      {1314, ExitRefusalKind::NotPermitted},  // ERROR_PRIVILEGE_NOT_HELD
      {5, ExitRefusalKind::NotPermitted},     // ERROR_ACCESS_DENIED
      {1115, ExitRefusalKind::InProgress},    // ERROR_SHUTDOWN_IN_PROGRESS
      {1190, ExitRefusalKind::InProgress},    // ERROR_SHUTDOWN_IS_SCHEDULED
      {2, ExitRefusalKind::Other},            // Wine: wineboot.exe cannot be started
      {193, ExitRefusalKind::Other},         {0, ExitRefusalKind::Other},
  };
  for (const Case& c : cases) {
    // The mapping takes the error number as an argument, so each refusal can be checked without
    // asking the system to shut down.
    const platform::ExitRefusal refusal = ExitRefusalFor(c.error);
    EXPECT_EQ(refusal.kind, c.kind) << c.error;
    // The number is kept for every kind, so a reason that falls under Other can still be told
    // apart.
    EXPECT_EQ(refusal.detail, std::to_string(c.error));
    EXPECT_TRUE(refusal.mayRepeat) << "no prompt: the countdown may ask again";
  }
}

TEST_F(Win32SystemTest, StartProgramRunsTheWholePathWithBlanks) {
  // A copy of this program in a folder with blanks, beside a decoy that splitting the path at
  // its first blank would start instead.
  wchar_t module[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  const fs::path self(std::wstring(module, length));
  const fs::path spaced = folder.path() / "with blank";
  fs::create_directory(spaced);
  const fs::path child = spaced / "child copy.exe";
  fs::copy_file(self, child);
  // Unquoted, the path ending in "with blank\child copy.exe" would first be tried as "with.exe" in
  // the outer folder. The decoy is a copy of this program as well, so it would report too, and its
  // module path would give it away.
  fs::copy_file(self, folder.path() / "with.exe");
  const fs::path report = folder.path() / "report.txt";

  const std::wstring eventName =
      L"VaskorStartProgramTest-" + std::to_wstring(GetCurrentProcessId());
  // A manual-reset event stays set, so it does not matter whether the child signals before or
  // after the wait begins.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_NE(done, nullptr);
  // The child inherits these variables when it starts. This process settled its own
  // kReportedAsChild long before, so setting them now does not affect it.
  SetEnvironmentVariableW(L"VASKOR_CHILD_REPORT", report.c_str());
  SetEnvironmentVariableW(L"VASKOR_CHILD_EVENT", eventName.c_str());
  const bool started = sys.StartProgram(Utf8(child), platform::kSwShowNormal);
  // Cleared before the result is asserted, so that a failed start does not leave them set for
  // programs started by later tests.
  SetEnvironmentVariableW(L"VASKOR_CHILD_REPORT", nullptr);
  SetEnvironmentVariableW(L"VASKOR_CHILD_EVENT", nullptr);
  ASSERT_TRUE(started);
  // Bounded only so that a lost child cannot hang the run; the result does not depend on it.
  ASSERT_EQ(WaitForSingleObject(done, 60000), WAIT_OBJECT_0);
  CloseHandle(done);

  const std::vector<std::string> lines = rules::NonBlankLines(rules::ReadBytes(report));
  ASSERT_EQ(lines.size(), 2u);
  // An exact match: the whole path stands in quotes and no argument follows it.
  EXPECT_EQ(lines[0], "\"" + Utf8(child) + "\"");
  // Asks whether both paths name the same file, since the system may spell the module path
  // differently.
  EXPECT_TRUE(fs::equivalent(fs::path(Widen(lines[1])), child)) << lines[1];

  EXPECT_FALSE(
      sys.StartProgram(Utf8(folder.path() / "no such program.exe"), platform::kSwShowNormal));
  EXPECT_FALSE(sys.StartProgram("", platform::kSwShowNormal));
}

// The thread's execution state, as SetThreadExecutionState without ES_CONTINUOUS reports it
// (such a call changes no continuous state).
EXECUTION_STATE CurrentExecutionState() { return SetThreadExecutionState(0); }

TEST_F(Win32SystemTest, KeepAwakeSetsTheThreadsContinuousExecutionState) {
  struct Step {
    bool held;
    EXECUTION_STATE state;
  };
  // The repeated steps show that holds are not counted: after two requests to stay awake, one
  // release is enough to clear ES_SYSTEM_REQUIRED. The last step leaves the thread without a hold
  // for the tests that follow.
  const Step steps[] = {{true, ES_CONTINUOUS | ES_SYSTEM_REQUIRED},
                        {true, ES_CONTINUOUS | ES_SYSTEM_REQUIRED},
                        {false, ES_CONTINUOUS},
                        {false, ES_CONTINUOUS},
                        {true, ES_CONTINUOUS | ES_SYSTEM_REQUIRED},
                        {false, ES_CONTINUOUS}};
  for (const Step& step : steps) {
    sys.KeepAwake(step.held, {});
    EXPECT_EQ(CurrentExecutionState(), step.state) << "held " << step.held;
  }
}

// --- sleep and hibernation ----------------------------------------------------------------

TEST(SleepCapable, SleepNeedsAnSStateHibernationS4AndItsFile) {
  using platform::SleepKind;
  struct Case {
    SleepStates states;
    bool sleep, hibernate;
  };
  // The states are listed as S1, S2, S3, S4 and the hibernation file. S4 does not count as a sleep
  // state, so S4 with its file allows hibernation alone.
  const Case cases[] = {
      {{false, false, false, false, false}, false, false},
      {{true, false, false, false, false}, true, false},
      {{false, true, false, false, false}, true, false},
      {{false, false, true, false, false}, true, false},
      {{false, false, false, true, false}, false, false},  // hibernation turned off
      {{false, false, false, false, true}, false, false},
      {{false, false, false, true, true}, false, true},
      {{true, true, true, true, true}, true, true},
  };
  for (const Case& c : cases) {
    const SleepStates& s = c.states;
    SCOPED_TRACE(::testing::Message() << s.s1 << s.s2 << s.s3 << s.s4 << s.hiberFilePresent);
    EXPECT_EQ(SleepCapable(s, SleepKind::Sleep), c.sleep);
    EXPECT_EQ(SleepCapable(s, SleepKind::Hibernate), c.hibernate);
  }
}

// Wine's own ntdll export: present under Wine only. SetSuspendState would put a real Windows
// to sleep in the middle of the tests.
bool UnderWine() {
  // ntdll is loaded in every Windows process, so its handle can be fetched without loading or
  // freeing the library.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(Win32SystemTest, CanSleepSaysWhatThePowerCapabilitiesSay) {
  HMODULE powrprof = LoadLibraryW(L"powrprof.dll");
  ASSERT_NE(powrprof, nullptr);
  using Capabilities = BOOLEAN(WINAPI*)(PSYSTEM_POWER_CAPABILITIES);
  const auto capabilities = reinterpret_cast<Capabilities>(
      reinterpret_cast<void*>(GetProcAddress(powrprof, "GetPwrCapabilities")));
  ASSERT_NE(capabilities, nullptr);
  SYSTEM_POWER_CAPABILITIES c{};
  ASSERT_TRUE(capabilities(&c));
  // The expected answers come from the same SleepCapable rule, so this test shows that CanSleep
  // reads the right capabilities. The rule itself is checked by the table above.
  const SleepStates states{c.SystemS1 != 0, c.SystemS2 != 0, c.SystemS3 != 0, c.SystemS4 != 0,
                           c.HiberFilePresent != 0};
  for (auto kind : {platform::SleepKind::Sleep, platform::SleepKind::Hibernate}) {
    EXPECT_EQ(sys.CanSleep(kind), SleepCapable(states, kind));
    EXPECT_EQ(sys.CanSleep(kind), SleepCapable(states, kind));  // asked again, the same
  }
  if (UnderWine()) {
    // What Wine 8 reports: S1 and S4 with a hibernation file, so both items are offered.
    EXPECT_TRUE(sys.CanSleep(platform::SleepKind::Sleep));
    EXPECT_TRUE(sys.CanSleep(platform::SleepKind::Hibernate));
  }
  FreeLibrary(powrprof);
}

TEST_F(Win32SystemTest, RequestSleepEnablesTheShutdownPrivilegeAndTellsAnyRefusalOnce) {
  if (!UnderWine()) GTEST_SKIP() << "SetSuspendState would suspend this machine";
  for (auto kind : {platform::SleepKind::Sleep, platform::SleepKind::Hibernate}) {
    // Done anew for each kind, because the round before leaves the privilege enabled and would
    // hide a request that does not enable it.
    DisableShutdownPrivilege();
    ASSERT_FALSE(ShutdownPrivilegeEnabled());
    std::vector<platform::ExitRefusal> refusals;
    // The refusals are counted as soon as this call returns, so the callback has to have run by
    // then. It also writes to a local of this round.
    const std::int32_t taken =
        sys.RequestSleep(kind, [&](const platform::ExitRefusal& r) { refusals.push_back(r); });
    EXPECT_TRUE(ShutdownPrivilegeEnabled());
    // Taken, or refused with the system's error: never both, never neither.
    EXPECT_EQ(refusals.size(), taken != 0 ? 0u : 1u);
    for (const auto& r : refusals) EXPECT_FALSE(r.detail.empty());
  }
}

TEST_F(Win32SystemTest, NowIsTheLocalClock) {
  SYSTEMTIME before{}, after{};
  GetLocalTime(&before);
  const platform::LocalTime now = sys.Now();
  GetLocalTime(&after);
  // The second may change between the readings, so the time has to match one of them in full. With
  // 10:59:59 before and 11:00:00 after, either is accepted, but a mixture such as 10:00:00 is not.
  auto same = [&](const SYSTEMTIME& t) {
    return now.year == t.wYear && now.month == t.wMonth && now.day == t.wDay &&
           now.hour == t.wHour && now.minute == t.wMinute && now.second == t.wSecond;
  };
  EXPECT_TRUE(same(before) || same(after));
}

TEST_F(Win32SystemTest, CurrentDirectoryIsTheProcesss) {
  const fs::path saved = fs::current_path();
  fs::current_path(folder.path());
  const std::string current = sys.CurrentDirectory();
  // The current directory belongs to the whole process, and Windows does not remove a folder that
  // is one. It is put back before the check, so the temporary folder can go whatever the result.
  fs::current_path(saved);
  EXPECT_TRUE(fs::equivalent(fs::path(Widen(current)), folder.path())) << current;
}

}  // namespace
}  // namespace vaskor::win32
