// A Win32 window's messages turned into its events (see window_win32.h): painting, the colours
// of static controls, commands, close requests with their origins, the end of the session,
// mouse presses (the tray callback among them) and the picture boxes' own messages.
#include "platform/win32/windows_api.h"
// The headers below need windows.h before them.
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/forms_rules.h"
#include "platform/pixels.h"
#include "platform/win32/classes_win32.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/pictures_win32.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

static_assert(forms::kWmLButtonDown == WM_LBUTTONDOWN);
static_assert(forms::kWmRButtonDown == WM_RBUTTONDOWN);
static_assert(forms::kWmMButtonDown == WM_MBUTTONDOWN);

namespace {

// QUIRK(wine): a window sent to the bottom stays there, whoever moves it in the stacking order:
// Wine raises the X window of a window that comes to the top, and lowers none once mapped.
void KeepAtBottom(WINDOWPOS& pos) {
  if (!(pos.flags & SWP_NOZORDER)) pos.hwndInsertAfter = HWND_BOTTOM;
}

}  // namespace

void Win32Window::PaintLines(HDC dc) {
  for (const auto& c : m_controls) {
    if (c->design.kind != forms::Kind::Line) continue;
    const forms::Rect& r = c->design.rect;  // x1, y1, x2, y2
    const int x1 = c->offsetX + forms::TwipsToPixelPosition(r.left, Tpp());
    const int y1 = c->offsetY + forms::TwipsToPixelPosition(r.top, TppY());
    const int x2 = c->offsetX + forms::TwipsToPixelPosition(r.width, Tpp());
    const int y2 = c->offsetY + forms::TwipsToPixelPosition(r.height, TppY());
    SetDCPenColor(dc, c->design.foreColor ? ToColorRef(*c->design.foreColor) : RGB(0, 0, 0));
    const win32::Selection pen(dc, GetStockObject(DC_PEN));
    // A wide line is drawn as parallel one-pixel lines, below or right of the designed one,
    // so that two lines of an etched separator lie side by side without overlapping.
    const bool horizontal = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (int i = 0; i < std::max(c->design.lineWidth, 1); ++i) {
      const int dx = horizontal ? 0 : i, dy = horizontal ? i : 0;
      MoveToEx(dc, x1 + dx, y1 + dy, nullptr);
      LineTo(dc, x2 + dx, y2 + dy);
      SetPixelV(dc, x2 + dx, y2 + dy, GetDCPenColor(dc));  // LineTo leaves out the end point
    }
  }
}

LRESULT Win32Window::FormMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kLetOthersGoMessage) {
    LetOthersGo();
    return 0;
  }
  if (msg == kReturnToNormalMessage) {
    ReturnToNormalRect();
    return 0;
  }
  if (msg == m_kit.TaskbarCreatedMessage() && msg != 0) {
    m_kit.RestoreTrayIcons(Handle());
    return 0;
  }
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(m_hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, BackBrush());
      return 1;
    }
    case WM_PAINT: {
      const PaintDc painting(m_hwnd);
      PaintLines(painting.get());
      return 0;
    }
    case WM_PRINTCLIENT: {
      // Themed controls draw the parent's background through this.
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r{};
      GetClientRect(m_hwnd, &r);
      FillRect(dc, &r, BackBrush());
      PaintLines(dc);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      const Win32Control* c = FindControl(reinterpret_cast<HWND>(lParam));
      if (!c || c->design.kind == forms::Kind::TextBox) break;
      SetTextColor(
          dc, c->design.foreColor ? ToColorRef(*c->design.foreColor) : GetSysColor(COLOR_BTNTEXT));
      if (c->backBrush) {
        SetBkColor(dc, ToColorRef(*c->design.backColor));
        return reinterpret_cast<LRESULT>(c->backBrush.get());
      }
      // Transparent labels and every other control show the window's own back colour.
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc,
                 m_design.backColor ? ToColorRef(*m_design.backColor) : GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(BackBrush());
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SYSCOMMAND:
      // The close box, the control menu and Alt+F4 all arrive here before any WM_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        RequestClose(forms::kCloseUser);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Not preceded by SC_CLOSE: another program asks, as the task manager does.
      RequestClose(forms::kCloseTaskManager);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) m_kit.CloseForSessionEnd();
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) NoteResume();
      return TRUE;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        EndReturn();
        m_restoreTo = NormalRect();
      } else if (wParam == SIZE_RESTORED && m_restoreTo) {
        BeginReturn();
      }
      break;
    case WM_ENTERSIZEMOVE:
      EndReturn();  // the user moves it
      break;
    case WM_WINDOWPOSCHANGING:
      KeepRestoredPlace(*reinterpret_cast<WINDOWPOS*>(lParam));
      if (m_sentToBottom) KeepAtBottom(*reinterpret_cast<WINDOWPOS*>(lParam));
      break;
    case WM_MOUSEACTIVATE:
      if (!m_design.activateOnShow) return OnMouseActivate(wParam, lParam);
      break;
    case WM_MBUTTONDOWN:
      // The tray callback (the icon's message is this one; the program's windows take no
      // middle press): lParam carries the mouse message.
      if (const auto event = forms::TrayEventOf(static_cast<std::uint32_t>(lParam))) {
        m_events.Tray(*event);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      if (PressIsCovered(m_hwnd, lParam)) {
        FollowCover();
        return 0;
      }
      if (!TakesGuardedPress(m_hwnd, lParam)) return 0;
      m_events.MouseDown("", MouseButton(msg), static_cast<float>(GET_X_LPARAM(lParam) * Tpp()),
                         static_cast<float>(GET_Y_LPARAM(lParam) * TppY()));
      return 0;
    default:
      break;
  }
  return DefDlgProcW(m_hwnd, msg, wParam, lParam);
}

