// The Win32 power requests: a shutdown or restart through ExitWindowsEx, sleep and hibernation
// through powrprof (loaded at run time), the refusals they give and the keep-awake hold (see
// system_win32.h).
#include <string>

#include "platform/win32/handles_win32.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

// The words of each request, as ExitWindowsEx knows them.
static_assert(EWX_SHUTDOWN == 1 && EWX_REBOOT == 2 && EWX_FORCE == 4);

namespace {

// Newer than MinGW's winerror.h.
constexpr DWORD kErrorShutdownIsScheduled = 1190;

}  // namespace

platform::ExitRefusal ExitRefusalFor(std::uint32_t error) {
  platform::ExitRefusalKind kind = platform::ExitRefusalKind::Other;
  switch (error) {
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_ACCESS_DENIED:
      kind = platform::ExitRefusalKind::NotPermitted;
      break;
    case ERROR_SHUTDOWN_IN_PROGRESS:
    case kErrorShutdownIsScheduled:
      kind = platform::ExitRefusalKind::InProgress;
      break;
    default:
      break;
  }
  // ExitWindowsEx asks nobody: a countdown may repeat it every second without bothering.
  return {kind, std::to_string(error), true};
}

bool EnableShutdownPrivilege() {
  UniqueKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
    return false;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool ok = LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
  if (ok) {
    // AdjustTokenPrivileges succeeds even when it enabled nothing; only the last error tells.
    SetLastError(ERROR_SUCCESS);
    ok = AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) &&
         GetLastError() != ERROR_NOT_ALL_ASSIGNED;
  }
  return ok;
}

std::uint32_t ExitWordsFor(platform::PowerRequest request) {
  switch (request) {
    case platform::PowerRequest::Shutdown:
      return EWX_SHUTDOWN;
    case platform::PowerRequest::ForcedShutdown:
      return EWX_SHUTDOWN | EWX_FORCE;
    case platform::PowerRequest::Restart:
      return EWX_REBOOT;
    case platform::PowerRequest::Sleep:
    case platform::PowerRequest::Hibernate:
      break;
  }
  return 0;
}

std::int32_t Win32System::RequestPower(platform::PowerRequest request,
                                       const platform::ExitRefusalHandler& refused) {
  switch (request) {
    case platform::PowerRequest::Sleep:
      return RequestSleep(platform::SleepKind::Sleep, refused);
    case platform::PowerRequest::Hibernate:
      return RequestSleep(platform::SleepKind::Hibernate, refused);
    default:
      return ExitWindows(ExitWordsFor(request), 0, refused);
  }
}

std::int32_t Win32System::ExitWindows(std::uint32_t flags, std::uint32_t reserved,
                                      const platform::ExitRefusalHandler& refused) {
  EnableShutdownPrivilege();
  if (ExitWindowsEx(flags, reserved)) return 1;
  const DWORD error = GetLastError();
  if (refused) refused(ExitRefusalFor(error));
  return 0;
}

namespace {

// powrprof is loaded when first needed, from the system folder: its functions stay out of the
// program's imports, and a system without them only loses the two actions.
struct PowerFunctions {
  using Capabilities = BOOLEAN(WINAPI*)(PSYSTEM_POWER_CAPABILITIES);
  using Suspend = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
  Capabilities capabilities = nullptr;
  Suspend suspend = nullptr;
};

const PowerFunctions& Powrprof() {
  static const PowerFunctions functions = [] {
    PowerFunctions f;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return f;
    const std::wstring path = std::wstring(folder, length) + L"\\powrprof.dll";
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) return f;
    f.capabilities = reinterpret_cast<PowerFunctions::Capabilities>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetPwrCapabilities")));
    f.suspend = reinterpret_cast<PowerFunctions::Suspend>(
        reinterpret_cast<void*>(GetProcAddress(module, "SetSuspendState")));
    return f;
  }();
  return functions;
}

}  // namespace

bool SleepCapable(const SleepStates& states, platform::SleepKind kind) {
  if (kind == platform::SleepKind::Hibernate) {
    // Hibernation turned off (powercfg /h off) removes the file: S4 alone does not do it.
    return states.s4 && states.hiberFilePresent;
  }
  return states.s1 || states.s2 || states.s3;
}

bool Win32System::CanSleep(platform::SleepKind kind) {
  const PowerFunctions& power = Powrprof();
  if (power.capabilities == nullptr || power.suspend == nullptr) return false;
  SYSTEM_POWER_CAPABILITIES capabilities{};
  if (!power.capabilities(&capabilities)) return false;
  const SYSTEM_POWER_CAPABILITIES& c = capabilities;
  return SleepCapable(
      {c.SystemS1 != 0, c.SystemS2 != 0, c.SystemS3 != 0, c.SystemS4 != 0, c.HiberFilePresent != 0},
      kind);
}

std::int32_t Win32System::RequestSleep(platform::SleepKind kind,
                                       const platform::ExitRefusalHandler& refused) {
  const PowerFunctions& power = Powrprof();
  if (power.suspend == nullptr) {
    if (refused) refused({platform::ExitRefusalKind::NoService, "powrprof.dll", true});
    return 0;
  }
  // As for ExitWindowsEx: without the privilege the request is refused (error 1314).
  EnableShutdownPrivilege();
  // It returns once the machine has woken again, or at once with its error. Wake-up events
  // stay enabled: a timer the user set to wake the machine still does.
  const BOOLEAN hibernate = kind == platform::SleepKind::Hibernate;
  if (power.suspend(hibernate, FALSE, FALSE)) return 1;
  const DWORD error = GetLastError();
  if (refused) refused(ExitRefusalFor(error));
  return 0;
}

void Win32System::KeepAwake(bool held, const std::string&) {
  if (held == m_keptAwake) return;
  m_keptAwake = held;
  SetThreadExecutionState(held ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED : ES_CONTINUOUS);
}

}  // namespace vaskor::win32
