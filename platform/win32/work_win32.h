// The Win32 work services: the user's programs from a Toolhelp snapshot, a wait on a process
// handle, and the counters of the quiet watch (per-processor times, the interfaces' bytes, the
// last input). The functions that older systems lack are looked up at run time, from the
// system folder, so that the program's imports stay those of every system it runs on.
#pragma once

#include "platform/work.h"

namespace vaskor::win32 {

class Win32Work : public platform::Work {
 public:
  // Leaves out this program's process, processes of other sessions (the services of session
  // 0, other users' desktops) and processes this user may not query (the system's own).
  std::optional<std::vector<platform::ProcessEntry>> Processes() override;
  // A process gone, or its id handed out again since the list (another start), is refused as
  // gone; one the user may not open, with the system's code.
  platform::OpenedProcess Open(const platform::ProcessEntry& entry) override;
  // Disk bytes are absent: Windows keeps no whole-disk count that a user's program can read
  // cheaply (the disk performance request needs the counters switched on and each disk opened).
  platform::WorkReadings Read() override;
};

}  // namespace vaskor::win32
