// The tray icon on Qt: the 88-byte record's add, modify and delete on a QSystemTrayIcon, whose
// activations reach the record's window as the shell's callback message would. Qt speaks to
// the tray host by XEmbed or StatusNotifierItem, whichever the desktop has. A status-notifier
// host shows the icon's menu itself on a right press instead of reporting the press, so there
// the icon carries the program's menu as its context menu; an XEmbed icon carries none, since
// Qt would pop it up beside the one the window pops up itself.
#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstring>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"

namespace vaskor::qt {

bool StatusNotifierHostRegistered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(
      QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("org.kde.StatusNotifierWatcher")
      << QStringLiteral("IsStatusNotifierHostRegistered");
  // A watcher that the bus would start on demand is not one that is there.
  get.setAutoStartService(false);
  // Bounded: the program's start waits on the answer.
  const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

QSystemTrayIcon* QtToolkit::TrayIcon(std::uint32_t window, std::uint32_t id) const {
  for (const Tray& t : m_trays) {
    if (t.window == window && t.id == id) return t.icon.get();
  }
  return nullptr;
}

void QtToolkit::DeliverTray(std::uint32_t window, const forms::TrayEvent& event) {
  if (QtWindow* w = FindWindow(window); w && w->alive()) w->events().Tray(event);
}

std::int32_t QtToolkit::ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) {
  auto found = std::find_if(m_trays.begin(), m_trays.end(), [&record](const Tray& t) {
    return t.window == record.hWnd && t.id == record.uID;
  });
  if (message == kNimDelete) {
    if (found == m_trays.end()) return 0;
    found->icon->hide();
    m_trays.erase(found);
    return 1;
  }
  if (message == kNimAdd && found != m_trays.end()) return 0;
  if (message != kNimAdd && message != kNimModify) return 0;
  if (message == kNimModify && found == m_trays.end()) return 0;

  QSystemTrayIcon* icon = nullptr;
  if (message == kNimAdd) {
    if (!m_statusNotifier) {
      m_statusNotifier = StatusNotifierHostRegistered();
      if (*m_statusNotifier) WatchForStatusNotifierWatcher();
    }
    m_trays.push_back(
        {.window = record.hWnd, .id = record.uID, .icon = std::make_unique<QSystemTrayIcon>()});
    icon = m_trays.back().icon.get();
    if (record.uFlags & kNifMessage &&
        record.uCallbackMessage == static_cast<std::uint32_t>(forms::kWmMButtonDown)) {
      const std::uint32_t window = record.hWnd;
      // Queued, as the shell posts its callback: the icon's own press handling ends first.
      QObject::connect(
          icon, &QSystemTrayIcon::activated, m_receiver.get(),
          [this, window](QSystemTrayIcon::ActivationReason reason) {
            if (const auto event = TrayEventOf(reason)) DeliverTray(window, *event);
          },
          Qt::QueuedConnection);
    }
  } else {
    icon = found->icon.get();
  }
  if (record.uFlags & kNifIcon) icon->setIcon(IconForHandle(record.hIcon));
  if (record.uFlags & kNifTip) {
    const void* nul = std::memchr(record.szTip, '\0', sizeof record.szTip);
    const std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - record.szTip)
            : sizeof record.szTip;
    icon->setToolTip(QString::fromUtf8(record.szTip, static_cast<qsizetype>(length)));
  }
  icon->show();
  // Without a tray host the icon stays all the same, and Qt docks it in the host that appears
  // later; the add says that nobody shows it now.
  if (message == kNimAdd && !QSystemTrayIcon::isSystemTrayAvailable()) return 0;
  return 1;
}

void QtToolkit::WatchForStatusNotifierWatcher() {
  // QUIRK(qt6.4): Qt registers its item with the watcher once, when the icon is shown; a watcher
  // that starts again (the panel restarted) would know nothing of it, so the icons are shown to
  // it anew.
  auto* watcher = new QDBusServiceWatcher(
      QStringLiteral("org.kde.StatusNotifierWatcher"), QDBusConnection::sessionBus(),
      QDBusServiceWatcher::WatchForRegistration, m_receiver.get());
  QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, m_receiver.get(), [this] {
    for (const Tray& t : m_trays) {
      t.icon->hide();
      t.icon->show();
    }
  });
}

void QtToolkit::SetTrayMenu(const TrayIconRecord& record, const forms::MenuItem& menu) {
  auto found = std::find_if(m_trays.begin(), m_trays.end(), [&record](const Tray& t) {
    return t.window == record.hWnd && t.id == record.uID;
  });
  if (found == m_trays.end() || !m_statusNotifier.value_or(false)) return;
  if (found->menu && found->menu->objectName() == Utf8(menu.name)) {
    // The same menu given again, perhaps from its own opening: the host keeps the menu it
    // holds and hears of the changed states.
    UpdateMenuStates(*found->menu, menu);
    return;
  }
  found->icon->setContextMenu(nullptr);
  found->menu = std::make_unique<QMenu>();
  found->menu->setObjectName(Utf8(menu.name));
  FillMenu(*found->menu, menu);
  const std::uint32_t window = record.hWnd;
  for (QAction* action : found->menu->findChildren<QAction*>()) {
    const std::string item = Utf8(action->data().toString());
    if (item.empty()) continue;  // a separator or a submenu's own action
    // Queued: the host's call that chose the item is answered before the command runs, which
    // may hold a modal loop open for as long as its question stays.
    QObject::connect(
        action, &QAction::triggered, m_receiver.get(),
        [this, window, item] {
          if (QtWindow* w = FindWindow(window); w && w->alive()) w->events().MenuChosen(item);
        },
        Qt::QueuedConnection);
  }
  // Direct: the window's new states must be in before the host reads the menu it opens.
  const auto opening = [this, window] {
    if (QtWindow* w = FindWindow(window); w && w->alive()) w->events().MenuOpening();
  };
  QObject::connect(found->menu.get(), &QMenu::aboutToShow, m_receiver.get(), opening);
  for (QMenu* sub : found->menu->findChildren<QMenu*>()) {
    QObject::connect(sub, &QMenu::aboutToShow, m_receiver.get(), opening);
  }
  found->icon->setContextMenu(found->menu.get());
}

}  // namespace vaskor::qt
