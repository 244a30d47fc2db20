// The arithmetic of the forms contract that every real toolkit needs, written once (see the
// contract in forms.h): twips and pixels, the second-aligned timer's delay, the tray
// callback's mouse message and what a message box's style word asks for.
#pragma once

#include <cstdint>
#include <vector>

namespace vaskor::forms {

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
int TrayMouseMessage(std::uint32_t lParam);

// What a message box's style word (the Win32 MB_* values) asks for.
enum class BoxIcon { None, Error, Question, Warning, Information };
struct BoxSpec {
  std::vector<int> answers;  // the buttons' answers (kIdOk, kIdYes, ...), left to right
  int defaultAnswer = 0;     // the button that Enter presses
  BoxIcon icon = BoxIcon::None;
  bool systemModal = false;  // stays above every window
};
BoxSpec BoxSpecFor(unsigned style);

}  // namespace vaskor::forms
