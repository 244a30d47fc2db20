// The headless drawing surface (see headless.h).
#include <algorithm>

#include "platform/forms_rules.h"
#include "platform/headless/headless.h"

namespace vaskor::headless {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
// once.
std::size_t CodePoints(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

// --- surface -------------------------------------------------------------------------------

HeadlessSurface::HeadlessSurface(float width, float height, int twipsPerPixel, forms::Rgb back,
                                 forms::Rgb fore)
    : m_width(width),
      m_height(height),
      m_tpp(twipsPerPixel),
      m_columns(std::max(0, forms::SurfaceTwipsToPixel(width, twipsPerPixel))),
      m_rows(std::max(0, forms::SurfaceTwipsToPixel(height, twipsPerPixel))),
      m_pixels(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), back),
      m_back(back),
      m_fore(fore) {}

// Pixels are stored row by row; a point outside the surface gives a default Rgb instead of reading
// past the vector.
forms::Rgb HeadlessSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_columns || y >= m_rows) return {};
  return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_columns) +
                  static_cast<std::size_t>(x)];
}

// Affects later drawing only; pixels already painted keep their colour.
void HeadlessSurface::SetForeColor(forms::Rgb color) {
  m_fore = color;
  ops.push_back({DrawOp::Kind::ForeColor, 0, 0, 0, 0, color, {}});
}

// Fills with the back colour and moves the print position to the origin. Earlier entries in ops
// stay, as the clear is itself one more entry.
void HeadlessSurface::Clear() {
  m_x = m_y = 0;
  std::fill(m_pixels.begin(), m_pixels.end(), m_back);
  ops.push_back({DrawOp::Kind::Clear, 0, 0, 0, 0, m_back, {}});
}

// The op keeps the corners as given, in twips, while the painted area is clipped to the surface.
// Right and bottom are exclusive: edges at pixels 2 and 5 paint columns 2, 3 and 4, and equal
// edges paint nothing.
void HeadlessSurface::Box(float x1, float y1, float x2, float y2) {
  ops.push_back({DrawOp::Kind::Box, x1, y1, x2, y2, m_fore, {}});
  // Taking min and max of the corners lets the caller pass them in either order.
  const int left = std::max(0, forms::SurfaceTwipsToPixel(std::min(x1, x2), m_tpp));
  const int top = std::max(0, forms::SurfaceTwipsToPixel(std::min(y1, y2), m_tpp));
  const int right = std::min(m_columns, forms::SurfaceTwipsToPixel(std::max(x1, x2), m_tpp));
  const int bottom = std::min(m_rows, forms::SurfaceTwipsToPixel(std::max(y1, y2), m_tpp));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_columns) +
               static_cast<std::size_t>(x)] = m_fore;
    }
  }
}

// Every character has the same width, so the result depends only on the character count, not on
// the byte length.
float HeadlessSurface::TextWidth(const std::string& text) {
  return kTextCharWidth * static_cast<float>(CodePoints(text));
}

float HeadlessSurface::TextHeight(const std::string&) { return kTextHeight; }

void HeadlessSurface::SetCurrentPos(float x, float y) {
  m_x = x;
  m_y = y;
  ops.push_back({DrawOp::Kind::Position, x, y, 0, 0, m_fore, {}});
}

// Text leaves m_pixels untouched and can be seen only in ops, recorded at the position before the
// move. Then x returns to 0 and y goes down one text height, so the next Print starts a new line.
void HeadlessSurface::Print(const std::string& text) {
  ops.push_back({DrawOp::Kind::Print, m_x, m_y, 0, 0, m_fore, text});
  m_x = 0;
  m_y += TextHeight(text);
}

}  // namespace vaskor::headless
