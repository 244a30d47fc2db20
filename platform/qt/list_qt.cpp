// The Qt list box: a QListWidget whose selection the user extends with Ctrl and Shift; a change
// the user makes is the control's click, one the program makes is not.
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"
#include "platform/qt/window_parts_qt.h"

namespace vaskor::qt {

// Builds the list box and carries its rows and selection between the window's methods and the
// widget. Selection changes reach the form as Click through a connection bound to the receiver,
// while the setters block the list's signals so that their own changes raise none. Each accessor
// looks the control up by name; for one that is not a list box, setters do nothing and getters
// return an empty vector.
QWidget* MakeListBox(const MakeContext& c) {
  auto* list = new QListWidget(c.parent);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setUniformItemSizes(true);
  QtWindow* window = &c.window;
  const std::string name = c.design.name;
  QObject::connect(list, &QListWidget::itemSelectionChanged, c.receiver, [window, name] {
    if (window->alive()) window->events().Click(name);
  });
  list->setGeometry(c.rect);
  return list;
}

namespace {
QListWidget* ListOf(QWidget* w) { return qobject_cast<QListWidget*>(w); }
}  // namespace

void QtWindow::SetItems(const std::string& control, const std::vector<std::string>& items) {
  QListWidget* list = ListOf(Find(control).widget);
  if (!list) return;
  // Setting the same rows again keeps the user's selection and scroll position, which the refill
  // below would lose.
  if (Items(control) == items) return;
  const QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& item : items) list->addItem(Utf8(item));
  list->scrollToTop();
}

std::vector<std::string> QtWindow::Items(const std::string& control) const {
  std::vector<std::string> items;
  QListWidget* list = ListOf(Find(control).widget);
  if (!list) return items;
  for (int i = 0; i < list->count(); ++i) items.push_back(Utf8(list->item(i)->text()));
  return items;
}

void QtWindow::SetSelection(const std::string& control, const std::vector<int>& selected) {
  QListWidget* list = ListOf(Find(control).widget);
  if (!list) return;
  const QSignalBlocker quiet(list);
  list->clearSelection();
  for (int i : selected) {
    // QListWidget::item gives null for a row out of range, so such an index is skipped: with three
    // rows, {2, 0, 9} selects rows 0 and 2.
    if (QListWidgetItem* item = list->item(i)) item->setSelected(true);
  }
}

std::vector<int> QtWindow::Selection(const std::string& control) const {
  std::vector<int> selected;
  QListWidget* list = ListOf(Find(control).widget);
  if (!list) return selected;
  // Walking the rows in order gives ascending zero-based indexes, whatever order they were
  // selected in.
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) selected.push_back(i);
  }
  return selected;
}

}  // namespace vaskor::qt
