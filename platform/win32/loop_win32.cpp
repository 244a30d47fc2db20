// The Win32 toolkit's one message loop (see forms_win32.h): the resident loop and every modal
// one run the same pump, which hands keyboard messages to the dialog manager of the window
// they are for; a modal loop disables the program's other windows meanwhile.
#include <algorithm>

#include "platform/win32/forms_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

bool Win32Toolkit::Pump(const std::function<bool()>& done) {
  MSG msg{};
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // Put back for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (got == -1) return false;
    Dispatch(msg);
  }
  return true;
}

// The keyboard belongs to the dialog manager of the window the message is for: Tab, Enter,
// Esc, arrows within an option group and access keys.
void Win32Toolkit::Dispatch(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root && Find(root) && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32Toolkit::ProcessPending() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

std::vector<HWND> Win32Toolkit::DisableOthers(HWND except) {
  std::vector<HWND> disabled;
  for (Win32Window* w : m_windows) {
    if (w->Hwnd() != except && IsWindowEnabled(w->Hwnd())) {
      EnableWindow(w->Hwnd(), FALSE);
      disabled.push_back(w->Hwnd());
    }
  }
  return disabled;
}

void Win32Toolkit::Reenable(const std::vector<HWND>& windows) {
  for (HWND hwnd : windows) {
    if (Find(hwnd)) EnableWindow(hwnd, TRUE);
  }
}

void Win32Toolkit::RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) {
  const std::vector<HWND> disabled = DisableOthers(static_cast<Win32Window&>(dialog).Hwnd());
  Pump(closed);
  Reenable(disabled);
}

int Win32Toolkit::Run() {
  if (!Pump([this] { return m_windows.empty(); })) {
    MSG msg{};
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return static_cast<int>(msg.wParam);
  }
  return 0;
}

}  // namespace vaskor::win32
