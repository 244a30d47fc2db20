// Where a line of text may break, and a text broken into lines of a width (see forms_rules.h).
#include "platform/forms_rules.h"

namespace vaskor::forms {
namespace {

// The classes of characters that the line-break rule tells apart.
enum class Script { Space, LineFeed, Close, Open, Latin, Hiragana, Katakana, Kanji };

Script ScriptOf(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\u3000':
      return Script::Space;
    case U'\n':
      return Script::LineFeed;
    case U',':
    case U'.':
    case U';':
    case U':':
    case U'!':
    case U'?':
    case U')':
    case U']':
    case U'}':
    case U'\u3001':  // 、
    case U'\u3002':  // 。
    case U'\u30FB':  // ・
    case U'\u2026':  // …
    case U'\uFF01':  // ！
    case U'\uFF09':  // ）
    case U'\uFF0C':  // ，
    case U'\uFF0E':  // ．
    case U'\uFF1A':  // ：
    case U'\uFF1B':  // ；
    case U'\uFF1F':  // ？
    case U'\uFF61':  // ｡
    case U'\uFF63':  // ｣
    case U'\uFF64':  // ､
      return Script::Close;
    case U'(':
    case U'[':
    case U'{':
    case U'\uFF08':  // （
    case U'\uFF62':  // ｢
      return Script::Open;
    default:
      break;
  }
  // 」』】〕〉》〙 close, 「『【〔〈《〘 open: the brackets of U+3008..U+301B alternate.
  if (c >= 0x3008 && c <= 0x301B) return (c % 2 == 0) ? Script::Open : Script::Close;
  if (c >= 0x3040 && c <= 0x309F) return Script::Hiragana;
  if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
      (c >= 0xFF65 && c <= 0xFF9F)) {
    return Script::Katakana;
  }
  if ((c >= 0x3005 && c <= 0x3007) || (c >= 0x3400 && c <= 0x4DBF) ||
      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) {
    return Script::Kanji;
  }
  return Script::Latin;
}

// The character that starts at `offset` and the offset after it; a broken sequence counts as
// one character of its first byte.
char32_t DecodeAt(const std::string& text, std::size_t offset, std::size_t* next) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b = byte(offset);
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (extra > 0 && offset + extra >= text.size()) extra = 0;
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int i = 1; i <= extra; ++i) {
    if ((byte(offset + i) & 0xC0) != 0x80) {
      *next = offset + 1;
      return b;
    }
    c = (c << 6) | (byte(offset + i) & 0x3F);
  }
  *next = offset + 1 + extra;
  return c;
}

// The offset of the character before `offset`.
std::size_t PreviousStart(const std::string& text, std::size_t offset) {
  std::size_t i = offset - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && offset - i < 4) --i;
  return i;
}

std::string WithoutTrailingSpaces(const std::string& text, std::size_t from, std::size_t to) {
  while (to > from) {
    const std::size_t start = PreviousStart(text, to);
    std::size_t next = 0;
    if (ScriptOf(DecodeAt(text, start, &next)) != Script::Space) break;
    to = start;
  }
  return text.substr(from, to - from);
}

void BreakParagraph(const std::string& p, int width, const PieceWidth& pieceWidth,
                    std::vector<std::string>& lines) {
  std::size_t from = 0;
  for (;;) {
    const std::string rest = p.substr(from);
    if (rest.empty() || pieceWidth(rest) <= width) {
      lines.push_back(rest);
      return;
    }
    // The last allowed place whose line fits (the widths only grow along the text).
    std::size_t best = std::string::npos;
    std::size_t next = 0;
    for (std::size_t k = from; k < p.size(); k = next) {
      DecodeAt(p, k, &next);
      if (next >= p.size() || !MayBreakBefore(p, next)) continue;
      if (pieceWidth(WithoutTrailingSpaces(p, from, next)) > width) break;
      best = next;
    }
    if (best == std::string::npos) {
      // No place to break within the width: as many whole characters as fit, at least one.
      DecodeAt(p, from, &best);
      for (std::size_t k = best; k < p.size(); k = next) {
        DecodeAt(p, k, &next);
        if (pieceWidth(p.substr(from, next - from)) > width) break;
        best = next;
      }
    }
    lines.push_back(WithoutTrailingSpaces(p, from, best));
    from = best;
  }
}

}  // namespace

bool MayBreakBefore(const std::string& text, std::size_t offset) {
  if (offset == 0 || offset >= text.size()) return false;
  std::size_t next = 0;
  const Script before = ScriptOf(DecodeAt(text, PreviousStart(text, offset), &next));
  if (next != offset) return false;  // not the start of a character
  const Script at = ScriptOf(DecodeAt(text, offset, &next));
  if (before == Script::LineFeed) return true;
  if (at == Script::Space || at == Script::LineFeed || at == Script::Close) return false;
  if (before == Script::Open) return false;
  if (before == Script::Space || before == Script::Close || at == Script::Open) return true;
  return before != at && at != Script::Hiragana;
}

std::vector<std::string> BreakIntoLines(const std::string& text, int width,
                                        const PieceWidth& pieceWidth) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    BreakParagraph(text.substr(start, end == std::string::npos ? end : end - start), width,
                   pieceWidth, lines);
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace vaskor::forms
