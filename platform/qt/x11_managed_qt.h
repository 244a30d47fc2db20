// Whether the X11 window manager manages a window (see x11_managed_qt.cpp).
#pragma once

#include <optional>

class QWidget;

namespace vaskor::qt {

// True while the window manager manages the window (its WM_STATE is normal or iconic, on this
// desktop or another), false when it does not (no WM_STATE, or withdrawn); nothing off X11.
std::optional<bool> ManagedOnX11(QWidget* widget);

}  // namespace vaskor::qt
