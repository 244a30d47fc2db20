// The controls of a Win32 window by design name (see window_win32.h): their texts, values,
// states and rectangles, and the option groups that the window keeps itself.
#include <algorithm>

#include "platform/win32/classes_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {
namespace {

// Writes the whole style word back with one bit changed, so the other styles survive. The bit is
// widened before it is inverted: inverted as a DWORD, it would clear the upper half of a wider
// LONG_PTR.
void SetWindowStyleBit(HWND hwnd, DWORD bit, bool on) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  SetWindowLongPtrW(hwnd, GWL_STYLE, on ? (style | bit) : (style & ~static_cast<LONG_PTR>(bit)));
}

}  // namespace

// The first match wins. A line is found too, though its hwnd is null, so callers test hwnd before
// they use it.
Win32Control* Win32Window::FindControl(const std::string& name) const {
  for (const auto& c : m_controls) {
    if (c->design.name == name) return c.get();
  }
  return nullptr;
}

Win32Control& Win32Window::Control(const std::string& name) const {
  Win32Control* c = FindControl(name);
  // Relies on Fail not returning, since the null pointer would be dereferenced next.
  if (!c) Fail("no control named", name);
  return *c;
}

Win32Control* Win32Window::FindControl(HWND hwnd) const {
  for (const auto& c : m_controls) {
    // The null test keeps a lookup of a null handle from matching a line, or any control once
    // Detach has cleared its hwnd.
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

// Unlike Control, an unknown name is no failure here: it gives null, just as a control without a
// window does.
HWND Win32Window::ControlHandle(const std::string& control) const {
  const Win32Control* c = FindControl(control);
  return c ? c->hwnd : nullptr;
}

void Win32Window::SetText(const std::string& control, const std::string& text) {
  Win32Control& c = Control(control);
  if (!c.hwnd) return;
  // A label is given its lines as it is fitted; the same text again changes nothing.
  if (c.design.kind == forms::Kind::Label) {
    if (c.text == text) return;
    c.text = text;
  } else {
    SetWindowTextW(c.hwnd, Widen(text).c_str());
  }
  // Cleared before FitText runs, so that the fit cannot reuse measures of the former text.
  c.measures.clear();
  // FitText takes an index in the design's order. m_controls is sorted by Tab order, so a position
  // there would name another control.
  for (std::size_t i = 0; i < m_design.controls.size(); ++i) {
    if (m_design.controls[i].name == control) FitText(i);
  }
}

std::string Win32Window::Text(const std::string& control) const {
  const Win32Control& c = Control(control);
  if (!c.hwnd) return c.design.text;
  // A label's window holds the text broken into lines; c.text is the text as it was given.
  return c.design.kind == forms::Kind::Label ? c.text : Narrow(WindowText(c.hwnd));
}

void Win32Window::SetValue(const std::string& control, bool value) {
  Win32Control& c = Control(control);
  if (!c.hwnd) return;
  if (c.design.kind != forms::Kind::CheckBox && c.design.kind != forms::Kind::OptionButton) {
    return;
  }
  // MoveTabStopToSelection reads the check marks, so it comes after both changes. Clearing the
  // selected option leaves none checked, and the Tab stop goes to the group's first. No Click is
  // reported from here, unlike in SelectOption.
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
    // The group is the container alone: options with no container form one group together.
    if (other.get() != &option && other->hwnd && other->design.kind == forms::Kind::OptionButton &&
        other->design.container == option.design.container) {
      SendMessageW(other->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

void Win32Window::SelectOption(Win32Control& option) {
  // A click on the option that is already selected changes nothing and is not reported.
  if (SendMessageW(option.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) return;
  ClearOtherOptions(option);
  SendMessageW(option.hwnd, BM_SETCHECK, BST_CHECKED, 0);
  MoveTabStopToSelection(option);
  // Last, because the handler may close the window; by then the marks and the Tab stop already
  // agree.
  m_events.Click(option.design.name);
}

void Win32Window::StepOption(Win32Control& from, bool forward) {
  std::vector<Win32Control*> group;  // in Tab order, as m_controls are
  for (auto& other : m_controls) {
    if (other->hwnd && other->design.kind == forms::Kind::OptionButton &&
        other->design.container == from.design.container) {
      group.push_back(other.get());
    }
  }
  const auto at = std::find(group.begin(), group.end(), &from);
  if (at == group.end()) return;
  const std::size_t n = group.size(), i = static_cast<std::size_t>(at - group.begin());
  // Stops short of n, so the search never comes back to the starting option; a group of one does
  // nothing.
  for (std::size_t step = 1; step < n; ++step) {
    // Wraps at both ends. With n = 4 and i = 0, a step back gives (0 + 4 - 1) % 4 = 3; adding n
    // first keeps the unsigned difference from going below zero.
    Win32Control* next = group[forward ? (i + step) % n : (i + n - step) % n];
    if (!IsWindowEnabled(next->hwnd) || !IsWindowVisible(next->hwnd)) continue;
    // Through the dialog manager, which keeps the default button's look right.
    SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next->hwnd), TRUE);
    SelectOption(*next);
    return;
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
    // A selected option with a negative tabIndex gets no Tab stop, and then its group has none.
    SetWindowStyleBit(o->hwnd, WS_TABSTOP, o == stop && o->design.tabIndex >= 0);
  }
}

void Win32Window::SetEnabled(const std::string& control, bool enabled) {
  Win32Control& c = Control(control);
  // Kept in the design as well, so that Enabled can still answer when there is no window.
  c.design.enabled = enabled;
  if (c.hwnd) EnableWindow(c.hwnd, enabled ? TRUE : FALSE);
}

bool Win32Window::Enabled(const std::string& control) const {
  const Win32Control& c = Control(control);
  return c.hwnd ? IsWindowEnabled(c.hwnd) != FALSE : c.design.enabled;
}

forms::Rect Win32Window::ControlRect(const std::string& control) const {
  const Win32Control& c = Control(control);
  // For a line, which never has a window, this rectangle holds two end points: width and height
  // are x2 and y2.
  if (!c.hwnd) return c.design.rect;
  RECT r{};
  GetWindowRect(c.hwnd, &r);
  MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&r), 2);
  // A framed control is a native child of the window, not of the frame, so the frame's offset is
  // taken off to match the design. At 15 twips per pixel, a left of 30 with an offset of 10 gives
  // 300.
  return {(r.left - c.offsetX) * Tpp(), (r.top - c.offsetY) * TppY(), (r.right - r.left) * Tpp(),
          (r.bottom - r.top) * TppY()};
}

forms::Surface& Win32Window::Drawing(const std::string& control) {
  Win32Control& c = Control(control);
  // Only a picture box without a designed picture is given a surface.
  if (!c.surface) Fail("not a drawing surface:", control);
  return *c.surface;
}

}  // namespace vaskor::win32
