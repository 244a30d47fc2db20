// Where the Linux program keeps VSK.INI. An installed program (in /usr/bin, /usr/local/bin, /bin
// or the bin folder of the prefix it was built for) serves every user of the machine, root
// among them: each keeps their own file in $XDG_CONFIG_HOME/vaskor, or ~/.config/vaskor, made by
// the first write, and a VSK.INI lying beside the program is no one's. A copy run from a folder
// the current user owns (the build folder, a portable copy) keeps it beside itself, as on
// Windows. Any other folder is someone else's: its user's own configuration folder again.
#pragma once

#include <string>

namespace vaskor::qt {

struct SettingsFolderFacts {
  std::string executableDirectory;    // as /proc/self/exe names it: no link, no trailing separator
  std::string installedBinDirectory;  // the bin folder of the prefix the program was built for
  bool executableDirectoryOwnedByUser = false;  // by the user the process runs as
  std::string xdgConfigHome;                    // as the environment gives it, maybe empty
  std::string home;                             // the user's home folder, maybe empty
};

// Whether directory is a folder programs are installed into for every user.
bool IsInstalledBinDirectory(const std::string& directory, const std::string& installedBin);
// The folder the rule picks (no trailing separator).
std::string ChooseSettingsFolder(const SettingsFolderFacts& facts);
// The facts of this process and its user.
SettingsFolderFacts ReadSettingsFolderFacts(const std::string& executableDirectory);
// Makes the folder of path, with its parents, readable by the user alone, when it is missing;
// false when it is missing still.
bool MakeFolderOf(const std::string& path);

}  // namespace vaskor::qt
