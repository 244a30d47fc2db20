// The profile-string engine over a plain INI file (see ini_file.h for the rules it keeps).
#include "ini/ini_file.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "ini/file_replace.h"

namespace vaskor::ini {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// How the file's bytes hold its text. A file saved as "Unicode" by Windows' editors is UTF-16
// with its byte-order mark; it is read through UTF-8 and written back in its own encoding.
enum class Encoding { kUtf8, kUtf16Le, kUtf16Be };

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 (after its byte-order mark) to UTF-8. A surrogate without its partner is kept as the
// three bytes of its own code (as WTF-8 does), so that the file comes back as it was; false for
// an odd number of bytes, which no UTF-16 text has.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
  if (bytes.size() % 2 != 0) return false;
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<std::uint32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  const std::size_t units = bytes.size() / 2;
  out.clear();
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      const std::uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, c);
  }
  return true;
}

// UTF-8 (or the WTF-8 of a lone surrogate) back to UTF-16; false for bytes that are neither,
// which only a value given to a write can hold.
bool Utf8ToUtf16(std::string_view text, bool bigEndian, std::string& out) {
  const auto put = [&](std::uint32_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int length = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
    std::uint32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return true;
}

// The file's text in UTF-8, without a UTF-16 byte-order mark; false when it cannot be decoded.
bool Decode(const std::string& bytes, Encoding& encoding, std::string& text) {
  encoding = Encoding::kUtf8;
  const std::string_view view(bytes);
  if (view.starts_with(kUtf16LeBom)) encoding = Encoding::kUtf16Le;
  if (view.starts_with(kUtf16BeBom)) encoding = Encoding::kUtf16Be;
  if (encoding == Encoding::kUtf8) {
    text = bytes;
    return true;
  }
  return Utf16ToUtf8(view.substr(2), encoding == Encoding::kUtf16Be, text);
}

bool Encode(const std::string& text, Encoding encoding, std::string& bytes) {
  if (encoding == Encoding::kUtf8) {
    bytes = text;
    return true;
  }
  const bool bigEndian = encoding == Encoding::kUtf16Be;
  bytes = std::string(bigEndian ? kUtf16BeBom : kUtf16LeBom);
  return Utf8ToUtf16(text, bigEndian, bytes);
}

// One line of the file: its text and the line end that followed it ("\r\n", "\n", a lone
// "\r" as Windows also reads it, or nothing for a last line without one).
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  while (!content.empty()) {
    const auto at = content.find_first_of("\r\n");
    if (at == std::string_view::npos) {
      lines.push_back({std::string(content), ""});
      break;
    }
    const std::size_t endLength = content.substr(at, 2) == "\r\n" ? 2 : 1;
    lines.push_back(
        {std::string(content.substr(0, at)), std::string(content.substr(at, endLength))});
    content.remove_prefix(at + endLength);
  }
  return lines;
}

enum class Kind { kOther, kHeader, kEntry };

struct Parsed {
  Kind kind = Kind::kOther;
  std::string_view name;   // section of a header, key of an entry
  std::string_view value;  // of an entry: trimmed, one pair of outer quotes removed
};

Parsed Parse(std::string_view text, bool firstLine) {
  if (firstLine && text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  const std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';' || t.front() == '#') return {};
  if (t.front() == '[') {
    const auto close = t.find(']');
    if (close == std::string_view::npos) return {};
    return {Kind::kHeader, Trim(t.substr(1, close - 1)), {}};
  }
  const auto equals = t.find('=');
  if (equals == std::string_view::npos) return {};
  std::string_view value = Trim(t.substr(equals + 1));
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    value = value.substr(1, value.size() - 2);
  }
  return {Kind::kEntry, Trim(t.substr(0, equals)), value};
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Where a key stands in the first section of that name.
struct Place {
  std::size_t header = kNone;     // the section's header line
  std::size_t entry = kNone;      // the key's first entry in it
  std::size_t lastEntry = kNone;  // the section's last entry line (or its header)
  std::string_view value;
};

Place Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Parsed p = Parse(lines[i].text, i == 0);
    if (place.header == kNone) {
      if (p.kind == Kind::kHeader && SameName(p.name, section)) {
        place.header = i;
        place.lastEntry = i;
      }
      continue;
    }
    if (p.kind == Kind::kHeader) break;  // later sections of the same name are not searched
    if (p.kind != Kind::kEntry) continue;
    place.lastEntry = i;
    if (place.entry == kNone && SameName(p.name, key)) {
      place.entry = i;
      place.value = p.value;
    }
  }
  return place;
}

