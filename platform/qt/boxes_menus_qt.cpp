// Message boxes and pop-up menus on Qt. A box's buttons, default and icon come from the style
// word through the shared rule (forms_rules.h); its button texts are the Japanese Windows box's,
// set here rather than by a translator, so that they read the same whatever Qt's locale is.
#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <algorithm>
#include <cstdio>
#include <utility>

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
      action->setEnabled(child.enabled);
    }
  }
}

void UpdateMenuStates(QMenu& menu, const forms::MenuItem& item) {
  for (QAction* action : menu.findChildren<QAction*>()) {
    const std::string name = Utf8(action->data().toString());
    if (name.empty()) continue;
    if (const forms::MenuItem* found = forms::FindMenuItem(item, name))
      action->setEnabled(found->enabled);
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
  // Not exec(), and not Qt's modal box (QMessageBox is modal from its making): application
  // modality blocks the tray icon too. The program's windows are held off by hand instead, as
  // on Windows.
  box.setWindowModality(Qt::NonModal);
  HoldOffOthers(&box, nullptr);
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, [&loop] { loop.exit(1); });
  bool gaveUp = false;
  WatchMapping(&box, &box, [&box, &gaveUp] {
    gaveUp = true;
    box.reject();
  });
  box.show();
  // 1: the box was answered; anything else: the application is ending.
  if (box.isVisible()) loop.exec();
  ReleaseHeldOff();
  if (gaveUp) {
    // Closed unanswered, as a box closed by its title bar is.
    std::fprintf(stderr, "vaskor: a box could not be shown: %s\n", text.c_str());
    TellNotShown(Utf8(title));
    return forms::kIdCancel;
  }
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == nullptr) return forms::kIdCancel;
  return MessageBoxAnswer(box.standardButton(clicked));
}

QPoint MenuPlacement(QPoint at, QSize size, const QRect& screen) {
  // Qt's first item begins at the menu's very corner pixel: the menu starts one pixel beside
  // the point, as it ends one pixel before it when it opens the other way.
  int x = at.x() + 1, y = at.y() + 1;
  if (x + size.width() - 1 > screen.right()) x = at.x() - size.width();
  if (y + size.height() - 1 > screen.bottom()) y = at.y() - size.height();
  // A menu larger than the room on either side keeps to the screen.
  x = std::max(screen.left(), std::min(x, screen.right() - size.width() + 1));
  y = std::max(screen.top(), std::min(y, screen.bottom() - size.height() + 1));
  return {x, y};
}

namespace {

// The click that opened a menu may end, or be followed by a double click's second press, once
// the menu is up: a press or release at the opening point within the double-click time
// belongs to that click and chooses nothing in the menu. Placed away from the point, the menu
// has no item there; this holds when the hand moved a little between the presses.
class OpeningClickGuard : public QObject {
 public:
  OpeningClickGuard(QMenu& menu, QPoint at) : m_menu(menu), m_at(at) {
    m_clock.start();
    menu.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (o != &m_menu || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                         type != QEvent::MouseButtonRelease))
      return false;
    const auto* mouse = static_cast<QMouseEvent*>(e);
    const bool press = type != QEvent::MouseButtonRelease;
    if (!press && m_swallowedPress) {
      m_swallowedPress = false;
      return true;
    }
    const bool opening =
        m_clock.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (mouse->globalPosition().toPoint() - m_at).manhattanLength() <=
            QGuiApplication::styleHints()->startDragDistance();
    // Off the items (outside the menu, or on its frame) a press only closes the menu.
    if (!opening || m_menu.actionAt(mouse->position().toPoint()) == nullptr) return false;
    if (press) m_swallowedPress = true;
    return true;
  }

 private:
  QMenu& m_menu;
  QPoint m_at;
  QElapsedTimer m_clock;
  bool m_swallowedPress = false;
};

}  // namespace

std::string QtToolkit::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  (void)owner;
  QMenu popup;
  popup.setObjectName(Utf8(menu.name));
  FillMenu(popup, menu);
  const QPoint at = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(at);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // Qt would push a menu that crosses the right edge back inside, under the cursor.
  const QPoint place = screen ? MenuPlacement(at, popup.sizeHint(), screen->geometry()) : at;
  OpeningClickGuard guard(popup, at);
  QMenu* const outer = std::exchange(m_openPopup, &popup);
  QAction* chosen = popup.exec(place);
  m_openPopup = outer;
  return chosen ? Utf8(chosen->data().toString()) : std::string();
}

void QtToolkit::UpdatePopupMenu(const forms::MenuItem& menu) {
  if (m_openPopup) UpdateMenuStates(*m_openPopup, menu);
}

}  // namespace vaskor::qt
