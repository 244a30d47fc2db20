// The Win32 system services: the session copy, files, clocks, settings, the registry and
// starting programs (see system_win32.h). The power requests: power_win32.cpp.
#include "platform/win32/system_win32.h"

#include <algorithm>
#include <vector>

#include "core/shutdown.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

namespace {

HKEY AsHkey(std::uint32_t root) {
  // The predefined roots are sign-extended 32-bit values.
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A UTF-8 text cut to at most limit bytes at a character boundary and ended with a NUL, so
// that it stays a text.
std::string CutUtf8Text(std::string text, std::size_t limit) {
  if (limit == 0) return {};
  std::size_t end = limit - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  text.push_back('\0');
  return text;
}

}  // namespace

std::wstring SessionCopyMutexName(std::wstring_view user) {
  return L"Local\\Vaskor-" + std::wstring(user);
}

Win32System::~Win32System() {
  if (m_sessionCopy != nullptr) CloseHandle(m_sessionCopy);
}

platform::SessionCopy Win32System::ClaimSessionCopy() {
  if (m_sessionCopy != nullptr) return platform::SessionCopy::Only;
  wchar_t user[257] = {};  // UNLEN + 1
  DWORD size = 257;
  if (!GetUserNameW(user, &size)) user[0] = L'\0';  // the session's namespace still tells
  const std::wstring name = SessionCopyMutexName(user);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  const DWORD error = GetLastError();
  if (mutex == nullptr) {
    return error == ERROR_ACCESS_DENIED ? platform::SessionCopy::AnotherRunning
                                        : platform::SessionCopy::Only;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return platform::SessionCopy::AnotherRunning;
  }
  m_sessionCopy = mutex;
  return platform::SessionCopy::Only;
}

platform::FileReadCheck Win32System::CheckReadable(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {platform::FileReadKind::Folder, {}};
  }
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return {platform::FileReadKind::Readable, {}};
  }
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {platform::FileReadKind::Absent, {}};
    case ERROR_ACCESS_DENIED:
      return {platform::FileReadKind::Denied, {}};
    default:
      break;
  }
  return {platform::FileReadKind::Other, std::to_string(error)};
}

std::wstring DirectoryOfModulePath(std::wstring_view modulePath) {
  const auto sep = modulePath.find_last_of(L"\\/");
  if (sep == std::wstring_view::npos) return {};
  // "C:\prog.exe" and "\prog.exe": the folder is a root and keeps its separator.
  if (sep == 0 || (sep == 2 && modulePath[1] == L':')) {
    return std::wstring(modulePath.substr(0, sep + 1));
  }
  return std::wstring(modulePath.substr(0, sep));
}

platform::LocalTime Win32System::Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

namespace {
// Window messages and the tick run on the interface thread only.
unsigned g_resumes = 0;
}  // namespace

void NoteResume() { ++g_resumes; }

unsigned Win32System::Resumes() { return g_resumes; }

std::int64_t Win32System::MonotonicMs() {
  using Unbiased = BOOL(WINAPI*)(PULONGLONG);
  static const auto query = reinterpret_cast<Unbiased>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryUnbiasedInterruptTime")));
  ULONGLONG units = 0;  // 100 ns
  if (query && query(&units)) return static_cast<std::int64_t>(units / 10'000);
  // Its wrap after 49.7 days looks like one jump: at worst the confirmation's time is given
  // again.
  return static_cast<std::int64_t>(GetTickCount());
}

std::int64_t Win32System::ElapsedMs() {
  // The interrupt time counts the time asleep (QueryInterruptTime, Windows 10 on); so does the
  // tick count, at a coarser step.
  using Interrupt = VOID(WINAPI*)(PULONGLONG);
  using Ticks64 = ULONGLONG(WINAPI*)();
  static const auto interrupt = [] {
    HMODULE base = GetModuleHandleW(L"kernelbase.dll");
    return base ? reinterpret_cast<Interrupt>(
                      reinterpret_cast<void*>(GetProcAddress(base, "QueryInterruptTime")))
                : nullptr;
  }();
  static const auto ticks64 = reinterpret_cast<Ticks64>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
  if (interrupt) {
    ULONGLONG units = 0;  // 100 ns
    interrupt(&units);
    return static_cast<std::int64_t>(units / 10'000);
  }
  if (ticks64) return static_cast<std::int64_t>(ticks64());
  return static_cast<std::int64_t>(GetTickCount());
}

std::string Win32System::ExecutableDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      return Narrow(DirectoryOfModulePath(std::wstring_view(buffer.data(), length)));
    }
    buffer.resize(buffer.size() * 2);  // the path was cut
  }
}

std::string Win32System::GetProfileString(const std::string& section, const std::string& key,
                                          const std::string& defaultValue, std::size_t bufferSize,
                                          const std::string& path) {
  std::vector<char> buffer(bufferSize + 1, '\0');
  GetPrivateProfileStringA(ToAnsi(section).c_str(), ToAnsi(key).c_str(),
                           ToAnsi(defaultValue).c_str(), buffer.data(),
                           static_cast<DWORD>(bufferSize), ToAnsi(path).c_str());
  return FromAnsi(buffer.data());
}

