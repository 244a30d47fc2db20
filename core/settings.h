// The settings store: "VSK.INI" beside the executable, read and written through the
// platform's profile-string functions. Nothing is cached: every read goes to the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vaskor {

inline constexpr const char* kSettingsFileName = "VSK.INI";
// The profile function is given a buffer of this many bytes, one of them for the NUL.
inline constexpr std::size_t kSettingBufferSize = 255;

// The settings file's folder (the program's own, unless the system chose another) with
// exactly one trailing separator.
std::string AppDirectory();
// The settings file.
std::string SettingsPath();
// The stored text (at most 254 bytes), or the empty text when anything is missing.
std::string ReadSetting(const std::string& section, const std::string& key);
// Nonzero on success, zero on failure (the file then keeps its previous content).
std::int32_t WriteSetting(const std::string& section, const std::string& key,
                          const std::string& value);
// Removes the key, and its section when no other key is left in it; nonzero on success (also
// when there was no such key), zero on failure.
std::int32_t DeleteSetting(const std::string& section, const std::string& key);

// Why the settings file cannot be read, in the user's words ("アクセスが拒否されました。"); empty
// when it can be read or when there is none (its defaults then stand rightly).
std::string SettingsReadFailure();
// Whether the settings file is there (readable or not).
bool SettingsFileExists();

struct SettingValue {
  std::string section, key;
  std::optional<std::string> value;  // none: the key is removed
};
// Writes (or removes) the values in order, all or none: when one write fails, the keys written
// before it get back what they held, and one that was not there is removed again, so that the file
// reads as it did. The failed write's result (zero), or nonzero when every value was written.
// partlyWritten (when given) is set when a value could not be put back: the file may then hold
// some of the new values beside the old ones.
std::int32_t WriteSettings(const std::vector<SettingValue>& values, bool* partlyWritten = nullptr);

}  // namespace vaskor
