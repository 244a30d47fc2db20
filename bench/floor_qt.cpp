// The Linux floor: the least a Qt 6 Widgets tray program does. One icon in the tray with a
// two-item menu, nothing else; the benchmark sets Vaskor's figures against it.
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  QPixmap picture(16, 16);
  picture.fill(QColor(0x20, 0x60, 0xc0));
  QSystemTrayIcon tray{QIcon(picture)};
  tray.setToolTip(QStringLiteral("floor"));

  QMenu menu;
  menu.addAction(QStringLiteral("項目"));
  QObject::connect(menu.addAction(QStringLiteral("終了")), &QAction::triggered, &app,
                   &QApplication::quit);
  tray.setContextMenu(&menu);
  tray.show();
  return app.exec();
}
