// The Linux system services (see system_linux.h).
#include "platform/linux/system_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>

#include "ini/ini_file.h"
#include "platform/linux/settings_folder_linux.h"

namespace vaskor::qt {

// Answers LinuxSystem's plain questions about clocks, folders and files, and passes settings and
// start requests on. These methods keep no state of their own; failures come back as values, such
// as an empty string, false or a FileReadCheck. Settings go to the INI engine, and a write first
// makes the folder that SettingsDirectory picks. CheckReadable turns the errno of whichever step
// failed into an answer through ReadCheckForError.
std::string DirectoryOfPath(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

platform::LocalTime LinuxSystem::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::int64_t LinuxSystem::MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // The fraction of a millisecond is cut: 12 s and 345,678,901 ns give 12345.
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

std::int64_t LinuxSystem::ElapsedMs() {
  timespec t{};
  clock_gettime(CLOCK_BOOTTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

std::string LinuxSystem::ExecutableDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink neither ends the text with a null nor reports a cut, so a length that fills the
    // buffer is doubtful: 255 of 256 is accepted, 256 is read again with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return DirectoryOfPath(buffer);
    }
    buffer.resize(buffer.size() * 2);  // the path was cut
  }
}

std::string LinuxSystem::GetProfileString(const std::string& section, const std::string& key,
                                          const std::string& defaultValue, std::size_t bufferSize,
                                          const std::string& path) {
  return ini::GetProfileString(section, key, defaultValue, bufferSize, path);
}

std::int32_t LinuxSystem::WriteProfileString(const std::string& section, const std::string& key,
                                             const std::string& value, const std::string& path) {
  // The user's configuration folder is made by the first write to it.
  const std::string folder = SettingsDirectory();
  // The executable's own folder exists already. The slash in the prefix keeps a folder "vaskor"
  // from matching "vaskor2/VSK.INI". MakeFolderOf's result is not looked at; the caller gets the
  // result of the write.
  if (folder != ExecutableDirectory() && path.rfind(folder + "/", 0) == 0) MakeFolderOf(path);
  return ini::WriteProfileString(section, key, value, path);
}

std::int32_t LinuxSystem::DeleteProfileString(const std::string& section, const std::string& key,
                                              const std::string& path) {
  // Unlike a write, a deletion makes no folder.
  return ini::DeleteProfileString(section, key, path);
}


void LinuxSystem::ShellExecute(const std::string& operation, const std::string& file,
                               const std::string& parameters, const std::string& directory,
                               int show) {
  (void)parameters, (void)directory, (void)show;
  // An empty operation means the default one, taken here as "open"; other verbs do nothing.
  if (operation != "open" && !operation.empty()) return;
  // fromUserInput accepts a web address as well as an absolute file path, which becomes a file
  // URL.
  QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(file)));
}

bool LinuxSystem::StartProgram(const std::string& path, int show) {
  (void)show;
  if (path.empty()) return false;
  return QProcess::startDetached(QString::fromStdString(path), {});
}

platform::FileReadCheck ReadCheckForError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:  // a file where a folder of the path should be: nothing to read either
      return {platform::FileReadKind::Absent, {}};
    case EACCES:
    case EPERM:
      return {platform::FileReadKind::Denied, {}};
    case EISDIR:
      return {platform::FileReadKind::Folder, {}};
    default:
      break;
  }
  // The number is kept for errors without a kind of their own: EIO gives "errno 5".
  return {platform::FileReadKind::Other, std::string("errno ") + std::to_string(error)};
}

platform::FileReadCheck LinuxSystem::CheckReadable(const std::string& path) {
  // Non-blocking: a FIFO put there must not hold the window up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ReadCheckForError(errno);
  struct stat st {};
  platform::FileReadCheck check;
  // Each errno is turned into an answer before the close below, which could change it.
  if (::fstat(fd, &st) != 0) {
    check = ReadCheckForError(errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Opening a folder for reading succeeds on Linux, so it is recognised by its mode and not by
    // an error from open.
    check = {platform::FileReadKind::Folder, {}};
  } else if (!S_ISREG(st.st_mode)) {
    check = {platform::FileReadKind::Other, "not a regular file"};
  } else {
    char byte;
    // Some errors show only on reading. An empty file returns 0, not a negative number, so it
    // passes and check keeps its default.
    if (::read(fd, &byte, 1) < 0) check = ReadCheckForError(errno);
  }
  ::close(fd);
  return check;
}

platform::FileInfo LinuxSystem::QueryFile(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  platform::FileInfo result;
  // Links are followed: one whose target is missing counts as not existing.
  result.exists = info.exists();
  if (!result.exists) return result;
  result.directory = info.isDir();
  // Only the last name counts: a file "b" inside a folder ".a" is not hidden.
  result.hidden = info.fileName().startsWith('.');
  return result;
}

std::string LinuxSystem::CurrentDirectory() {
  std::string buffer(256, '\0');
  // ERANGE means only that the buffer is too small, so it doubles; other errors give an empty
  // string.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  // getcwd ends the path with a null inside the larger buffer; the rest is cut off.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace vaskor::qt
