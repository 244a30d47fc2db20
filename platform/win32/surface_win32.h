// The drawing surface of a picture box on Win32: everything is drawn into a memory bitmap of
// the box's inner size, which the box's WM_PAINT copies to the screen, so that a refresh never
// flickers. The drawing calls create no GDI object (the brush is the DC brush, the font the
// window's), so that no refresh can leak one.
#pragma once

#include <optional>
#include <string>

#include "platform/forms.h"
#include "platform/win32/handles_win32.h"

namespace vaskor::win32 {

class PictureSurface : public forms::Surface {
 public:
  // width and height: the inner area in pixels; the font stays the caller's.
  PictureSurface(HWND hwnd, int width, int height, int tppX, int tppY, HFONT font, COLORREF back,
                 COLORREF fore);
  PictureSurface(const PictureSurface&) = delete;
  PictureSurface& operator=(const PictureSurface&) = delete;

  float ScaleWidth() const override { return static_cast<float>(m_width * m_tppX); }
  float ScaleHeight() const override { return static_cast<float>(m_height * m_tppY); }
  void SetForeColor(forms::Rgb color) override;
  void Clear() override;
  void Box(float x1, float y1, float x2, float y2) override;
  float TextWidth(const std::string& text) override;
  float TextHeight(const std::string& text) override;
  void SetCurrentPos(float x, float y) override;
  float CurrentX() const override { return m_x; }
  float CurrentY() const override { return m_y; }
  void Print(const std::string& text) override;

  void Paint(HDC target) const;
  // The control's WM_PAINT began (BeginPaint validated it): the next change invalidates it again.
  void Validated() { m_invalid = false; }

 private:
  void Fill(const RECT& r, COLORREF color);
  SIZE Extent(const std::string& text);
  void Changed();

  HWND m_hwnd;
  // Invalidated once until painted: a redraw is several drawing calls (the confirmation's ten a
  // second), and under Wine each InvalidateRect is a round trip to the server.
  bool m_invalid = false;
  int m_width, m_height, m_tppX, m_tppY;
  COLORREF m_back, m_fore;
  // Declared in this order so that the selections go back before the bitmap and DC go.
  UniqueMemoryDc m_dc;
  UniqueBitmap m_bitmap;
  std::optional<Selection> m_bitmapSelection, m_fontSelection, m_brushSelection;
  float m_x = 0, m_y = 0;
};

}  // namespace vaskor::win32
