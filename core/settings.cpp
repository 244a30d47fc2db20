// The settings store: "VSK.INI" in the program's directory, through the installed system's
// profile-string functions. Each call goes to the file; nothing is remembered in between.
#include "core/settings.h"

#include <optional>

#include "platform/system.h"

namespace vaskor {
namespace {

// Enough for any value a line of the file holds, so that what is put back is the whole text.
constexpr std::size_t kWholeValueBuffer = 65536;

// The key's stored text, or nothing when the key is absent. The profile functions give the
// default for an absent key; a stored text cannot equal both of two different defaults.
std::optional<std::string> StoredValue(const std::string& section, const std::string& key) {
  platform::System& sys = platform::Sys();
  const std::string path = SettingsPath();
  for (const char* absent : {"\x01", "\x02"}) {
    std::string value = sys.GetProfileString(section, key, absent, kWholeValueBuffer, path);
    const auto nul = value.find('\0');
    if (nul != std::string::npos) value.resize(nul);
    if (value != absent) return value;
  }
  return std::nullopt;
}

}  // namespace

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

std::int32_t DeleteSetting(const std::string& section, const std::string& key) {
  return platform::Sys().DeleteProfileString(section, key, SettingsPath());
}

std::string SettingsReadFailure() {
  const platform::FileReadCheck check = platform::Sys().CheckReadable(SettingsPath());
  switch (check.kind) {
    case platform::FileReadKind::Readable:
    case platform::FileReadKind::Absent:
      return {};
    case platform::FileReadKind::Folder:
      return "同じ名前のフォルダーがあります。";
    case platform::FileReadKind::Denied:
      return "読み取りのアクセス許可がありません。";
    case platform::FileReadKind::Other:
      break;
  }
  std::string text = "ファイルを開けません。";
  if (!check.detail.empty()) text += "(" + check.detail + ")";
  return text;
}

bool SettingsFileExists() {
  return platform::Sys().CheckReadable(SettingsPath()).kind != platform::FileReadKind::Absent;
}

std::int32_t WriteSettings(const std::vector<SettingValue>& values, bool* partlyWritten) {
  if (partlyWritten != nullptr) *partlyWritten = false;
  std::vector<std::optional<std::string>> before;
  before.reserve(values.size());
  for (const SettingValue& v : values) before.push_back(StoredValue(v.section, v.key));
  std::int32_t result = 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SettingValue& v = values[i];
    result = v.value ? WriteSetting(v.section, v.key, *v.value) : DeleteSetting(v.section, v.key);
    if (result != 0) continue;
    // Last written first, so that a key given twice ends with what it held at the start. A
    // put-back that fails too leaves nothing more to do but to tell the user so.
    for (std::size_t j = i; j-- > 0;) {
      const std::int32_t back = before[j]
                                    ? WriteSetting(values[j].section, values[j].key, *before[j])
                                    : DeleteSetting(values[j].section, values[j].key);
      if (back == 0 && partlyWritten != nullptr) *partlyWritten = true;
    }
    return result;
  }
  return result;
}

}  // namespace vaskor
