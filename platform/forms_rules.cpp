// The shared arithmetic of the forms contract (see forms_rules.h).
#include "platform/forms_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/forms.h"

namespace vaskor::forms {

// Holds the arithmetic of the forms contract as functions of their arguments, with no state kept
// between calls. For layout, DesignedPixelRect turns a design into pixels, Growth finds how far
// the neighbours leave room, and FitToText grows the control inside those limits. For text,
// BreakIntoLines splits at line feeds and BreakParagraph fills each line, asking MayBreakBefore
// where it may end. Text measurements and the neighbours' present rectangles come in through
// callbacks. The twips-per-pixel factors are divisors and must be positive; the one computed here
// is at least 1, and 15 for a dpi of 0 or less.
int TwipsPerPixelForDpi(int dpi) { return dpi > 0 ? std::max(1, 1440 / dpi) : 15; }

int TwipsToPixelPosition(int twips, int twipsPerPixel) {
  const int q = twips / twipsPerPixel;
  // Integer division cuts toward zero, so a negative position with a remainder needs one less: at
  // 15 twips per pixel, -1 gives -1 and -16 gives -2, while -15 divides evenly and stays -1.
  return (twips % twipsPerPixel != 0 && twips < 0) ? q - 1 : q;
}

int SurfaceTwipsToPixel(float twips, int twipsPerPixel) {
  const float px = std::floor(twips / static_cast<float>(twipsPerPixel));
  // Clamped while still a float, since converting a float beyond the range of int is undefined.
  return static_cast<int>(std::clamp(px, -30000.0f, 30000.0f));
}

int TwipsToPixelSize(int twips, int twipsPerPixel) {
  const int half = twipsPerPixel / 2;
  // Rounds the magnitude and puts the sign back, so that both signs round alike. At 15 twips per
  // pixel half is 7: 22 twips give 1 pixel, 23 give 2, and -23 give -2.
  return twips >= 0 ? (twips + half) / twipsPerPixel : -((-twips + half) / twipsPerPixel);
}

int SecondAlignedDelayMs(int millisecondsIntoSecond) {
  // The clamp keeps the delay between 1 and 1000 ms plus the slack: at 999 ms into the second 1 ms
  // remains, and exactly on a boundary a whole second is waited.
  const int ms = std::clamp(millisecondsIntoSecond, 0, 999);
  return 1000 - ms + kSecondAlignedSlackMs;
}

bool SecondAlignedTickIsEarly(int millisecondsIntoSecond) {
  // A tick that came late reads a small number here, while one that came before its boundary still
  // reads a high number of the old second.
  return millisecondsIntoSecond >= kEarlyTickMs;
}

std::optional<TrayEvent> TrayEventOf(std::uint32_t lParam) {
  // The message is in the low 16 bits; the rest is masked off, so 0x10201 is read as 513. Messages
  // outside the nine button ones, such as a mouse move, give no event.
  switch (lParam & 0xFFFFu) {
    case 513:  // WM_LBUTTONDOWN
      return TrayEvent{TrayButton::Left, TrayAction::Press};
    case 514:
      return TrayEvent{TrayButton::Left, TrayAction::Release};
    case 515:
      return TrayEvent{TrayButton::Left, TrayAction::DoubleClick};
    case 516:  // WM_RBUTTONDOWN
      return TrayEvent{TrayButton::Right, TrayAction::Press};
    case 517:
      return TrayEvent{TrayButton::Right, TrayAction::Release};
    case 518:
      return TrayEvent{TrayButton::Right, TrayAction::DoubleClick};
    case 519:  // WM_MBUTTONDOWN
      return TrayEvent{TrayButton::Middle, TrayAction::Press};
    case 520:
      return TrayEvent{TrayButton::Middle, TrayAction::Release};
    case 521:
      return TrayEvent{TrayButton::Middle, TrayAction::DoubleClick};
    default:
      return std::nullopt;
  }
}

bool SecondOfDoubleClick(std::int64_t msSincePrevious, int dx, int dy,
                         const DoubleClickSpan& span) {
  // A press older than the one before it (input queued out of order) counts as soon after it.
  return msSincePrevious < span.ms && std::abs(dx) <= span.halfWidth &&
         std::abs(dy) <= span.halfHeight;
}

bool GuardedWindowTakesPress(const PressHistory& history, const DoubleClickSpan& span) {
  // An empty optional means there is nothing to compare with, and its test is skipped. This first
  // test looks at time alone, wherever the press lies.
  if (history.msSinceCovered && *history.msSinceCovered < span.ms) return false;
  return !(history.msSincePreviousPress &&
           SecondOfDoubleClick(*history.msSincePreviousPress, history.dx, history.dy, span));
}

bool NearMenuOpening(int dx, int dy) {
  return std::abs(dx) <= kMenuClearancePx && std::abs(dy) <= kMenuClearancePx;
}

bool MenuSwallowsPress(std::int64_t msSinceOpening, int dx, int dy, bool onMenu,
                       const DoubleClickSpan& span) {
  // Within the time span a press on the menu is swallowed however far it lies from the opening
  // point; elsewhere it must be near that point. Once the span has passed, no press is swallowed.
  return msSinceOpening < span.ms && (onMenu || NearMenuOpening(dx, dy));
}

// Reads the style as separate hexadecimal digits: buttons in the lowest, icon in the next, default
// button in the third. For example 0x124 gives the answers yes and no, the question icon, and
// index 1, so kIdNo is the default.
BoxSpec BoxSpecFor(unsigned style) {
  BoxSpec spec;
  switch (style & 0xFu) {
    case 1:
      spec.answers = {kIdOk, kIdCancel};
      break;
    case 2:
      spec.answers = {3, 4, 5};  // abort, retry, ignore
      break;
    case 3:
      spec.answers = {kIdYes, kIdNo, kIdCancel};
      break;
    case 4:
      spec.answers = {kIdYes, kIdNo};
      break;
    case 5:
      spec.answers = {4, kIdCancel};  // retry, cancel
      break;
    default:
      spec.answers = {kIdOk};
      break;
  }
  // MB_DEFBUTTON2 and MB_DEFBUTTON3 pick a later button; anything else the first.
  const std::size_t index = (style >> 8) & 0xFu;
  // An index past the last button falls back to the first: 0x204 asks for a third button of two
  // and gets kIdYes.
  spec.defaultAnswer = spec.answers[index < spec.answers.size() ? index : 0];
  switch (style & 0xF0u) {
    case 0x10:
      spec.icon = BoxIcon::Error;
      break;
    case 0x20:
      spec.icon = BoxIcon::Question;
      break;
    case 0x30:
      spec.icon = BoxIcon::Warning;
      break;
    case 0x40:
      spec.icon = BoxIcon::Information;
      break;
    default:
      break;
  }
  spec.systemModal = (style & kMbSystemModal) != 0;
  return spec;
}

}  // namespace vaskor::forms

