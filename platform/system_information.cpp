// The walk to the system-information program through the registry.
#include "platform/system_information.h"

#include <algorithm>
#include <vector>

namespace vaskor::platform {
namespace {

constexpr std::uint32_t kBufferSize = 1024;

// A value of a key: false when the key or the value is missing; broken when the value filled
// the whole buffer without its terminating zero.
bool GetKeyValue(Registry& registry, std::uint32_t keyRoot, const std::string& keyName,
                 const std::string& subKeyRef, std::string& keyVal, bool& broken) {
  std::uintptr_t key = 0;
  if (registry.RegOpenKey(keyRoot, keyName, 0, kKeyRead, &key) != kErrorSuccess) {
    keyVal.clear();
    return false;
  }
  std::vector<std::uint8_t> buffer(kBufferSize, 0);
  std::uint32_t size = kBufferSize;
  std::uint32_t type = 0;
  const bool read =
      registry.RegQueryValue(key, subKeyRef, &type, buffer.data(), &size) == kErrorSuccess;
  // The buffer starts zeroed, so a shorter value stored without its terminator ends at the first
  // byte left unwritten; only a value that fills all 1,024 bytes has no zero to find.
  auto zero = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
  if (read && zero == buffer.end()) broken = true;
  if (!read || broken) {
    keyVal.clear();
    registry.RegCloseKey(key);
    return false;
  }
  const std::string text(buffer.begin(), zero);
  if (type == kRegSz) {
    keyVal = text;
  } else if (type == kRegDword) {
    std::uint32_t value = 0;
    // Builds the number from the highest byte down, the first byte being the lowest: the bytes 10
    // 01 00 00 (hex) give 0x0110 and so the text "272".
    for (std::uint32_t i = std::min<std::uint32_t>(size, 4); i-- > 0;)
      value = value << 8 | buffer[i];
    keyVal = std::to_string(value);
  }
  registry.RegCloseKey(key);
  return true;
}

}  // namespace

std::optional<std::string> SystemInformationProgram(
    Registry& registry, const std::function<FileInfo(const std::string&)>& queryFile) {
  std::string path;
  bool broken = false;
  bool found = GetKeyValue(registry, kHkeyLocalMachine,
                           "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path, broken);
  // Only a missing first value leads on to the second place; a broken one ends the search with
  // nothing.
  if (!found && !broken) {
    found = GetKeyValue(registry, kHkeyLocalMachine,
                        "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", path, broken);
    if (found) {
      const std::string file = path + "\\MSINFO32.EXE";
      const FileInfo info = queryFile(file);
      // The second value names just a folder, so the file built from it is checked through
      // queryFile. path takes the file's name either way, but is returned only when found holds.
      found = info.exists && !info.directory && !info.hidden && !info.system;
      path = file;
    }
  }
  if (!found || broken) return std::nullopt;
  return path;
}

}  // namespace vaskor::platform
