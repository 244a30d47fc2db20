// What the Qt backend's files share (see qt_common.h).
#include "platform/qt/qt_common.h"

#include <QObject>
#include <QPixmap>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/pixels.h"

namespace vaskor::qt {
namespace {

QImage ImageOf(const pixels::Image& image) {
  QImage out(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) out.setPixel(x, y, 0xFF000000u | image.Rgb(x, y));
  }
  return out;
}

}  // namespace

void Fail(const std::string& what) {
  std::fprintf(stderr, "vaskor (qt): %s\n", what.c_str());
  std::abort();
}

std::string ControlName(const QObject* widget) {
  return Utf8(widget->property(kControlProperty).toString());
}

QImage PictureImage(forms::Picture picture) {
  const pixels::Image& image = pixels::ImageOf(picture);
  return image.width == 0 ? QImage() : ImageOf(image);
}

int WholeScale(double devicePixelRatio) {
  return std::max(1, static_cast<int>(std::floor(devicePixelRatio + 1e-9)));
}

// Built once for the process and shared by every window: Qt's pixmap cache keeps the pixmaps of
// each icon made until the end, so an icon per window would grow it with every window opened.
// Never destroyed, as the cache keeps them anyway and no pixmap may outlive the application.
const QIcon& ProgramIcon() {
  static const QIcon* const icon = [] {
    auto* made = new QIcon;
    made->addPixmap(QPixmap::fromImage(ImageOf(pixels::ProgramIcon32())));
    made->addPixmap(QPixmap::fromImage(ImageOf(pixels::ProgramIcon16())));
    return made;
  }();
  return *icon;
}

const QIcon& TrayIconImage() {
  static const QIcon* const icon = new QIcon(QPixmap::fromImage(ImageOf(pixels::TrayIcon16())));
  return *icon;
}

const QIcon& IconForHandle(std::uint32_t handle) {
  return handle == kProgramIconHandle ? ProgramIcon() : TrayIconImage();
}

}  // namespace vaskor::qt
