// The making of a Win32 window's controls (see window_win32.h): one small maker per control
// kind gives the native class and styles; the window creates the controls in Tab order,
// stacks and groups them, and gives them their fonts, colours and drawing surfaces.
#include "platform/win32/windows_api.h"
// The headers below need windows.h before them.
#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "platform/forms_rules.h"
#include "platform/pixels.h"
#include "platform/win32/classes_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {
namespace {

constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL

// The native class of a control kind and the styles its design asks for.
struct NativeClass {
  const wchar_t* name;
  DWORD style = 0;
  DWORD exStyle = 0;
};

DWORD TabStop(const forms::ControlDesign& d) { return d.tabIndex >= 0 ? WS_TABSTOP : 0; }

NativeClass Label(const forms::ControlDesign& d) {
  // The window gives a label its text already broken into lines (forms::BreakIntoLines): the
  // static control's own breaking goes between any two Japanese characters. It breaks a line
  // only where one is still wider than the control, which the fit leaves to a text that its
  // room cannot hold.
  const DWORD align = d.align == forms::Align::Center  ? SS_CENTER
                      : d.align == forms::Align::Right ? SS_RIGHT
                                                       : SS_LEFT;
  return {L"STATIC", SS_NOTIFY | align};
}

NativeClass TextBox(const forms::ControlDesign& d) {
  return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL | TabStop(d), WS_EX_CLIENTEDGE};
}

NativeClass CommandButton(const forms::ControlDesign& d) {
  return {L"BUTTON", BS_PUSHBUTTON | TabStop(d)};
}

// Checked by the window itself: a frame's options form one group even where the Tab order
// interleaves them with other controls, which the automatic kind cannot follow. Their Tab
// stop follows the selection.
NativeClass OptionButton(const forms::ControlDesign&) { return {L"BUTTON", BS_RADIOBUTTON}; }

NativeClass CheckBox(const forms::ControlDesign& d) {
  return {L"BUTTON", BS_AUTOCHECKBOX | TabStop(d)};
}

NativeClass Frame(const forms::ControlDesign&) { return {L"BUTTON", BS_GROUPBOX}; }

NativeClass PictureBox(const forms::ControlDesign& d) {
  return {kPictureClass, TabStop(d), d.sunkenBorder ? DWORD{WS_EX_CLIENTEDGE} : DWORD{0}};
}

// Ctrl and Shift extend the selection; the whole lines of its height are shown, scrolled.
NativeClass ListBox(const forms::ControlDesign& d) {
  return {L"LISTBOX", LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | TabStop(d),
          WS_EX_CLIENTEDGE};
}

// A line has no native window: the window paints it.
NativeClass ClassFor(const forms::ControlDesign& d) {
  switch (d.kind) {
    case forms::Kind::Label:
      return Label(d);
    case forms::Kind::TextBox:
      return TextBox(d);
    case forms::Kind::CommandButton:
      return CommandButton(d);
    case forms::Kind::OptionButton:
      return OptionButton(d);
    case forms::Kind::CheckBox:
      return CheckBox(d);
    case forms::Kind::Frame:
      return Frame(d);
    case forms::Kind::PictureBox:
      return PictureBox(d);
    case forms::Kind::ListBox:
      return ListBox(d);
    case forms::Kind::Line:
      break;
  }
  return {nullptr};
}

const pixels::Image* PictureOf(const forms::ControlDesign& d) {
  if (d.kind != forms::Kind::PictureBox || d.picture == forms::Picture::None) return nullptr;
  return &pixels::ImageOf(d.picture);
}