namespace vaskor::forms {
namespace {

// The room a container offers its controls, in its own pixels.
PixelRect RoomOf(const WindowDesign& design, const ControlDesign& control, int tppX, int tppY) {
  if (control.container.empty()) {
    return {0, 0, TwipsToPixelSize(design.clientWidth, tppX),
            TwipsToPixelSize(design.clientHeight, tppY)};
  }
  for (const ControlDesign& c : design.controls) {
    if (c.name != control.container) continue;
    const PixelRect frame = DesignedPixelRect(c, tppX, tppY);
    // Measured from the frame's own corner, as the rectangles of its controls are. A frame smaller
    // than its two insets offers 0, not a negative size.
    return {kFrameInsetPx, kFrameInsetPx, std::max(0, frame.width - 2 * kFrameInsetPx),
            std::max(0, frame.height - 2 * kFrameInsetPx)};
  }
  // A container name that the design does not hold sets no practical limit.
  return {0, 0, 1 << 20, 1 << 20};
}

bool RowsMeet(const PixelRect& a, int top, int bottom) {
  // Edges are half-open: rows 0 to 10 and 10 to 20 touch but do not meet.
  return a.top < bottom && top < a.Bottom();
}
bool ColumnsMeet(const PixelRect& a, int left, int right) {
  return a.left < right && left < a.Right();
}

}  // namespace

bool Overlap(const PixelRect& a, const PixelRect& b) {
  // The size tests are needed because the edge tests alone would let a rectangle of width 0 inside
  // another one count as overlapping.
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 &&
         ColumnsMeet(a, b.left, b.Right()) && RowsMeet(a, b.top, b.Bottom());
}

bool GrowsToHoldText(const ControlDesign& control) {
  // For the other kinds, TextRoom and FitToText return the designed rectangle unchanged.
  return control.kind == Kind::Label || control.kind == Kind::CheckBox ||
         control.kind == Kind::OptionButton || control.kind == Kind::CommandButton;
}

PixelRect ContentBox(const ControlDesign& control, const PixelRect& shown, const PixelSize& need) {
  const bool leftText = control.kind == Kind::CheckBox || control.kind == Kind::OptionButton ||
                        (control.kind == Kind::Label && control.align == Align::Left);
  if (!leftText) return shown;
  // Left-set text leaves the rest of its row empty, so just the text's width counts as content: a
  // control 200 wide whose text needs 80 gives 80. The height stays whole.
  return {shown.left, shown.top, std::min(shown.width, need.width), shown.height};
}

PixelRect DesignedPixelRect(const ControlDesign& control, int tppX, int tppY) {
  const Rect& r = control.rect;
  // A line's rect holds two end points, not a size, and they may come in either order. The pen is
  // laid about the line: from (10, 20) to (50, 20) with a pen of 3, one pixel lies before, giving
  // left 9, top 19, width 43, height 3.
  if (control.kind == Kind::Line) {
    const int x1 = TwipsToPixelPosition(r.left, tppX), y1 = TwipsToPixelPosition(r.top, tppY);
    const int x2 = TwipsToPixelPosition(r.width, tppX), y2 = TwipsToPixelPosition(r.height, tppY);
    const int pen = std::max(1, control.lineWidth), before = (pen - 1) / 2;
    const int l = std::min(x1, x2), t = std::min(y1, y2);
    return {l - before, t - before, std::max(x1, x2) - l + pen, std::max(y1, y2) - t + pen};
  }
  // Position and size are rounded separately, so the right edge need not be the pixel of the far
  // corner: at 15 twips per pixel, left 14 and width 16 end at pixel 1, though twip 30 lies on
  // pixel 2.
  return {TwipsToPixelPosition(r.left, tppX), TwipsToPixelPosition(r.top, tppY),
          TwipsToPixelSize(r.width, tppX), TwipsToPixelSize(r.height, tppY)};
}

namespace {

// How far a control may grow: up to its container's inner edge and the neighbours of its
// container that it stands clear of by design.
struct Growth {
  // Both are in the container's coordinates, as are the neighbours in others, so they can be
  // compared directly.
  PixelRect designed, room;
  std::vector<PixelRect> others;