std::int32_t Win32System::WriteProfileString(const std::string& section, const std::string& key,
                                             const std::string& value, const std::string& path) {
  return WritePrivateProfileStringA(ToAnsi(section).c_str(), ToAnsi(key).c_str(),
                                    ToAnsi(value).c_str(), ToAnsi(path).c_str())
             ? 1
             : 0;
}

std::int32_t Win32System::DeleteProfileString(const std::string& section, const std::string& key,
                                              const std::string& path) {
  const std::string name = ToAnsi(section);
  const std::string file = ToAnsi(path);
  if (!WritePrivateProfileStringA(name.c_str(), ToAnsi(key).c_str(), nullptr, file.c_str())) {
    return 0;
  }
  // The key's removal leaves its section's header; a section without keys goes as well, as
  // the other systems' engine does, so that a key put in a new section and taken out again
  // leaves the file as it was.
  char probe[4];
  if (GetPrivateProfileSectionA(name.c_str(), probe, sizeof probe, file.c_str()) != 0) return 1;
  return WritePrivateProfileStringA(name.c_str(), nullptr, nullptr, file.c_str()) ? 1 : 0;
}

bool Win32System::OpenSystemInformation() {
  const std::optional<std::string> program = platform::SystemInformationProgram(
      *this, [this](const std::string& path) { return QueryFile(path); });
  return program && StartProgram(*program, platform::kSwShowNormal);
}

std::int32_t Win32System::RegOpenKey(std::uint32_t root, const std::string& subKey,
                                     std::uint32_t options, std::uint32_t access,
                                     std::uintptr_t* key) {
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyExA(AsHkey(root), ToAnsi(subKey).c_str(), options, access, &opened);
  if (result == ERROR_SUCCESS) *key = reinterpret_cast<std::uintptr_t>(opened);
  return result;
}

std::int32_t Win32System::RegQueryValue(std::uintptr_t key, const std::string& valueName,
                                        std::uint32_t* type, std::uint8_t* data,
                                        std::uint32_t* size) {
  const HKEY hkey = reinterpret_cast<HKEY>(key);
  const std::string name = ToAnsi(valueName);
  DWORD valueType = 0;
  DWORD length = 0;
  LONG result = RegQueryValueExA(hkey, name.c_str(), nullptr, &valueType, nullptr, &length);
  if (result != ERROR_SUCCESS) return result;
  std::string bytes(length, '\0');
  // The value may grow between the two calls; ask again until it fits.
  for (;;) {
    length = static_cast<DWORD>(bytes.size());
    result = RegQueryValueExA(hkey, name.c_str(), nullptr, &valueType,
                              reinterpret_cast<BYTE*>(bytes.data()), &length);
    if (result != ERROR_MORE_DATA) break;
    bytes.resize(length);
  }
  if (result != ERROR_SUCCESS) return result;
  bytes.resize(length);
  // The caller's size is held against what the registry holds, as RegQueryValueExA would:
  // a text that fits there is read, even where its UTF-8 form is longer.
  const DWORD stored = length;
  const bool text = IsText(valueType);
  if (text) bytes = FromAnsi(bytes);

  if (type != nullptr) *type = valueType;
  if (size == nullptr) return data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  const auto converted = static_cast<std::uint32_t>(bytes.size());
  if (data == nullptr) {
    *size = converted;
    return ERROR_SUCCESS;
  }
  if (stored > *size) {
    *size = converted;
    return ERROR_MORE_DATA;
  }
  if (converted > *size) bytes = CutUtf8Text(bytes, *size);
  std::copy(bytes.begin(), bytes.end(), data);
  *size = static_cast<std::uint32_t>(bytes.size());
  return ERROR_SUCCESS;
}

std::int32_t Win32System::RegCloseKey(std::uintptr_t key) {
  return ::RegCloseKey(reinterpret_cast<HKEY>(key));
}

void Win32System::ShellExecute(const std::string& operation, const std::string& file,
                               const std::string& parameters, const std::string& directory,
                               int show) {
  ShellExecuteA(nullptr, ToAnsi(operation).c_str(), ToAnsi(file).c_str(),
                ToAnsi(parameters).c_str(), ToAnsi(directory).c_str(), show);
}

bool Win32System::StartProgram(const std::string& path, int show) {
  if (path.empty()) return false;
  const std::wstring application = Widen(path);
  // The application name fixes the file; the command line only repeats it as argv[0], quoted
  // so that a path with blanks stays one argument.
  std::wstring commandLine = L"\"" + application + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  // The program is not waited for: its handles are of no use here.
  const UniqueKernelHandle thread(process.hThread), started(process.hProcess);
  return true;
}

platform::FileInfo Win32System::QueryFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  return {true, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
          (attributes & FILE_ATTRIBUTE_HIDDEN) != 0, (attributes & FILE_ATTRIBUTE_SYSTEM) != 0};
}

std::string Win32System::CurrentDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring dir(length, L'\0');
  const DWORD copied = GetCurrentDirectoryW(length, dir.data());
  dir.resize(copied < length ? copied : 0);
  return Narrow(dir);
}

}  // namespace vaskor::win32