std::string Cut(std::string_view text, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  return std::string(text.substr(0, bufferSize - 1));
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names and values that a line could not hold without changing what the file means.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  if (section.empty() || key.empty()) return false;
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) {
    return false;
  }
  if (section.find(']') != std::string_view::npos) return false;
  if (key.find('=') != std::string_view::npos) return false;
  return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

// The first line's end, for the lines a write adds; CRLF for a file of one line or none.
std::string LineEndOf(const std::vector<Line>& lines) {
  if (lines.empty() || lines.front().end.empty()) return "\r\n";
  return lines.front().end;
}

// The lines, in the file's own encoding, in place of its content.
std::int32_t Store(const std::vector<Line>& lines, Encoding encoding, const std::string& path) {
  std::string updated;
  for (const Line& line : lines) updated += line.text + line.end;
  std::string encoded;
  if (!Encode(updated, encoding, encoded)) return 0;
  return ReplaceFileAtomically(path, encoded) ? 1 : 0;
}

}  // namespace

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t bufferSize,
                             const std::string& path) {
  std::string bytes, content;
  Encoding encoding;
  if (ReadWholeFile(path, bytes) != FileRead::kOk || !Decode(bytes, encoding, content)) {
    return Cut(defaultValue, bufferSize);
  }
  const std::vector<Line> lines = SplitLines(content);
  const Place place = Find(lines, Trim(section), Trim(key));
  if (place.entry == kNone) return Cut(defaultValue, bufferSize);
  return Cut(place.value, bufferSize);
}

std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& path) {
  const std::string_view name = Trim(section);
  const std::string_view keyName = Trim(key);
  if (!Writable(name, keyName, value)) return 0;

  std::string bytes, content;
  Encoding encoding;
  if (ReadWholeFile(path, bytes) == FileRead::kFailed || !Decode(bytes, encoding, content)) {
    return 0;
  }
  std::vector<Line> lines = SplitLines(content);
  const std::string end = LineEndOf(lines);
  const std::string entry = std::string(keyName) + "=" + value;

  const Place place = Find(lines, name, keyName);
  if (place.entry != kNone) {
    // Only the value changes: the key keeps the spelling it has in the file.
    Line& line = lines[place.entry];
    const std::string stored(Parse(line.text, place.entry == 0).name);
    const bool bom = place.entry == 0 && line.text.starts_with(kUtf8Bom);
    line.text = (bom ? std::string(kUtf8Bom) : std::string()) + stored + "=" + value;
  } else if (place.header != kNone) {
    Line& before = lines[place.lastEntry];
    if (before.end.empty()) before.end = end;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.lastEntry) + 1, {entry, end});
  } else {
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = end;
    lines.push_back({"[" + std::string(name) + "]", end});
    lines.push_back({entry, end});
  }

  return Store(lines, encoding, path);
}

std::int32_t DeleteProfileString(const std::string& section, const std::string& key,
                                 const std::string& path) {
  const std::string_view name = Trim(section);
  const std::string_view keyName = Trim(key);
  if (!Writable(name, keyName, "")) return 0;

  std::string bytes, content;
  Encoding encoding;
  const FileRead read = ReadWholeFile(path, bytes);
  if (read == FileRead::kMissing) return 1;
  if (read == FileRead::kFailed || !Decode(bytes, encoding, content)) return 0;
  std::vector<Line> lines = SplitLines(content);
  const Place place = Find(lines, name, keyName);
  if (place.entry == kNone) return 1;

  // An entry follows its header, so only the header can carry a byte-order mark.
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(place.entry));
  // The section's lines up to the next header: only blanks left means no key is left.
  std::size_t next = place.header + 1;
  bool empty = true;
  for (; next < lines.size(); ++next) {
    const Parsed p = Parse(lines[next].text, false);
    if (p.kind == Kind::kHeader) break;
    if (!Trim(lines[next].text).empty()) empty = false;
  }
  if (empty) {
    const bool headerBom = place.header == 0 && lines[0].text.starts_with(kUtf8Bom);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(place.header));
    if (headerBom && !lines.empty()) lines[0].text.insert(0, kUtf8Bom);
  }
  return Store(lines, encoding, path);
}

}  // namespace vaskor::ini
