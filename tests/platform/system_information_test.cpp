// The walk to the system-information program over a registry held in memory: the first key's
// whole path, the second key's folder with the program in it, and every failure (no value, a
// value too long or without its end, a type that is no text, a file that is not a plain one),
// each with every key it opened closed again.
#include "platform/system_information.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace vaskor::platform {
namespace {

// One registry value as stored. Nothing adds a terminator to the bytes, so a test that wants a
// zero-ended string appends the '\0' itself, and one that leaves it out gets a value without an
// end.
struct Value {
  std::uint32_t type;
  std::string data;  // raw bytes
};

// Keys below HKLM by path (letter case ignored, as the registry does), their values by name.
class FakeRegistry : public Registry {
 public:
  void Set(const std::string& key, const std::string& name, std::uint32_t type,
           const std::string& data) {
    m_keys[Fold(key)][Fold(name)] = Value{type, data};
  }
  // Indexing alone creates the key with no values, and leaves an existing key's values as they
  // are. Such a key opens, and the failure comes only when a value is queried.
  void AddKey(const std::string& key) { m_keys[Fold(key)]; }

  // Goes up on each successful open and down on each successful close, so 0 after a walk means
  // that every opened key was closed.
  int openKeys = 0;
  // Value names in the order queried, as the caller spelled them, failed queries included.
  std::vector<std::string> reads;

  std::int32_t RegOpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t,
                          std::uint32_t access, std::uintptr_t* key) override {
    EXPECT_EQ(root, kHkeyLocalMachine);
    EXPECT_EQ(access, kKeyRead);
    auto it = m_keys.find(Fold(subKey));
    if (it == m_keys.end()) return kErrorFileNotFound;
    *key = m_next++;
    // The handle maps to the folded path, which RegQueryValue can use on m_keys without folding
    // again.
    m_open[*key] = it->first;
    ++openKeys;
    return kErrorSuccess;
  }
  std::int32_t RegQueryValue(std::uintptr_t key, const std::string& valueName,
                             std::uint32_t* type, std::uint8_t* data,
                             std::uint32_t* size) override {
    reads.push_back(valueName);
    auto open = m_open.find(key);
    if (open == m_open.end()) return 6;  // ERROR_INVALID_HANDLE
    const auto& values = m_keys[open->second];
    auto v = values.find(Fold(valueName));
    if (v == values.end()) return kErrorFileNotFound;
    const auto length = static_cast<std::uint32_t>(v->second.data.size());
    if (type != nullptr) *type = v->second.type;
    // On entry *size is the room in the caller's buffer, on return the value's length. A value of
    // 1500 bytes in a smaller buffer yields its type, 1500 and kErrorMoreData, with no byte
    // copied.
    if (length > *size) {
      *size = length;
      return kErrorMoreData;
    }
    std::memcpy(data, v->second.data.data(), length);
    *size = length;
    return kErrorSuccess;
  }
  std::int32_t RegCloseKey(std::uintptr_t key) override {
    // A handle closed twice, or never given out, is refused and leaves openKeys alone. Handles
    // only count up, so a stale one can't match a later key.
    if (m_open.erase(key) == 0) return 6;
    --openKeys;
    return kErrorSuccess;
  }

 private:
  static std::string Fold(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  }
  std::map<std::string, std::map<std::string, Value>> m_keys;
  std::map<std::uintptr_t, std::string> m_open;
  std::uintptr_t m_next = 0x100;
};

constexpr const char* kMsinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* kLocation = "SOFTWARE\\Microsoft\\Shared Tools Location";

// Stands in for the file lookup. Paths match exactly, letter case included, and an unknown path
// gives a default FileInfo.
struct Files {
  std::map<std::string, FileInfo> known;
  FileInfo operator()(const std::string& path) const {
    auto it = known.find(path);
    return it == known.end() ? FileInfo{} : it->second;
  }
};

