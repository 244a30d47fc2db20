// A window sent to the bottom where the desktop does not follow the system's stacking order
// (see window_win32.h). Under Wine a window manager stacks the X windows: SetWindowPos with
// HWND_BOTTOM reorders only the system's list, Wine raises an X window that comes to the top
// of that list and lowers none, and the window manager puts a window it maps above the others.
// A window sent to the bottom there is kept hidden while another window lies over it (showing
// it again, once none does, maps it above nothing it hides), and a press on it at a point that
// another window covers is that window's, never its own. Windows stacks by its own list, and none
// of this is done there. A window that guards its presses is followed on both, to know when
// another window last lay over it (presses_win32.cpp).
// QUIRK(wine): HWND_BOTTOM does not reach the X stacking order that Wine's window manager keeps;
// the window is kept under by hiding it while covered, under Wine alone (DesktopStacksItself).
#include <algorithm>
#include <vector>

#include "platform/win32/window_win32.h"

namespace vaskor::win32 {
namespace {

// While hidden under another window: how often to look whether it has gone, where the system
// tells of no change that would uncover the window (Wine 8 reports neither shows, hides nor
// moves of other programs' windows to an event hook, only focus changes and new windows).
constexpr UINT kCoverPollMs = 1000;

bool DesktopStacksItself() {
  // Wine's own export, which no Windows ntdll has.
  static const bool underWine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return underWine;
}

// Another visible window over a point of `area`. Wherever it lies in the system's order: the
// window sent to the bottom belongs beneath every other, and under Wine the click that the
// window manager lets through to it has raised it in that order before the press arrives. An
// open menu is left out: it goes as soon as it is done with, and a menu of the window's own is
// not to hide it.
// Where the system stacks the windows itself, only those above it in its order cover it.
bool CoveredByAnother(HWND self, const RECT& area, bool onlyAbove = false) {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == self && onlyAbove) return false;
    if (h == self || !IsWindowVisible(h) || IsIconic(h)) continue;
    if (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT) continue;
    wchar_t cls[8] = {};
    if (GetClassNameW(h, cls, 8) && lstrcmpW(cls, L"#32768") == 0) continue;
    RECT r{}, common{};
    if (GetWindowRect(h, &r) && IntersectRect(&common, &r, &area)) return true;
  }
  return false;
}

// The watched windows and the one event hook that serves them all.
std::vector<Win32Window*>& Watched() {
  static std::vector<Win32Window*> windows;
  return windows;
}
HWINEVENTHOOK g_windowEvents = nullptr, g_systemEvents = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG, DWORD, DWORD) {
  if (!hwnd || (object != OBJID_WINDOW && object != OBJID_CLIENT)) return;
  // A copy: showing or hiding may take messages that end a watch.
  const std::vector<Win32Window*> windows = Watched();
  for (Win32Window* w : windows) {
    if (std::find(Watched().begin(), Watched().end(), w) != Watched().end()) w->FollowCover();
  }
}

}  // namespace

bool Win32Window::KeptUnderByHiding() const { return m_sentToBottom && DesktopStacksItself(); }

void Win32Window::WatchCover() {
  if (!(KeptUnderByHiding() || m_design.guardsPresses) || !m_hwnd) return;
  auto& windows = Watched();
  if (std::find(windows.begin(), windows.end(), this) != windows.end()) return;
  windows.push_back(this);
  if (!g_windowEvents) {
    const DWORD flags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
    g_windowEvents = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_LOCATIONCHANGE, nullptr,
                                     &OnWinEvent, 0, 0, flags);
    g_systemEvents = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MINIMIZEEND, nullptr,
                                     &OnWinEvent, 0, 0, flags);
  }
}

void Win32Window::EndCoverWatch() {
  auto& windows = Watched();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  if (windows.empty()) {
    if (g_windowEvents) UnhookWinEvent(g_windowEvents);
    if (g_systemEvents) UnhookWinEvent(g_systemEvents);
    g_windowEvents = g_systemEvents = nullptr;
  }
}

bool Win32Window::Covered() const {
  RECT r{};
  GetWindowRect(m_hwnd, &r);
  return CoveredByAnother(m_hwnd, r, !DesktopStacksItself());
}

void Win32Window::FollowCover() {
  if (!m_hwnd || !m_shownByDesign || !(KeptUnderByHiding() || m_design.guardsPresses)) return;
  const bool covered = Covered();
  // Covered now, or till now: a press sooner than the double-click time after this was made
  // for the window that lay over it.
  if (covered || m_coveredNow) m_lastCovered = GetTickCount64();
  m_coveredNow = covered;
  if (!KeptUnderByHiding()) return;
  if (covered && IsWindowVisible(m_hwnd)) {
    ShowWindow(m_hwnd, SW_HIDE);
  } else if (!covered && !IsWindowVisible(m_hwnd)) {
    ShowWindow(m_hwnd, SW_SHOWNA);
    SetWindowPos(m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(m_hwnd);
  }
  if (covered) {
    SetTimer(m_hwnd, kCoverTimer, kCoverPollMs, nullptr);
  } else {
    KillTimer(m_hwnd, kCoverTimer);
  }
}

bool Win32Window::PressIsCovered(HWND target, LPARAM lParam) const {
  if (!KeptUnderByHiding()) return false;
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(target, &p);
  const RECT at{p.x, p.y, p.x + 1, p.y + 1};
  return CoveredByAnother(m_hwnd, at);
}

}  // namespace vaskor::win32
