// A Qt window's events: those of its top-level widget, the close, Enter and Esc, the focus
// and the presses on its controls (see forms_qt.h).
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/window_parts_qt.h"
#include "platform/qt/x11_presses_qt.h"
#include "platform/qt/x11_properties_qt.h"

namespace vaskor::qt {

void FormWidget::closeEvent(QCloseEvent* e) {
  // The form decides; when the close goes ahead it destroys this widget itself.
  e->ignore();
  if (m_owner) m_owner->OnCloseEvent();
}

void FormWidget::keyPressEvent(QKeyEvent* e) {
  if (!m_owner) return QWidget::keyPressEvent(e);
  const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && e->key() == Qt::Key_Escape) {
    if (!m_owner->OnEscape()) e->ignore();
    return;
  }
  if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    // A focused push button took its own Enter already; this is every other one.
    if (!m_owner->OnEnter()) e->ignore();
    return;
  }
  QWidget::keyPressEvent(e);
}

void FormWidget::mousePressEvent(QMouseEvent* e) {
  if (m_owner) m_owner->OnMousePress("", e->button(), e->position(), e->timestamp());
}

void FormWidget::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (m_owner) m_owner->OnShown();
}

// The window manager frames a window some time after it was mapped.
void FormWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (m_owner) m_owner->OnFrameChanged();
}

void FormWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (m_owner) m_owner->OnFrameChanged();
}

void FormWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (m_owner && e->type() == QEvent::WindowStateChange) m_owner->OnFrameChanged();
}

void QtWindow::OnCloseEvent() {
  if (m_alive) m_events.CloseRequested(forms::kCloseUser);
}

bool QtWindow::PressRoleButton(bool forms::ControlDesign::*role) {
  if (!m_alive) return false;
  for (const auto& c : m_design.controls) {
    if (c.kind != forms::Kind::CommandButton || !(c.*role)) continue;
    auto* button = qobject_cast<QPushButton*>(Find(c.name).widget.data());
    if (button && button->isEnabled() && button->isVisible()) button->click();
    return true;
  }
  return false;
}

// QUIRK(qt6.4): the designed default, not Qt's: Qt takes the default role from a button for
// good once the focus has passed through it and left (outside a QDialog).
bool QtWindow::OnEnter() { return PressRoleButton(&forms::ControlDesign::isDefault); }

void QtWindow::OnFocusChanged(QWidget* now) {
  if (!m_alive || !now || now->window() != m_widget) return;
  // The default frame as the system draws it: on the command button that has the focus, else
  // on the designed default.
  auto* focused = qobject_cast<QPushButton*>(now);
  for (const auto& c : m_design.controls) {
    if (c.kind != forms::Kind::CommandButton) continue;
    if (auto* button = qobject_cast<QPushButton*>(Find(c.name).widget.data()))
      button->setDefault(focused ? button == focused : c.isDefault);
  }
}

bool QtWindow::OnEscape() { return PressRoleButton(&forms::ControlDesign::isCancel); }

bool QtWindow::TakesGuardedPress(std::uint64_t timestamp) const {
  X11Presses* x11 = X11Presses::Get();
  // Off X11 nothing is known of other windows' presses and covers.
  if (!m_design.guardsPresses || !x11 || !m_widget) return true;
  const QStyleHints* hints = QGuiApplication::styleHints();
  const int distance = hints->mouseDoubleClickDistance();
  return forms::GuardedWindowTakesPress(
      x11->Before(X11WindowOf(m_widget), static_cast<std::uint32_t>(timestamp)),
      {hints->mouseDoubleClickInterval(), distance, distance});
}

void QtWindow::OnMousePress(const std::string& control, Qt::MouseButton button, QPointF pos,
                            std::uint64_t timestamp) {
  if (!m_alive || !TakesGuardedPress(timestamp)) return;
  if (button == Qt::LeftButton) m_pressed = control;
  const int value = MouseButtonValue(button);
  if (value == 0) return;
  m_events.MouseDown(control, value, static_cast<float>(pos.x() * m_kit.TwipsPerPixelX()),
                     static_cast<float>(pos.y() * m_kit.TwipsPerPixelY()));
}

void QtWindow::OnMouseRelease(const std::string& control, Qt::MouseButton button, bool inside) {
  if (!m_alive || button != Qt::LeftButton) return;
  const bool click = inside && m_pressed == control && !control.empty();
  m_pressed.clear();
  if (!click) return;
  const auto kind = Find(control).design->kind;
  if (kind == forms::Kind::Label || kind == forms::Kind::PictureBox) m_events.Click(control);
}

}  // namespace vaskor::qt
