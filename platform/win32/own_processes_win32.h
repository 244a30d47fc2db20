// Which of the running processes the system runs for itself, told from the user's programs by
// what they are, never by their folder: a command interpreter from the system folder running
// the user's script is the user's.
#pragma once

#include <optional>
#include <vector>

#include "platform/win32/windows_api.h"
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace vaskor::win32 {

// The ids among `running` (a snapshot) of the system's own: every service's process with the
// service control manager and what it started, and the shell's and the desktop's processes.
std::vector<DWORD> SystemsOwn(const std::vector<PROCESSENTRY32W>& running);

// The user a process runs as (its token's TOKEN_USER); none when the token may not be read.
std::optional<std::vector<BYTE>> UserOf(HANDLE process);

// Whether the process runs as another user than `user` (a TOKEN_USER of UserOf).
bool AnotherUsers(HANDLE process, const std::vector<BYTE>& user);

}  // namespace vaskor::win32
