// The tests' system services (see fake_system.h).
#include "platform/headless/fake_system.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/ini_file.h"

namespace vaskor::headless {
namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

FakeSystem::FakeSystem() : m_previous(platform::InstalledSystem()) {
  // Installed over another one, the previous one comes back afterwards.
  platform::InstallSystem(this);
}

FakeSystem::~FakeSystem() { platform::InstallSystem(m_previous); }

void FakeSystem::Advance(int seconds) {
  std::int64_t t = DaysFromCivil(m_now.year, m_now.month, m_now.day) * 86400 +
                   m_now.hour * 3600 + m_now.minute * 60 + m_now.second + seconds;
  std::int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
  std::int64_t rest = t - days * 86400;
  CivilFromDays(days, m_now.year, m_now.month, m_now.day);
  m_now.hour = static_cast<int>(rest / 3600);
  m_now.minute = static_cast<int>(rest / 60 % 60);
  m_now.second = static_cast<int>(rest % 60);
}

std::string FakeSystem::Fold(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void FakeSystem::SetRegistryValue(std::uint32_t root, const std::string& key,
                                  const std::string& name, std::uint32_t type,
                                  const std::string& data) {
  m_registry[std::to_string(root) + "\\" + Fold(key)][Fold(name)] = RegValue{type, data};
}

void FakeSystem::AddRegistryKey(std::uint32_t root, const std::string& key) {
  m_registry[std::to_string(root) + "\\" + Fold(key)];
}

std::string FakeSystem::GetProfileString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue,
                                         std::size_t bufferSize, const std::string& path) {
  return ini::GetProfileString(section, key, defaultValue, bufferSize, path);
}

std::int32_t FakeSystem::WriteProfileString(const std::string& section, const std::string& key,
                                            const std::string& value, const std::string& path) {
  std::int32_t result = ini::WriteProfileString(section, key, value, path);
  profileWrites.push_back({section, key, value, result});
  return result;
}

std::int32_t FakeSystem::ExitWindows(std::uint32_t flags, std::uint32_t reserved,
                                     const platform::ExitRefusalHandler& refused) {
  if (!m_pending.empty()) {
    exitCalls.push_back({flags, reserved, false});
    if (refused) refused({platform::ExitRefusalKind::Pending, "", true});
    return 0;
  }
  exitCalls.push_back({flags, reserved, true});
  if (!m_refusal) return 1;
  if (m_answersLater) {
    m_pending.push_back(refused);
    return 1;
  }
  if (refused) refused(*m_refusal);
  return 0;
}

int FakeSystem::AnswerExits() {
  std::vector<platform::ExitRefusalHandler> waiting;
  waiting.swap(m_pending);
  for (const auto& refused : waiting) {
    if (refused && m_refusal) refused(*m_refusal);
  }
  return static_cast<int>(waiting.size());
}

std::int32_t FakeSystem::RegOpenKey(std::uint32_t root, const std::string& subKey,
                                    std::uint32_t, std::uint32_t, std::uintptr_t* key) {
  auto it = m_registry.find(std::to_string(root) + "\\" + Fold(subKey));
  if (it == m_registry.end()) return platform::kErrorFileNotFound;
  *key = m_nextHandle++;
  m_handles[*key] = it->first;
  ++openKeys;
  return platform::kErrorSuccess;
}

std::int32_t FakeSystem::RegQueryValue(std::uintptr_t key, const std::string& valueName,
                                       std::uint32_t* type, std::uint8_t* data,
                                       std::uint32_t* size) {
  registryReads.push_back(valueName);
  auto h = m_handles.find(key);
  if (h == m_handles.end()) return 6;  // ERROR_INVALID_HANDLE
  const auto& values = m_registry[h->second];
  auto v = values.find(Fold(valueName));
  if (v == values.end()) return platform::kErrorFileNotFound;
  const std::uint32_t length = static_cast<std::uint32_t>(v->second.data.size());
  if (type != nullptr) *type = v->second.type;
  if (length > *size) {
    *size = length;
    return platform::kErrorMoreData;
  }
  std::memcpy(data, v->second.data.data(), length);
  *size = length;
  return platform::kErrorSuccess;
}

std::int32_t FakeSystem::RegCloseKey(std::uintptr_t key) {
  if (m_handles.erase(key) == 0) return 6;
  --openKeys;
  return platform::kErrorSuccess;
}

void FakeSystem::ShellExecute(const std::string& operation, const std::string& file,
                              const std::string& parameters, const std::string& directory,
                              int show) {
  shellCalls.push_back({operation, file, parameters, directory, show});
}

bool FakeSystem::StartProgram(const std::string& path, int show) {
  startCalls.push_back({path, show});
  return m_startResult && !path.empty();
}

platform::FileInfo FakeSystem::QueryFile(const std::string& path) {
  auto it = m_files.find(path);
  return it == m_files.end() ? platform::FileInfo{} : it->second;
}

}  // namespace vaskor::headless
