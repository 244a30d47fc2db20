// The profile-string engine over a plain INI file (see ini_file.h for the rules it keeps).
#include "core/ini_file.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/file_replace.h"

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

// One line of the file: its text and the line end that followed it ("\r\n", "\n", or nothing
// for a last line without one).
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  while (!content.empty()) {
    const auto newline = content.find('\n');
    if (newline == std::string_view::npos) {
      lines.push_back({std::string(content), ""});
      break;
    }
    std::size_t textLength = newline;
    if (textLength > 0 && content[textLength - 1] == '\r') --textLength;
    lines.push_back({std::string(content.substr(0, textLength)),
                     std::string(content.substr(textLength, newline + 1 - textLength))});
    content.remove_prefix(newline + 1);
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

std::string LineEndOf(std::string_view content) {
  const auto newline = content.find('\n');
  if (newline != std::string_view::npos && (newline == 0 || content[newline - 1] != '\r')) {
    return "\n";
  }
  return "\r\n";
}

}  // namespace

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t bufferSize,
                             const std::string& path) {
  std::string content;
  if (ReadWholeFile(path, content) != FileRead::kOk) return Cut(defaultValue, bufferSize);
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

  std::string content;
  if (ReadWholeFile(path, content) == FileRead::kFailed) return 0;
  const std::string end = LineEndOf(content);
  std::vector<Line> lines = SplitLines(content);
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

  std::string updated;
  updated.reserve(content.size() + entry.size() + name.size() + 8);
  for (const Line& line : lines) updated += line.text + line.end;
  return ReplaceFileAtomically(path, updated) ? 1 : 0;
}

}  // namespace vaskor::ini
