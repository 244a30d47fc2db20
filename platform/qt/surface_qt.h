// A picture box used as a drawing surface (forms::Surface on Qt).
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <string>

#include "platform/forms.h"

namespace vaskor::qt {

// An image the size of the box's inside, drawn on in the box's own twips and shown as it
// stands. A sunken border takes 2 pixels of each side, and the scale, the drawing and the mouse
// are the inside's, as with the form designer's box.
class QtSurface : public QFrame, public forms::Surface {
 public:
  static constexpr int kSunkenBorderPx = 2;

  QtSurface(QWidget* parent, int twipsPerPixel, QColor back, QColor fore, bool sunken);
  // Makes the image once the widget has its size.
  void Ready();
  // The drawing itself, in pixels of the inside.
  const QImage& image() const { return m_image; }

  float ScaleWidth() const override;
  float ScaleHeight() const override;
  void SetForeColor(forms::Rgb color) override;
  void Clear() override;
  void Box(float x1, float y1, float x2, float y2) override;
  float TextWidth(const std::string& text) override;
  float TextHeight(const std::string& text) override;
  void SetCurrentPos(float x, float y) override;
  float CurrentX() const override { return m_x; }
  float CurrentY() const override { return m_y; }
  void Print(const std::string& text) override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int Px(float twips) const;

  int m_tpp;
  QColor m_back, m_fore;
  QImage m_image;
  float m_x = 0, m_y = 0;
};

}  // namespace vaskor::qt
