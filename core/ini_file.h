// The profile-string engine over a plain INI file, for systems without the Windows profile
// functions. It keeps the rules the settings store relies on; the choices it makes where
// those rules are silent are listed here (to be completed with the implementation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vaskor::ini {

// The value of key in section of the file at path, cut to bufferSize - 1 bytes, or
// defaultValue when the file, the section or the key is missing.
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t bufferSize,
                             const std::string& path);

// Stores value under key in section; nonzero on success, zero on failure, in which case the
// file keeps its previous content.
std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& path);

}  // namespace vaskor::ini
