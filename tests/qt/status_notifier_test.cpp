// The tray icon's own menu on a status-notifier host: given the program's menu, the icon carries
// it whole when the session bus has a watcher with a host registered, and each item chosen from
// it reaches the record's window; with no such watcher (an XEmbed tray) the icon carries none.
// Run by status_notifier_test.sh on a private session bus, TrayWithoutStatusNotifier before a
// stand-in watcher is started there and TrayWithStatusNotifier after.
#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMenu>
#include <cstring>

#include "platform/headless/fake_system.h"
#include "shell/MenuForm.h"
#include "tests/qt/qt_fixture.h"

namespace vaskor::testing {
namespace {

const forms::WindowDesign kHidden{
    .name = "Hidden",
    .caption = "Menu",
    .showInTaskbar = false,
    .neverShown = true,
    .clientWidth = 1680,
    .clientHeight = 1020,
    .icon = forms::WindowIcon::Tray,
};

const forms::WindowDesign kOther{
    .name = "Other",
    .caption = "Other",
    .clientWidth = 1500,
    .clientHeight = 600,
};

TrayIconRecord Record(const forms::NativeWindow& w) {
  TrayIconRecord r{};
  r.cbSize = sizeof r;
  r.hWnd = w.Handle();
  r.uID = 1;
  r.uFlags = kNifMessage | kNifIcon | kNifTip;
  r.uCallbackMessage = 519;
  r.hIcon = w.IconHandle();
  std::strcpy(r.szTip, "Vaskie");
  return r;
}

// The stand-in watcher's answer to whether a host is registered.
void SetHostRegistered(bool registered) {
  QDBusMessage set =
      QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                     "org.freedesktop.DBus.Properties", "Set");
  set << QString("org.kde.StatusNotifierWatcher") << QString("IsStatusNotifierHostRegistered")
      << QVariant::fromValue(QDBusVariant(registered));
  const QDBusMessage reply = QDBusConnection::sessionBus().call(set);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// A Qt menu against the tree it was made from: captions, separators and submenus in order,
// and each leaf's name as its action's data.
void ExpectSameTree(const QMenu& menu, const forms::MenuItem& item) {
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(item.items.size())) << item.name;
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const forms::MenuItem& child = item.items[static_cast<std::size_t>(i)];
    const QAction* action = actions[i];
    if (child.caption == "-") {
      EXPECT_TRUE(action->isSeparator()) << child.name;
      continue;
    }
    EXPECT_EQ(action->text(), QString::fromUtf8(child.caption.c_str())) << child.name;
    if (child.items.empty()) {
      EXPECT_EQ(action->menu(), nullptr) << child.name;
      EXPECT_EQ(action->data().toString(), QString::fromUtf8(child.name.c_str()));
    } else {
      ASSERT_NE(action->menu(), nullptr) << child.name;
      ExpectSameTree(*action->menu(), child);
    }
  }
}

// The leaf action of the menu whose data is the item's name.
QAction* Leaf(QMenu& menu, const char* name) {
  for (QAction* a : menu.findChildren<QAction*>()) {
    if (a->data().toString() == name) return a;
  }
  return nullptr;
}

class TrayWithStatusNotifier : public QtTest {
 protected:
  ~TrayWithStatusNotifier() override { SetHostRegistered(true); }
  headless::FakeSystem sys;  // the menu names the installed system
};

TEST_F(TrayWithStatusNotifier, TheIconCarriesTheWholeMenuAndItsChoicesReachTheRecordsWindow) {
  SetHostRegistered(true);
  RecordingForm hidden(kit, kHidden);
  RecordingForm other(kit, kOther);
  hidden.Load();
  other.Load();
  const TrayIconRecord record = Record(hidden.Window());
  kit.ShellNotifyIcon(kNimAdd, record);
  QSystemTrayIcon* icon = kit.TrayIcon(record.hWnd, 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->contextMenu(), nullptr);  // nothing before the menu is given

  const forms::MenuItem& main = MenuForm::MainMenu();
  kit.SetTrayMenu(record, main);
  QMenu* menu = icon->contextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "MainMenu");
  ExpectSameTree(*menu, main);
  ASSERT_EQ(menu->actions().size(), 7);  // a separator before About
  EXPECT_EQ(menu->actions()[2]->text(), "時間後の終了");
  EXPECT_EQ(menu->actions().back()->text(), "常駐終了");

  QAction* three = Leaf(*menu, "MnuTimeExit_3");
  QAction* exit = Leaf(*menu, "MnuExit");
  ASSERT_NE(three, nullptr);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(three->text(), "３分後");
  three->trigger();
  EXPECT_TRUE(hidden.menuChoices.empty());  // posted: the host's call is answered first
  ASSERT_TRUE(Until([&] { return !hidden.menuChoices.empty(); }));
  exit->trigger();
  ASSERT_TRUE(Until([&] { return hidden.menuChoices.size() == 2; }));
  EXPECT_EQ(hidden.menuChoices, (std::vector<std::string>{"MnuTimeExit_3", "MnuExit"}));
  EXPECT_TRUE(other.menuChoices.empty());
  // The choice is not a press on the icon: nothing pops the menu up a second time.
  EXPECT_TRUE(hidden.trays.empty());

  // Given again, the menu is the new one; deleted with the icon.
  const forms::MenuItem& shortMenu = MenuForm::MnuWinExit();
  kit.SetTrayMenu(record, shortMenu);
  ASSERT_NE(icon->contextMenu(), nullptr);
  ExpectSameTree(*icon->contextMenu(), shortMenu);
  EXPECT_EQ(kit.ShellNotifyIcon(kNimDelete, record), 1);
}

