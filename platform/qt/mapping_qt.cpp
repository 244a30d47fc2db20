// The Qt backend's own mapping rules (see forms_qt.h): window flags, message box buttons, their
// texts and icons, tray activations and mouse buttons.
#include <QMessageBox>
#include <QSystemTrayIcon>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"

namespace vaskor::qt {
namespace {

// The answers of the boxes' other buttons, as Win32 numbers them.
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
// A double click's mouse message; the others are forms_rules.h's.

struct BoxButton {
  int answer;
  QMessageBox::StandardButton button;
  const char* text;  // as on the Japanese Windows box
};

constexpr BoxButton kBoxButtons[] = {
    {forms::kIdOk, QMessageBox::Ok, "OK"},
    {forms::kIdCancel, QMessageBox::Cancel, "キャンセル"},
    {kIdAbort, QMessageBox::Abort, "中止(&A)"},
    {kIdRetry, QMessageBox::Retry, "再試行(&R)"},
    {kIdIgnore, QMessageBox::Ignore, "無視(&I)"},
    {forms::kIdYes, QMessageBox::Yes, "はい(&Y)"},
    {forms::kIdNo, QMessageBox::No, "いいえ(&N)"},
};

}  // namespace

bool ListedToolWindow(const forms::WindowDesign& design) {
  return design.border != forms::Border::None && design.showInTaskbar && !design.activateOnShow;
}

Qt::WindowFlags WindowFlagsFor(const forms::WindowDesign& design) {
  if (design.border == forms::Border::None) {
    Qt::WindowFlags flags =
        (design.showInTaskbar ? Qt::Window : Qt::Tool) | Qt::FramelessWindowHint;
    if (design.staysOnTop) flags |= Qt::WindowStaysOnTopHint;
    return flags;
  }
  Qt::WindowFlags flags;
  if (!design.showInTaskbar) {
    // A dialog without a parent is transient for the desktop, which keeps it out of the
    // taskbar; a tool window is the other kind that has no taskbar button.
    flags = design.border == forms::Border::FixedDialog ? Qt::Dialog : Qt::Tool;
  } else if (ListedToolWindow(design)) {
    // QUIRK(qt6.4): showing any other kind of window closes the open pop-up menus (every
    // platform); a window that opens by itself must leave the user's menu open.
    flags = Qt::Tool;
  } else {
    flags = Qt::Window;
  }
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
  if (design.minButton) flags |= Qt::WindowMinimizeButtonHint;
  if (design.maxButton) flags |= Qt::WindowMaximizeButtonHint;
  if (design.staysOnTop) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

QMessageBox::StandardButton StandardButtonFor(int answer) {
  for (const BoxButton& b : kBoxButtons) {
    if (b.answer == answer) return b.button;
  }
  return QMessageBox::NoButton;
}

QString BoxButtonText(int answer) {
  for (const BoxButton& b : kBoxButtons) {
    if (b.answer == answer) return QString::fromUtf8(b.text);
  }
  return {};
}

int MessageBoxAnswer(QMessageBox::StandardButton button) {
  for (const BoxButton& b : kBoxButtons) {
    if (b.button == button) return b.answer;
  }
  // A box closed without one of its buttons.
  return forms::kIdCancel;
}

QMessageBox::Icon BoxIconFor(forms::BoxIcon icon) {
  switch (icon) {
    case forms::BoxIcon::Error:
      return QMessageBox::Critical;
    case forms::BoxIcon::Question:
      return QMessageBox::Question;
    case forms::BoxIcon::Warning:
      return QMessageBox::Warning;
    case forms::BoxIcon::Information:
      return QMessageBox::Information;
    case forms::BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

std::optional<forms::TrayEvent> TrayEventOf(QSystemTrayIcon::ActivationReason reason) {
  using forms::TrayAction;
  using forms::TrayButton;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return forms::TrayEvent{TrayButton::Left, TrayAction::Press};
    case QSystemTrayIcon::Context:
      return forms::TrayEvent{TrayButton::Right, TrayAction::Press};
    case QSystemTrayIcon::DoubleClick:
      return forms::TrayEvent{TrayButton::Left, TrayAction::DoubleClick};
    case QSystemTrayIcon::MiddleClick:
      return forms::TrayEvent{TrayButton::Middle, TrayAction::Press};
    case QSystemTrayIcon::Unknown:
      break;
  }
  return std::nullopt;
}

int MouseButtonValue(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return forms::kLeftButton;
    case Qt::RightButton:
      return forms::kRightButton;
    case Qt::MiddleButton:
      return forms::kMiddleButton;
    default:
      return 0;
  }
}

}  // namespace vaskor::qt
