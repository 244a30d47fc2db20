// The Linux entry: a Qt application, the Linux system services, the Qt forms toolkit, and the
// resident program on them. Settings live in VSK.INI beside the executable.
#include <QApplication>

#include <cstdlib>

#include "platform/qt/forms_qt.h"
#include "platform/qt/system_qt.h"
#include "platform/system.h"
#include "shell/ProgramModule.h"

int main(int argc, char** argv) {
  // Under Wayland Qt cannot place a window, so the corner button and the countdown would land
  // anywhere; through XWayland they stand where they belong. A platform the user chose stands.
  const auto given = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!given("QT_QPA_PLATFORM") && given("WAYLAND_DISPLAY") && given("DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  QApplication app(argc, argv);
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
