// The arithmetic of the forms contract that every real toolkit needs, written once (see the
// contract in forms.h): twips and pixels, the second-aligned timer's delay, the tray
// callback's mouse message and what a message box's style word asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/tray.h"

namespace vaskor::forms {

struct ControlDesign;
struct WindowDesign;

// The twips-per-pixel factor of a screen: 1440 / dpi cut to a whole number (15 at 96 dpi, 12 at
// 120, 8 at 168); 15 when the screen tells no dpi.
int TwipsPerPixelForDpi(int dpi);
// The pixel that contains a position in twips (rounded down, also below 0).
int TwipsToPixelPosition(int twips, int twipsPerPixel);
// The same for a drawing surface's fractional twips, held to a range that every system draws.
int SurfaceTwipsToPixel(float twips, int twipsPerPixel);
// The nearest whole number of pixels for a size in twips.
int TwipsToPixelSize(int twips, int twipsPerPixel);

// Second-aligned timers: the delay from the milliseconds of the current wall-clock second to
// kSecondAlignedSlackMs after the next second, and whether a tick at that many milliseconds
// into its second came early (it then waits for the boundary instead of ticking).
inline constexpr int kSecondAlignedSlackMs = 5;
inline constexpr int kEarlyTickMs = 950;
int SecondAlignedDelayMs(int millisecondsIntoSecond);
bool SecondAlignedTickIsEarly(int millisecondsIntoSecond);

// The mouse messages a tray callback carries in the low word of its lParam.
inline constexpr int kWmLButtonDown = 513;
inline constexpr int kWmLButtonDblClk = 515;
inline constexpr int kWmRButtonDown = 516;
inline constexpr int kWmMButtonDown = 519;
// The tray callback's lParam (the mouse message in its low word) as what the user did; nothing
// for a move or a message of no button.
std::optional<TrayEvent> TrayEventOf(std::uint32_t lParam);

// The double-click span of the system: the time (ms) and the distance (pixels either way, a
// Win32 double-click rectangle's half size) within which a second press makes a double click.
struct DoubleClickSpan {
  int ms = 500;
  int halfWidth = 2, halfHeight = 2;
};
// Whether a press that came msSincePrevious after the one before it, dx, dy pixels away from
// it, is the second press of a double click (as the systems count one: sooner than the time,
// within the distance either way).
bool SecondOfDoubleClick(std::int64_t msSincePrevious, int dx, int dy, const DoubleClickSpan& span);

// A window that guards its presses (WindowDesign::guardsPresses) takes a press only where its
// user can have meant it: nothing covered the window during the double-click time before the
// press, and the press is not the second of a double click, wherever the first one landed.
// What a backend knows of a press on such a window: the time since the press before it,
// anywhere on the screen, and how far away that one was; the time since another window last
// covered any part of it (none: it was never covered since it was shown).
struct PressHistory {
  std::optional<std::int64_t> msSincePreviousPress;
  int dx = 0, dy = 0;
  std::optional<std::int64_t> msSinceCovered;
};
bool GuardedWindowTakesPress(const PressHistory& history, const DoubleClickSpan& span);

// Pop-up menus keep clear of the point they open at: no pixel within kMenuClearancePx of it,
// either way, belongs to the menu (a 17 x 17 square centred on the point stays free), so that a
// second click drifting a few pixels lands on no item. The offset from the point to the
// menu's corner on the side it opens to, and the corner on the other side:
inline constexpr int kMenuClearancePx = 8;
// The clicks that opened a menu belong to what they were made on: a press that comes within
// the double-click time of the menu's opening, on the menu or within the clearance of the
// opening point, is swallowed with its release, so that it chooses no item wherever it lands;
// before any press, a release within the clearance is the opening press's own. Elsewhere a
// press closes the menu as any press outside it does.
bool NearMenuOpening(int dx, int dy);
bool MenuSwallowsPress(std::int64_t msSinceOpening, int dx, int dy, bool onMenu,
                       const DoubleClickSpan& span);

// What a message box's style word (the Win32 MB_* values) asks for.
enum class BoxIcon { None, Error, Question, Warning, Information };
struct BoxSpec {
  std::vector<int> answers;  // the buttons' answers (kIdOk, kIdYes, ...), left to right
  int defaultAnswer = 0;     // the button that Enter presses
  BoxIcon icon = BoxIcon::None;
  bool systemModal = false;  // stays above every window
};
BoxSpec BoxSpecFor(unsigned style);

// Texts that fit. A label, check box or option button whose text (with its mark) the designed
// size cannot hold grows to hold it, from its designed left edge, without covering a control
// of its container that it did not already cover in the design (a check box standing on a
// frame's edge as its title keeps doing so) and without passing its container's inner edge:
//  - a check box or option button keeps to one line: it grows to the right, and where its mark
//    or text is taller, about its designed middle, as the system centres them;
//  - a label grows to the right as far as its text's one line needs, then, where its text still
//    breaks into more lines than its height holds, down.
// A check box or option button whose designed rectangle reaches, past its text, over a
// neighbour beside it ends where the neighbour begins. A neighbour is what it shows: a check box,
// option button or left-aligned label no wider than its text and mark need (the rest of its
// rectangle is empty), any other control its whole rectangle. Where a neighbour or the edge stops a
// control first, it takes all the room up to it and no more: its text is then cut there rather than
// drawn over another control.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
struct PixelSize {
  int width = 0, height = 0;
};
bool Overlap(const PixelRect& a, const PixelRect& b);

// What a control's text needs, in pixels, laid out at most that many pixels wide (a label's
// text broken into lines; the others' single line, whatever the width).
using TextNeed = std::function<PixelSize(int width)>;

// A frame's inner edge lies this many pixels inside its rectangle (its etched line).
inline constexpr int kFrameInsetPx = 2;

// Whether a control of this kind grows to hold its text. A command button's text is centred:
// it grows about its middle, each side as far as is free and the other taking what one cannot,
// so that its text stays where the design centred it.
bool GrowsToHoldText(const ControlDesign& control);

// A control's designed rectangle in pixels of its container (a line: the box its pen covers).
PixelRect DesignedPixelRect(const ControlDesign& control, int tppX, int tppY);

// What a control shows of its rectangle `shown`, its text needing `need` (see above).
PixelRect ContentBox(const ControlDesign& control, const PixelRect& shown, const PixelSize& need);

// The rectangle, in pixels of its container, that control `index` of the design takes to hold
// its text. current(j) is what control j shows now (its ContentBox; sibling controls may have
// grown before it); need measures the text with the control's own font.
PixelRect FitToText(const WindowDesign& design, std::size_t index, int tppX, int tppY,
                    const TextNeed& need, const std::function<PixelRect(std::size_t)>& current);

// A centred label stands for one line (a heading, a sentence): where its text's one line cannot
// be held in the room the growth rule can give it, it keeps to that line in a smaller font
// rather than breaking it into lines the room has no place for.
inline constexpr int kSmallestFitPoints = 9;
bool KeepsToOneLine(const ControlDesign& control);

// The largest rectangle FitToText can give control `index` (current as there): its designed
// rectangle grown right and then down as far as its container and its neighbours leave free.
PixelRect TextRoom(const WindowDesign& design, std::size_t index, int tppX, int tppY,
                   const std::function<PixelRect(std::size_t)>& current);

// How wide a text's one line is in its font at a whole point size.
using LineWidthAt = std::function<int(int points)>;

// The largest whole point size, from `designedPoints` down to kSmallestFitPoints, whose one line
// is no wider than the room; kSmallestFitPoints when none is (its line is then cut as any
// other), and the designed size when that is already no larger. Only the width counts: a line
// deeper than its room is still one line, centred on the label so that its empty leading is
// what the edges cut.
int FittingPoints(int designedPoints, int roomWidth, const LineWidthAt& lineWidthAt);

// Where a label's text may break into lines. Japanese has no spaces between its words, and a
// break between any two characters (what the systems' own wrapping does) cuts words in two
// ("使用不" / "可"); the places kept are those that end a phrase, in Japanese and English alike:
//  - after a space (the space stays at the end of its line) and after a line feed;
//  - after closing punctuation (、。）」！？ , . ) …) unless more closing punctuation follows, and
//    before opening punctuation (（「 ( …);
//  - where the script changes between Latin letters and digits, hiragana, katakana and kanji,
//    except before hiragana: the kana that end a word or follow it as a particle (表示する,
//    ボタンを, NTでは) stay with it, so a break falls before the next word, not inside this one.
// Never inside a run of one script, never before a space or closing punctuation. The phrases
// this keeps whole can be longer than a line; BreakIntoLines says what happens then.
// `offset` is the byte offset of a character of the UTF-8 text: whether a line may start there.
bool MayBreakBefore(const std::string& text, std::size_t offset);

// How wide a piece of a text is on one line, in pixels.
using PieceWidth = std::function<int(const std::string& piece)>;

// A label's text broken into lines no wider than `width`: each line as long as the places of
// MayBreakBefore allow (a line feed always breaks), the spaces at a break dropped. A run with no
// such place that alone is wider than the line is broken between characters, the last resort
// that still shows every character. One measure when the whole text fits on one line.
std::vector<std::string> BreakIntoLines(const std::string& text, int width,
                                        const PieceWidth& pieceWidth);
// The lines as one text for a toolkit to draw, a line feed between them.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace vaskor::forms
