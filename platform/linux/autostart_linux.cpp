// The start at login on Linux: the program's desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, ~/.config/autostart), as desktops of the XDG autostart rule read
// it. The installed entry of the program's own prefix is copied when there is one; a copy that
// was never installed gets an entry naming its own path.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/linux/system_linux.h"

namespace vaskor::qt {
namespace {

constexpr const char* kEntryName = "io.github.vaskor.Vaskor.desktop";

std::string AutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/autostart";
  return {};
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The entry to copy: the installed one beside this program's prefix, or one naming its path.
std::string EntryText(const std::string& exeDir) {
  const std::string installed = Read(DirectoryOfPath(exeDir) + "/share/applications/" + kEntryName);
  if (installed.find("[Desktop Entry]") != std::string::npos) return installed;
  std::string exec = exeDir + "/vaskor";
  std::string quoted = "\"";
  for (char c : exec) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return "[Desktop Entry]\nType=Application\nName=Vaskor\nName[ja]=ヴァスコア\n"
         "Comment=Shuts the computer down at a time, after a duration or at once\n"
         "Exec=" +
         quoted +
         "\nIcon=vaskor\nTerminal=false\n"
         "Categories=Utility;\n";
}

std::string Why(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace

bool LinuxSystem::StartsAtLogin() {
  const std::string folder = AutostartFolder();
  if (folder.empty()) return false;
  const std::string text = Read(folder + "/" + kEntryName);
  // An entry a desktop's own settings turned off stays, marked hidden.
  return text.find("[Desktop Entry]") != std::string::npos &&
         text.find("\nHidden=true") == std::string::npos;
}

bool LinuxSystem::SetStartAtLogin(bool on, std::string* why) {
  const std::string folder = AutostartFolder();
  if (folder.empty()) {
    if (why != nullptr) *why = "no home folder (HOME and XDG_CONFIG_HOME are not set)";
    return false;
  }
  const std::string path = folder + "/" + kEntryName;
  if (!on) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    if (why != nullptr) *why = Why(path, errno);
    return false;
  }
  // The folder and its parent (~/.config) as the user's own.
  const std::string parent = DirectoryOfPath(folder);
  if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
    if (why != nullptr) *why = Why(parent, errno);
    return false;
  }
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    if (why != nullptr) *why = Why(folder, errno);
    return false;
  }
  const std::string text = EntryText(ExecutableDirectory());
  const std::string temp = path + ".new";
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) {
    if (why != nullptr) *why = Why(path, errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const int writeError = errno;
  if (std::fclose(out) != 0 || !written) {
    unlink(temp.c_str());
    if (why != nullptr) *why = Why(path, written ? errno : writeError);
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    if (why != nullptr) *why = Why(path, error);
    return false;
  }
  return true;
}

}  // namespace vaskor::qt
