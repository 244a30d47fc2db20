// A minimized window restored goes back to its normal rectangle, whoever restores it. Under
// Wine a window that was mapped minimized has no position in its X size hints, so the window
// manager places it where it likes (mid-screen with openbox) and keeps that place for every
// restore it makes itself, as a taskbar's; Wine then follows the manager. The window is moved
// back once the manager has placed it, as long as the restore is fresh.
// QUIRK(wine): the window manager restores a window that Wine mapped minimized where it likes,
// not at its normal rectangle; the window is moved back (BeginReturn to KeepRestoredPlace).
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {
namespace {

// The manager's own placement follows the restore at once; a move later than this is the
// user's.
constexpr UINT kReturnMs = 1500;

}  // namespace

void Win32Window::BeginReturn() {
  m_returning = true;
  SetTimer(m_hwnd, kReturnTimer, kReturnMs, nullptr);
  // Posted: where the manager restores the window itself, its place reaches Wine before this.
  PostMessageW(m_hwnd, kReturnToNormalMessage, 0, 0);
}

void Win32Window::EndReturn() {
  if (!m_returning) return;
  m_returning = false;
  KillTimer(m_hwnd, kReturnTimer);
}

void Win32Window::ReturnToNormalRect() {
  if (!m_restoreTo || IsIconic(m_hwnd)) return;
  const RECT to = *m_restoreTo;
  RECT now{};
  GetWindowRect(m_hwnd, &now);
  if (EqualRect(&now, &to)) return;
  m_movingItself = true;
  SetWindowPos(m_hwnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  m_movingItself = false;
}

void Win32Window::KeepRestoredPlace(const WINDOWPOS& pos) {
  if (!m_returning || m_movingItself || (pos.flags & SWP_NOMOVE) || IsIconic(m_hwnd)) return;
  // Undone afterwards, not refused: refused, the move leaves the X window where the manager
  // put it, while a move of the program's own is carried to the X window.
  PostMessageW(m_hwnd, kReturnToNormalMessage, 0, 0);
}

}  // namespace vaskor::win32
