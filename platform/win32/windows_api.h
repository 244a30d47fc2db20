// <windows.h>, <shellapi.h> and <commctrl.h> for the Win32 backend, with the A/W macros taken
// back whose names are members of the seams (Toolkit::CreateWindow, System::GetProfileString,
// ...): left in place, they would rename those members wherever both are seen.
#pragma once

// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>
// clang-format on

#undef CreateWindow
#undef MessageBox
#undef GetProfileString
#undef WriteProfileString
#undef RegOpenKey
#undef RegQueryValue
#undef ShellExecute
#undef ExitWindows
