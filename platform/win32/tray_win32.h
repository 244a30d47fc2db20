// The tray record at the shell's door: the program's 88-byte TrayIconRecord copied field by
// field into the system's NOTIFYICONDATAA, whose first 88 bytes it mirrors.
#pragma once

#include "platform/tray.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

// cbSize stays the record's: 88 tells the shell to read the first layout only.
NOTIFYICONDATAA ToNotifyIconData(const TrayIconRecord& record);

}  // namespace vaskor::win32
