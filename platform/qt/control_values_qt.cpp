// A Qt window's controls once made: found by name, their texts, values, enabled state and
// rectangles, the drawing surfaces, and the tab order and first focus of the design.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <vector>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"
#include "platform/qt/window_parts_qt.h"

namespace vaskor::qt {

void QtWindow::ApplyTabOrder() {
  std::vector<const ControlEntry*> order;
  for (const auto& [name, c] : m_controls) {
    if (c->design->tabIndex >= 0 && c->widget && c->widget->focusPolicy() != Qt::NoFocus)
      order.push_back(c.get());
  }
  std::sort(order.begin(), order.end(), [](const ControlEntry* a, const ControlEntry* b) {
    return a->design->tabIndex < b->design->tabIndex;
  });
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(order[i - 1]->widget, order[i]->widget);
  }
}

void QtWindow::FocusFirst() {
  const ControlEntry* first = nullptr;
  for (const auto& [name, c] : m_controls) {
    if (c->design->tabIndex < 0 || !c->widget || c->widget->focusPolicy() == Qt::NoFocus ||
        !c->widget->isEnabled())
      continue;
    if (!first || c->design->tabIndex < first->design->tabIndex) first = c.get();
  }
  if (first) first->widget->setFocus(Qt::OtherFocusReason);
}

ControlEntry& QtWindow::Find(const std::string& name) {
  auto it = m_controls.find(name);
  if (it == m_controls.end()) Fail("window " + m_design.name + " has no control " + name);
  return *it->second;
}

const ControlEntry& QtWindow::Find(const std::string& name) const {
  return const_cast<QtWindow*>(this)->Find(name);
}

QWidget* QtWindow::control(const std::string& name) const {
  auto it = m_controls.find(name);
  if (!m_alive || it == m_controls.end()) return nullptr;
  return it->second->widget;
}

void QtWindow::SetText(const std::string& control, const std::string& text) {
  QWidget* w = Find(control).widget;
  if (!w) return;
  const QString t = Utf8(text);
  if (auto* l = qobject_cast<QLabel*>(w)) {
    // Shown in its lines as it is fitted.
    SetLabelText(l, t);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(t);
  }
  for (std::size_t i = 0; i < m_design.controls.size(); ++i) {
    if (m_design.controls[i].name == control) FitText(i);
  }
}

void QtWindow::FitText(std::size_t index) {
  const forms::ControlDesign& c = m_design.controls[index];
  QWidget* w = control(c.name);
  if (!w || !forms::GrowsToHoldText(c)) return;
  const int tx = m_kit.TwipsPerPixelX(), ty = m_kit.TwipsPerPixelY();
  const auto current = [this, tx, ty](std::size_t j) {
    const forms::ControlDesign& other = m_design.controls[j];
    QWidget* o = control(other.name);
    if (!o || other.kind == forms::Kind::Line) return forms::DesignedPixelRect(other, tx, ty);
    const forms::PixelRect shown{o->x(), o->y(), o->width(), o->height()};
    if (!forms::GrowsToHoldText(other)) return shown;
    return forms::ContentBox(other, shown, TextInkOf(o, o->width()));
  };
  if (forms::KeepsToOneLine(c) && c.font) {
    // Each text is measured from the designed size again: a shorter one takes it back.
    const forms::PixelRect room = forms::TextRoom(m_design, index, tx, ty, current);
    // The control's own font at another size (its face was chosen as it was made); the size it
    // has is measured as it stands, so a text set every second that keeps its size sets no font.
    const int shown = w->font().pointSize();
    QFont font = w->font();
    const int points =
        forms::FittingPoints(c.font->points, room.width, [w, &font, shown](int size) {
          if (size == shown) return TextNeedOf(w, 1 << 20).width;
          font.setPointSize(size);
          w->setFont(font);
          const int width = TextNeedOf(w, 1 << 20).width;
          font.setPointSize(shown);
          w->setFont(font);
          return width;
        });
    if (points != shown) {
      font.setPointSize(points);
      w->setFont(font);
    }
  }
  // A label's lines as last measured: FitToText measures them at the width it gives last.
  QString lines;
  int linesWidth = -1;
  const forms::PixelRect fit = forms::FitToText(
      m_design, index, tx, ty,
      [w, &lines, &linesWidth](int width) {
        linesWidth = width;
        return TextNeedOf(w, width, &lines);
      },
      current);
  w->setGeometry(fit.left, fit.top, fit.width, fit.height);
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (linesWidth != fit.width) TextNeedOf(w, fit.width, &lines);
    if (label->text() != lines) label->setText(lines);
    // A line deeper than the room left for it is centred on the label: what the edges then cut
    // is the line's empty leading, not the bottom of its letters. A label stacked with another
    // that shows in its rows keeps its top, so that the two stay apart.
    const Qt::Alignment across = label->alignment() & Qt::AlignHorizontal_Mask;
    bool centre = TextNeedOf(w, fit.width).height > fit.height;
    for (std::size_t j = 0; centre && j < m_design.controls.size(); ++j) {
      const forms::ControlDesign& other = m_design.controls[j];
      QWidget* o = control(other.name);
      if (j == index || !o || other.container != c.container || !forms::GrowsToHoldText(other))
        continue;
      const forms::PixelRect shown{o->x(), o->y(), o->width(), o->height()};
      centre = !forms::Overlap(fit, forms::ContentBox(other, shown, TextInkOf(o, o->width())));
    }
    label->setAlignment(across | (centre ? Qt::AlignVCenter : Qt::AlignTop));
  }
}

