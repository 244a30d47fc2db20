// The Linux system services: the settings rules through core's engine, the program's directory,
// the clock, file attributes, starting a program whose path has blanks, the shell "open", the
// absent registry and the current directory. (Shutdown requests: logind_bus_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <ctime>
#include <filesystem>

#include "core/settings.h"
#include "platform/qt/system_qt.h"
#include "tests/core/settings_rules.h"
#include "tests/qt/qt_fixture.h"

namespace vaskor::qt {
namespace {

namespace fs = std::filesystem;

// The real services, with the program's directory moved to the test's folder.
class RelocatedLinuxSystem : public LinuxSystem {
 public:
  // Installs the object as the system in use. m_dir is already set when the body runs, so a
  // directory lookup through the installed pointer finds the folder at once.
  explicit RelocatedLinuxSystem(std::string dir) : m_dir(std::move(dir)) {
    platform::InstallSystem(this);
  }
  // Runs before m_dir is destroyed, so the installed pointer never outlives the string it would
  // return. It installs nullptr rather than an earlier system, so two of these must not be nested.
  ~RelocatedLinuxSystem() override { platform::InstallSystem(nullptr); }
  std::string ExecutableDirectory() override { return m_dir; }

 private:
  std::string m_dir;
};

// The parameter is a whole rule, so each entry of the shared list runs and fails as a test of its
// own.
class SettingsRuleLinuxTest : public ::testing::TestWithParam<rules::SettingsRule> {};

TEST_P(SettingsRuleLinuxTest, HoldsThroughTheLinuxServices) {
  rules::TempFolder folder;
  // Declared after the folder and therefore destroyed before it: the services are uninstalled
  // while the directory object still lives.
  RelocatedLinuxSystem sys(folder.Utf8());
  // The added slash shows the lookup went through the override. A mismatch ends the test here,
  // before a rule runs against some other directory.
  ASSERT_EQ(AppDirectory(), folder.Utf8() + "/");
  rules::RunSettingsRule(GetParam(), folder.path());
}

INSTANTIATE_TEST_SUITE_P(Rules, SettingsRuleLinuxTest, ::testing::ValuesIn(rules::SettingsRules()),
                         rules::RuleName);

TEST(LinuxSystem, ProgramDirectoryHoldsTheRunningProgram) {
  LinuxSystem sys;
  const std::string dir = sys.ExecutableDirectory();
  // front() and back() are undefined on an empty string, so this has to stop the test.
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
  EXPECT_NE(dir.back(), '/');
  EXPECT_EQ(sys.PathSeparator(), '/');
  EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / "qt_tests"));
  // canonical() resolves the kernel's link to the running binary, so the expected value depends on
  // neither argv[0] nor the current directory.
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
  // The clock is read on both sides of Now(), because a second may tick over in between. With
  // 12:00:59 before and 12:01:00 after, either reading is accepted.
  const std::tm before = local();
  const platform::LocalTime now = sys.Now();
  const std::tm after = local();
  auto same = [&](const std::tm& t) {
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 is held as 124 and 2.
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
  // A directory with a program's extension: the directory flag must come from the file system, not
  // from the name.
  fs::create_directory(dir / "folder.exe");
  fs::create_directory(dir / ".dot");
  rules::WriteBytes(dir / ".dot" / "inside", "x");
  LinuxSystem sys;
  struct Case {
    fs::path path;
    platform::FileInfo info;
  };
  // The flags stand in the order exists, directory, hidden, system. A missing path gives all four
  // false, and no case expects system to be set.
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
  // The script writes its argument count to "ran" beside itself. The inner quotes keep the blanks
  // in its own path from splitting the redirection target.
  rules::WriteBytes(program, "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/ran\"\n");
  // The script is started directly, so it needs the execute permission.
  fs::permissions(program, fs::perms::owner_all);
  LinuxSystem sys;
  EXPECT_TRUE(sys.StartProgram(program.string(), platform::kSwShowNormal));
  // The shell creates "ran" empty before echo fills it, hence the wait for a size above 0. For a
  // file not there yet, file_size returns the largest value, which is also above 0, so the error
  // code must be checked too.
  ASSERT_TRUE(testing::Until([&] {
    std::error_code missing;
    return fs::file_size(dir / "ran", missing) > 0 && !missing;
  }));
  EXPECT_EQ(rules::ReadBytes(dir / "ran"), "0\n");  // started with no arguments
  EXPECT_FALSE(sys.StartProgram((dir / "missing").string(), platform::kSwShowNormal));
  EXPECT_FALSE(sys.StartProgram("", platform::kSwShowNormal));
}

// Receives what QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> urls;
 public slots:
  // Has to be a slot, since setUrlHandler is given only the name "Open" and Qt finds the method
  // through the meta-object.
  void Open(const QUrl& url) { urls.push_back(url); }
};

TEST(LinuxSystem, ShellOpenHandsTheLinkToTheDesktop) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "Open");
  QDesktopServices::setUrlHandler("mailto", &catcher, "Open");
  LinuxSystem sys;
  sys.ShellExecute("open", "https://www.example.jp/vaskor/", "", "/", platform::kSwShowNormal);
  sys.ShellExecute("open", "mailto:vaskor@example.jp", "", "/", platform::kSwShowNormal);
  // A verb other than "open" must hand nothing over, which is why two links are expected from
  // three calls.
  sys.ShellExecute("print", "https://www.example.jp/other/", "", "/", platform::kSwShowNormal);
  // Handlers are global to the process, so they are removed before the assertions: a failed ASSERT
  // leaves the function at once.
  QDesktopServices::unsetUrlHandler("https");
  QDesktopServices::unsetUrlHandler("mailto");
  ASSERT_EQ(catcher.urls.size(), 2u);
  EXPECT_EQ(catcher.urls[0], QUrl("https://www.example.jp/vaskor/"));
  EXPECT_EQ(catcher.urls[1], QUrl("mailto:vaskor@example.jp"));
}

TEST(LinuxSystem, RegistryHasNoKeysAndTheCurrentDirectoryIsTheProcesses) {
  LinuxSystem sys;
  // Starts non-zero so that the check for 0 proves the failed open cleared it.
  std::uintptr_t key = 0x55;
  EXPECT_EQ(sys.RegOpenKey(platform::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                           0, platform::kKeyRead, &key),
            platform::kErrorFileNotFound);
  EXPECT_EQ(key, 0u);
  std::uint32_t type = 0, size = 16;
  std::uint8_t data[16] = {};
  EXPECT_NE(sys.RegQueryValue(0, "PATH", &type, data, &size), platform::kErrorSuccess);
  EXPECT_EQ(sys.CurrentDirectory(), fs::current_path().string());
}

}  // namespace
}  // namespace vaskor::qt

#include "linux_system_test.moc"
