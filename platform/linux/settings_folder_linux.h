// Where the Linux program keeps VSK.INI. An installed program (in /usr/bin, /usr/local/bin, /bin
// or the bin folder of the prefix it was built for) serves every user of the machine, root
// among them: each keeps their own file in $XDG_CONFIG_HOME/vaskor, or ~/.config/vaskor, made by
// the first write, and a VSK.INI lying beside the program is no one's. A copy run from a folder
// the current user owns (the build folder, a portable copy) keeps it beside itself, as on
// Windows. Any other folder is someone else's: its user's own configuration folder again.
//
// The user is the effective one, whose files the program's writes make. A HOME or
// XDG_CONFIG_HOME that belongs to another user (root started with the user's environment, as
// `sudo -E` keeps it) is not taken: the folder made there would be root's, in the user's home,
// and the user's own saves would fail from then on. The user's home from the password database
// stands in for it.
#pragma once

#include <string>

namespace vaskor::qt {

struct SettingsFolderFacts {
  std::string executableDirectory;    // as /proc/self/exe names it: no link, no trailing separator
  std::string installedBinDirectory;  // the bin folder of the prefix the program was built for
  bool executableDirectoryOwnedByUser = false;  // by the user the process runs as
  std::string xdgConfigHome;                    // as the environment gives it, maybe empty
  std::string home;                             // HOME as the environment gives it, maybe empty
  // The folder of xdgConfigHome or home (the nearest of its folders that is there, for one
  // still to be made) belongs to another user.
  bool xdgConfigHomeOthers = false;
  bool homeOthers = false;
  std::string accountHome;  // the user's home in the password database, maybe empty
};

// Whether directory is a folder programs are installed into for every user.
bool IsInstalledBinDirectory(const std::string& directory, const std::string& installedBin);
// The folder the rule picks (no trailing separator).
std::string ChooseSettingsFolder(const SettingsFolderFacts& facts);
// The facts of this process and its user.
SettingsFolderFacts ReadSettingsFolderFacts(const std::string& executableDirectory);
// Whether the folder at path, or the nearest of its parents that is there, belongs to a user
// other than the effective one.
bool BelongsToAnotherUser(const std::string& path);
// Makes the folder of path, with its parents, readable by the user alone, when it is missing;
// false when it is missing still. Nothing is made inside a folder of another user's.
bool MakeFolderOf(const std::string& path);

}  // namespace vaskor::qt
