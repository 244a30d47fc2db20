// vaskor.exe's entry point: installs the Win32 system services; with no command, makes the Win32
// forms toolkit and runs the resident program until its last window is gone; with one, hands it
// to the running copy and writes the answer to the console it was started from.
#include <string>
#include <vector>

#include "core/command_line.h"
#include "platform/system.h"
#include "platform/win32/forms_win32.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/work_win32.h"
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "shell/ProgramModule.h"
#include "shell/RemoteCommands.h"
#include "vaskor_version.h"

namespace {

// A GUI program has no console of its own: its output goes to the handles it was given (a
// pipe or a file), or else to the console of the program that started it.
void Write(DWORD which, const std::string& text) {
  if (text.empty()) return;
  HANDLE out = GetStdHandle(which);
  vaskor::win32::UniqueKernelHandle console;
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!attached) return;
    *console.put() = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (console.get() == INVALID_HANDLE_VALUE) {
      console.release();
      return;
    }
    out = console.get();
  }
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(out, &mode)) {
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    const std::wstring wide = vaskor::win32::Widen(crlf);
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

// after-exit refuses a process that is not there, as its dialog does.
bool PidExists(long long pid) {
  if (pid > 0xFFFFFFFFLL) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process != nullptr) {
    CloseHandle(process);
    return true;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
}

bool NameExists(const std::string& name) {
  vaskor::win32::UniqueKernelHandle snapshot;
  *snapshot.put() = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot.get() == INVALID_HANDLE_VALUE) {
    snapshot.release();
    return true;  // nothing can tell: not refused on a guess
  }
  const std::wstring wanted = vaskor::win32::Widen(name);
  const std::wstring withExe = wanted + L".exe";
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (lstrcmpiW(entry.szExeFile, wanted.c_str()) == 0 ||
        lstrcmpiW(entry.szExeFile, withExe.c_str()) == 0) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> Words() {
  std::vector<std::string> words;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return words;
  for (int i = 1; i < count; ++i) words.push_back(vaskor::win32::Narrow(argv[i]));
  LocalFree(argv);
  return words;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vaskor::win32::Win32System system;
  vaskor::platform::InstallSystem(&system);
  int result = 0;
  const std::vector<std::string> words = Words();
  if (words.empty()) {
    vaskor::win32::Win32Work work;
    vaskor::platform::InstallWork(&work);
    vaskor::win32::Win32Toolkit toolkit;
    result = vaskor::RunProgram(toolkit);
    vaskor::platform::InstallWork(nullptr);
  } else {
    const vaskor::CommandLineResult answer =
        vaskor::RunCommandLine(words, vaskor::ProcessQuery{&PidExists, &NameExists});
    Write(STD_OUTPUT_HANDLE, answer.out);
    Write(STD_ERROR_HANDLE, answer.err);
    result = answer.status;
  }
  vaskor::platform::InstallSystem(nullptr);
  return result;
}
