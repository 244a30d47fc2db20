// The one copy of the program in a user's session (see session_copy_linux.h).
#include "platform/linux/session_copy_linux.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <cerrno>
#include <cstdlib>

#include "platform/linux/system_linux.h"

namespace vaskor::qt {

// Claims the one place a copy may hold in a user's session, first by a lock on a file in the
// runtime folder, then by a name on the session bus. ClaimSessionCopy asks for the bus name only
// when the lock is not held by another process, and lets the lock go again if the name turns out
// to be taken. A claim that fails for some other reason does not stop the start. The lock lives in
// the descriptor that CopyLockFile owns, so Release or the destructor ends it.
std::string SessionLockPath(const std::string& runtimeDir) {
  if (runtimeDir.empty() || runtimeDir.front() != '/') return {};
  struct stat st {};
  if (stat(runtimeDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    return {};
  }
  // Both "/run/user/1000" and "/run/user/1000/" give one path with a single slash before the
  // lock's name.
  return runtimeDir + (runtimeDir.back() == '/' ? "" : "/") + kSessionLockName;
}

void LetGoOfSessionBusName() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.interface() != nullptr) {
    bus.interface()->unregisterService(QString::fromUtf8(kSessionBusName));
  }
}

CopyLockFile::~CopyLockFile() { Release(); }

void CopyLockFile::Release() {
  // Closing the descriptor drops the lock. The file stays: if it were removed, two copies could
  // lock different files of the same name.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

CopyLock CopyLockFile::Take(const std::string& path) {
  // The old lock goes first: a second open of the same file would conflict with our own lock and
  // read as HeldByAnother.
  Release();
  if (path.empty()) return CopyLock::Unavailable;
  // Not inherited by the programs the copy starts: the lock goes with this process alone.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return CopyLock::Unavailable;
  // The opened descriptor is examined, not the path, so the file checked is the very one locked
  // below.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return CopyLock::Unavailable;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // errno is kept before close, which may overwrite it.
    const bool another = errno == EWOULDBLOCK;
    ::close(fd);
    return another ? CopyLock::HeldByAnother : CopyLock::Unavailable;
  }
  m_fd = fd;
  return CopyLock::Held;
}

platform::SessionCopy LinuxSystem::ClaimSessionCopy() {
  if (m_copyClaimed) return platform::SessionCopy::Only;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only HeldByAnother ends the claim here; Unavailable goes on to the bus, which may still know
  // of another copy.
  if (m_copyLock.Take(SessionLockPath(runtime != nullptr ? runtime : "")) ==
      CopyLock::HeldByAnother) {
    return platform::SessionCopy::AnotherRunning;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.interface() != nullptr) {
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(QString::fromUtf8(kSessionBusName),
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // An error (a bus whose policy refuses the name) tells of no other copy.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
      // A copy that gives way keeps neither claim, even if it lives on for a while.
      m_copyLock.Release();
      return platform::SessionCopy::AnotherRunning;
    }
    m_ownsBusName = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  }
  m_copyClaimed = true;
  return platform::SessionCopy::Only;
}

}  // namespace vaskor::qt
