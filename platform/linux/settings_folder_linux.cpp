// Where the Linux program keeps VSK.INI (see settings_folder_linux.h).
#include "platform/linux/settings_folder_linux.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/linux/system_linux.h"

namespace vaskor::qt {

namespace {

// Picks the folder for the settings and makes missing folders before a write. SettingsDirectory
// has ReadSettingsFolderFacts gather what the environment, the file system and the password
// database say, and ChooseSettingsFolder then decides from those facts alone. BelongsToAnotherUser
// supplies ownership facts for the choice and also guards MakeFolderOf, so both judge by the
// effective user. Nothing is remembered between calls: each one reads the facts again.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool IsInstalledBinDirectory(const std::string& directory, const std::string& installedBin) {
  if (directory.empty()) return false;
  // The comparison is by text, so "/usr/bin/" must lose its slash to match "/usr/bin"; links are
  // not resolved.
  const std::string folder = WithoutTrailingSeparators(directory);
  for (const char* system : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    if (folder == system) return true;
  }
  return !installedBin.empty() && folder == WithoutTrailingSeparators(installedBin);
}

std::string ChooseSettingsFolder(const SettingsFolderFacts& facts) {
  // Ownership alone is not enough: root owns /usr/bin, and without the second test root's settings
  // would land there.
  if (!facts.executableDirectory.empty() && facts.executableDirectoryOwnedByUser &&
      !IsInstalledBinDirectory(facts.executableDirectory, facts.installedBinDirectory)) {
    return facts.executableDirectory;
  }
  // XDG_CONFIG_HOME counts only as an absolute path; a relative one is ignored.
  std::string base;
  // The first usable base wins. For root started with HOME=/home/a, owned by a, and no
  // XDG_CONFIG_HOME, the account's home /root gives /root/.config/vaskor.
  if (!facts.xdgConfigHome.empty() && facts.xdgConfigHome.front() == '/' &&
      !facts.xdgConfigHomeOthers) {
    base = facts.xdgConfigHome;
  } else if (!facts.home.empty() && !facts.homeOthers) {
    base = facts.home + "/.config";
  } else if (!facts.accountHome.empty()) {
    base = facts.accountHome + "/.config";
  } else {
    return facts.executableDirectory;  // nowhere else to go: the write will say it failed
  }
  return WithoutTrailingSeparators(base) + "/vaskor";
}

SettingsFolderFacts ReadSettingsFolderFacts(const std::string& executableDirectory) {
  SettingsFolderFacts facts;
  facts.executableDirectory = executableDirectory;
  facts.installedBinDirectory = VASKOR_INSTALLED_BINDIR;
  if (!executableDirectory.empty()) {
    struct stat st {};
    facts.executableDirectoryOwnedByUser =
        stat(executableDirectory.c_str(), &st) == 0 && st.st_uid == geteuid();
  }
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) facts.xdgConfigHome = xdg;
  if (const char* home = std::getenv("HOME")) facts.home = home;
  facts.xdgConfigHomeOthers =
      !facts.xdgConfigHome.empty() && BelongsToAnotherUser(facts.xdgConfigHome);
  facts.homeOthers = !facts.home.empty() && BelongsToAnotherUser(facts.home);
  // getpwuid answers in storage that a later call may overwrite, so the home is copied at once.
  if (const passwd* user = getpwuid(geteuid()); user != nullptr && user->pw_dir != nullptr) {
    facts.accountHome = user->pw_dir;
  }
  return facts;
}

bool BelongsToAnotherUser(const std::string& path) {
  std::filesystem::path folder(path);
  struct stat st {};
  // Climbs until something exists: with /home/a/.config missing, the owner of /home/a decides. An
  // error other than ENOENT, or a path with no parent left to try, gives false.
  while (stat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT || !folder.has_relative_path()) return false;  // nothing to tell by
    folder = folder.parent_path();
  }
  return st.st_uid != geteuid();
}

bool MakeFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  // A bare file name has no folder part and needs none made.
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
  // Made there, it would be ours in someone else's folder, and theirs to trip over.
  if (BelongsToAnotherUser(folder.string())) return false;
  // With this mask every folder made on the way gets mode 0700. The mask belongs to the whole
  // process, so the old one is put back right after.
  const mode_t before = umask(077);
  std::filesystem::create_directories(folder, error);
  umask(before);
  // The file system is asked again, so a folder that another process made in the meantime counts
  // as success.
  return std::filesystem::is_directory(folder, error);
}

std::string LinuxSystem::SettingsDirectory() {
  return ChooseSettingsFolder(ReadSettingsFolderFacts(ExecutableDirectory()));
}

}  // namespace vaskor::qt
