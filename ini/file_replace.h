// Whole-file reading and the all-or-nothing replacement of a file, the two file operations the
// INI engine needs. The replacement has one implementation per operating system
// (file_replace_posix.cpp and file_replace_win32.cpp beside this header); the build
// compiles the one that fits.
#pragma once

#include <string>
#include <string_view>

namespace vaskor::ini {

enum class FileRead { kOk, kMissing, kFailed };

// Reads the whole file at path (UTF-8). kMissing when nothing is there; kFailed when something
// is there that cannot be read as a file (a directory, no permission, an I/O error).
FileRead ReadWholeFile(const std::string& path, std::string& content);

// Makes the file at path (UTF-8) hold exactly content, or leaves it as it was: the content
// goes into a new file in the same folder, is flushed to the disk and then renamed over the
// old one, so that a crash or a full disk leaves the old or the new content, never a mix.
// On failure nothing is left behind. The old file's permissions (POSIX) or attributes
// (Windows) carry over; a symbolic link stays a link to the replaced file. A read-only file is
// not replaced (POSIX: one the caller may not write, or one with no write permission bit, as
// root may write anything). POSIX: nor is a file of another user's, nor a new file made in
// another user's folder (root's file would be left where that user cannot write it); temporary
// files that a killed replacement left in the folder are removed; a live one's, which its writer
// holds locked, stays.
bool ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace vaskor::ini
