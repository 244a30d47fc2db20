// vaskor.exe's entry point: installs the Win32 system services, makes the Win32 forms toolkit
// and runs the resident program until its last window is gone.
#include "platform/system.h"
#include "platform/win32/forms_win32.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/windows_api.h"
#include "shell/ProgramModule.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vaskor::win32::Win32System system;
  vaskor::platform::InstallSystem(&system);
  int result = 0;
  {
    vaskor::win32::Win32Toolkit toolkit;
    result = vaskor::RunProgram(toolkit);
  }
  vaskor::platform::InstallSystem(nullptr);
  return result;
}
