// The shared arithmetic of the forms contract (see forms_rules.h).
#include "platform/forms_rules.h"

#include <algorithm>
#include <cmath>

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

int TrayMouseMessage(std::uint32_t lParam) { return static_cast<int>(lParam & 0xFFFFu); }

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
