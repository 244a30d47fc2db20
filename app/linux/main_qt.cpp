// The Linux entry: a Qt application, the Linux system services, the Qt forms toolkit, and the
// resident program on them. Settings live in VSK.INI beside the executable.
#include <QApplication>

#include "platform/qt/forms_qt.h"
#include "platform/qt/system_qt.h"
#include "platform/system.h"
#include "shell/ProgramModule.h"

int main(int argc, char** argv) {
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
