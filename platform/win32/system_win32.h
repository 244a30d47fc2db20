// The Win32 system services: the local clock, the program's directory, the profile-string
// functions of kernel32, ExitWindowsEx with the shutdown privilege enabled first, sleep and
// hibernation through powrprof (loaded at run time), the registry, the shell, starting programs and
// file attributes. Texts are UTF-8 on this side; the ANSI calls get them in the system code page,
// the wide calls in UTF-16.
//
// Files that also need <windows.h> take it from windows_api.h, which takes back the macros
// that would rename these members.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "platform/system.h"
#include "platform/system_information.h"

namespace vaskor::win32 {

// ExitWindowsEx's words for a shutdown or restart: EWX_SHUTDOWN, with EWX_FORCE for the forced
// one; EWX_REBOOT; 0 for what is no shutdown.
std::uint32_t ExitWordsFor(platform::PowerRequest request);

// What a refused ExitWindowsEx means, from its last error: no right to it (1314, 5), a
// shutdown already under way or scheduled (1115, 1190), or another error; the code as detail.
platform::ExitRefusal ExitRefusalFor(std::uint32_t error);

// Enables SE_SHUTDOWN_NAME in this process's token. True when the privilege is now enabled;
// false when the token could not be opened or adjusted, or the privilege is not held.
bool EnableShutdownPrivilege();

// The power capabilities' sleep states (SYSTEM_POWER_CAPABILITIES), and whether they allow
// a sleep (S1, S2 or S3) or a hibernation (S4 with its file present).
struct SleepStates {
  bool s1, s2, s3, s4, hiberFilePresent;
};
bool SleepCapable(const SleepStates& states, platform::SleepKind kind);

// The folder part of a module's full path as Windows reports folders: no trailing
// separator, except at the root of a drive ("C:\prog.exe" gives "C:\").
std::wstring DirectoryOfModulePath(std::wstring_view modulePath);

// Counts a resume from sleep or hibernation that a window heard of (WM_POWERBROADCAST, sent
// to every top-level window).
void NoteResume();

// The name of the mutex that holds the one copy of the program for a user: in the session's
// own namespace ("Local\"), so that another session of the same user runs its own copy.
std::wstring SessionCopyMutexName(std::wstring_view user);

class Win32System : public platform::System, public platform::Registry {
 public:
  Win32System() = default;
  ~Win32System() override;
  Win32System(const Win32System&) = delete;
  Win32System& operator=(const Win32System&) = delete;

  // A named mutex of the session, created and kept open until the process ends. One that
  // exists already, or that this process may not open (the same user's copy running elevated),
  // is another copy's.
  platform::SessionCopy ClaimSessionCopy() override;
  // The command line through WM_COPYDATA to a hidden window of the running copy, of the same
  // user and session only (command_window_win32.cpp).
  void ServeCommands(platform::CommandServer server) override;
  platform::CommandReply SendCommand(const std::vector<std::string>& words) override;
  bool StartCopy(std::string* why) override;
  bool TakesWindowsForms() const override { return true; }
  // The value Vaskor under HKCU\Software\Microsoft\Windows\CurrentVersion\Run: the program's
  // quoted path (command_window_win32.cpp).
  bool StartsAtLogin() override;
  bool SetStartAtLogin(bool on, std::string* why) override;
  platform::LocalTime Now() override;
  // QueryUnbiasedInterruptTime, which leaves out the time asleep, found at run time so that
  // the program's imports stay what the oldest supported Windows has; GetTickCount, which
  // goes on in sleep, where it is missing.
  std::int64_t MonotonicMs() override;
  std::int64_t ElapsedMs() override;
  unsigned Resumes() override;
  std::string ExecutableDirectory() override;
  char PathSeparator() const override { return '\\'; }
  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& defaultValue, std::size_t bufferSize,
                               const std::string& path) override;
  std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override;
  std::int32_t DeleteProfileString(const std::string& section, const std::string& key,
                                   const std::string& path) override;
  // CreateFileW for reading, shared as the profile functions share it; a folder by its
  // attributes (CreateFileW only says "access denied" for one).
  platform::FileReadCheck CheckReadable(const std::string& path) override;
  // A shutdown or restart as ExitWindowsEx's words (kExitWordsFor), a sleep through
  // RequestSleep.
  std::int32_t RequestPower(platform::PowerRequest request,
                            const platform::ExitRefusalHandler& refused) override;
  // Enables the shutdown privilege, then calls ExitWindowsEx once with the words unchanged:
  // without the privilege every NT system refuses the request (error 1314).
  std::int32_t ExitWindows(std::uint32_t flags, std::uint32_t reserved,
                           const platform::ExitRefusalHandler& refused);
  // GetPwrCapabilities; no where powrprof or either of its two functions is missing.
  bool CanSleep(platform::SleepKind kind) override;
  // SetSuspendState(hibernate, FALSE, FALSE) with the shutdown privilege enabled first; its
  // failure is refused with the last error as for ExitWindowsEx, a missing powrprof is
  // NoService.
  std::int32_t RequestSleep(platform::SleepKind kind,
                            const platform::ExitRefusalHandler& refused);
  // The interface thread's execution state: ES_CONTINUOUS | ES_SYSTEM_REQUIRED while held
  // (the display may still turn off), ES_CONTINUOUS alone once let go. The state belongs to the
  // thread that set it, so both calls come from the interface thread.
  void KeepAwake(bool held, const std::string& reason) override;
  // Text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) come back converted from the system code
  // page to UTF-8, and *size counts the converted bytes; other types are raw. A value too
  // long for *size is one whose stored (code page) bytes are: a text that fits there but not
  // once converted comes back cut at a character and ended with its NUL.
  // The program SystemInformationProgram finds in this system's registry, started.
  bool OpenSystemInformation() override;
  // The registry, read only; texts converted from the system code page.
  std::int32_t RegOpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                          std::uint32_t access, std::uintptr_t* key) override;
  std::int32_t RegQueryValue(std::uintptr_t key, const std::string& valueName, std::uint32_t* type,
                             std::uint8_t* data, std::uint32_t* size) override;
  std::int32_t RegCloseKey(std::uintptr_t key) override;
  void ShellExecute(const std::string& operation, const std::string& file,
                    const std::string& parameters, const std::string& directory, int show) override;
  // The whole path is the program's file name, blanks and all; the program is not waited for.
  bool StartProgram(const std::string& path, int show) override;
  platform::FileInfo QueryFile(const std::string& path) override;
  std::string CurrentDirectory() override;

 private:
  bool m_keptAwake = false;
  void* m_sessionCopy = nullptr;  // the mutex's handle, while this process holds the claim
  std::shared_ptr<struct CommandWindow> m_commandWindow;  // while commands are served
};

// The command's words as WM_COPYDATA carries them, after the version word: UTF-8, each ended by
// a NUL; and back.
std::string PackWords(const std::vector<std::string>& words);
std::vector<std::string> UnpackWords(std::string_view packed);

// Whether the process is of this process's user and session: only those may hand the running
// copy a command, or take its answer.
bool SameUserAndSession(unsigned long pid);

}  // namespace vaskor::win32
