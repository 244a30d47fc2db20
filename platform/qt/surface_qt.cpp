// The drawing surface (see surface_qt.h). Box and Print keep to the contract in forms.h.
#include "platform/qt/surface_qt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "platform/forms_rules.h"
#include "platform/qt/qt_common.h"

namespace vaskor::qt {

// Draws into an image kept beside the widget, which paintEvent copies to the screen. Ready must
// come before any drawing, since it makes that image. Box and Print change the image at once and
// ask for a repaint, which follows from the event loop. Callers speak twips throughout; m_tpp
// converts them to pixels and back.
QtSurface::QtSurface(QWidget* parent, int twipsPerPixel, QColor back, QColor fore, bool sunken)
    : QFrame(parent), m_tpp(twipsPerPixel), m_back(back), m_fore(fore) {
  if (sunken) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kSunkenBorderPx);
  }
}

void QtSurface::Ready() {
  const qreal dpr = devicePixelRatioF();
  // The image is sized in device pixels but painted in logical ones: an inside 96 wide at ratio 2
  // gets 192 columns. A second call discards the drawing.
  m_image = QImage(contentsRect().size() * dpr, QImage::Format_RGB32);
  m_image.setDevicePixelRatio(dpr);
  m_image.fill(m_back);
}

int QtSurface::Px(float twips) const { return forms::SurfaceTwipsToPixel(twips, m_tpp); }

// A sunken box 100 pixels wide has 96 inside; at 15 twips per pixel that is 1440.
float QtSurface::ScaleWidth() const { return static_cast<float>(contentsRect().width() * m_tpp); }

float QtSurface::ScaleHeight() const { return static_cast<float>(contentsRect().height() * m_tpp); }

void QtSurface::SetForeColor(forms::Rgb color) { m_fore = ColorOf(color); }

void QtSurface::Clear() {
  m_image.fill(m_back);
  m_x = m_y = 0;
  update();
}

void QtSurface::Box(float x1, float y1, float x2, float y2) {
  const int l = Px(std::min(x1, x2)), r = Px(std::max(x1, x2));
  const int t = Px(std::min(y1, y2)), b = Px(std::max(y1, y2));
  // Tested after conversion, so a box whose edges fall on the same pixel draws nothing.
  if (r <= l || b <= t) return;
  QPainter p(&m_image);
  // Width and height stop short of the larger corner: its row and column are left out.
  p.fillRect(QRect(l, t, r - l, b - t), m_fore);
  update();
}

float QtSurface::TextWidth(const std::string& text) {
  return static_cast<float>(QFontMetricsF(font()).horizontalAdvance(Utf8(text)) * m_tpp);
}

float QtSurface::TextHeight(const std::string&) {
  return static_cast<float>(QFontMetricsF(font()).height() * m_tpp);
}

void QtSurface::SetCurrentPos(float x, float y) {
  m_x = x;
  m_y = y;
}

void QtSurface::Print(const std::string& text) {
  QPainter p(&m_image);
  p.setFont(font());
  p.setPen(m_fore);
  const QFontMetricsF metrics(font());
  // drawText wants the baseline; adding the ascent makes m_y the top of the line.
  p.drawText(
      QPointF(m_x / static_cast<float>(m_tpp), m_y / static_cast<float>(m_tpp) + metrics.ascent()),
      Utf8(text));
  m_x = 0;
  m_y += TextHeight(text);
  update();
}

void QtSurface::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);  // the border
  QPainter p(this);
  p.drawImage(contentsRect().topLeft(), m_image);
}

}  // namespace vaskor::qt
