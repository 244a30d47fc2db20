// A window that opens by itself while the user works elsewhere (see window_win32.h): it comes
// up above the other windows (topmost, when its design stays on top), takes neither the
// activation nor the keyboard, and flashes its taskbar button until the user turns to it.
//
// Under Wine a window manager offers every window it maps the focus (WM_TAKE_FOCUS), and Wine
// asks the window, with a WM_MOUSEACTIVATE as for a click outside its client area, whether it
// wants the activation: answered yes, the user's keys would land here, in the middle of a word
// typed into another program's window. Windows itself never asks so. The window therefore
// takes the activation from a press of the user's in its client area only (a click on a button
// or the bar); after such a press it is the user's window like any other.
//
// Wine 8, told no, offers the focus to the thread's window that last had it, if that one may
// be activated (a restored countdown the user clicked before turning to the other program):
// declining would only hand the keys to that window instead. While Wine looks, every other
// window of the thread is marked as one that takes no activation; the marks are taken off
// again as soon as the thread is back in its message loop.
#include <algorithm>

#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

void Win32Window::ShowWithoutActivation() {
  ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
  SetWindowPos(m_hwnd, m_design.staysOnTop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (GetForegroundWindow() == m_hwnd) return;
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = m_hwnd;
  // The caption and the taskbar button, until the window comes to the foreground.
  flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
  FlashWindowEx(&flash);
}

// QUIRK(wine): Wine asks with a WM_MOUSEACTIVATE whether a window the window manager offers the
// focus to wants the activation; it is taken from a press in the client area alone.
LRESULT Win32Window::OnMouseActivate(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) == HTCLIENT) m_pressedByUser = true;
  if (m_pressedByUser) return DefDlgProcW(m_hwnd, WM_MOUSEACTIVATE, wParam, lParam);
  HoldBackOthers();
  return MA_NOACTIVATE;
}

namespace {

struct HoldBack {
  HWND self;
  std::vector<HWND>& held;
};

BOOL CALLBACK HoldBackOne(HWND hwnd, LPARAM param) {
  auto& h = *reinterpret_cast<HoldBack*>(param);
  const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  if (hwnd == h.self || !IsWindowVisible(hwnd) || (ex & WS_EX_NOACTIVATE) ||
      std::find(h.held.begin(), h.held.end(), hwnd) != h.held.end()) {
    return TRUE;
  }
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex | WS_EX_NOACTIVATE);
  h.held.push_back(hwnd);
  return TRUE;
}

}  // namespace

// QUIRK(wine): Wine 8, told no, offers the focus to the thread's window that had it last; the
// thread's other windows take no activation until it is back in its message loop.
void Win32Window::HoldBackOthers() {
  HoldBack holdBack{m_hwnd, m_heldBack};
  EnumThreadWindows(GetCurrentThreadId(), HoldBackOne, reinterpret_cast<LPARAM>(&holdBack));
  if (!m_heldBack.empty()) PostMessageW(m_hwnd, kLetOthersGoMessage, 0, 0);
}

void Win32Window::LetOthersGo() {
  for (HWND hwnd : m_heldBack) {
    if (IsWindow(hwnd)) {
      SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                        GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_NOACTIVATE});
    }
  }
  m_heldBack.clear();
}

}  // namespace vaskor::win32
