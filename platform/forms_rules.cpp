// The shared arithmetic of the forms contract: twips and pixels, second-aligned ticks, the tray
// callback, presses and double clicks, and message box styles (see forms_rules.h). Fitting
// controls to their texts: text_fit.cpp; breaking lines: line_breaks.cpp.
#include "platform/forms_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/forms.h"

namespace vaskor::forms {

int TwipsPerPixelForDpi(int dpi) { return dpi > 0 ? std::max(1, 1440 / dpi) : 15; }

int TwipsToPixelPosition(int twips, int twipsPerPixel) {
  const int q = twips / twipsPerPixel;
  return (twips % twipsPerPixel != 0 && twips < 0) ? q - 1 : q;
}

int SurfaceTwipsToPixel(float twips, int twipsPerPixel) {
  const float px = std::floor(twips / static_cast<float>(twipsPerPixel));
  return static_cast<int>(std::clamp(px, -30000.0f, 30000.0f));
}

int TwipsToPixelSize(int twips, int twipsPerPixel) {
  const int half = twipsPerPixel / 2;
  return twips >= 0 ? (twips + half) / twipsPerPixel : -((-twips + half) / twipsPerPixel);
}

int SecondAlignedDelayMs(int millisecondsIntoSecond) {
  const int ms = std::clamp(millisecondsIntoSecond, 0, 999);
  return 1000 - ms + kSecondAlignedSlackMs;
}

bool SecondAlignedTickIsEarly(int millisecondsIntoSecond) {
  return millisecondsIntoSecond >= kEarlyTickMs;
}

std::optional<TrayEvent> TrayEventOf(std::uint32_t lParam) {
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
  if (history.msSinceCovered && *history.msSinceCovered < span.ms) return false;
  return !(history.msSincePreviousPress &&
           SecondOfDoubleClick(*history.msSincePreviousPress, history.dx, history.dy, span));
}

bool NearMenuOpening(int dx, int dy) {
  return std::abs(dx) <= kMenuClearancePx && std::abs(dy) <= kMenuClearancePx;
}

bool MenuSwallowsPress(std::int64_t msSinceOpening, int dx, int dy, bool onMenu,
                       const DoubleClickSpan& span) {
  return msSinceOpening < span.ms && (onMenu || NearMenuOpening(dx, dy));
}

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
