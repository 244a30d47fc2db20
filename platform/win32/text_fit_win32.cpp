// A control's text against its room (see window_win32.h): what a text needs at a width,
// measured as the system's control draws it, and the fit of each control to its text by the
// shared rule (forms_rules), with the design's font made for it.
#include "platform/win32/windows_api.h"

#include <algorithm>
#include <optional>

#include "platform/forms_rules.h"
#include "platform/win32/classes_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

HFONT CreateDesignFont(const forms::Font& font) {
  const int height = -MulDiv(font.points, GetDeviceCaps(WindowDc(nullptr).get(), LOGPIXELSY), 72);
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     static_cast<BYTE>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Widen(font.face).c_str());
}

namespace {

// The gap the system's check box and option button leave between their mark and their text.
constexpr int kMarkGapPx = 4;
// What a command button's text keeps clear of its raised border on each side.
constexpr int kButtonTextGapPx = 2;

}  // namespace

namespace {

// A label's lines at that width, measured as the static control draws each ("&" marking an
// access key); the rectangle they take together.
std::wstring LabelLines(HDC dc, const std::string& text, int width, RECT* taken) {
  auto measure = [dc](const std::wstring& lines, UINT flags) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, lines.c_str(), -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_LEFT | flags);
    return r;
  };
  std::optional<std::wstring> last;
  RECT lastRect{};
  const std::wstring lines = Widen(forms::JoinLines(
      forms::BreakIntoLines(text, std::max(1, width), [&](const std::string& piece) {
        last = Widen(piece);
        lastRect = measure(*last, DT_SINGLELINE);
        return static_cast<int>(lastRect.right - lastRect.left);
      })));
  // A text that fits on one line was measured once.
  *taken = lines == last ? lastRect : measure(lines, 0);
  return lines;
}

}  // namespace

forms::PixelSize TextNeedOf(const Win32Control& c, int width, std::wstring* lines) {
  const HWND control = c.hwnd;
  const forms::Kind kind = c.design.kind;
  WindowDc dc(control);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  const HGDIOBJ old = SelectObject(dc.get(), font ? font : GetStockObject(DEFAULT_GUI_FONT));
  forms::PixelSize need{};
  if (kind == forms::Kind::Label) {
    RECT r{};
    std::wstring broken = LabelLines(dc.get(), c.text, width, &r);
    if (lines) *lines = std::move(broken);
    need = {r.right - r.left, r.bottom - r.top};
  } else if (kind == forms::Kind::CommandButton) {
    // Centred inside the raised border, "&" marking an access key.
    const std::wstring text = WindowText(control);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.get(), text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
    need = {r.right - r.left + 2 * (GetSystemMetrics(SM_CXEDGE) + kButtonTextGapPx),
            r.bottom - r.top + 2 * GetSystemMetrics(SM_CYEDGE)};
  } else {
    const std::wstring text = WindowText(control);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.get(), text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    const int mark = GetSystemMetrics(SM_CXMENUCHECK);
    need = {mark + kMarkGapPx + (r.right - r.left) + 1,
            std::max<int>(GetSystemMetrics(SM_CYMENUCHECK), r.bottom - r.top)};
  }
  SelectObject(dc.get(), old);
  return need;
}

forms::PixelSize Win32Window::MeasuredNeed(Win32Control& c, int width, std::wstring* lines) {
  const HFONT font = c.font ? c.font.get() : m_kit.DialogFont();
  if (font != c.measuredFont) {
    c.measures.clear();
    c.measuredFont = font;
  }
  for (const Win32Control::Measure& m : c.measures) {
    if (m.width != width) continue;
    if (lines) *lines = m.lines;
    return m.need;
  }
  std::wstring measured;
  const forms::PixelSize need = TextNeedOf(c, width, &measured);
  if (lines) *lines = measured;
  c.measures.push_back({width, need, std::move(measured)});
  return need;
}

void Win32Window::FitText(std::size_t index) {
  const forms::ControlDesign& d = m_design.controls[index];
  Win32Control* c = FindControl(d.name);
  if (!c || !c->hwnd || !forms::GrowsToHoldText(d)) return;
  const auto current = [this](std::size_t j) {
    const forms::ControlDesign& other = m_design.controls[j];
    Win32Control* o = FindControl(other.name);
    if (!o || !o->hwnd) return forms::DesignedPixelRect(other, Tpp(), TppY());
    const RECT& r = o->placed;
    const forms::PixelRect shown{r.left - o->offsetX, r.top - o->offsetY, r.right - r.left,
                                 r.bottom - r.top};
    if (!forms::GrowsToHoldText(other)) return shown;
    return forms::ContentBox(other, shown, MeasuredNeed(*o, shown.width));
  };
  if (forms::KeepsToOneLine(d) && d.font) {
    // Each text is measured from the designed size again: a shorter one takes it back.
    const forms::PixelRect room = forms::TextRoom(m_design, index, Tpp(), TppY(), current);
    auto fontAt = [&d](int points) {
      forms::Font f = *d.font;
      f.points = points;
      return CreateDesignFont(f);
    };
    // The size it has is measured as it stands: a text set every second (the countdown's) that
    // keeps its size makes no font.
    const int points = forms::FittingPoints(d.font->points, room.width, [&](int size) {
      if (size == c->fontPoints) return MeasuredNeed(*c, 1 << 20).width;
      const UniqueFont trial(fontAt(size));
      SendMessageW(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(trial.get()), FALSE);
      const int width = TextNeedOf(*c, 1 << 20).width;
      SendMessageW(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c->font.get()), FALSE);
      return width;
    });
    if (points != c->fontPoints) {
      UniqueFont chosen(fontAt(points));
      SendMessageW(c->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(chosen.get()), TRUE);
      c->font = std::move(chosen);
      c->fontPoints = points;
      c->measures.clear();
    }
  }
  // A label's lines as last measured: FitToText measures them at the width it gives last.
  std::wstring lines;
  int linesWidth = -1;
  const forms::PixelRect fit = forms::FitToText(
      m_design, index, Tpp(), TppY(),
      [this, c, &lines, &linesWidth](int width) {
        linesWidth = width;
        return MeasuredNeed(*c, width, &lines);
      },
      current);
  // Moved only where its rectangle changes: a tick that keeps it sends nothing.
  const RECT to{c->offsetX + fit.left, c->offsetY + fit.top, c->offsetX + fit.Right(),
                c->offsetY + fit.Bottom()};
  if (!EqualRect(&to, &c->placed)) {
    c->placed = to;
    SetWindowPos(c->hwnd, nullptr, to.left, to.top, fit.width, fit.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (d.kind == forms::Kind::Label) {
    // Its lines at the width it now has; a text set again as it was gives the control nothing.
    if (linesWidth != fit.width) MeasuredNeed(*c, fit.width, &lines);
    if (lines != c->shown) {
      SetWindowTextW(c->hwnd, lines.c_str());
      c->shown = std::move(lines);
    }
  }
}

forms::PixelSize Win32Window::TextNeed(const std::string& control, int width) const {
  return TextNeedOf(Control(control), width);
}

}  // namespace vaskor::win32
