// The Win32 work services (see work_win32.h).
#include "platform/win32/work_win32.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/handles_win32.h"
#include "platform/win32/own_processes_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/windows_api.h"
// After windows.h, which they need; iphlpapi's interface table after the socket headers.
// clang-format off
#include <tlhelp32.h>
#include <winioctl.h>
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
// clang-format on

namespace vaskor::win32 {
namespace {

template <class F>
F Function(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A DLL of the system folder, loaded once, never from the program's own.
HMODULE SystemModule(const wchar_t* file) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(folder, length) + L"\\" + file).c_str());
}

HMODULE Kernel32() { return GetModuleHandleW(L"kernel32.dll"); }

// One processor's times as NtQuerySystemInformation(SystemProcessorPerformanceInformation)
// gives them; the kernel time includes the idle time.
struct ProcessorTimes {
  LARGE_INTEGER idle, kernel, user, dpc, interrupt;
  ULONG interrupts;
};
constexpr ULONG kSystemProcessorPerformanceInformation = 8;
constexpr DWORD kLoopbackType = 24;  // IF_TYPE_SOFTWARE_LOOPBACK

struct Functions {
  using QueryImageName = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  using QuerySystem = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  using IfTable2 = DWORD(WINAPI*)(PMIB_IF_TABLE2*);
  using FreeTable = void(WINAPI*)(PVOID);
  using IfTable = DWORD(WINAPI*)(PMIB_IFTABLE, PULONG, BOOL);
  QueryImageName queryImageName = nullptr;
  QuerySystem querySystem = nullptr;
  IfTable2 ifTable2 = nullptr;
  FreeTable freeTable = nullptr;
  IfTable ifTable = nullptr;
};

const Functions& Loaded() {
  static const Functions functions = [] {
    Functions f;
    f.queryImageName =
        Function<Functions::QueryImageName>(Kernel32(), "QueryFullProcessImageNameW");
    f.querySystem = Function<Functions::QuerySystem>(GetModuleHandleW(L"ntdll.dll"),
                                                     "NtQuerySystemInformation");
    const HMODULE ip = SystemModule(L"iphlpapi.dll");
    f.ifTable2 = Function<Functions::IfTable2>(ip, "GetIfTable2");
    f.freeTable = Function<Functions::FreeTable>(ip, "FreeMibTable");
    f.ifTable = Function<Functions::IfTable>(ip, "GetIfTable");
    if (f.freeTable == nullptr) f.ifTable2 = nullptr;
    return f;
  }();
  return functions;
}

