// Message boxes and pop-up menus on Qt. A box's buttons, default and icon come from the style
// word through the shared rule (forms_rules.h); its button texts are the Japanese Windows box's,
// set here rather than by a translator, so that they read the same whatever Qt's locale is.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"

namespace vaskor::qt {

void FillMenu(QMenu& menu, const forms::MenuItem& item) {
  for (const auto& child : item.items) {
    if (child.caption == "-") {
      menu.addSeparator();
    } else if (!child.items.empty()) {
      FillMenu(*menu.addMenu(Utf8(child.caption)), child);
    } else {
      QAction* action = menu.addAction(Utf8(child.caption));
      action->setData(Utf8(child.name));
    }
  }
}

int QtToolkit::MessageBox(forms::NativeWindow* owner, const std::string& text,
                          const std::string& title, unsigned style) {
  const forms::BoxSpec spec = forms::BoxSpecFor(style);
  QWidget* parent = nullptr;
  if (auto* asking = static_cast<QtWindow*>(owner); asking && asking->alive()) {
    QWidget* w = asking->widget();
    // A hidden or minimized owner would hold the box out of sight with it.
    if (w && w->isVisible() && !w->isMinimized()) parent = w;
  }
  QMessageBox::StandardButtons buttons;
  for (int answer : spec.answers) buttons |= StandardButtonFor(answer);
  QMessageBox box(BoxIconFor(spec.icon), Utf8(title), Utf8(text), buttons, parent);
  for (int answer : spec.answers) {
    if (QAbstractButton* button = box.button(StandardButtonFor(answer)))
      button->setText(BoxButtonText(answer));
  }
  box.setDefaultButton(StandardButtonFor(spec.defaultAnswer));
  if (spec.systemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == nullptr) return forms::kIdCancel;
  return MessageBoxAnswer(box.standardButton(clicked));
}

std::string QtToolkit::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  (void)owner;
  QMenu popup;
  popup.setObjectName(Utf8(menu.name));
  FillMenu(popup, menu);
  QAction* chosen = popup.exec(QCursor::pos());
  return chosen ? Utf8(chosen->data().toString()) : std::string();
}

}  // namespace vaskor::qt
