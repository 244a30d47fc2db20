// The settings store: "VSK.INI" in the program's directory, through the installed system's
// profile-string functions. Each call goes to the file; nothing is remembered in between.
#include "core/settings.h"

#include "platform/system.h"

namespace vaskor {
namespace {}  // namespace

std::string SettingsPath() { return AppDirectory() + kSettingsFileName; }

std::string AppDirectory() {
  platform::System& sys = platform::Sys();
  std::string dir = sys.SettingsDirectory();
  const char separator = sys.PathSeparator();
  // A drive root ("C:\") is reported with its separator already; it keeps just that one.
  if (dir.empty() || dir.back() != separator) dir += separator;
  return dir;
}

std::string ReadSetting(const std::string& section, const std::string& key) {
  std::string value =
      platform::Sys().GetProfileString(section, key, "", kSettingBufferSize, SettingsPath());
  const auto nul = value.find('\0');
  if (nul != std::string::npos) value.resize(nul);
  return value;
}

std::int32_t WriteSetting(const std::string& section, const std::string& key,
                          const std::string& value) {
  return platform::Sys().WriteProfileString(section, key, value, SettingsPath());
}

}  // namespace vaskor
