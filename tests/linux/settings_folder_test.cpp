// Where the Linux program keeps VSK.INI: beside a copy in a folder of the user's own, else (an
// installed program, a folder of someone else's) in the user's configuration folder, which the
// first write makes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/settings.h"
#include "platform/linux/settings_folder_linux.h"
#include "platform/linux/system_linux.h"
#include "tests/core/settings_rules.h"

namespace vaskor::qt {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFolder, BesideACopyOfTheUsersOwnElseTheUsersConfigurationFolder) {
  // Facts: executable folder, the configured prefix's bin folder, owned by the current user,
  // XDG_CONFIG_HOME, HOME.
  const struct {
    const char* why;
    SettingsFolderFacts facts;
    const char* folder;
  } cases[] = {
      {"a portable copy in a folder of the user's",
       {"/home/u/vaskor", "/usr/local/bin", true, "", "/home/u"},
       "/home/u/vaskor"},
      {"the build folder of the user who runs it",
       {"/home/u/src/build/linux", "/usr/local/bin", true, "/home/u/.cfg", "/home/u"},
       "/home/u/src/build/linux"},
      {"a copy in a folder someone else owns is not the user's to keep settings in",
       {"/opt/vaskor", "/usr/local/bin", false, "/home/u/.cfg", "/home/u"},
       "/home/u/.cfg/vaskor"},
      {"root running another user's build folder keeps root's settings in root's folder",
       {"/home/u/src/build/linux", "/usr/local/bin", false, "", "/root"},
       "/root/.config/vaskor"},
      {"installed from the package: the configuration folder the environment names",
       {"/usr/bin", "/usr/local/bin", false, "/home/u/.cfg", "/home/u"},
       "/home/u/.cfg/vaskor"},
      {"installed, run by root, who owns /usr/bin: root's own configuration folder",
       {"/usr/bin", "/usr/local/bin", true, "", "/root"},
       "/root/.config/vaskor"},
      {"/usr/local/bin and /bin are system folders whatever the prefix",
       {"/usr/local/bin", "/usr/bin", true, "", "/root"},
       "/root/.config/vaskor"},
      {"/bin", {"/bin", "", true, "", "/root"}, "/root/.config/vaskor"},
      {"the bin folder of the prefix it was built for, owned by the user who installed it",
       {"/home/u/.local/bin", "/home/u/.local/bin/", true, "", "/home/u"},
       "/home/u/.config/vaskor"},
      {"a folder that only starts like a system one is not one",
       {"/usr/bin2", "/usr/local/bin", true, "", "/home/u"},
       "/usr/bin2"},
      {"no XDG_CONFIG_HOME: ~/.config",
       {"/usr/bin", "/usr/local/bin", false, "", "/home/u"},
       "/home/u/.config/vaskor"},
      {"a relative XDG_CONFIG_HOME counts for nothing",
       {"/usr/bin", "/usr/local/bin", false, "cfg", "/home/u"},
       "/home/u/.config/vaskor"},
      {"trailing separators do not double",
       {"/usr/bin", "/usr/local/bin", false, "/home/u/.cfg//", "/home/u"},
       "/home/u/.cfg/vaskor"},
      {"no home at all: beside the program, whose write then fails aloud",
       {"/usr/bin", "/usr/local/bin", false, "", ""},
       "/usr/bin"},
      // Facts after HOME: XDG_CONFIG_HOME another user's, HOME another user's, the home
      // that the password database gives the user.
      {"root started with the user's environment (sudo -E): root's own home, not the user's",
       {"/usr/bin", "/usr/local/bin", true, "/home/u/.config", "/home/u", true, true, "/root"},
       "/root/.config/vaskor"},
      {"sudo -E without XDG_CONFIG_HOME",
       {"/usr/bin", "/usr/local/bin", true, "", "/home/u", false, true, "/root"},
       "/root/.config/vaskor"},
      {"another user's XDG_CONFIG_HOME, the user's own HOME",
       {"/usr/bin", "/usr/local/bin", false, "/home/v/.config", "/home/u", true, false, "/home/u"},
       "/home/u/.config/vaskor"},
      {"another user's HOME, the user's own XDG_CONFIG_HOME",
       {"/usr/bin", "/usr/local/bin", false, "/srv/u/cfg", "/home/v", false, true, "/home/u"},
       "/srv/u/cfg/vaskor"},
      {"no HOME in the environment: the password database's",
       {"/usr/bin", "/usr/local/bin", false, "", "", false, false, "/home/u"},
       "/home/u/.config/vaskor"},
      {"both another user's and none in the password database: beside the program",
       {"/usr/bin", "/usr/local/bin", false, "/home/v/.config", "/home/v", true, true, ""},
       "/usr/bin"},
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

// A user id that nobody has here, for folders and files of "another user".
uid_t OtherUid() {
  uid_t uid = 54321;
  while (getpwuid(uid) != nullptr || uid == geteuid()) ++uid;
  return uid;
}

// A folder of the test's that belongs to another user, as root can make one.
class OthersFolder {
 public:
  explicit OthersFolder(const fs::path& path) : m_path(path) {
    fs::create_directories(path);
    m_owned = chown(path.c_str(), OtherUid(), static_cast<gid_t>(-1)) == 0;
  }
  bool owned() const { return m_owned; }
  std::string Utf8() const { return m_path.string(); }

 private:
  fs::path m_path;
  bool m_owned = false;
};

std::string AccountHome() {
  const passwd* user = getpwuid(geteuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

TEST(SettingsFolder, RootWithAnotherUsersEnvironmentKeepsItsOwnFolderAndMakesNothingInTheirs) {
  rules::TempFolder scratch;
  const OthersFolder home(scratch.path() / "home-of-u");
  if (!home.owned()) GTEST_SKIP() << "a folder can be given to another user only by root";
  ASSERT_FALSE(AccountHome().empty());
  const ScopedEnv homeEnv("HOME", home.Utf8());
  for (const bool withXdg : {false, true}) {
    SCOPED_TRACE(withXdg ? "XDG_CONFIG_HOME the user's too" : "no XDG_CONFIG_HOME");
    std::optional<ScopedEnv> xdgEnv;
    if (withXdg) {
      xdgEnv.emplace("XDG_CONFIG_HOME", home.Utf8() + "/.config");
    } else {
      xdgEnv.emplace("XDG_CONFIG_HOME", "");  // empty is no folder at all
    }
    InstalledLinuxSystem sys;
    EXPECT_EQ(AppDirectory(), AccountHome() + "/.config/vaskor/");
  }
  // And were that folder chosen all the same, nothing is made in it.
  EXPECT_FALSE(MakeFolderOf(home.Utf8() + "/.config/vaskor/VSK.INI"));
  EXPECT_TRUE(fs::is_empty(home.Utf8()));
}

TEST(SettingsFolder, AnotherUsersFileOrFolderIsNeverWritten) {
  rules::TempFolder scratch;
  const OthersFolder theirs(scratch.path() / "theirs");
  if (!theirs.owned()) GTEST_SKIP() << "a folder can be given to another user only by root";
  InstalledLinuxSystem sys;
  // A new file in their folder.
  const std::string fresh = theirs.Utf8() + "/VSK.INI";
  EXPECT_EQ(sys.WriteProfileString("Timer", "Doing", "False", fresh), 0);
  EXPECT_TRUE(fs::is_empty(theirs.Utf8()));
  // Their file, in a folder of ours: it stays as it was, and theirs.
  const std::string file = scratch.Utf8() + "/VSK.INI";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[Timer]\r\nDoing=True\r\n";
  }
  ASSERT_EQ(chown(file.c_str(), OtherUid(), static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(sys.WriteProfileString("Timer", "Doing", "False", file), 0);
  EXPECT_EQ(sys.GetProfileString("Timer", "Doing", "", 255, file), "True");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, OtherUid());
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 2)
      << "no temporary file left beside it";
}

}  // namespace
}  // namespace vaskor::qt
