// The one copy of the program in a user's session, on Linux. Two claims, either of which held
// by another process means that another copy runs:
//  - the name io.github.vaskor.Vaskor on the session bus, the name that the program's command
//    line will also own to find the running copy;
//  - a lock file in XDG_RUNTIME_DIR, for a session without a bus (a bare window manager, a
//    copy started where DBUS_SESSION_BUS_ADDRESS is not set): every copy of the user's that
//    sees that folder takes it, bus or no bus.
// A process that can take neither (no bus and no runtime folder of the user's) starts all the
// same: nothing could tell it of another copy, and refusing to start would leave the user none.
#pragma once

#include <string>

namespace vaskor::qt {

inline constexpr const char* kSessionBusName = "io.github.vaskor.Vaskor";
inline constexpr const char* kSessionLockName = "io.github.vaskor.Vaskor.lock";
inline constexpr const char* kNoCopyText = "no copy of Vaskor is running";

// The lock file in runtimeDir: empty unless runtimeDir is an absolute path to a folder of the
// effective user's own (as XDG_RUNTIME_DIR must be), which nobody else can put a file into.
std::string SessionLockPath(const std::string& runtimeDir);

// Gives the name back on the session bus (where this process owns it).
void LetGoOfSessionBusName();

enum class CopyLock { Held, HeldByAnother, Unavailable };

// A lock file's descriptor, closed (and so let go) with its owner.
class CopyLockFile {
 public:
  CopyLockFile() = default;
  ~CopyLockFile();
  CopyLockFile(const CopyLockFile&) = delete;
  CopyLockFile& operator=(const CopyLockFile&) = delete;

  // Takes the lock at path without waiting, made for the user alone when missing; Unavailable
  // for a path that is not a regular file of the user's own, or that cannot be opened.
  CopyLock Take(const std::string& path);
  bool held() const { return m_fd >= 0; }
  void Release();

 private:
  int m_fd = -1;
};

}  // namespace vaskor::qt
