// Message boxes and pop-up menus on Qt. A box's buttons, default and icon come from the style
// word through the shared rule (forms_rules.h); its button texts are the Japanese Windows box's,
// set here rather than by a translator, so that they read the same whatever Qt's locale is.
#include <QAction>
#include <QApplication>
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
  // modality blocks the tray icon too. The program's windows are held off instead (the
  // toolkit's ScopedHoldOff), as on Windows.
  box.setWindowModality(Qt::NonModal);
  bool gaveUp = false;
  {
    const ScopedHoldOff held(*this, &box, nullptr);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, [&loop] { loop.exit(1); });
    WatchMapping(&box, &box, [&box, &gaveUp] {
      gaveUp = true;
      box.reject();
    });
    box.show();
    // 1: the box was answered; anything else: the application is ending.
    if (box.isVisible()) loop.exec();
  }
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

// QUIRK(qt6.4): Qt pushes a menu that would cross the screen's edge back inside, under the
// cursor, where the second press of a double click chooses an item.
QPoint MenuPlacement(QPoint at, QSize size, const QRect& screen) {
  // The menu's corner just outside the clearance square about the point (forms_rules.h).
  constexpr int kClear = forms::kMenuClearancePx;
  int x = at.x() + kClear + 1, y = at.y() + kClear + 1;
  if (x + size.width() - 1 > screen.right()) x = at.x() - kClear - size.width();
  if (y + size.height() - 1 > screen.bottom()) y = at.y() - kClear - size.height();
  // A menu larger than the room on either side keeps to the screen.
  x = std::max(screen.left(), std::min(x, screen.right() - size.width() + 1));
  y = std::max(screen.top(), std::min(y, screen.bottom() - size.height() + 1));
  return {x, y};
}

namespace {

// The clicks that opened a menu belong to what they were made on (forms::MenuSwallowsPress):
// a press within the double-click time on the menu (or a submenu) or near the opening point is
// swallowed with its release, and before any press a release near the point is the opening
// press's own, so that they choose no item wherever they land.
class OpeningClickGuard : public QObject {
 public:
  explicit OpeningClickGuard(QPoint at) : m_at(at) {
    m_clock.start();
    qApp->installEventFilter(this);
  }
  ~OpeningClickGuard() override { qApp->removeEventFilter(this); }
  OpeningClickGuard(const OpeningClickGuard&) = delete;
  OpeningClickGuard& operator=(const OpeningClickGuard&) = delete;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
      return false;
    if (qobject_cast<QMenu*>(o) == nullptr) return false;
    const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    const QPoint d = global - m_at;
    if (type == QEvent::MouseButtonRelease) {
      if (!m_pressSeen) return forms::NearMenuOpening(d.x(), d.y());
      return std::exchange(m_pressSwallowed, false);
    }
    m_pressSeen = true;
    const forms::DoubleClickSpan span{QGuiApplication::styleHints()->mouseDoubleClickInterval(), 0,
                                      0};
    m_pressSwallowed =
        forms::MenuSwallowsPress(m_clock.elapsed(), d.x(), d.y(),
                                 qobject_cast<QMenu*>(QApplication::widgetAt(global)), span);
    return m_pressSwallowed;
  }

 private:
  QPoint m_at;
  QElapsedTimer m_clock;
  bool m_pressSeen = false;
  bool m_pressSwallowed = false;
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
  const OpeningClickGuard guard(at);
  QMenu* const outer = std::exchange(m_openPopup, &popup);
  QAction* chosen = popup.exec(place);
  m_openPopup = outer;
  return chosen ? Utf8(chosen->data().toString()) : std::string();
}

void QtToolkit::UpdatePopupMenu(const forms::MenuItem& menu) {
  if (m_openPopup) UpdateMenuStates(*m_openPopup, menu);
}

}  // namespace vaskor::qt
