// Where the Linux program keeps VSK.INI (see settings_folder_qt.h).
#include "platform/qt/settings_folder_qt.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/settings.h"
#include "platform/qt/system_qt.h"

namespace vaskor::qt {

// Turns a few facts about the process and its user into one folder name. SettingsDirectory has
// ReadSettingsFolderFacts collect them afresh on each call, then passes them to
// ChooseSettingsFolder, which reads neither disk nor environment itself. Neither step creates
// anything; MakeFolderOf does that, and it takes the path of the file to be written, not of its
// folder.
std::string ChooseSettingsFolder(const SettingsFolderFacts& facts) {
  if (!facts.executableDirectory.empty() &&
      (facts.settingsBesideExecutable || facts.executableDirectoryWritable)) {
    return facts.executableDirectory;
  }
  // XDG_CONFIG_HOME counts only as an absolute path; a relative one is ignored.
  std::string base;
  if (!facts.xdgConfigHome.empty() && facts.xdgConfigHome.front() == '/') {
    base = facts.xdgConfigHome;
  } else if (!facts.home.empty()) {
    base = facts.home + "/.config";
  } else {
    return facts.executableDirectory;  // nowhere else to go: the write will say it failed
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/vaskor";
}

SettingsFolderFacts ReadSettingsFolderFacts(const std::string& executableDirectory) {
  SettingsFolderFacts facts;
  facts.executableDirectory = executableDirectory;
  if (!executableDirectory.empty()) {
    struct stat st {};
    const std::string ini = executableDirectory + "/" + kSettingsFileName;
    // lstat does not follow links, so even a dangling link of that name keeps the settings here.
    facts.settingsBesideExecutable = lstat(ini.c_str(), &st) == 0;
    facts.executableDirectoryWritable = access(executableDirectory.c_str(), W_OK) == 0;
  }
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) facts.xdgConfigHome = xdg;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    // An empty HOME counts as unset, and the password database answers instead.
    facts.home = home;
  } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
    facts.home = user->pw_dir;
  }
  return facts;
}

bool MakeFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
  // New folders get mode 0700. The mask belongs to the whole process, so it is put back at once.
  const mode_t before = umask(077);
  std::filesystem::create_directories(folder, error);
  umask(before);
  // Looking again, rather than at error, also accepts a folder that another process made
  // meanwhile.
  return std::filesystem::is_directory(folder, error);
}

std::string LinuxSystem::SettingsDirectory() {
  return ChooseSettingsFolder(ReadSettingsFolderFacts(ExecutableDirectory()));
}

}  // namespace vaskor::qt
