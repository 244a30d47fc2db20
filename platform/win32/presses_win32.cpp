// The presses of a window that guards them (forms::WindowDesign::guardsPresses; see
// window_win32.h): every press on the desktop as a low-level mouse hook sees it, so that the
// second press of a double click is known wherever the first one landed, and the moment
// another window last covered the guarded window (bottom_win32.cpp follows the cover).
#include <algorithm>
#include <array>

#include "platform/forms_rules.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {
namespace {

struct SeenPress {
  DWORD time = 0;
  POINT pt{};
  UINT message = 0;
  bool seen = false;
};

// The last few presses, newest last; the hook lives while a guarding window does.
std::array<SeenPress, 4> g_presses{};
HHOOK g_mouseHook = nullptr;
int g_guarding = 0;

UINT PressOf(WPARAM message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      return static_cast<UINT>(message);
    default:
      return 0;
  }
}

LRESULT CALLBACK OnMouse(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && PressOf(wParam) != 0) {
    const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    std::rotate(g_presses.begin(), g_presses.begin() + 1, g_presses.end());
    g_presses.back() = {info->time, info->pt, PressOf(wParam), true};
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

forms::DoubleClickSpan SystemSpan() {
  return {static_cast<int>(GetDoubleClickTime()), GetSystemMetrics(SM_CXDOUBLECLK) / 2,
          GetSystemMetrics(SM_CYDOUBLECLK) / 2};
}

// What came before the press being handled (its time and screen point): the press before it
// among those the hook saw. A press the hook did not see (no hook) leaves nothing known.
forms::PressHistory BeforePress(DWORD time, POINT pt) {
  forms::PressHistory history;
  for (std::size_t i = g_presses.size(); i-- > 1;) {
    const SeenPress& press = g_presses[i];
    if (!press.seen || press.time != time || press.pt.x != pt.x || press.pt.y != pt.y) continue;
    const SeenPress& previous = g_presses[i - 1];
    if (previous.seen) {
      history.msSincePreviousPress = static_cast<DWORD>(time - previous.time);
      history.dx = pt.x - previous.pt.x;
      history.dy = pt.y - previous.pt.y;
    }
    break;
  }
  return history;
}

}  // namespace

void Win32Window::BeginGuard() {
  if (!m_design.guardsPresses || m_guarding) return;
  m_guarding = true;
  if (g_guarding++ == 0) {
    g_mouseHook = SetWindowsHookExW(WH_MOUSE_LL, &OnMouse, GetModuleHandleW(nullptr), 0);
  }
}

void Win32Window::EndGuard() {
  if (!m_guarding) return;
  m_guarding = false;
  if (--g_guarding == 0 && g_mouseHook) {
    UnhookWindowsHookEx(g_mouseHook);
    g_mouseHook = nullptr;
    g_presses = {};
  }
}

bool Win32Window::TakesGuardedPress(HWND target, LPARAM lParam) {
  if (!m_design.guardsPresses) return true;
  // The cover as it is now: a change that no event told of still counts from this moment.
  FollowCover();
  POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(target, &pt);
  const DWORD time = static_cast<DWORD>(GetMessageTime());
  forms::PressHistory history = BeforePress(time, pt);
  if (m_coveredNow) {
    history.msSinceCovered = 0;
  } else if (m_lastCovered) {
    // The press's own age counts off: it may have waited in the queue.
    const auto age = static_cast<DWORD>(GetTickCount() - time);
    history.msSinceCovered = static_cast<std::int64_t>(GetTickCount64() - *m_lastCovered) -
                             static_cast<std::int64_t>(age);
  }
  return forms::GuardedWindowTakesPress(history, SystemSpan());
}

}  // namespace vaskor::win32
