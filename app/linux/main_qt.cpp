// The Linux entry: a Qt application, the Linux system services, the Qt forms toolkit, and the
// resident program on them. Settings live in VSK.INI beside the executable.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/work_linux.h"
#include "platform/linux/system_linux.h"
#include "platform/qt/forms_qt.h"
#include "platform/system.h"
#include "shell/ProgramModule.h"
#include "vaskor_version.h"

namespace {

constexpr const char kUsage[] =
    "Usage: vaskor [--help | --version]\n"
    "A tray utility that shuts the computer down: at once, at a clock time or after a duration.\n"
    "Without an option it stays in the tray until 常駐終了 is chosen in its menu.\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n";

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

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt sees the command line: an option only asks a question and starts no copy,
  // and Qt would end the program before answering when there is no display.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::printf("vaskor %s\n", VASKOR_VERSION);
      return 0;
    }
    // A session manager restores the program with the session's id; Qt takes it.
    if (std::strcmp(arg, "-session") == 0 && i + 1 < argc) {
      ++i;
      continue;
    }
    std::fprintf(stderr, "vaskor: unknown %s '%s'\n", *arg == '-' ? "option" : "argument", arg);
    std::fputs(kUsage, stderr);
    return 2;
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
  vaskor::linux_work::LinuxWork work;
  vaskor::platform::InstallWork(&work);
  int result = 0;
  {
    vaskor::qt::QtToolkit toolkit;
    result = vaskor::RunProgram(toolkit);
  }
  vaskor::platform::InstallWork(nullptr);
  vaskor::platform::InstallSystem(nullptr);
  return result;
}
