// What the Qt backend knows on X11 for a window that guards its presses (see
// forms::WindowDesign::guardsPresses): every press of a pointer button on the desktop, as the
// X Input extension's raw events tell them to the root window whoever the press goes to, and
// when another window last covered a watched window (its visibility, as the server tells it).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "platform/forms_rules.h"

namespace vaskor::qt {

class X11Presses {
 public:
  // Null off X11, or where the functions it needs are not found.
  static X11Presses* Get();

  // Follows the window's visibility from now on.
  virtual void Watch(xcb_window_t window) = 0;
  virtual void Forget(xcb_window_t window) = 0;
  // What came before the press of that server time on the window: the press before it on the
  // desktop (none known where the server tells of no raw presses) and the window's cover.
  virtual forms::PressHistory Before(xcb_window_t window, std::uint32_t time) = 0;

 protected:
  virtual ~X11Presses() = default;
};

}  // namespace vaskor::qt
