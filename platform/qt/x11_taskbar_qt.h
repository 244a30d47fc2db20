// Keeping a window out of X11 taskbars and pagers (see x11_taskbar_qt.cpp).
#pragma once

class QWidget;

namespace vaskor::qt {

// Puts SKIP_TASKBAR and SKIP_PAGER into the window's _NET_WM_STATE; does nothing off X11.
// Call it just before the window is mapped (its show event).
void SkipTaskbarOnX11(QWidget* widget);

}  // namespace vaskor::qt