// The limited right where the system knows it (Vista on); older systems answer it with
// ERROR_INVALID_PARAMETER, the same code as for an id that names no process.
HANDLE OpenForQuery(DWORD id, DWORD rights) {
  HANDLE h = OpenProcess(rights | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (h == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    h = OpenProcess(rights | PROCESS_QUERY_INFORMATION, FALSE, id);
  }
  return h;
}

// The creation time in 100 ns units since 1601 (UTC): the key's start.
std::uint64_t StartOf(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The start as local clock seconds (core's ClockValue: seconds since 1970 on the local clock).
std::int64_t LocalSeconds(std::uint64_t start) {
  if (start == 0) return 0;
  FILETIME utc{static_cast<DWORD>(start), static_cast<DWORD>(start >> 32)}, local{};
  if (!FileTimeToLocalFileTime(&utc, &local)) return 0;
  const std::uint64_t t =
      (static_cast<std::uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  return static_cast<std::int64_t>(t / 10'000'000) - 11'644'473'600LL;
}

std::string ImageName(HANDLE process, const wchar_t* snapshotName) {
  if (Loaded().queryImageName) {
    wchar_t path[MAX_PATH * 2];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (Loaded().queryImageName(process, 0, path, &size) && size > 0) {
      std::wstring_view p(path, size);
      const std::size_t sep = p.find_last_of(L"\\/");
      return Narrow(sep == std::wstring_view::npos ? p : p.substr(sep + 1));
    }
  }
  return Narrow(snapshotName);
}

using Titles = std::vector<std::pair<DWORD, std::string>>;
const std::string* TitleOf(const Titles& titles, DWORD id) {
  for (const auto& [owner, title] : titles) {
    if (owner == id) return &title;
  }
  return nullptr;
}

// The title of each process's first visible top-level window without an owner.
BOOL CALLBACK NoteTitle(HWND hwnd, LPARAM param) {
  auto& titles = *reinterpret_cast<Titles*>(param);
  if (!IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER) != nullptr) return TRUE;
  DWORD id = 0;
  GetWindowThreadProcessId(hwnd, &id);
  if (TitleOf(titles, id) != nullptr) return TRUE;
  wchar_t text[256];
  const int length = GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
  if (length > 0) {
    titles.emplace_back(id, Narrow(std::wstring_view(text, static_cast<std::size_t>(length))));
  }
  return TRUE;
}

std::string Code(DWORD error) { return "Windows error " + std::to_string(error); }

class HandleWait : public platform::WatchedProcess {
 public:
  explicit HandleWait(HANDLE process) : m_process(process) {}
  bool Ended() override { return WaitForSingleObject(m_process.get(), 0) == WAIT_OBJECT_0; }

 private:
  UniqueKernelHandle m_process;
};

std::uint64_t Ticks(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

std::vector<platform::CpuTimes> ReadCpus() {
  std::vector<platform::CpuTimes> cpus;
  if (Loaded().querySystem) {
    ProcessorTimes times[64];
    ULONG got = 0;
    if (Loaded().querySystem(kSystemProcessorPerformanceInformation, times, sizeof times, &got) ==
        0) {
      for (ULONG i = 0; i < got / sizeof(ProcessorTimes); ++i) {
        const auto total = static_cast<std::uint64_t>(times[i].kernel.QuadPart) +
                           static_cast<std::uint64_t>(times[i].user.QuadPart);
        cpus.push_back({total - static_cast<std::uint64_t>(times[i].idle.QuadPart), total});
      }
      if (!cpus.empty()) return cpus;
    }
  }
  FILETIME idle{}, kernel{}, user{};
  if (GetSystemTimes(&idle, &kernel, &user)) {
    const std::uint64_t total = Ticks(kernel) + Ticks(user);
    cpus.push_back({total - Ticks(idle), total});
  }
  return cpus;
}

std::optional<std::uint64_t> ReadNetwork() {
  const Functions& f = Loaded();
  if (f.ifTable2) {
    PMIB_IF_TABLE2 table = nullptr;
    if (f.ifTable2(&table) == NO_ERROR && table != nullptr) {
      std::optional<std::uint64_t> sum;
      for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        if (row.Type == kLoopbackType) continue;
        sum = sum.value_or(0) + row.InOctets + row.OutOctets;
      }
      f.freeTable(table);
      return sum;
    }
  }
  if (f.ifTable == nullptr) return std::nullopt;
  // The older table's counters are 32-bit: a wrap reads as a counter gone back, which the
  // figures leave out rather than count.
  ULONG size = 0;
  if (f.ifTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return std::nullopt;
  }
  std::vector<unsigned char> buffer(size);
  auto* table = reinterpret_cast<PMIB_IFTABLE>(buffer.data());
  if (f.ifTable(table, &size, FALSE) != NO_ERROR) return std::nullopt;
  std::optional<std::uint64_t> sum;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_IFROW& row = table->table[i];
    if (row.dwType == kLoopbackType) continue;
    sum = sum.value_or(0) + row.dwInOctets + row.dwOutOctets;
  }
  return sum;
}

// Bytes read and written by every whole disk since the system started, from each disk's own
// performance counters (asked with no access to the disk's data, which any user may); none
// where no disk answers (Wine has no such counters). A disk is opened and closed each time,
// so that no handle keeps a removable one from being taken out.
std::optional<std::uint64_t> ReadDisks() {
  std::optional<std::uint64_t> sum;
  for (int i = 0; i < 16; ++i) {
    wchar_t name[32];
    wsprintfW(name, L"\\\\.\\PhysicalDrive%d", i);
    UniqueKernelHandle disk;
    *disk.put() = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (disk.get() == INVALID_HANDLE_VALUE) {
      disk.release();
      continue;  // numbers stay taken by disks that were removed: look further
    }
    DISK_PERFORMANCE counters{};
    DWORD got = 0;
    if (DeviceIoControl(disk.get(), IOCTL_DISK_PERFORMANCE, nullptr, 0, &counters,
                        sizeof counters, &got, nullptr) &&
        got >= sizeof counters) {
      sum = sum.value_or(0) + static_cast<std::uint64_t>(counters.BytesRead.QuadPart) +
            static_cast<std::uint64_t>(counters.BytesWritten.QuadPart);
    }
  }
  return sum;
}

}  // namespace

std::optional<std::vector<platform::ProcessEntry>> Win32Work::Processes() {
  UniqueKernelHandle snapshot;
  *snapshot.put() = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot.get() == INVALID_HANDLE_VALUE) {
    snapshot.release();
    return std::nullopt;
  }
  std::vector<PROCESSENTRY32W> running;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snapshot.get(), &e); more;
       more = Process32NextW(snapshot.get(), &e)) {
    running.push_back(e);
  }
  const std::vector<DWORD> own = SystemsOwn(running);
  const DWORD self = GetCurrentProcessId();
  DWORD session = 0;
  const bool sessions = ProcessIdToSessionId(self, &session) != 0;
  // This program's user never changes while it runs.
  static const std::optional<std::vector<BYTE>> user = UserOf(GetCurrentProcess());
  Titles titles;
  EnumWindows(&NoteTitle, reinterpret_cast<LPARAM>(&titles));
  std::vector<platform::ProcessEntry> list;
  for (const PROCESSENTRY32W& p : running) {
    if (p.th32ProcessID == self || p.th32ProcessID == 0 || std::find(own.begin(), own.end(), p.th32ProcessID) != own.end()) continue;
    DWORD theirs = 0;
    if (sessions && (!ProcessIdToSessionId(p.th32ProcessID, &theirs) || theirs != session)) {
      continue;
    }
    UniqueKernelHandle process(OpenForQuery(p.th32ProcessID, 0));
    if (!process) continue;  // the system's own, or another user's
    if (user && AnotherUsers(process.get(), *user)) continue;
    platform::ProcessEntry entry;
    entry.key = {p.th32ProcessID, StartOf(process.get())};
    entry.name = ImageName(process.get(), p.szExeFile);
    entry.started = LocalSeconds(entry.key.start);
    if (const std::string* title = TitleOf(titles, p.th32ProcessID)) entry.title = *title;
    list.push_back(std::move(entry));
  }
  return list;
}

