// A window of the Win32 forms toolkit (see window_win32.h): its making from a design, its
// styles, showing, caption, placing in the normal state and the handles it hands out.
#include "platform/win32/window_win32.h"

#include "platform/forms_rules.h"
#include "platform/win32/classes_win32.h"
#include "platform/win32/text_win32.h"

namespace vaskor::win32 {

WindowStyles StylesFor(const forms::WindowDesign& design) {
  WindowStyles s;
  switch (design.border) {
    case forms::Border::None:
      // QUIRK(wine): Wine maps a bare pop-up as an override-redirect X window, which the window
      // manager cannot stack: with the system menu style it is a managed window. A tool window has
      // no taskbar button, and it has no owner either: a window cannot go below its owner, and the
      // hidden owner lies above the windows opened before the program.
      s.style = WS_POPUP | WS_SYSMENU;
      s.exStyle = WS_EX_TOOLWINDOW;
      break;
    case forms::Border::FixedSingle:
      s.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
      break;
    case forms::Border::FixedDialog:
      s.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
      s.exStyle = WS_EX_DLGMODALFRAME;
      break;
  }
  if (design.staysOnTop) s.exStyle |= WS_EX_TOPMOST;
  if (design.border != forms::Border::None) {
    if (design.minButton) s.style |= WS_MINIMIZEBOX;
    if (design.maxButton) s.style |= WS_MAXIMIZEBOX;
  }
  // An owned window has no taskbar button and keeps the caption and close box of its border
  // kind, which a tool window would shrink. The hidden main window needs no owner.
  s.ownedForNoTaskbarButton =
      !design.showInTaskbar && !design.neverShown && design.border != forms::Border::None;
  return s;
}

Win32Window::Win32Window(Win32Toolkit& kit, const forms::WindowDesign& design,
                         forms::WindowEvents& events)
    : m_kit(kit), m_design(design), m_events(events) {
  RegisterClasses();
  const WindowStyles styles = StylesFor(design);
  if (design.backColor) m_backBrush.reset(CreateSolidBrush(ToColorRef(*design.backColor)));

  RECT r{0, 0, forms::TwipsToPixelSize(design.clientWidth, Tpp()),
         forms::TwipsToPixelSize(design.clientHeight, TppY())};
  AdjustWindowRectEx(&r, styles.style, FALSE, styles.exStyle);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (design.clientPosition) {
    x = forms::TwipsToPixelPosition(design.clientPosition->x, Tpp()) + r.left;
    y = forms::TwipsToPixelPosition(design.clientPosition->y, TppY()) + r.top;
  } else if (design.border == forms::Border::None) {
    x = y = 0;
  }
  HWND owner = styles.ownedForNoTaskbarButton ? kit.Owner() : nullptr;
  m_hwnd = CreateWindowExW(styles.exStyle, kFormClass, Widen(design.caption).c_str(), styles.style,
                           x, y, r.right - r.left, r.bottom - r.top, owner, nullptr,
                           GetModuleHandleW(nullptr), this);
  if (!m_hwnd) Fail("cannot create window", design.name);
  kit.Register(this);
  SetIcons();
  CreateControls();

  UINT_PTR nextTimer = 1;
  for (const forms::TimerDesign& t : design.timers) {
    m_timers.push_back(Win32Timer{.design = t, .id = nextTimer++});
  }
  for (Win32Timer& t : m_timers) {
    if (t.design.enabled) {
      t.enabled = true;
      Arm(t);
    }
  }
}

// The controls' fonts and brushes go with their holders, after the native windows.
Win32Window::~Win32Window() {
  if (m_hwnd) DestroyWindow(m_hwnd);
}

void Win32Window::SetIcons() {
  HICON big = nullptr, small = nullptr;
  switch (m_design.icon) {
    case forms::WindowIcon::Program:
      big = m_kit.ProgramIconLarge();
      small = m_kit.ProgramIconSmall();
      break;
    case forms::WindowIcon::Tray:
      big = small = m_kit.TrayIcon();
      break;
    case forms::WindowIcon::None:
      return;
  }
  SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

HBRUSH Win32Window::BackBrush() const {
  return m_backBrush ? m_backBrush.get() : GetSysColorBrush(COLOR_BTNFACE);
}

void Win32Window::Show() {
  if (!m_hwnd || m_design.neverShown) return;
  BeginGuard();
  if (!IsWindowVisible(m_hwnd)) {
    if (m_design.startMinimized) {
      ShowWindow(m_hwnd, SW_SHOWMINNOACTIVE);
    } else if (m_sentToBottom && KeptUnderByHiding()) {
      // Mapped now it would lie above the windows that cover it: it shows once none does.
      m_shownByDesign = true;
      WatchCover();
      FollowCover();
      return;
    } else if (m_sentToBottom) {
      // Showing must not undo the place at the bottom that the window was given while hidden.
      ShowWindow(m_hwnd, SW_SHOWNA);
      SetWindowPos(m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (!m_design.activateOnShow) {
      ShowWithoutActivation();
    } else {
      ShowWindow(m_hwnd, SW_SHOW);
      SetForegroundWindow(m_hwnd);
      if (HWND first = GetNextDlgTabItem(m_hwnd, nullptr, FALSE)) {
        SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
      }
    }
    if (m_design.guardsPresses) {
      m_shownByDesign = true;
      WatchCover();
      FollowCover();
    }
    UpdateWindow(m_hwnd);
  } else if (!IsIconic(m_hwnd)) {
    if (m_design.activateOnShow) {
      SetForegroundWindow(m_hwnd);
    } else {
      ShowWithoutActivation();
    }
  }
}

void Win32Window::Destroy() {
  if (m_hwnd) DestroyWindow(m_hwnd);
}

void Win32Window::Detach() {
  EndCoverWatch();
  LetOthersGo();
  EndGuard();
  for (auto& c : m_controls) c->hwnd = nullptr;
  m_kit.Unregister(this);
  m_hwnd = nullptr;
}

void Win32Window::SetCaption(const std::string& caption) {
  if (m_hwnd) SetWindowTextW(m_hwnd, Widen(caption).c_str());
}

std::string Win32Window::Caption() const { return m_hwnd ? Narrow(WindowText(m_hwnd)) : ""; }

// The normal position of a minimized window is in work-area coordinates.
RECT Win32Window::NormalRect() const {
  RECT r{};
  if (IsIconic(m_hwnd)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(m_hwnd, &placement);
    r = placement.rcNormalPosition;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    OffsetRect(&r, work.left, work.top);
  } else {
    GetWindowRect(m_hwnd, &r);
  }
  return r;
}

void Win32Window::SetNormalRect(const RECT& rect) {
  if (IsIconic(m_hwnd)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(m_hwnd, &placement);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    placement.rcNormalPosition = rect;
    OffsetRect(&placement.rcNormalPosition, -work.left, -work.top);
    placement.showCmd = SW_SHOWMINNOACTIVE;
    SetWindowPlacement(m_hwnd, &placement);
    m_restoreTo = rect;
  } else {
    EndReturn();  // the program places it now
    SetWindowPos(m_hwnd, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

forms::Rect Win32Window::OuterRect() const {
  if (!m_hwnd) return {};
  const RECT r = NormalRect();
  return {r.left * Tpp(), r.top * TppY(), (r.right - r.left) * Tpp(), (r.bottom - r.top) * TppY()};
}

void Win32Window::Move(int left, int top) {
  if (!m_hwnd) return;
  RECT r = NormalRect();
  OffsetRect(&r, forms::TwipsToPixelPosition(left, Tpp()) - r.left,
             forms::TwipsToPixelPosition(top, TppY()) - r.top);
  SetNormalRect(r);
}

void Win32Window::Resize(int width, int height) {
  if (!m_hwnd) return;
  RECT r = NormalRect();
  r.right = r.left + forms::TwipsToPixelSize(width, Tpp());
  r.bottom = r.top + forms::TwipsToPixelSize(height, TppY());
  SetNormalRect(r);
}

std::int32_t Win32Window::SendToBottom() {
  if (!m_hwnd) return 0;
  m_sentToBottom = true;
  // Without SWP_NOACTIVATE the call activates the window, and an active window is raised
  // again: after a pop-up menu, which made it the foreground window, it would stay on top.
  const BOOL done =
      SetWindowPos(m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  if (m_shownByDesign) FollowCover();
  return done;
}

std::uint32_t Win32Window::Handle() const {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_hwnd));
}

std::uint32_t Win32Window::IconHandle() const {
  HICON icon = nullptr;
  switch (m_design.icon) {
    case forms::WindowIcon::Program:
      icon = m_kit.ProgramIconLarge();
      break;
    case forms::WindowIcon::Tray:
      icon = m_kit.TrayIcon();
      break;
    case forms::WindowIcon::None:
      break;
  }
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(icon));
}

void Win32Window::RequestClose(int origin) {
  // The handler may close (the window is then destroyed before this returns) or cancel.
  m_events.CloseRequested(origin);
}

}  // namespace vaskor::win32
