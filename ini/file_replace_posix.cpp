// The all-or-nothing file replacement on POSIX systems: mkstemp in the target's folder,
// write, fsync, rename over the target, fsync the folder.
//
// A writer holds an exclusive flock on its temporary file from its creation until the rename,
// and the lock goes with the process: a temporary file of the engine's pattern that nobody
// holds locked was left by a write that was killed, and the next write in that folder removes
// it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ini/file_replace.h"

namespace vaskor::ini {
namespace {

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The root stays "/"; a bare file name is in the current folder.
std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

constexpr char kTempPrefix[] = ".vsk-";
constexpr std::size_t kTempRandomLength = 6;  // mkstemp's XXXXXX

bool IsTempName(const char* name) {
  const std::size_t prefix = sizeof kTempPrefix - 1;
  if (std::strncmp(name, kTempPrefix, prefix) != 0) return false;
  if (std::strlen(name) != prefix + kTempRandomLength) return false;
  for (const char* c = name + prefix; *c; ++c) {
    const bool alnum =
        (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// Removes the temporary files of killed writes from folder; a live writer's is locked.
void RemoveAbandonedTempFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string base = folder + (folder.back() == '/' ? "" : "/");
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempName(entry->d_name)) continue;
    const std::string path = base + entry->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// A file its user may not write, or one without any write permission (which root could
// still write), is read-only; the rename would replace it all the same.
bool ReadOnly(const std::string& path, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A new temporary file in folder, locked; -1 when none can be made.
int CreateLockedTemp(const std::string& folder, std::string& temp) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp = folder + (folder.back() == '/' ? "" : "/") + kTempPrefix +
           std::string(kTempRandomLength, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    struct stat st {};
    // Between mkstemp and the lock another writer may have taken it for abandoned.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  return -1;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
  // Renaming onto a symbolic link would replace the link itself with a plain file.
  std::string target = path;
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    target = resolved;
    std::free(resolved);
  }

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return false;
  if (existed && ReadOnly(target, old)) return false;

  const std::string folder = FolderOf(target);
  // Another user's file, or a new one in another user's folder: a privileged process would
  // leave a file of its own there, which that user could no longer write.
  struct stat inFolder {};
  if (existed ? old.st_uid != ::geteuid()
              : ::stat(folder.c_str(), &inFolder) != 0 || inFolder.st_uid != ::geteuid()) {
    return false;
  }
  RemoveAbandonedTempFiles(folder);
  std::string temp;
  const int fd = CreateLockedTemp(folder, temp);
  if (fd < 0) return false;

  mode_t mode;
  if (existed) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  if (ok && existed && old.st_gid != ::getegid()) {
    // Best effort: the owner may give the file back its group only where it is a member.
    [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
  // Still locked through the rename, so that no other writer takes it for abandoned.
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    ::close(fd);
    return false;
  }
  ::close(fd);  // the content is on the disk already

  // The rename itself lives in the folder; without this a crash may still lose it.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace vaskor::ini
