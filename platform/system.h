// The system services seam: everything of the operating system that the core and the windows
// use, apart from the forms toolkit. A backend (Win32, Linux, or the tests' fake) implements
// System; app/ installs one at start, tests install their fake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vaskor::platform {

// Local wall-clock date and time, to the second (the fraction already dropped).
struct LocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

// What a file-attribute query found at a path.
struct FileInfo {
  bool exists = false;
  bool directory = false;
  bool hidden = false;
  bool system = false;
};

// Registry roots and access, with their Win32 values.
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;
inline constexpr std::uint32_t kKeyRead = 0x20019u;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::int32_t kErrorSuccess = 0;
inline constexpr std::int32_t kErrorFileNotFound = 2;
inline constexpr std::int32_t kErrorMoreData = 234;

inline constexpr int kSwShowNormal = 1;

// Why the system did not take a shutdown or restart request.
enum class ExitRefusalKind {
  NotPermitted,  // no right to it, or the authorization was refused or cancelled
  Blocked,       // another program holds the shutdown off (an inhibitor)
  InProgress,    // a shutdown is already under way or scheduled
  NoService,     // nothing on the system's side to ask (no logind, no system bus)
  Pending,       // an earlier request has no answer yet; this one was not sent
  Other,
};

struct ExitRefusal {
  ExitRefusalKind kind = ExitRefusalKind::Other;
  std::string detail;     // the system's own code or error name ("1314", "...AccessDenied")
  bool mayRepeat = true;  // asking again bothers nobody (no prompt); a countdown repeats then
};

// Sleep (suspend to memory) and hibernation (suspend to disk).
enum class SleepKind { Sleep, Hibernate };

// Told once of a refusal: before ExitWindows returns, or later from the event loop.
using ExitRefusalHandler = std::function<void(const ExitRefusal&)>;

class System {
 public:
  virtual ~System() = default;

  // The local clock.
  virtual LocalTime Now() = 0;
  // A clock in milliseconds from an arbitrary start that no clock setting moves and that stops
  // while the machine sleeps or hibernates: against Now it shows the jumps of the wall clock.
  virtual std::int64_t MonotonicMs() = 0;
  // A count that goes up each time the system says it resumed from sleep or hibernation (one
  // resume may count more than once, told to each window): a countdown compares it between
  // its ticks.
  virtual unsigned Resumes() = 0;

  // The folder that holds the program's executable, as the system reports it: no trailing
  // separator, except at the root of a drive ("C:\").
  virtual std::string ExecutableDirectory() = 0;
  // The folder of the settings file, as ExecutableDirectory reports a folder: the program's
  // own. A system whose installed programs live where their users cannot write may choose the
  // user's configuration folder instead; that folder is made by the first write.
  virtual std::string SettingsDirectory() { return ExecutableDirectory(); }
  virtual char PathSeparator() const = 0;
  // The name the windows give the system they shut down ("Windowsの終了"): Windows by default;
  // a system that its users know by no one name calls itself the computer.
  virtual std::string SystemName() const { return "Windows"; }

  // The profile-string pair (GetPrivateProfileStringA / WritePrivateProfileStringA): the
  // value, as the platform copies it into a buffer of bufferSize bytes (so at most
  // bufferSize - 1 bytes), or the default; and a write whose result is nonzero on success.
  virtual std::string GetProfileString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue, std::size_t bufferSize,
                                       const std::string& path) = 0;
  virtual std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                          const std::string& value, const std::string& path) = 0;
  // The profile write without a value (WritePrivateProfileStringA with a null string): the key
  // goes, and its section goes with it when no key is left in it. Nonzero on success, the
  // key being absent already included.
  virtual std::int32_t DeleteProfileString(const std::string& section, const std::string& key,
                                           const std::string& path) = 0;

  // ExitWindowsEx: the flag word and the reserved word, passed through unchanged. Returns
  // nonzero when the system took the request or it is on its way, 0 when it was refused at
  // once. Every refusal is reported once to refused (when set): before this returns, or, where
  // the system answers later (logind), from the event loop. Where answers come later, a request
  // made while an earlier one has no answer is not sent: refused hears Pending at once.
  virtual std::int32_t ExitWindows(std::uint32_t flags, std::uint32_t reserved,
                                   const ExitRefusalHandler& refused) = 0;

  // Whether the system can sleep or hibernate here (its power capabilities; for logind CanSuspend /
  // CanHibernate answering "yes" or "challenge"), as it last said: never waits for the system,
  // since a menu about to open asks. A system that cannot tell, or has not answered yet, says no.
  virtual bool CanSleep(SleepKind) { return false; }
  // Asks the system again whether it can sleep or hibernate, without waiting. Where the answers
  // come later (logind, which may ask polkit), CanSleep gives the new ones once they are in, and
  // the watcher hears of each answer that changed what CanSleep says, from the event loop; the
  // system also asks again by itself after a resume. Where CanSleep asks the system each time,
  // this does nothing and the watcher is never called.
  virtual void AskSleepAbility() {}
  // The one function told of a changed answer (see AskSleepAbility); empty for none.
  virtual void WatchSleepAbility(std::function<void()> changed) { (void)changed; }
  // Asks the system to sleep or hibernate now. Returns nonzero when the system took the
  // request or it is on its way, 0 when it was refused at once; every refusal is reported once
  // to refused, as for ExitWindows (Pending included, where answers come later).
  virtual std::int32_t RequestSleep(SleepKind, const ExitRefusalHandler& refused) {
    if (refused) refused(ExitRefusal{ExitRefusalKind::NoService, {}, true});
    return 0;
  }

  // While held, the system does not go to sleep when idle (the display may still turn off):
  // a countdown left running overnight must be awake at its target. Holding it again, or
  // letting go of what is not held, changes nothing. Where the system will not hold it, the
  // caller goes on as before and is not told: it has nothing to show the user for it.
  virtual void KeepAwake(bool held) = 0;

  // The registry, read only (RegOpenKeyExA / RegQueryValueExA / RegCloseKey). Results are
  // Win32 error codes, 0 on success. QueryValue copies at most *size bytes into data and sets
  // *size to the value's length and *type to its type.
  virtual std::int32_t RegOpenKey(std::uint32_t root, const std::string& subKey,
                                  std::uint32_t options, std::uint32_t access,
                                  std::uintptr_t* key) = 0;
  virtual std::int32_t RegQueryValue(std::uintptr_t key, const std::string& valueName,
                                     std::uint32_t* type, std::uint8_t* data,
                                     std::uint32_t* size) = 0;
  virtual std::int32_t RegCloseKey(std::uintptr_t key) = 0;

  // ShellExecuteA(no owner, operation, file, parameters, directory, show).
  virtual void ShellExecute(const std::string& operation, const std::string& file,
                            const std::string& parameters, const std::string& directory,
                            int show) = 0;
  // Starts the program whose file is path (the whole text is the file name), without waiting.
  virtual bool StartProgram(const std::string& path, int show) = 0;
  virtual FileInfo QueryFile(const std::string& path) = 0;
  virtual std::string CurrentDirectory() = 0;
};

// The installed services. Installing nullptr leaves none; using them then is a programming
// error that aborts.
System& Sys();
void InstallSystem(System* system);
System* InstalledSystem();

}  // namespace vaskor::platform
