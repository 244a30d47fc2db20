// A window's place in X11 taskbars and pagers, where Qt has no call for it (see
// x11_taskbar_qt.cpp). Each does nothing off X11.
#pragma once

class QWidget;

namespace vaskor::qt {

// Puts SKIP_TASKBAR and SKIP_PAGER into the window's _NET_WM_STATE. Call it just before the
// window is mapped (its show event).
void SkipTaskbarOnX11(QWidget* widget);

// A Qt::Tool window listed as an ordinary one: its _NET_WM_WINDOW_TYPE made NORMAL alone and
// no taskbar or pager skip in its state (call it before the window is mapped), and its
// WM_TRANSIENT_FOR, which Qt sets as it maps a tool window, taken away (call it after).
void ListToolWindowOnX11BeforeMap(QWidget* widget);
void ListToolWindowOnX11AfterMap(QWidget* widget);

}  // namespace vaskor::qt