platform::OpenedProcess Win32Work::Open(const platform::ProcessEntry& entry) {
  platform::OpenedProcess opened;
  UniqueKernelHandle process(OpenForQuery(entry.key.id, SYNCHRONIZE));
  if (!process) {
    const DWORD error = GetLastError();
    // An id that names no process is an invalid parameter to OpenProcess.
    opened.refusal = error == ERROR_INVALID_PARAMETER ? platform::WatchRefusal::Gone
                     : error == ERROR_ACCESS_DENIED   ? platform::WatchRefusal::NoAccess
                                                      : platform::WatchRefusal::Other;
    opened.detail = Code(error);
    return opened;
  }
  // Ended since the list (its handle kept by someone), or the id now another process's.
  if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
    opened.refusal = platform::WatchRefusal::Gone;
    opened.detail = "ended";
    return opened;
  }
  if (entry.key.start != 0 && StartOf(process.get()) != entry.key.start) {
    opened.refusal = platform::WatchRefusal::Gone;
    opened.detail = "another process has its id";
    return opened;
  }
  opened.process = std::make_unique<HandleWait>(process.release());
  return opened;
}

platform::WorkReadings Win32Work::Read() {
  platform::WorkReadings r;
  r.cpus = ReadCpus();
  r.networkBytes = ReadNetwork();
  r.diskBytes = ReadDisks();
  LASTINPUTINFO input{};
  input.cbSize = sizeof input;
  // Both in the 32-bit tick count: the difference is right across its wrap.
  if (GetLastInputInfo(&input)) r.idleMs = static_cast<DWORD>(GetTickCount() - input.dwTime);
  return r;
}

}  // namespace vaskor::win32
