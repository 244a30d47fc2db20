// Where the system keeps its own information program: the registry's read calls as a seam of
// their own (RegOpenKeyExA / RegQueryValueExA / RegCloseKey), and the walk that finds the
// program through them. Only the Windows backend has a registry; the walk is plain C++ so that
// its rules are tested without one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/system.h"

namespace vaskor::platform {

// Registry roots and access, with their Win32 values.
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;
inline constexpr std::uint32_t kKeyRead = 0x20019u;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::int32_t kErrorSuccess = 0;
inline constexpr std::int32_t kErrorFileNotFound = 2;
inline constexpr std::int32_t kErrorMoreData = 234;

// The registry, read only. Results are Win32 error codes, 0 on success. QueryValue copies at
// most *size bytes into data and sets *size to the value's length and *type to its type.
class Registry {
 public:
  virtual ~Registry() = default;
  virtual std::int32_t RegOpenKey(std::uint32_t root, const std::string& subKey,
                                  std::uint32_t options, std::uint32_t access,
                                  std::uintptr_t* key) = 0;
  virtual std::int32_t RegQueryValue(std::uintptr_t key, const std::string& valueName,
                                     std::uint32_t* type, std::uint8_t* data,
                                     std::uint32_t* size) = 0;
  virtual std::int32_t RegCloseKey(std::uintptr_t key) = 0;
};

// The file of the system-information program: HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO
// "PATH", else the folder under ...\Shared Tools Location "MSINFO" with MSINFO32.EXE in it,
// which must be a plain file (not a folder, hidden or a system file). Nothing when neither
// names it, a value does not fit 1,024 bytes with its end, or the file is not there. Every key
// opened is closed.
std::optional<std::string> SystemInformationProgram(
    Registry& registry, const std::function<FileInfo(const std::string&)>& queryFile);

}  // namespace vaskor::platform