void SendToBack(HWND hwnd) {
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

void Win32Window::CreateControls() {
  std::vector<const forms::ControlDesign*> order;
  for (const auto& c : m_design.controls) order.push_back(&c);
  // Creation order is the stacking order, which the dialog manager takes as the Tab order.
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    const int ka = a->tabIndex < 0 ? 1 << 30 : a->tabIndex;
    const int kb = b->tabIndex < 0 ? 1 << 30 : b->tabIndex;
    return ka < kb;
  });
  int nextId = kFirstControlId;
  for (const auto* d : order) {
    auto control = std::make_unique<Win32Control>();
    control->design = *d;
    control->id = nextId++;
    control->window = this;
    m_controls.push_back(std::move(control));
  }
  // Frame positions first: their children are placed relative to them.
  for (auto& c : m_controls) {
    if (c->design.container.empty()) continue;
    const Win32Control* frame = FindControl(c->design.container);
    if (!frame) Fail("no frame named", c->design.container);
    c->offsetX = forms::TwipsToPixelPosition(frame->design.rect.left, Tpp());
    c->offsetY = forms::TwipsToPixelPosition(frame->design.rect.top, TppY());
  }
  // Each run of option buttons in one container is a group; every other control starts a
  // group of its own, which ends the run before it. Labels go under every other control below
  // (out of the run) and take no focus: a frame's note between its options in the Tab order
  // leaves them one group.
  const Win32Control* previous = nullptr;
  for (auto& c : m_controls) {
    if (c->design.kind == forms::Kind::Frame || c->design.kind == forms::Kind::Line) continue;
    if (c->design.kind == forms::Kind::Label) {
      CreateControl(*c, true);
      continue;
    }
    const bool option = c->design.kind == forms::Kind::OptionButton;
    const bool groupStart = !option || !previous ||
                            previous->design.kind != forms::Kind::OptionButton ||
                            previous->design.container != c->design.container;
    CreateControl(*c, groupStart);
    previous = c.get();
  }
  // Labels lie under the other controls, as the form designer draws them (a label may reach
  // under a text box beside it), and frames under everything: a control may lie over a
  // frame's edge (a check box serving as its title). Neither takes the focus.
  for (auto& c : m_controls) {
    if (c->design.kind == forms::Kind::Label) SendToBack(c->hwnd);
  }
  for (auto& c : m_controls) {
    if (c->design.kind != forms::Kind::Frame) continue;
    CreateControl(*c, true);
    SendToBack(c->hwnd);
  }
  // In the design's order, with their fonts: a control that grew is where the next one stops.
  for (std::size_t i = 0; i < m_design.controls.size(); ++i) FitText(i);
  for (auto& c : m_controls) {
    if (c->design.kind == forms::Kind::OptionButton) MoveTabStopToSelection(*c);
  }
  for (auto& c : m_controls) {
    if (c->design.kind == forms::Kind::CommandButton && c->design.isDefault) {
      SendMessageW(m_hwnd, DM_SETDEFID, c->id, 0);
      break;
    }
  }
}

void Win32Window::CreateControl(Win32Control& c, bool groupStart) {
  const forms::ControlDesign& d = c.design;
  NativeClass cls = ClassFor(d);
  if (!cls.name) return;
  cls.style |= WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (groupStart) cls.style |= WS_GROUP;
  if (!d.enabled) cls.style |= WS_DISABLED;

  const int x = c.offsetX + forms::TwipsToPixelPosition(d.rect.left, Tpp());
  const int y = c.offsetY + forms::TwipsToPixelPosition(d.rect.top, TppY());
  int w = forms::TwipsToPixelSize(d.rect.width, Tpp());
  int h = forms::TwipsToPixelSize(d.rect.height, TppY());
  if (const pixels::Image* picture = PictureOf(d)) {
    RECT r{0, 0, picture->width, picture->height};
    AdjustWindowRectEx(&r, cls.style, FALSE, cls.exStyle);
    w = r.right - r.left;
    h = r.bottom - r.top;
  }
  if (d.kind != forms::Kind::PictureBox) CommonControlsLoaded();
  c.hwnd = CreateWindowExW(cls.exStyle, cls.name, Widen(d.text).c_str(), cls.style, x, y, w, h,
                           m_hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                           GetModuleHandleW(nullptr), &c);
  if (!c.hwnd) Fail("cannot create control", d.name);
  if (d.kind == forms::Kind::Label) {
    c.text = d.text;
    c.shown = Widen(d.text);
  }
  c.placed = {x, y, x + w, y + h};
  SetUpControl(c);
}

void Win32Window::SetUpControl(Win32Control& c) {
  const forms::ControlDesign& d = c.design;
  if (d.font) {
    c.font.reset(CreateDesignFont(*d.font));
    c.fontPoints = d.font->points;
  }
  HFONT font = c.font ? c.font.get() : m_kit.DialogFont();
  SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (d.backColor && !d.transparent) c.backBrush.reset(CreateSolidBrush(ToColorRef(*d.backColor)));

  if (d.kind == forms::Kind::PictureBox) {
    if (!PictureOf(d)) {
      // Without a designed back colour a picture box shows the button face.
      RECT inner{};
      GetClientRect(c.hwnd, &inner);
      const COLORREF back = d.backColor ? ToColorRef(*d.backColor) : GetSysColor(COLOR_BTNFACE);
      const COLORREF fore = d.foreColor ? ToColorRef(*d.foreColor) : GetSysColor(COLOR_BTNTEXT);
      c.surface = std::make_unique<PictureSurface>(c.hwnd, inner.right, inner.bottom, Tpp(), TppY(),
                                                   font, back, fore);
    }
  } else {
    CommonControlsLoaded().setSubclass(c.hwnd, ControlSubclassProc, 0,
                                       reinterpret_cast<DWORD_PTR>(&c));
  }
  if ((d.kind == forms::Kind::CheckBox || d.kind == forms::Kind::OptionButton) && d.value) {
    SendMessageW(c.hwnd, BM_SETCHECK, BST_CHECKED, 0);
  }
}

}  // namespace vaskor::win32
