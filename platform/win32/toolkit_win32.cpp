// The Win32 toolkit itself (see forms_win32.h): what its windows share (the screen's factors,
// the dialog font, the program's icons, the hidden owner that keeps a window off the
// taskbar), the list of its windows and the close of every window when the session ends.
#include "platform/win32/windows_api.h"
// The headers below need windows.h before them.
#include <commctrl.h>

#include <algorithm>

#include "platform/forms_rules.h"
#include "platform/pixels.h"
#include "platform/win32/classes_win32.h"
#include "platform/win32/forms_win32.h"
#include "platform/win32/pictures_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

Win32Toolkit::Win32Toolkit() {
  RegisterClasses();
  {
    const WindowDc screen(nullptr);
    m_tppX = forms::TwipsPerPixelForDpi(GetDeviceCaps(screen.get(), LOGPIXELSX));
    m_tppY = forms::TwipsPerPixelForDpi(GetDeviceCaps(screen.get(), LOGPIXELSY));
  }
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    m_ownDialogFont.reset(CreateFontIndirectW(&metrics.lfMessageFont));
  }
  if (!m_ownDialogFont) m_stockDialogFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

  m_iconLarge = CreateIconFromImage(pixels::ProgramIcon32());
  m_iconSmall = CreateIconFromImage(pixels::ProgramIcon16());
  m_trayIcon = CreateIconFromImage(pixels::TrayIcon16());
  m_owner.reset(CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr));
  m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
}

Win32Toolkit::~Win32Toolkit() {
  // Windows still open are destroyed by their owners' objects; what is left here is ours.
  while (!m_windows.empty()) DestroyWindow(m_windows.back()->Hwnd());
}

std::unique_ptr<forms::NativeWindow> Win32Toolkit::CreateWindow(const forms::WindowDesign& design,
                                                                forms::WindowEvents& events) {
  return std::make_unique<Win32Window>(*this, design, events);
}

void Win32Toolkit::Register(Win32Window* window) { m_windows.push_back(window); }

void Win32Toolkit::Unregister(Win32Window* window) {
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
  // A window may go inside a sent message (the shell delivers the tray callback so), which
  // GetMessage handles without returning; the loops would not look at their end condition
  // until some posted message came. The posts of a destroyed window are gone with it, so
  // the wake-up goes to the thread.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

Win32Window* Win32Toolkit::Find(HWND hwnd) const {
  for (Win32Window* w : m_windows) {
    if (w->Hwnd() == hwnd) return w;
  }
  return nullptr;
}

void Win32Toolkit::CloseForSessionEnd() {
  // A close handler may close other windows, or open one: walk a copy, and look each window
  // up again before asking it.
  std::vector<HWND> windows;
  for (Win32Window* w : m_windows) windows.push_back(w->Hwnd());
  for (HWND hwnd : windows) {
    Win32Window* w = Find(hwnd);
    if (!w || w->m_sessionCloseAsked) continue;
    w->m_sessionCloseAsked = true;
    w->RequestClose(forms::kCloseSession);
  }
}

int Win32Toolkit::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN) * m_tppX; }

int Win32Toolkit::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN) * m_tppY; }

}  // namespace vaskor::win32
