// The Win32 work services: the user's programs from a Toolhelp snapshot, a wait on a process
// handle, and the counters of the quiet watch (per-processor times, the interfaces' bytes, the
// last input). The functions that older systems lack are looked up at run time, from the
// system folder, so that the program's imports stay those of every system it runs on.
#pragma once

#include "platform/work.h"

namespace vaskor::win32 {

class Win32Work : public platform::Work {
 public:
  // Leaves out this program's process and the system's own: processes of other sessions (the
  // services of session 0, other users' desktops), of another user or that this user may not
  // query, every service's process with the service control manager, and the shell's and the
  // desktop's. A command interpreter running the user's script and what it runs stay, even
  // where they come from the system folder.
  std::optional<std::vector<platform::ProcessEntry>> Processes() override;
  // A process gone, or its id handed out again since the list (another start), is refused as
  // gone; one the user may not open, with the system's code.
  platform::OpenedProcess Open(const platform::ProcessEntry& entry) override;
  // Disk bytes from the disks' own performance counters; absent where no disk answers.
  platform::WorkReadings Read() override;
};

}  // namespace vaskor::win32
