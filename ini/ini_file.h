// The profile-string engine over a plain INI file, for systems without the Windows profile
// functions. It keeps the rules the settings store relies on, and is modelled on the Windows
// functions where they say something sound:
//
// Reading
//  - A header line is "[name]" (blanks and tabs around the line and around the name ignored);
//    an entry line is "key=value", split at the first "="; key and value are trimmed of
//    blanks and tabs, and one matching pair of outer quotes (" or ') is removed from the value.
//    An unbalanced quote stays. A line whose first non-blank character is ";" or "#" is a
//    comment; lines that are none of these (and text before the first header) belong to no
//    entry. A UTF-8 byte-order mark at the start of the file is skipped. Lines end with CRLF,
//    LF or a lone CR, as Windows reads them. A file that starts with a UTF-16 byte-order mark
//    (Windows' editors save "Unicode" so) is read as UTF-16 and written back in the same
//    encoding and with its mark; a lone surrogate in it comes back as it was, a value that is
//    no UTF-8 text is refused for it, and a UTF-16 file of an odd byte count is neither read
//    nor written.
//  - Section and key names are matched without regard to ASCII letter case; values are
//    returned as they stand.
//  - Only the first of repeated sections is searched, and in it the first of repeated keys wins.
//  - A missing file, section or key gives the default; a path that is not a readable file
//    (a directory, say) reads like a missing file.
//  - The result (value or default) is cut to bufferSize - 1 bytes, as a buffer of bufferSize
//    bytes with its terminating NUL would hold it; a size of 0 gives the empty text.
//
// Writing
//  - The first entry of the key in the first section of that name has its line replaced by
//    "key=value" (the key spelt as in the file, the value as given, its line end kept; what
//    else stood on the line goes with the old value). Otherwise a
//    new entry line goes right after the section's last entry (before any blank lines, comments
//    or other lines that end the section), or after the header of an empty section. Otherwise
//    the header and the entry are appended at the end of the file. A missing file is created
//    holding just that section and entry.
//  - Every line the write does not change is kept byte for byte: comments, blank lines,
//    unknown lines, text before the first header, and each line's own line end. A new line
//    ends like the file's first line (CRLF or LF); a new file uses CRLF.
//  - A write never loses the file: the new content is written to a temporary file in the same
//    folder, flushed to the disk and renamed over the old file. A failed write returns 0, leaves
//    no temporary file and leaves the old content in place. A path that holds something other
//    than a file, or a file that cannot be read, is not written at all; nor is a read-only
//    file (one its user may not write, or one without any write permission), which the
//    rename would otherwise replace, nor (POSIX) a file of another user's or a new one in
//    another user's folder, which would be left there as the writer's own. Temporary files left by
//    a write that was killed half way are removed by the next write in that folder.
//  - A key is removed with its whole line (see DeleteProfileString).
//  - Names and values a line cannot hold without changing the file's meaning are refused
//    (result 0): an empty section or key, a line break or NUL anywhere, "]" in a section
//    name, "=" in a key, or a key starting with "[", ";" or "#".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vaskor::ini {

// The value of key in section of the file at path (UTF-8), cut to bufferSize - 1 bytes, or
// defaultValue (cut likewise) when the file, the section or the key is missing.
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t bufferSize,
                             const std::string& path);

// Stores value under key in section; nonzero on success, zero on failure, in which case the
// file keeps its previous content.
std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& path);

// Removes the key's entry line from the first section of that name; when that leaves the
// section with nothing but blank lines, its header goes too, so that a key written into a new
// section and removed again leaves the file as it was. A missing file, section or key is left
// alone and counts as success; otherwise the write follows the rules above (nonzero on success,
// zero with the old content in place on failure).
std::int32_t DeleteProfileString(const std::string& section, const std::string& key,
                                 const std::string& path);

}  // namespace vaskor::ini
