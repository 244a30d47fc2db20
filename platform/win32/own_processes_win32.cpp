// Which running processes are the system's own (see own_processes_win32.h).
#include "platform/win32/own_processes_win32.h"

#include <algorithm>

#include "platform/win32/handles_win32.h"

namespace vaskor::win32 {
namespace {

bool Holds(const std::vector<DWORD>& ids, DWORD id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The processes of running services, whichever session and user they run in (Wine runs its
// own in the user's session, in the user's name); the per-user services' kinds where the
// system knows them.
std::vector<DWORD> ServiceProcesses() {
  std::vector<DWORD> hosts;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE);
  if (manager == nullptr) return hosts;
  constexpr DWORD kUserServices = 0x40 | 0x80;  // SERVICE_USER_SERVICE, _USERSERVICE_INSTANCE
  std::vector<BYTE> buffer;
  for (DWORD kinds : {SERVICE_WIN32 | kUserServices, DWORD{SERVICE_WIN32}}) {
    DWORD needed = 0, count = 0, resume = 0;
    BOOL got = FALSE;
    for (int tries = 0; tries < 3 && !got; ++tries) {
      resume = 0;
      got = EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, kinds, SERVICE_ACTIVE,
                                  buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                                  &count, &resume, nullptr);
      if (!got && GetLastError() != ERROR_MORE_DATA) break;
      if (!got) buffer.resize(needed + 4096);
    }
    if (!got) {
      if (GetLastError() == ERROR_INVALID_PARAMETER) continue;  // kinds an older system lacks
      break;
    }
    const auto* services = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const DWORD id = services[i].ServiceStatusProcess.dwProcessId;
      if (id != 0 && !Holds(hosts, id)) hosts.push_back(id);
    }
    break;
  }
  CloseServiceHandle(manager);
  return hosts;
}

// The service processes with the service control manager, which started every one of them,
// and whatever else it started since. The manager is asked again every ten seconds only
// (under Wine an answer takes some 8 ms, and the list is read each second); a service started
// meanwhile is known as a process the manager started.
std::vector<DWORD> ServiceHosts(const std::vector<PROCESSENTRY32W>& running) {
  static std::vector<DWORD> asked;
  static ULONGLONG askedAt = 0;
  const ULONGLONG now = GetTickCount64();
  if (askedAt == 0 || now - askedAt >= 10'000) {
    asked = ServiceProcesses();
    askedAt = now;
  }
  std::vector<DWORD> hosts = asked;
  std::vector<DWORD> managers;  // the parents of the services
  for (const PROCESSENTRY32W& p : running) {
    if (Holds(asked, p.th32ProcessID) && p.th32ParentProcessID != 0 &&
        !Holds(managers, p.th32ParentProcessID)) {
      managers.push_back(p.th32ParentProcessID);
    }
  }
  for (const PROCESSENTRY32W& p : running) {
    if (Holds(managers, p.th32ParentProcessID) && !Holds(hosts, p.th32ProcessID)) {
      hosts.push_back(p.th32ProcessID);
    }
  }
  for (DWORD manager : managers) {
    if (!Holds(hosts, manager)) hosts.push_back(manager);
  }
  return hosts;
}

}  // namespace

// What the system runs for itself: the services with their control manager, and the
// processes of the desktop's and the shell's windows (on Windows the shell; under Wine its
// desktop process too). Nobody waits for those to end: a copy the shell makes ends with the
// shell, never.
std::vector<DWORD> SystemsOwn(const std::vector<PROCESSENTRY32W>& running) {
  std::vector<DWORD> own = ServiceHosts(running);
  for (HWND window : {GetShellWindow(), GetDesktopWindow()}) {
    DWORD id = 0;
    if (window != nullptr && GetWindowThreadProcessId(window, &id) != 0 && id != 0 &&
        id != GetCurrentProcessId() && !Holds(own, id)) {
      own.push_back(id);
    }
  }
  return own;
}

// The user a process runs as, from its token; none when the token may not be read.
std::optional<std::vector<BYTE>> UserOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  UniqueKernelHandle held(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> user(size);
  if (!GetTokenInformation(token, TokenUser, user.data(), size, &size)) return std::nullopt;
  return user;
}

// Whether the process runs as another user (the system's accounts among them). A token this
// user may not read says nothing: an elevated program of the user's own has one.
bool AnotherUsers(HANDLE process, const std::vector<BYTE>& user) {
  const std::optional<std::vector<BYTE>> theirs = UserOf(process);
  if (!theirs) return false;
  return !EqualSid(reinterpret_cast<const TOKEN_USER*>(theirs->data())->User.Sid,
                   reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
}

}  // namespace vaskor::win32
