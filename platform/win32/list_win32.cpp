// The Win32 list box: its lines (LB_ADDSTRING in the wide form) and its selection
// (LB_GETSELITEMS / LB_SETSEL of a box with several selections).
#include <vector>

#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

void Win32Window::SetItems(const std::string& control, const std::vector<std::string>& items) {
  Win32Control& c = Control(control);
  if (!c.hwnd || Items(control) == items) return;
  SendMessageW(c.hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(c.hwnd, LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items) {
    SendMessageW(c.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
  }
  SendMessageW(c.hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(c.hwnd, nullptr, TRUE);
}

std::vector<std::string> Win32Window::Items(const std::string& control) const {
  std::vector<std::string> items;
  const Win32Control& c = Control(control);
  if (!c.hwnd) return items;
  const LRESULT count = SendMessageW(c.hwnd, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(c.hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) break;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(c.hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    items.push_back(Narrow(text));
  }
  return items;
}

void Win32Window::SetSelection(const std::string& control, const std::vector<int>& selected) {
  Win32Control& c = Control(control);
  if (!c.hwnd) return;
  SendMessageW(c.hwnd, LB_SETSEL, FALSE, -1);
  const LRESULT count = SendMessageW(c.hwnd, LB_GETCOUNT, 0, 0);
  for (int i : selected) {
    if (i >= 0 && i < count) SendMessageW(c.hwnd, LB_SETSEL, TRUE, i);
  }
}

std::vector<int> Win32Window::Selection(const std::string& control) const {
  std::vector<int> selected;
  const Win32Control& c = Control(control);
  if (!c.hwnd) return selected;
  const LRESULT count = SendMessageW(c.hwnd, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return selected;
  selected.resize(static_cast<std::size_t>(count));
  const LRESULT got = SendMessageW(c.hwnd, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                   reinterpret_cast<LPARAM>(selected.data()));
  selected.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return selected;
}

}  // namespace vaskor::win32