  Growth(const WindowDesign& design, std::size_t index, int tppX, int tppY,
         const std::function<PixelRect(std::size_t)>& current)
      : designed(DesignedPixelRect(design.controls[index], tppX, tppY)),
        room(RoomOf(design, design.controls[index], tppX, tppY)) {
    const ControlDesign& control = design.controls[index];
    for (std::size_t j = 0; j < design.controls.size(); ++j) {
      const ControlDesign& c = design.controls[j];
      if (j == index || c.container != control.container) continue;
      // Whether a neighbour is an obstacle is decided by the designed rectangles, but its present
      // one is stored below, so a neighbour that has already grown takes its room from this
      // control.
      if (Overlap(DesignedPixelRect(c, tppX, tppY), designed)) continue;
      others.push_back(current(j));
    }
  }
  // How far right the rows top..bottom are free; how far down, or up, the columns are.
  int RightLimit(int top, int bottom) const {
    // Starting from the larger of the two edges lets a control designed beyond its container keep
    // its size. With a designed right edge of 60 and a room ending at 200, a neighbour starting at
    // 90 in these rows gives 90; one in other rows leaves 200.
    int limit = std::max(designed.Right(), room.Right());
    for (const PixelRect& o : others) {
      if (RowsMeet(o, top, bottom) && o.left >= designed.Right()) limit = std::min(limit, o.left);
    }
    return limit;
  }
  int LeftLimit(int top, int bottom) const {
    // The same rule mirrored: a control that starts left of the container's inset has no room to
    // grow that way, but is not pushed right either.
    int limit = std::min(designed.left, room.left);
    for (const PixelRect& o : others) {
      if (RowsMeet(o, top, bottom) && o.Right() <= designed.left)
        limit = std::max(limit, o.Right());
    }
    return limit;
  }
  int BottomLimit(int left, int right) const {
    int limit = std::max(designed.Bottom(), room.Bottom());
    for (const PixelRect& o : others) {
      // Neighbours that start above the designed bottom edge are not below the control and set no
      // limit here.
      if (ColumnsMeet(o, left, right) && o.top >= designed.Bottom()) limit = std::min(limit, o.top);
    }
    return limit;
  }
  int TopLimit(int left, int right) const {
    int limit = std::min(designed.top, room.top);
    for (const PixelRect& o : others) {
      if (ColumnsMeet(o, left, right) && o.Bottom() <= designed.top)
        limit = std::max(limit, o.Bottom());
    }
    return limit;
  }
};

}  // namespace

bool KeepsToOneLine(const ControlDesign& control) {
  return control.kind == Kind::Label && control.align == Align::Center;
}

PixelRect TextRoom(const WindowDesign& design, std::size_t index, int tppX, int tppY,
                   const std::function<PixelRect(std::size_t)>& current) {
  if (!GrowsToHoldText(design.controls[index])) {
    return DesignedPixelRect(design.controls[index], tppX, tppY);
  }
  const Growth g(design, index, tppX, tppY, current);
  PixelRect r = g.designed;
  r.width = std::max(r.width, g.RightLimit(r.top, r.Bottom()) - r.left);
  // The columns are taken from the widened rectangle, so a neighbour under the added width limits
  // the height too.
  r.height = std::max(r.height, g.BottomLimit(r.left, r.Right()) - r.top);
  return r;
}

int FittingPoints(int designedPoints, int roomWidth, const LineWidthAt& lineWidthAt) {
  // Returns the largest size that fits, going down a point at a time: if the line is 120 wide at
  // 11 points, 109 at 10 and 98 at 9, a room of 100 gives 9. The smallest size is returned without
  // measuring, so its line may still be too wide; a design already below it keeps its own size.
  for (int points = designedPoints; points > kSmallestFitPoints; --points) {
    if (lineWidthAt(points) <= roomWidth) return points;
  }
  return std::min(designedPoints, kSmallestFitPoints);
}

// Starts from the designed rectangle and grows by kind: a button about its middle, a label right
// and then down, a check box or option button up and down and then right. Where room runs out, the
// result is smaller than the text needs.
PixelRect FitToText(const WindowDesign& design, std::size_t index, int tppX, int tppY,
                    const TextNeed& need, const std::function<PixelRect(std::size_t)>& current) {
  const ControlDesign& control = design.controls[index];
  const PixelRect designed = DesignedPixelRect(control, tppX, tppY);
  if (!GrowsToHoldText(control)) return designed;
  const Growth g(design, index, tppX, tppY, current);
  auto rightLimit = [&g](int top, int bottom) { return g.RightLimit(top, bottom); };
  auto bottomLimit = [&g](int left, int right) { return g.BottomLimit(left, right); };
  auto topLimit = [&g](int left, int right) { return g.TopLimit(left, right); };

  PixelRect fit = designed;
  if (control.kind == Kind::CommandButton) {
    // About its middle both ways: half the missing pixels on each side as far as that side is
    // free, the other side taking what one cannot.
    const PixelSize text = need(1 << 20);
    // Takes the free pixels on each side and the size wanted. With 20 missing, 30 free before and
    // 3 after, lead starts at 10, trail gets 3, and lead is worked out again as 17.
    auto grow = [](int& start, int& size, int want, int before, int after) {
      if (want <= size) return;
      const int missing = want - size;
      int lead = std::min(missing / 2, std::max(0, before));
      const int trail = std::min(missing - lead, std::max(0, after));
      lead = std::min(missing - trail, std::max(0, before));
      start -= lead;
      size += lead + trail;
    };
    grow(fit.top, fit.height, text.height, fit.top - topLimit(fit.left, fit.Right()),
         bottomLimit(fit.left, fit.Right()) - fit.Bottom());
    // Width comes after height, so that neighbours in the rows just gained limit it as well.
    grow(fit.left, fit.width, text.width, fit.left - g.LeftLimit(fit.top, fit.Bottom()),
         rightLimit(fit.top, fit.Bottom()) - fit.Right());
    return fit;
  }
  if (control.kind == Kind::Label) {
    // A width this large asks for the text's size without wrapping.
    const PixelSize line = need(1 << 20);
    if (line.width > fit.width) {
      fit.width = std::min(line.width, rightLimit(fit.top, fit.Bottom()) - fit.left);
      fit.width = std::max(fit.width, designed.width);
    }
    // Measured again because the height depends on the width just obtained: a text 180 wide that
    // could widen its label to only 150 wraps, and now needs more rows.
    const PixelSize wrapped = need(fit.width);
    if (wrapped.height > fit.height) {
      fit.height = std::min(wrapped.height, bottomLimit(fit.left, fit.Right()) - fit.top);
      fit.height = std::max(fit.height, designed.height);
    }
    return fit;
  }
  const PixelSize line = need(1 << 20);
  if (line.height > fit.height) {
    // About the middle: half the missing rows above, half below, each as far as is free.
    const int missing = line.height - fit.height;
    // Unlike a button, neither side makes up for the other: with 5 rows missing, up is at most 2
    // and down at most 3, and with nothing free above just the 3 are added.
    const int up =
        std::min(missing / 2, fit.top - std::min(fit.top, topLimit(fit.left, fit.Right())));
    const int down = std::min(missing - missing / 2,
                              std::max(0, bottomLimit(fit.left, fit.Right()) - fit.Bottom()));
    fit.top -= up;
    fit.height += up + down;
  }
  if (line.width > fit.width) {
    fit.width = std::max(designed.width,
                         std::min(line.width, rightLimit(fit.top, fit.Bottom()) - fit.left));
  }
  // The empty rest of a designed rectangle that reaches over a neighbour beside it ends at the
  // neighbour: a button paints all of its rectangle, and would cut the neighbour's first
  // columns. A frame it stands on as its title is not beside it.
  for (std::size_t j = 0; j < design.controls.size(); ++j) {
    const ControlDesign& c = design.controls[j];
    if (j == index || c.container != control.container || c.kind == Kind::Frame ||
        c.kind == Kind::Line) {
      continue;
    }
    const PixelRect o = DesignedPixelRect(c, tppX, tppY);
    // Cuts only where the text still ends before the neighbour. With left 10, text 80 and width
    // 200, a neighbour at 150 makes the width 140; one at 85 would cut the text and is passed
    // over. As fit.Right() moves in with each cut, the nearest such neighbour decides, whatever
    // the order.
    if (Overlap(o, designed) && o.left > fit.left + line.width && o.left < fit.Right()) {
      fit.width = o.left - fit.left;
    }
  }
  return fit;
}

}  // namespace vaskor::forms

