// The Win32 toolkit's message boxes and pop-up menus (see forms_win32.h). The seam's style
// words and answers are the Win32 values, passed through unchanged.
#include <utility>

#include "platform/forms_rules.h"
#include "platform/win32/classes_win32.h"
#include "platform/win32/forms_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

static_assert(forms::kMbOk == MB_OK && forms::kMbYesNo == MB_YESNO);
static_assert(forms::kMbIconQuestion == MB_ICONQUESTION);
static_assert(forms::kMbIconWarning == MB_ICONWARNING &&
              forms::kMbIconInformation == MB_ICONINFORMATION);
static_assert(forms::kMbDefButton2 == MB_DEFBUTTON2 && forms::kMbSystemModal == MB_SYSTEMMODAL);
static_assert(forms::kIdOk == IDOK && forms::kIdCancel == IDCANCEL);
static_assert(forms::kIdYes == IDYES && forms::kIdNo == IDNO);

namespace {

// Command ids count from 1 in the order of `commands`; 0 is what a dismissed menu returns.
void AppendItems(HMENU menu, const forms::MenuItem& parent,
                 std::vector<const forms::MenuItem*>& commands) {
  for (const forms::MenuItem& item : parent.items) {
    if (item.caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.items.empty()) {
      // The menu owns a submenu once it is appended.
      HMENU sub = CreatePopupMenu();
      AppendItems(sub, item, commands);
      AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                  Widen(item.caption).c_str());
    } else {
      commands.push_back(&item);
      AppendMenuW(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), commands.size(),
                  Widen(item.caption).c_str());
    }
  }
}

// QUIRK(wine): Wine pushes a menu that would cross the screen's edge back under the cursor.
// Opening towards the middle of the point's work area, as the system places a menu near a
// screen edge, its corner just outside the clearance square about the point (forms_rules.h):
// the cursor stands on none of its items, nor do the few pixels a second click drifts. Windows
// keeps the menu off the square (rcExclude) where an edge pushes it; Wine pushes a menu that
// would cross an edge back inside and honours the square only then.
struct Placement {
  POINT corner;
  UINT align;
  RECT exclude;
};
Placement PlacementAt(POINT at) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT work{};
  if (GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor)) {
    work = monitor.rcWork;
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  }
  const bool left = at.x - work.left > work.right - at.x;
  const bool up = at.y - work.top > work.bottom - at.y;
  constexpr int kClear = forms::kMenuClearancePx;
  // A right- or bottom-aligned menu ends just before its anchor.
  return {{left ? at.x - kClear : at.x + kClear + 1, up ? at.y - kClear : at.y + kClear + 1},
          static_cast<UINT>((left ? TPM_RIGHTALIGN : TPM_LEFTALIGN) |
                            (up ? TPM_BOTTOMALIGN : TPM_TOPALIGN)),
          {at.x - kClear, at.y - kClear, at.x + kClear + 1, at.y + kClear + 1}};
}

// The clicks that opened a menu belong to the tray icon or the button they were made on, not
// to the menu (forms::MenuSwallowsPress): the release of the opening press, and any press
// within the double-click time on the menu or near the point with its release, are kept from
// the menu loop, so that they choose no item wherever they land.
class OpeningClickGuard {
 public:
  explicit OpeningClickGuard(POINT at) : m_at(at), m_since(GetTickCount()) {
    s_current = this;
    m_hook = SetWindowsHookExW(WH_MSGFILTER, &Filter, nullptr, GetCurrentThreadId());
  }
  ~OpeningClickGuard() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    s_current = nullptr;
  }
  OpeningClickGuard(const OpeningClickGuard&) = delete;
  OpeningClickGuard& operator=(const OpeningClickGuard&) = delete;

 private:
  static LRESULT CALLBACK Filter(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && s_current && s_current->Swallows(*reinterpret_cast<MSG*>(lParam))) {
      return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static bool OnMenu(POINT pt) {
    wchar_t cls[8] = {};
    const HWND h = WindowFromPoint(pt);
    return h && GetClassNameW(h, cls, 8) && lstrcmpW(cls, L"#32768") == 0;
  }

  bool Swallows(const MSG& msg) {
    switch (msg.message) {
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDBLCLK:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
      case WM_NCMBUTTONDOWN:
      case WM_NCLBUTTONDBLCLK:
      case WM_NCRBUTTONDBLCLK:
      case WM_NCMBUTTONDBLCLK: {
        m_pressSeen = true;
        const forms::DoubleClickSpan span{static_cast<int>(GetDoubleClickTime()), 0, 0};
        // The input's own time: on a busy machine both clicks may be queued before the menu
        // opens, the second then older than the opening.
        m_pressSwallowed =
            forms::MenuSwallowsPress(static_cast<LONG>(msg.time - m_since), msg.pt.x - m_at.x,
                                     msg.pt.y - m_at.y, OnMenu(msg.pt), span);
        return m_pressSwallowed;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
      case WM_NCLBUTTONUP:
      case WM_NCRBUTTONUP:
      case WM_NCMBUTTONUP:
        // Before any press in the menu, a release is the opening press's own.
        if (!m_pressSeen) return forms::NearMenuOpening(msg.pt.x - m_at.x, msg.pt.y - m_at.y);
        return std::exchange(m_pressSwallowed, false);
      default:
        return false;
    }
  }

  static inline OpeningClickGuard* s_current = nullptr;
  POINT m_at;
  DWORD m_since;
  HHOOK m_hook = nullptr;
  bool m_pressSeen = false;
  bool m_pressSwallowed = false;
};

}  // namespace

int Win32Toolkit::MessageBox(forms::NativeWindow* owner, const std::string& text,
                             const std::string& title, unsigned style) {
  HWND ownerHwnd = owner ? static_cast<Win32Window*>(owner)->Hwnd() : nullptr;
  // A minimized or hidden owner would hide its box with it.
  if (ownerHwnd && (!IsWindowVisible(ownerHwnd) || IsIconic(ownerHwnd))) ownerHwnd = nullptr;
  // The program's windows take no input meanwhile, while their timers go on inside the box's
  // own loop. The owner is left to the box: it disables it and enables it again before it
  // goes, so that activation returns there and not to another program.
  const std::vector<HWND> disabled = DisableOthers(ownerHwnd);
  CommonControlsLoaded();  // the box's buttons in the same style as the dialogs'
  const int answer = MessageBoxW(ownerHwnd, Widen(text).c_str(), Widen(title).c_str(), style);
  Reenable(disabled);
  return answer;
}

std::string Win32Toolkit::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  const HWND hwnd = static_cast<Win32Window&>(owner).Hwnd();
  if (!hwnd) return "";
  std::vector<const forms::MenuItem*> commands;
  const UniqueMenu popup(CreatePopupMenu());
  AppendItems(popup.get(), menu, commands);
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(hwnd);
  int chosen = 0;
  {
    const OpeningClickGuard guard(at);
    const Placement place = PlacementAt(at);
    TPMPARAMS params{sizeof params, place.exclude};
    chosen = static_cast<int>(TrackPopupMenuEx(popup.get(), TPM_RETURNCMD | place.align,
                                               place.corner.x, place.corner.y, hwnd, &params));
  }
  PostMessageW(hwnd, WM_NULL, 0, 0);
  if (chosen <= 0 || chosen > static_cast<int>(commands.size())) return "";
  return commands[static_cast<std::size_t>(chosen) - 1]->name;
}

}  // namespace vaskor::win32
