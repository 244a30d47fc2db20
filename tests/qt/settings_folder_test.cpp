// Where the Linux program keeps VSK.INI: beside a copy in a folder of the user's own, else (an
// installed program, a folder of someone else's) in the user's configuration folder, which the
// first write makes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/settings.h"
#include "platform/linux/settings_folder_linux.h"
#include "platform/linux/system_linux.h"
#include "tests/core/settings_rules.h"

namespace vaskor::qt {
namespace {

namespace fs = std::filesystem;

// The choice depends on the facts passed in alone, so root, foreign owners and system folders can
// be tried by any user on any machine. The rows show the order: the program's own folder if it is
// the user's and no system folder, then an absolute XDG_CONFIG_HOME, then .config under HOME, and
// the program's folder again when neither is there.
TEST(SettingsFolder, BesideACopyOfTheUsersOwnElseTheUsersConfigurationFolder) {
  // Facts: executable folder, the configured prefix's bin folder, owned by the current user,
  // XDG_CONFIG_HOME, HOME.
  const struct {
    // Shown by SCOPED_TRACE when a row fails, since all rows share one EXPECT_EQ.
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ChooseSettingsFolder(c.facts), c.folder);
  }
}

// The environment variable set for one test and put back afterwards.
class ScopedEnv {
 public:
  // The old value is copied into a string, because the pointer from getenv may not survive the
  // setenv after it.
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  // A variable that was not set is removed again rather than left empty. As a destructor this also
  // runs when a failed ASSERT leaves the test early.
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* m_name;
  std::optional<std::string> m_old;
};

// The real services of a program installed in a folder that is not there for the user.
class InstalledLinuxSystem : public LinuxSystem {
 public:
  // Installed for exactly its own lifetime; the destructor passes null, so that the pointer handed
  // over here is not left to a destroyed object.
  InstalledLinuxSystem() { platform::InstallSystem(this); }
  ~InstalledLinuxSystem() override { platform::InstallSystem(nullptr); }
  std::string ExecutableDirectory() override { return "/nonexistent-vaskor/bin"; }
};

// The order of the locals matters. They go in reverse: the system is taken out first, then the
// variable is put back, and the temporary folder is the last to go.
TEST(SettingsFolder, TheFirstWriteMakesTheConfigurationFolderForTheUserAlone) {
  rules::TempFolder home;
  const ScopedEnv xdg("XDG_CONFIG_HOME", home.Utf8() + "/config");
  InstalledLinuxSystem sys;
  // The test makes neither "config" nor "vaskor", so the write has to create both levels.
  const fs::path folder = home.path() / "config" / "vaskor";
  // AppDirectory ends in a separator, unlike the folders in the table above.
  EXPECT_EQ(AppDirectory(), folder.string() + "/");
  EXPECT_EQ(ReadSetting("Timer", "Doing"), "");
  // Has to stand between the read and the write, as after the write the folder exists in any case.
  EXPECT_FALSE(fs::exists(folder)) << "a read makes nothing";
  // Nonzero means success. It is an ASSERT because the checks below need the file and its folder.
  ASSERT_NE(WriteSetting("Timer", "Doing", "False"), 0);
  EXPECT_EQ(ReadSetting("Timer", "Doing"), "False");
  EXPECT_TRUE(fs::is_regular_file(folder / "VSK.INI"));
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The mask leaves only the permission bits: a directory's mode 040700 becomes 0700. A folder
  // made with default permissions under the usual umask 022 would give 0755 and fail here.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace vaskor::qt