namespace vaskor::forms {
namespace {

// The classes of characters that the line-break rule tells apart.
enum class Script { Space, LineFeed, Close, Open, Latin, Hiragana, Katakana, Kanji };

Script ScriptOf(char32_t c) {
  // The single characters must be tested before the ranges: U+30FB would otherwise count as
  // Katakana and could begin a line. Whatever no case or range names, digits included, ends as
  // Latin.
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
  // U+3005, the mark that repeats a kanji, is classed with them so that the two are not parted.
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
  // The first byte tells how many bytes follow. The offset must lie inside the text; a sequence
  // cut off by its end is read as a single byte.
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (extra > 0 && offset + extra >= text.size()) extra = 0;
  // The mask keeps the payload bits of the first byte, and each later byte adds six: E3 81 82
  // gives 3, then 0xC1, then 0x3042.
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
  // The offset must be above 0, or the subtraction wraps. The walk looks back four bytes at most,
  // the longest UTF-8 sequence, so stray continuation bytes cannot draw it further.
  std::size_t i = offset - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && offset - i < 4) --i;
  return i;
}

std::string WithoutTrailingSpaces(const std::string& text, std::size_t from, std::size_t to) {
  while (to > from) {
    // Steps by whole characters, since the wide space U+3000 takes three bytes. A stretch of
    // nothing but spaces becomes empty.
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
    // An empty paragraph still adds its one empty line, which keeps blank lines in the text.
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
      // Measured without trailing spaces, so spaces may run past the width without forcing an
      // earlier break. With one unit per character and a width of 4, "ab cd" breaks before the c
      // and gives "ab" and "cd".
      if (pieceWidth(WithoutTrailingSpaces(p, from, next)) > width) break;
      best = next;
    }
    if (best == std::string::npos) {
      // No place to break within the width: as many whole characters as fit, at least one.
      DecodeAt(p, from, &best);
      for (std::size_t k = best; k < p.size(); k = next) {
        DecodeAt(p, k, &next);
        // The first character was accepted unmeasured, so best lies beyond from even when the
        // width is too small for any character, and the outer loop always moves on.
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
  // Decoding the character before must end exactly at the offset; otherwise the offset lies inside
  // a character.
  if (next != offset) return false;  // not the start of a character
  const Script at = ScriptOf(DecodeAt(text, offset, &next));
  if (before == Script::LineFeed) return true;
  // These tests come before the ones that allow a break, so a closing mark or a space stays on the
  // line even after another space or closing mark.
  if (at == Script::Space || at == Script::LineFeed || at == Script::Close) return false;
  if (before == Script::Open) return false;
  if (before == Script::Space || before == Script::Close || at == Script::Open) return true;
  // What is left breaks where the script changes, except before Hiragana, so that a kanji keeps
  // the ending written after it. Two characters of one class stay together, which holds Latin
  // words and numbers whole.
  return before != at && at != Script::Hiragana;
}

std::vector<std::string> BreakIntoLines(const std::string& text, int width,
                                        const PieceWidth& pieceWidth) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // The line feed itself is left out of the paragraph. A text that ends with one gives a last
    // empty line, and an empty text gives one empty line.
    BreakParagraph(text.substr(start, end == std::string::npos ? end : end - start), width,
                   pieceWidth, lines);
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The line feed goes between lines and not after the last, so joining an empty list gives an
    // empty text. Spaces dropped at the breaks do not come back.
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace vaskor::forms
