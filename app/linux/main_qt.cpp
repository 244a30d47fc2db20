// The Linux entry: a Qt application, the Linux system services, the Qt forms toolkit, and the
// resident program on them. Settings live in VSK.INI beside the executable.
#include <dirent.h>
#include <signal.h>

#include <QApplication>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "platform/linux/system_linux.h"
#include "platform/qt/forms_qt.h"
#include "platform/system.h"
#include "shell/ProgramModule.h"
#include "shell/RemoteCommands.h"
#include "vaskor_version.h"

namespace {

bool Given(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The variable that names the display Qt is about to open, for the line that says it failed.
const char* DisplayVariable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && std::strncmp(platform, "wayland", 7) == 0) {
    return "WAYLAND_DISPLAY";
  }
  return Given("DISPLAY") || !Given("WAYLAND_DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY";
}

// Qt ends a program whose display cannot be opened with a fatal message and an abort (a core
// dump and a paragraph about platform plugins). While the application is made, that message
// becomes one line and exit status 1; Qt's warnings of that moment are left out with it.
void FailOpeningDisplay(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) {
    return;
  }
  const char* variable = DisplayVariable();
  const char* value = std::getenv(variable);
  std::fprintf(stderr, "vaskor: cannot open the display %s=%s\n", variable,
               value != nullptr ? value : "");
  std::fflush(stderr);
  std::_Exit(1);
}

// after-exit refuses a process that is not there, as its dialog does.
bool PidExists(long long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line, '\n');
  return line;
}

// A process of that name: its command's name (as ps shows it, cut to 15 bytes) or the file
// name of the program it runs.
bool NameExists(const std::string& name) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return true;  // nothing can tell: not refused on a guess
  bool found = false;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    const std::string comm = FirstLine(dir + "/comm");
    std::string argv0 = FirstLine(dir + "/cmdline");
    argv0 = argv0.c_str();  // up to its NUL
    const std::size_t slash = argv0.rfind('/');
    if (slash != std::string::npos) argv0.erase(0, slash + 1);
    if (comm == name.substr(0, 15) || argv0 == name) {
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt sees the command line: a question or a command starts no copy of its own,
  // and Qt would end the program before answering when there is no display.
  std::vector<std::string> words(argv + 1, argv + argc);
  // A session manager restores the program with the session's id; Qt takes it.
  if (words.size() == 2 && words[0] == "-session") words.clear();
  const vaskor::ProcessQuery processes{&PidExists, &NameExists};
  const vaskor::Parsed parsed = vaskor::ParseCommandLine(words, false, processes);
  if (!parsed.command) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return vaskor::kExitBadInput;
  }
  if (parsed.command->verb == vaskor::Verb::Help) {
    std::fputs(vaskor::kUsageText, stdout);
    return 0;
  }
  if (parsed.command->verb == vaskor::Verb::Version) {
    std::printf("vaskor %s\n", VASKOR_VERSION);
    return 0;
  }
  if (parsed.command->verb != vaskor::Verb::Start) {
    // A command for the copy in the tray: the session bus, and no display.
    QCoreApplication app(argc, argv);
    vaskor::qt::LinuxSystem system;
    vaskor::platform::InstallSystem(&system);
    const vaskor::CommandLineResult result = vaskor::RunCommandLine(words, processes);
    vaskor::platform::InstallSystem(nullptr);
    std::fputs(result.out.c_str(), stdout);
    std::fputs(result.err.c_str(), stderr);
    return result.status;
  }
  if (!Given("QT_QPA_PLATFORM") && !Given("DISPLAY") && !Given("WAYLAND_DISPLAY")) {
    std::fputs("vaskor: no display: DISPLAY is not set (nor WAYLAND_DISPLAY)\n", stderr);
    return 1;
  }
  // Under Wayland Qt cannot place a window, so the corner button and the countdown would land
  // anywhere; through XWayland they stand where they belong. A platform the user chose stands.
  if (!Given("QT_QPA_PLATFORM") && Given("WAYLAND_DISPLAY") && Given("DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  const QtMessageHandler before = qInstallMessageHandler(FailOpeningDisplay);
  QApplication app(argc, argv);
  qInstallMessageHandler(before);
  QApplication::setApplicationName("Vaskor");
  vaskor::qt::LinuxSystem system;
  vaskor::platform::InstallSystem(&system);
  int result = 0;
  {
    vaskor::qt::QtToolkit toolkit;
    result = vaskor::RunProgram(toolkit);
  }
  vaskor::platform::InstallSystem(nullptr);
  return result;
}
