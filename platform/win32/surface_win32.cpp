// The drawing surface of a picture box (see surface_win32.h).
#include "platform/win32/surface_win32.h"

#include <algorithm>

#include "platform/forms_rules.h"
#include "platform/win32/classes_win32.h"
#include "platform/win32/text_win32.h"

namespace vaskor::win32 {

// Sizes below 1 become 1, because CreateCompatibleBitmap answers a zero size with a monochrome 1
// by 1 bitmap. The font stays selected for the surface's whole life, so the caller must keep it at
// least that long.
PictureSurface::PictureSurface(HWND hwnd, int width, int height, int tppX, int tppY, HFONT font,
                               COLORREF back, COLORREF fore)
    : m_hwnd(hwnd),
      m_width(std::max(width, 1)),
      m_height(std::max(height, 1)),
      m_tppX(tppX),
      m_tppY(tppY),
      m_back(back),
      m_fore(fore) {
  {
    const WindowDc screen(hwnd);
    m_dc.reset(CreateCompatibleDC(screen.get()));
    // Made from the window's DC, not from m_dc: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    m_bitmap.reset(CreateCompatibleBitmap(screen.get(), m_width, m_height));
  }
  m_bitmapSelection.emplace(m_dc.get(), m_bitmap.get());
  m_fontSelection.emplace(m_dc.get(), font);
  m_brushSelection.emplace(m_dc.get(), GetStockObject(DC_BRUSH));
  SetBkMode(m_dc.get(), TRANSPARENT);
  // A new bitmap's contents are undefined until filled.
  Fill(RECT{0, 0, m_width, m_height}, m_back);
}

void PictureSurface::SetForeColor(forms::Rgb color) { m_fore = ToColorRef(color); }

void PictureSurface::Clear() {
  Fill(RECT{0, 0, m_width, m_height}, m_back);
  m_x = m_y = 0;
  Changed();
}

// The corners may come in either order: pixel columns 10 and 4 give left 4 and right 10, so
// columns 4 to 9 are filled.
void PictureSurface::Box(float x1, float y1, float x2, float y2) {
  // FillRect leaves out the right and bottom edges, as the contract asks.
  RECT r{forms::SurfaceTwipsToPixel(std::min(x1, x2), m_tppX),
         forms::SurfaceTwipsToPixel(std::min(y1, y2), m_tppY),
         forms::SurfaceTwipsToPixel(std::max(x1, x2), m_tppX),
         forms::SurfaceTwipsToPixel(std::max(y1, y2), m_tppY)};
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, m_width);
  r.bottom = std::min<LONG>(r.bottom, m_height);
  if (r.left < r.right && r.top < r.bottom) Fill(r, m_fore);
  Changed();
}

float PictureSurface::TextWidth(const std::string& text) {
  return static_cast<float>(Extent(text).cx * m_tppX);
}

float PictureSurface::TextHeight(const std::string& text) {
  return static_cast<float>(Extent(text).cy * m_tppY);
}

void PictureSurface::SetCurrentPos(float x, float y) {
  m_x = x;
  m_y = y;
}

// Ends the line after the text: x returns to 0 and y goes down by the text's height, so 13 pixels
// at 15 twips each add 195. An empty text still moves down one line.
void PictureSurface::Print(const std::string& text) {
  const std::wstring wide = Widen(text);
  SetTextColor(m_dc.get(), m_fore);
  TextOutW(m_dc.get(), forms::SurfaceTwipsToPixel(m_x, m_tppX),
           forms::SurfaceTwipsToPixel(m_y, m_tppY), wide.c_str(), static_cast<int>(wide.size()));
  m_y += TextHeight(text);
  m_x = 0;
  Changed();
}

void PictureSurface::Paint(HDC target) const {
  BitBlt(target, 0, 0, m_width, m_height, m_dc.get(), 0, 0, SRCCOPY);
}

void PictureSurface::Fill(const RECT& r, COLORREF color) {
  SetDCBrushColor(m_dc.get(), color);
  FillRect(m_dc.get(), &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Measures in pixels with the font selected in m_dc. An empty text gets width 0 and the font's
// height, which Print relies on.
SIZE PictureSurface::Extent(const std::string& text) {
  const std::wstring wide = Widen(text);
  SIZE size{0, 0};
  if (wide.empty()) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(m_dc.get(), &metrics);
    size.cy = metrics.tmHeight;
  } else {
    GetTextExtentPoint32W(m_dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
  }
  return size;
}

void PictureSurface::Changed() {
  if (m_invalid) return;
  m_invalid = true;
  InvalidateRect(m_hwnd, nullptr, FALSE);
}

}  // namespace vaskor::win32