std::string QtWindow::Text(const std::string& control) const {
  QWidget* w = Find(control).widget;
  if (!w) return {};
  if (auto* l = qobject_cast<QLabel*>(w)) return Utf8(LabelText(l));
  if (auto* e = qobject_cast<QLineEdit*>(w)) return Utf8(e->text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return Utf8(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return Utf8(g->title());
  return {};
}

void QtWindow::SetValue(const std::string& control, bool value) {
  auto* button = qobject_cast<QAbstractButton*>(Find(control).widget.data());
  if (!button || !button->isCheckable()) return;
  QButtonGroup* group = button->group();
  if (!value && group && group->exclusive()) {
    // An exclusive group keeps its selected button selected; clear it outside the group's rule.
    group->setExclusive(false);
    button->setChecked(false);
    group->setExclusive(true);
    return;
  }
  button->setChecked(value);
}

bool QtWindow::Value(const std::string& control) const {
  auto* button = qobject_cast<QAbstractButton*>(Find(control).widget.data());
  return button && button->isChecked();
}

void QtWindow::SetEnabled(const std::string& control, bool enabled) {
  if (QWidget* w = Find(control).widget) w->setEnabled(enabled);
}

bool QtWindow::Enabled(const std::string& control) const {
  QWidget* w = Find(control).widget;
  return w && w->isEnabled();
}

forms::Rect QtWindow::ControlRect(const std::string& control) const {
  const ControlEntry& c = Find(control);
  const bool sized =
      forms::GrowsToHoldText(*c.design) ||
      (c.design->kind == forms::Kind::PictureBox && c.design->picture != forms::Picture::None);
  if (!sized || !c.widget) return c.design->rect;
  const int tx = m_kit.TwipsPerPixelX(), ty = m_kit.TwipsPerPixelY();
  const forms::PixelRect designed = forms::DesignedPixelRect(*c.design, tx, ty);
  const QRect g = c.widget->geometry();
  if (forms::PixelRect{g.x(), g.y(), g.width(), g.height()} == designed) return c.design->rect;
  // An edge that did not move keeps its twips; a control that grew about its middle has moved
  // its top, a command button its left edge too.
  const int left = g.x() == designed.left ? c.design->rect.left : g.x() * tx;
  const int top = g.y() == designed.top ? c.design->rect.top : g.y() * ty;
  return {left, top, g.width() * tx, g.height() * ty};
}

forms::Surface& QtWindow::Drawing(const std::string& control) {
  ControlEntry& c = Find(control);
  if (!c.surface) Fail(control + " is not a drawing surface");
  return *c.surface;
}

}  // namespace vaskor::qt