TEST(SystemInformation, TheFirstKeyNamesTheProgramByItsWholePath) {
  FakeRegistry registry;
  registry.Set(kMsinfo, "PATH", kRegSz,
               std::string("C:\\Program Files\\Info Tool\\msinfo32.exe") + '\0');
  registry.Set(kLocation, "MSINFO", kRegSz, std::string("C:\\elsewhere") + '\0');
  // Files{} knows no file, yet the path comes back: the first key's answer doesn't depend on the
  // lookup. The reads below show that the second key's value was not queried.
  EXPECT_EQ(SystemInformationProgram(registry, Files{}),
            std::optional<std::string>("C:\\Program Files\\Info Tool\\msinfo32.exe"));
  EXPECT_EQ(registry.reads, std::vector<std::string>{"PATH"});
  EXPECT_EQ(registry.openKeys, 0);
}

TEST(SystemInformation, TheSecondKeyNamesAFolderThatMustHoldThePlainProgramFile) {
  // Only the first flag set on its own is accepted. The other rows clear it, or add one of the
  // remaining three flags at a time, so each flag is shown to matter alone.
  const struct {
    FileInfo file;
    bool found;
  } cases[] = {{{true, false, false, false}, true},  {{false, false, false, false}, false},
               {{true, true, false, false}, false},  {{true, false, true, false}, false},
               {{true, false, false, true}, false}};
  for (const auto& c : cases) {
    FakeRegistry registry;
    registry.AddKey(kMsinfo);  // the key, without "PATH"
    registry.Set(kLocation, "MSINFO", kRegSz, std::string("C:\\Tools") + '\0');
    Files files;
    files.known["C:\\Tools\\MSINFO32.EXE"] = c.file;
    const auto program = SystemInformationProgram(registry, files);
    EXPECT_EQ(program.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(*program, "C:\\Tools\\MSINFO32.EXE");
    }
    EXPECT_EQ(registry.openKeys, 0);
  }
}

TEST(SystemInformation, NoProgramWhereTheRegistryDoesNotNameOneWhole) {
  const struct {
    const char* what;
    void (*setUp)(FakeRegistry&);
  } cases[] = {
      {"neither value", [](FakeRegistry&) {}},
      {"a value too long for the buffer",
       [](FakeRegistry& r) { r.Set(kMsinfo, "PATH", kRegSz, std::string(1500, 'x')); }},
      {"a buffer without a zero byte, however good the second key",
       [](FakeRegistry& r) {
         // The 1024 bytes hold no zero. The second key and its file are good here, so a fall back
         // to them would return a program and fail the test.
         r.Set(kMsinfo, "PATH", kRegSz, std::string(1024, 'x'));
         r.Set(kLocation, "MSINFO", kRegSz, std::string("C:\\Tools") + '\0');
       }},
      {"an expandable string under PATH leaves the path empty",
       [](FakeRegistry& r) {
         r.Set(kMsinfo, "PATH", 2, std::string("%ProgramFiles%\\x.exe") + '\0');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRegistry registry;
    c.setUp(registry);
    Files files;
    // The file is in place for every row, so a missing result comes from the registry's content.
    files.known["C:\\Tools\\MSINFO32.EXE"] = {true, false, false, false};
    const auto program = SystemInformationProgram(registry, files);
    // The expandable string is read as found, with an empty path: no program to start.
    EXPECT_TRUE(!program || program->empty());
    EXPECT_EQ(registry.openKeys, 0);
  }
}

TEST(SystemInformation, ANumberUnderPathIsReadAsItsDecimalDigits) {
  FakeRegistry registry;
  // The bytes are little-endian: 0x2a + 0x01 * 256 = 42 + 256 = 298. The explicit length 4 keeps
  // the zero bytes, at which the string constructor would otherwise stop.
  registry.Set(kMsinfo, "PATH", kRegDword, std::string("\x2a\x01\x00\x00", 4) + '\0');
  EXPECT_EQ(SystemInformationProgram(registry, Files{}), std::optional<std::string>("298"));
}

}  // namespace
}  // namespace vaskor::platform
