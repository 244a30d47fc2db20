// The Linux floor: the least a Qt 6 Widgets tray program does. One icon in the tray with a
// two-item menu that a left or a right press pops up, nothing else; the benchmark sets Vaskor's
// figures against it. With an argument it is instead the least a window that shows a ticking
// countdown does: "--caption" a window whose title is set once a second, "--redraw" one redrawn
// ten times a second.
#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 1 && (std::strcmp(argv[1], "--caption") == 0 || std::strcmp(argv[1], "--redraw") == 0)) {
    const bool caption = std::strcmp(argv[1], "--caption") == 0;
    QWidget window;
    window.resize(240, 60);
    window.setWindowTitle(QStringLiteral("floor"));
    int n = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &window, [&] {
      if (caption) {
        window.setWindowTitle(QStringLiteral("floor %1").arg(++n));
      } else {
        window.update();
      }
    });
    timer.start(caption ? 1000 : 100);
    window.show();
    return app.exec();
  }
  QApplication::setQuitOnLastWindowClosed(false);

  QPixmap picture(16, 16);
  picture.fill(QColor(0x20, 0x60, 0xc0));
  QSystemTrayIcon tray{QIcon(picture)};
  tray.setToolTip(QStringLiteral("floor"));

  QMenu menu;
  menu.addAction(QStringLiteral("項目"));
  QObject::connect(menu.addAction(QStringLiteral("終了")), &QAction::triggered, &app,
                   &QApplication::quit);
  // On the press, as the program opens its menus (Qt reports the press as the activation).
  QObject::connect(&tray, &QSystemTrayIcon::activated, &menu,
                   [&menu](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                       menu.popup(QCursor::pos());
                   });
  tray.show();
  return app.exec();
}
