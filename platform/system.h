// The system services seam: everything of the operating system that the core and the windows
// use, apart from the forms toolkit. A backend (Win32, Linux, or the tests' fake) implements
// System; app/ installs one at start, tests install their fake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

inline constexpr int kSwShowNormal = 1;

// Why the system did not take a shutdown or restart request.
enum class ExitRefusalKind {
  NotPermitted,  // no right to it, or the authorization was refused or cancelled
  Blocked,       // another program holds the shutdown off (an inhibitor)
  InProgress,    // a shutdown is already under way or scheduled
  NoService,     // nothing on the system's side to ask (no logind, no system bus)
  Pending,       // an earlier request has no answer yet; this one was not sent
  // Not asked: the settings file, which says how (ordinary or forced, or a sleep), is there and
  // cannot be read; guessed, the request could be one the user did not choose. detail: the
  // file and why.
  SettingsUnreadable,
  Other,
};

struct ExitRefusal {
  ExitRefusalKind kind = ExitRefusalKind::Other;
  std::string detail;     // the system's own code or error name ("1314", "...AccessDenied")
  bool mayRepeat = true;  // asking again bothers nobody (no prompt); a countdown repeats then
};

// Sleep (suspend to memory) and hibernation (suspend to disk).
enum class SleepKind { Sleep, Hibernate };

// What the program asks of the system's power: the ordinary shutdown (other programs may hold it
// off), the forced one (they may not), a restart, a sleep or a hibernation.
enum class PowerRequest { Shutdown, ForcedShutdown, Restart, Sleep, Hibernate };

// Told once of a refusal: before RequestPower returns, or later from the event loop.
using ExitRefusalHandler = std::function<void(const ExitRefusal&)>;

// What opening a file for reading found.
enum class FileReadKind {
  Readable,
  Absent,  // nothing at that path (its folder may be missing too)
  Folder,  // a folder stands there
  Denied,  // no permission to read it
  Other,   // another error; detail gives the system's code
};
struct FileReadCheck {
  FileReadKind kind = FileReadKind::Readable;
  std::string detail;  // the system's own code, where it gave one
};

// Whether this process may be the program of its user's session.
enum class SessionCopy {
  Only,            // it holds the session's one copy from now until it ends
  AnotherRunning,  // another copy of the program holds it
};

// What the running copy answers a command of the command line with: the exit status and the
// line the command line prints, and what follows once the answer is on its way (a request of
// the system, whose refusal may show a box: the caller is not held until it is answered).
struct CommandAnswer {
  int status = 0;
  std::string text;
  std::function<void()> then;
};
// The running copy's reading of a command line's words (UTF-8).
using CommandServer = std::function<CommandAnswer(const std::vector<std::string>& words)>;

enum class Delivery {
  Answered,  // the running copy answered: status and text are its
  NoCopy,    // no copy of the user's runs in this session
  Failed,    // one runs, or may, and could not be reached: text says why
};
struct CommandReply {
  Delivery delivery = Delivery::NoCopy;
  int status = 1;
  std::string text;
};

class System {
 public:
  virtual ~System() = default;

  // --- the command line and the running copy -------------------------------------------------
  // The running copy takes the commands of its user's session from now on (Linux: its interface
  // on the session bus; Windows: a hidden window that takes WM_COPYDATA from the same user and
  // session only). Where nothing can reach it, nothing happens.
  virtual void ServeCommands(CommandServer server) { (void)server; }
  // The plan changed (a command, the menu, its end): told to whoever listens (Linux: the
  // interface's Changed signal), with what Status would answer.
  virtual void PlanChanged(int status, const std::string& text) {
    (void)status;
    (void)text;
  }
  // Hands the words to the running copy of this user's session and waits for its answer.
  virtual CommandReply SendCommand(const std::vector<std::string>& words) {
    (void)words;
    return {};
  }
  // Starts a resident copy (as a plain start, with nothing of this process's output) and waits
  // until it takes commands; false with why when it did not come.
  virtual bool StartCopy(std::string* why) {
    if (why != nullptr) *why = "this system cannot start one";
    return false;
  }
  // The command line also takes the system's own forms (Windows: /s /r /h /t /a).
  virtual bool TakesWindowsForms() const { return false; }

  // --- the start at login ---------------------------------------------------------------------
  // Whether the program starts when the user logs in, as the system's own place says (Windows:
  // the Run key; Linux: the autostart folder).
  virtual bool StartsAtLogin() { return false; }
  // Makes it so, or undoes it; false with why when the system's place could not be written.
  virtual bool SetStartAtLogin(bool on, std::string* why) {
    (void)on;
    if (why != nullptr) *why = "this system has no start at login";
    return false;
  }

  // Claims the one copy of the program in this user's session for this process, held until the
  // process ends: a second copy would add a second tray icon and a second corner button.
  // Where nothing can tell (no place to hold the claim), Only: starting a second copy is
  // better than refusing to start at all.
  virtual SessionCopy ClaimSessionCopy() = 0;

  // The local clock.
  virtual LocalTime Now() = 0;
  // A clock in milliseconds from an arbitrary start that no clock setting moves and that stops
  // while the machine sleeps or hibernates: against Now it shows the jumps of the wall clock.
  virtual std::int64_t MonotonicMs() = 0;
  // A clock in milliseconds from an arbitrary start that no clock setting moves and that runs on
  // while the machine sleeps: real time elapsed, which a countdown set as a duration counts.
  virtual std::int64_t ElapsedMs() = 0;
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
  // Whether the shutdown modes have the NT limit to tell of ("NTでは使用不可" beside them in the
  // settings): the program asks for a shutdown without first taking the privilege that the NT
  // family of Windows wants for it. A system whose shutdown knows no such privilege has
  // nothing to tell.
  virtual bool HasNtShutdownLimit() const { return true; }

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
  // Opens the file at path for reading and closes it again: the profile functions read a file
  // that cannot be read as a missing one, and so give the defaults for it without a word.
  virtual FileReadCheck CheckReadable(const std::string& path) = 0;

  // Asks the system for a shutdown, a restart, a sleep or a hibernation now. Returns nonzero
  // when the system took the request or it is on its way, 0 when it was refused at once. Every
  // refusal is reported once to refused (when set): before this returns, or, where the system
  // answers later (logind), from the event loop. Where answers come later, a request made while
  // an earlier one has no answer is not sent: refused hears Pending at once.
  virtual std::int32_t RequestPower(PowerRequest request, const ExitRefusalHandler& refused) = 0;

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

  // While held, the system does not go to sleep when idle (the display may still turn off):
  // a countdown left running overnight must be awake at its target. Holding it again, or
  // letting go of what is not held, changes nothing. Where the system will not hold it, the
  // caller goes on as before and is not told: it has nothing to show the user for it. reason
  // is what the system's list of holds shows, where it has one.
  virtual void KeepAwake(bool held, const std::string& reason) = 0;

  // Starts the system's own information program, where it has one that can be found
  // (Windows: msinfo32, through the registry). False where there is none, or it did not start.
  virtual bool OpenSystemInformation() { return false; }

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
