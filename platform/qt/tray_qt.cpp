// The tray icon on Qt: the 88-byte record's add, modify and delete on a QSystemTrayIcon, whose
// activations reach the record's window as the shell's callback message would. Qt speaks to
// the tray host by XEmbed or StatusNotifierItem, whichever the desktop has.
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstring>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"

namespace vaskor::qt {
namespace {


}  // namespace

QSystemTrayIcon* QtToolkit::TrayIcon(std::uint32_t window, std::uint32_t id) const {
  for (const Tray& t : m_trays) {
    if (t.window == window && t.id == id) return t.icon.get();
  }
  return nullptr;
}

void QtToolkit::DeliverTray(std::uint32_t window, int mouseMessage) {
  // The shell's callback: the mouse message where the toolkit reads a mouse position.
  if (QtWindow* w = FindWindow(window); w && w->alive()) {
    w->events().MouseDown("", forms::kMiddleButton, static_cast<float>(mouseMessage * m_tppX),
                          0.0f);
  }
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
    m_trays.push_back({record.hWnd, record.uID, std::make_unique<QSystemTrayIcon>()});
    icon = m_trays.back().icon.get();
    if (record.uFlags & kNifMessage &&
        record.uCallbackMessage == static_cast<std::uint32_t>(forms::kWmMButtonDown)) {
      const std::uint32_t window = record.hWnd;
      // Queued, as the shell posts its callback: the icon's own press handling ends first.
      QObject::connect(
          icon, &QSystemTrayIcon::activated, m_receiver.get(),
          [this, window](QSystemTrayIcon::ActivationReason reason) {
            if (const int mouse = TrayMouseMessage(reason)) DeliverTray(window, mouse);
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

}  // namespace vaskor::qt