// The host asks to open the menu or a submenu: the window hears of it and gives the menu again
// with other states, which the menu takes in place.
TEST_F(TrayWithStatusNotifier, AnOpeningMenuIsToldToItsWindowWhichMayGreyItsItems) {
  SetHostRegistered(true);
  RecordingForm hidden(kit, kHidden);
  hidden.Load();
  const TrayIconRecord record = Record(hidden.Window());
  kit.ShellNotifyIcon(kNimAdd, record);
  QSystemTrayIcon* icon = kit.TrayIcon(record.hWnd, 1);
  ASSERT_NE(icon, nullptr);
  forms::MenuItem menu = MenuForm::MainMenu();
  kit.SetTrayMenu(record, menu);
  QMenu* shown = icon->contextMenu();
  ASSERT_NE(shown, nullptr);
  QAction* sleep = Leaf(*shown, "MnuWinExit_Sleep");
  ASSERT_NE(sleep, nullptr);
  EXPECT_TRUE(sleep->isEnabled());
  bool greyNext = true;
  hidden.onMenuOpening = [&] {
    forms::MenuItem again = menu;
    for (auto& child : again.items.front().items) {
      if (child.name == "MnuWinExit_Sleep") child.enabled = !greyNext;
    }
    kit.SetTrayMenu(record, again);
  };
  for (bool grey : {true, false}) {
    greyNext = grey;
    const int before = hidden.menuOpenings;
    // What Qt's menu exporter emits when the host calls AboutToShow: the root's for the
    // whole menu, a submenu's for it.
    QMenu* opening = grey ? shown : qobject_cast<QMenu*>(sleep->parent());
    ASSERT_NE(opening, nullptr);
    emit opening->aboutToShow();
    EXPECT_EQ(hidden.menuOpenings, before + 1);  // at once: before the host reads the menu
    EXPECT_EQ(icon->contextMenu(), shown);       // the same menu, its states changed
    EXPECT_EQ(sleep->isEnabled(), !grey);
  }
  EXPECT_EQ(kit.ShellNotifyIcon(kNimDelete, record), 1);
}

TEST_F(TrayWithStatusNotifier, AWatcherWithNoHostMeansXEmbedAndNoMenuOnTheIcon) {
  SetHostRegistered(false);
  RecordingForm hidden(kit, kHidden);
  hidden.Load();
  const TrayIconRecord record = Record(hidden.Window());
  kit.ShellNotifyIcon(kNimAdd, record);
  ASSERT_NE(kit.TrayIcon(record.hWnd, 1), nullptr);
  // A host that registers after the icon was made does not change Qt's choice, nor the
  // toolkit's.
  SetHostRegistered(true);
  kit.SetTrayMenu(record, MenuForm::MainMenu());
  EXPECT_EQ(kit.TrayIcon(record.hWnd, 1)->contextMenu(), nullptr);
}

class TrayWithoutStatusNotifier : public QtTest {
 protected:
  headless::FakeSystem sys;  // the menu names the installed system
};

TEST_F(TrayWithoutStatusNotifier, NoWatcherOnTheBusMeansNoMenuOnTheIcon) {
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());  // the private bus, not none
  RecordingForm hidden(kit, kHidden);
  hidden.Load();
  const TrayIconRecord record = Record(hidden.Window());
  kit.ShellNotifyIcon(kNimAdd, record);
  ASSERT_NE(kit.TrayIcon(record.hWnd, 1), nullptr);
  kit.SetTrayMenu(record, MenuForm::MainMenu());
  EXPECT_EQ(kit.TrayIcon(record.hWnd, 1)->contextMenu(), nullptr);
  // The press is reported as before, for the window to pop its own menu up.
  emit kit.TrayIcon(record.hWnd, 1)->activated(QSystemTrayIcon::Context);
  ASSERT_TRUE(Until([&] { return hidden.trays.size() == 1; }));
  EXPECT_EQ(hidden.trays[0], (forms::TrayEvent{forms::TrayButton::Right, forms::TrayAction::Press}));
}

}  // namespace
}  // namespace vaskor::testing
