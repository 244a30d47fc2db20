// Where the Linux program keeps VSK.INI: beside the executable when it can, else in the user's
// configuration folder, which the first write makes.
#include "platform/qt/settings_folder_qt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/settings.h"
#include "platform/qt/system_qt.h"
#include "tests/core/settings_rules.h"

namespace vaskor::qt {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFolder, BesideTheProgramWhenItCanElseTheUsersConfigurationFolder) {
  const struct {
    const char* why;
    SettingsFolderFacts facts;
    const char* folder;
  } cases[] = {
      {"a portable copy in a folder of the user's",
       {"/home/u/vaskor", false, true, "", "/home/u"}, "/home/u/vaskor"},
      {"a VSK.INI beside it is kept even where the user may not write",
       {"/opt/vaskor", true, false, "/home/u/.cfg", "/home/u"}, "/opt/vaskor"},
      {"installed: the configuration folder the environment names",
       {"/usr/bin", false, false, "/home/u/.cfg", "/home/u"}, "/home/u/.cfg/vaskor"},
      {"installed, no XDG_CONFIG_HOME: ~/.config",
       {"/usr/bin", false, false, "", "/home/u"}, "/home/u/.config/vaskor"},
      {"a relative XDG_CONFIG_HOME counts for nothing",
       {"/usr/bin", false, false, "cfg", "/home/u"}, "/home/u/.config/vaskor"},
      {"trailing separators do not double",
       {"/usr/bin", false, false, "/home/u/.cfg//", "/home/u"}, "/home/u/.cfg/vaskor"},
      {"no home at all: beside the program, whose write then fails aloud",
       {"/usr/bin", false, false, "", ""}, "/usr/bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ChooseSettingsFolder(c.facts), c.folder);
  }
}

// The environment variable set for one test and put back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// The real services of a program installed in a folder that is not there for the user.
class InstalledLinuxSystem : public LinuxSystem {
 public:
  InstalledLinuxSystem() { platform::InstallSystem(this); }
  ~InstalledLinuxSystem() override { platform::InstallSystem(nullptr); }
  std::string ExecutableDirectory() override { return "/nonexistent-vaskor/bin"; }
};

TEST(SettingsFolder, TheFirstWriteMakesTheConfigurationFolderForTheUserAlone) {
  rules::TempFolder home;
  const ScopedEnv xdg("XDG_CONFIG_HOME", home.Utf8() + "/config");
  InstalledLinuxSystem sys;
  const fs::path folder = home.path() / "config" / "vaskor";
  EXPECT_EQ(AppDirectory(), folder.string() + "/");
  EXPECT_EQ(ReadSetting("Timer", "Doing"), "");
  EXPECT_FALSE(fs::exists(folder)) << "a read makes nothing";
  ASSERT_NE(WriteSetting("Timer", "Doing", "False"), 0);
  EXPECT_EQ(ReadSetting("Timer", "Doing"), "False");
  EXPECT_TRUE(fs::is_regular_file(folder / "VSK.INI"));
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace vaskor::qt
