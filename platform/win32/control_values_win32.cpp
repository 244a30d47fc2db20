// The controls of a Win32 window by design name (see window_win32.h): their texts, values,
// states and rectangles, and the option groups that the window keeps itself.
#include "platform/win32/classes_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {
namespace {

void SetWindowStyleBit(HWND hwnd, DWORD bit, bool on) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  SetWindowLongPtrW(hwnd, GWL_STYLE, on ? (style | bit) : (style & ~static_cast<LONG_PTR>(bit)));
}

}  // namespace

Win32Control* Win32Window::FindControl(const std::string& name) const {
  for (const auto& c : m_controls) {
    if (c->design.name == name) return c.get();
  }
  return nullptr;
}

Win32Control& Win32Window::Control(const std::string& name) const {
  Win32Control* c = FindControl(name);
  if (!c) Fail("no control named", name);
  return *c;
}

Win32Control* Win32Window::FindControl(HWND hwnd) const {
  for (const auto& c : m_controls) {
    if (c->hwnd && c->hwnd == hwnd) return c.get();
  }
  return nullptr;
}

Win32Control* Win32Window::FindControlById(int id) const {
  for (const auto& c : m_controls) {
    if (c->hwnd && c->id == id) return c.get();
  }
  return nullptr;
}

HWND Win32Window::ControlHandle(const std::string& control) const {
  const Win32Control* c = FindControl(control);
  return c ? c->hwnd : nullptr;
}

void Win32Window::SetText(const std::string& control, const std::string& text) {
  Win32Control& c = Control(control);
  if (!c.hwnd) return;
  std::wstring wide = Widen(text);
  // A label shows only what it is given: the same text again changes nothing on the screen.
  if (c.design.kind == forms::Kind::Label && wide == c.text) return;
  SetWindowTextW(c.hwnd, wide.c_str());
  c.text = std::move(wide);
  c.measures.clear();
  for (std::size_t i = 0; i < m_design.controls.size(); ++i) {
    if (m_design.controls[i].name == control) FitText(i);
  }
}

std::string Win32Window::Text(const std::string& control) const {
  const Win32Control& c = Control(control);
  return c.hwnd ? Narrow(WindowText(c.hwnd)) : c.design.text;
}

void Win32Window::SetValue(const std::string& control, bool value) {
  Win32Control& c = Control(control);
  if (!c.hwnd) return;
  if (c.design.kind != forms::Kind::CheckBox && c.design.kind != forms::Kind::OptionButton) {
    return;
  }
  if (value && c.design.kind == forms::Kind::OptionButton) ClearOtherOptions(c);
  SendMessageW(c.hwnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (c.design.kind == forms::Kind::OptionButton) MoveTabStopToSelection(c);
}

bool Win32Window::Value(const std::string& control) const {
  const Win32Control& c = Control(control);
  return c.hwnd && SendMessageW(c.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::ClearOtherOptions(const Win32Control& option) {
  for (auto& other : m_controls) {
    if (other.get() != &option && other->hwnd && other->design.kind == forms::Kind::OptionButton &&
        other->design.container == option.design.container) {
      SendMessageW(other->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// Tab visits one option of a group, the selected one (the first when none is).
void Win32Window::MoveTabStopToSelection(const Win32Control& option) {
  std::vector<Win32Control*> group;
  for (auto& other : m_controls) {
    if (other->hwnd && other->design.kind == forms::Kind::OptionButton &&
        other->design.container == option.design.container) {
      group.push_back(other.get());
    }
  }
  if (group.empty()) return;
  Win32Control* stop = group.front();
  for (Win32Control* o : group) {
    if (SendMessageW(o->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) stop = o;
  }
  for (Win32Control* o : group) {
    SetWindowStyleBit(o->hwnd, WS_TABSTOP, o == stop && o->design.tabIndex >= 0);
  }
}

void Win32Window::SetEnabled(const std::string& control, bool enabled) {
  Win32Control& c = Control(control);
  c.design.enabled = enabled;
  if (c.hwnd) EnableWindow(c.hwnd, enabled ? TRUE : FALSE);
}

bool Win32Window::Enabled(const std::string& control) const {
  const Win32Control& c = Control(control);
  return c.hwnd ? IsWindowEnabled(c.hwnd) != FALSE : c.design.enabled;
}

forms::Rect Win32Window::ControlRect(const std::string& control) const {
  const Win32Control& c = Control(control);
  if (!c.hwnd) return c.design.rect;
  RECT r{};
  GetWindowRect(c.hwnd, &r);
  MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&r), 2);
  return {(r.left - c.offsetX) * Tpp(), (r.top - c.offsetY) * TppY(), (r.right - r.left) * Tpp(),
          (r.bottom - r.top) * TppY()};
}

forms::Surface& Win32Window::Drawing(const std::string& control) {
  Win32Control& c = Control(control);
  if (!c.surface) Fail("not a drawing surface:", control);
  return *c.surface;
}

}  // namespace vaskor::win32