LRESULT Win32Window::PictureMessage(Win32Control& c, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = c.hwnd;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      std::optional<PaintDc> painting;
      if (msg == WM_PAINT) painting.emplace(hwnd);
      HDC dc = painting ? painting->get() : reinterpret_cast<HDC>(wParam);
      if (c.surface) {
        if (painting) c.surface->Validated();
        c.surface->Paint(dc);
      } else if (c.design.picture != forms::Picture::None) {
        DrawImage(dc, 0, 0, pixels::ImageOf(c.design.picture));
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The desktop let the press through to a window that another covers there: it is that
      // window's, and this one goes from under it.
      if (PressIsCovered(hwnd, lParam)) {
        FollowCover();
        return 0;
      }
      if (!TakesGuardedPress(hwnd, lParam)) return 0;
      if (!ControlMouseDown(c, msg, lParam)) return 0;
      SetCapture(hwnd);
      c.pressed = true;
      return 0;
    case WM_LBUTTONUP: {
      if (!c.pressed) return 0;
      c.pressed = false;
      ReleaseCapture();
      RECT r{};
      GetClientRect(hwnd, &r);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&r, p)) m_events.Click(c.design.name);
      return 0;
    }
    case WM_CAPTURECHANGED:
      c.pressed = false;
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (PressIsCovered(hwnd, lParam)) {
        FollowCover();
        return 0;
      }
      if (!TakesGuardedPress(hwnd, lParam)) return 0;
      ControlMouseDown(c, msg, lParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool Win32Window::ControlMouseDown(Win32Control& control, UINT msg, LPARAM lParam) {
  std::weak_ptr<bool> life = m_life;
  const std::string name = control.design.name;
  const HWND hwnd = control.hwnd;
  m_events.MouseDown(name, MouseButton(msg), static_cast<float>(GET_X_LPARAM(lParam) * Tpp()),
                     static_cast<float>(GET_Y_LPARAM(lParam) * TppY()));
  return !life.expired() && IsWindow(hwnd);
}

void Win32Window::OnCommand(int id, int code) {
  if (id == IDCANCEL) {
    // Esc, through the dialog manager: the cancel button, when there is one to press.
    for (auto& c : m_controls) {
      if (c->design.kind == forms::Kind::CommandButton && c->design.isCancel && c->hwnd) {
        if (IsWindowEnabled(c->hwnd)) m_events.Click(c->design.name);
        return;
      }
    }
    return;
  }
  Win32Control* c = FindControlById(id);
  if (!c) return;
  // A label's second click within the double-click time comes as STN_DBLCLK; it is a click
  // all the same (two quick clicks on ▲ move the target twice).
  if (c->design.kind == forms::Kind::Label && code == STN_DBLCLK) code = STN_CLICKED;
  // A list box tells of the user's changes of its selection only (LB_SETSEL sends nothing).
  if (c->design.kind == forms::Kind::ListBox) {
    if (code == LBN_SELCHANGE) m_events.Click(c->design.name);
    return;
  }
  if (code != BN_CLICKED) return;  // BN_CLICKED and STN_CLICKED are both 0
  switch (c->design.kind) {
    case forms::Kind::Label:
    case forms::Kind::CommandButton:
    case forms::Kind::CheckBox:
      m_events.Click(c->design.name);
      break;
    case forms::Kind::OptionButton:
      SelectOption(*c);
      break;
    default:
      break;
  }
}

}  // namespace vaskor::win32
