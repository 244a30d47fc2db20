// A frameless window that is one pixel picture, placed in the server's pixels (see
// forms_qt.h). Qt works in logical pixels: at a device pixel ratio of 1.5 a 16-pixel picture
// would be 24 device pixels placed from a rounded logical screen width, its right column past
// the screen's edge. Here its size is the picture's, enlarged by the whole factor, and an edge
// of the window set at the screen's edge lies on the screen's edge.
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/pixels.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"
#include "platform/qt/x11_properties_qt.h"

namespace vaskor::qt {

// QUIRK(qt6.4): Qt places a window in logical pixels, which at a fractional device pixel ratio
// put the corner button's right column past the screen's edge.
void QtWindow::PlaceExactly() {
  if (m_exactPicture == forms::Picture::None || !m_widget || !m_shown) return;
  const qreal dpr = m_widget->devicePixelRatioF();
  // At a whole ratio the logical geometry is already exact.
  if (dpr == std::floor(dpr)) return;
  X11Properties* x11 = X11Properties::Get();
  QScreen* screen = m_widget->screen();
  if (!x11 || !screen) return;
  const pixels::Image& image = pixels::ImageOf(m_exactPicture);
  const int k = WholeScale(dpr);
  const int width = image.width * k, height = image.height * k;
  const QRect area = screen->geometry();
  const QRect at = m_widget->geometry();
  const int areaLeft = static_cast<int>(std::lround(area.left() * dpr));
  const int areaTop = static_cast<int>(std::lround(area.top() * dpr));
  int areaRight = static_cast<int>(std::lround((area.right() + 1) * dpr));
  if (const int root = x11->RootWidth(); root > 0) areaRight = std::min(areaRight, root);
  int x = static_cast<int>(std::lround(at.left() * dpr));
  int y = static_cast<int>(std::lround(at.top() * dpr));
  if (at.right() >= area.right()) x = areaRight - width;
  if (at.left() <= area.left()) x = areaLeft;
  if (at.top() <= area.top()) y = areaTop;
  x11->PlaceInDevicePixels(X11WindowOf(m_widget), x, y, width, height);
}

}  // namespace vaskor::qt
