// What the Qt backend's files share: texts across the UTF-8 boundary, colours, the program's
// pictures as Qt images and icons, the property that names a control's widget, and the end of
// a program that asked for something its designs do not hold.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

#include "platform/forms.h"

class QObject;

namespace vaskor::qt {

// The handles that the tray record and IconHandle() carry for the two window icons.
inline constexpr std::uint32_t kProgramIconHandle = 0x00A1C001;
inline constexpr std::uint32_t kTrayIconHandle = 0x00A1C002;

// The dynamic property that holds a control widget's design name.
inline constexpr const char* kControlProperty = "vaskorControl";

[[noreturn]] void Fail(const std::string& what);

inline QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

inline QColor ColorOf(forms::Rgb c) { return QColor(c.r, c.g, c.b); }

// The design name of a control's widget.
std::string ControlName(const QObject* widget);

// The image of a designed picture, from the program's one pixel table; a null image for none.
QImage PictureImage(forms::Picture picture);
// The whole factor a pixel picture is enlarged by on a screen of this device pixel ratio, so
// that each of its pixels stays a square of whole device pixels.
int WholeScale(double devicePixelRatio);

// The icons, made once for the process (see qt_common.cpp).
const QIcon& ProgramIcon();
const QIcon& TrayIconImage();
const QIcon& IconForHandle(std::uint32_t handle);

}  // namespace vaskor::qt
