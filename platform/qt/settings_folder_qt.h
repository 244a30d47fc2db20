// Where the Linux program keeps VSK.INI. Beside the executable, as on Windows, when a VSK.INI is
// there already or the user may write that folder (a copy run from its own folder); otherwise,
// for a program installed where its users cannot write (/usr/bin), in the user's configuration
// folder: $XDG_CONFIG_HOME/vaskor, or ~/.config/vaskor, made by the first write.
#pragma once

#include <string>

namespace vaskor::qt {

struct SettingsFolderFacts {
  std::string executableDirectory;
  bool settingsBesideExecutable = false;  // a VSK.INI (of any kind) is there
  bool executableDirectoryWritable = false;
  std::string xdgConfigHome;  // as the environment gives it, maybe empty
  std::string home;           // the user's home folder, maybe empty
};

// The folder the rule picks (no trailing separator).
std::string ChooseSettingsFolder(const SettingsFolderFacts& facts);
// The facts of this process and its user.
SettingsFolderFacts ReadSettingsFolderFacts(const std::string& executableDirectory);
// Makes the folder of path, with its parents, readable by the user alone, when it is missing;
// false when it is missing still.
bool MakeFolderOf(const std::string& path);

}  // namespace vaskor::qt
