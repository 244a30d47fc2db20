// The Qt toolkit itself: windows registered in creation order, the screen and the session's
// end. The modal loops and the message loop are in loop_qt.cpp, message boxes and menus in
// boxes_menus_qt.cpp, the tray in tray_qt.cpp.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"

namespace vaskor::qt {

// A quit asked of the application from outside (the platform, the session) would close the
// windows as if their user had: it is the session ending for them. A window that stays
// keeps the application running.
class QtToolkit::QuitFilter : public QObject {
 public:
  explicit QuitFilter(QtToolkit* kit) : m_kit(kit) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != QCoreApplication::instance() || e->type() != QEvent::Quit) return false;
    return !m_kit->SessionEnding();
  }

 private:
  QtToolkit* m_kit;
};

// Takes the input of the windows that a dialog or box holds off.
class QtToolkit::InputFilter : public QObject {
 public:
  explicit InputFilter(QtToolkit* kit) : m_kit(kit) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (m_kit->m_heldOff.empty() || !o->isWidgetType()) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        break;
      case QEvent::Close:
        // The window manager's close; the program's own closes do not pass here.
        if (e->spontaneous()) break;
        return false;
      default:
        return false;
    }
    QWidget* top = static_cast<QWidget*>(o)->window();
    for (const HeldOff& held : m_kit->m_heldOff) {
      if (std::find(held.windows.begin(), held.windows.end(), top) == held.windows.end()) continue;
      if (e->type() == QEvent::MouseButtonPress) m_kit->BringHeldOffFront();
      e->ignore();
      return true;
    }
    return false;
  }

 private:
  QtToolkit* m_kit;
};

QtToolkit::QtToolkit() : m_receiver(std::make_unique<QObject>()) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
    Fail("the toolkit needs a QApplication");
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    m_tppX =
        forms::TwipsPerPixelForDpi(static_cast<int>(std::lround(screen->logicalDotsPerInchX())));
    m_tppY =
        forms::TwipsPerPixelForDpi(static_cast<int>(std::lround(screen->logicalDotsPerInchY())));
  }
  // The program ends when its last window has gone, hidden ones included, not when the last
  // visible one closes.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(ProgramIcon());
  auto* app = qApp;
  // The session manager's question before a logout (commitDataRequest) is only a question:
  // another program may still refuse it and the logout be cancelled, and the countdown must
  // then be running still. Nothing closes there; the windows close with origin 2 when the
  // session really ends, which reaches the application as the quit the filter below takes,
  // as the Windows program waits for the session's end to be confirmed.
  QObject::connect(app, &QCoreApplication::aboutToQuit, m_receiver.get(), [this] {
    if (!m_windows.empty()) SessionEnding();
  });
  m_quitFilter = std::make_unique<QuitFilter>(this);
  app->installEventFilter(m_quitFilter.get());
  m_inputFilter = std::make_unique<InputFilter>(this);
  app->installEventFilter(m_inputFilter.get());
}

QtToolkit::~QtToolkit() {
  m_inputFilter.reset();
  m_quitFilter.reset();
  m_trays.clear();
  m_receiver.reset();
}

std::unique_ptr<forms::NativeWindow> QtToolkit::CreateWindow(const forms::WindowDesign& design,
                                                             forms::WindowEvents& events) {
  const std::uint32_t handle = m_nextHandle;
  m_nextHandle += 0x10;
  return std::make_unique<QtWindow>(*this, design, events, handle);
}

void QtToolkit::Register(QtWindow* window) { m_windows.push_back(window); }

void QtToolkit::Unregister(QtWindow* window) {
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
  if (m_windows.empty() && m_running) QCoreApplication::exit(0);
}

QtWindow* QtToolkit::FindWindow(std::uint32_t handle) const {
  for (QtWindow* w : m_windows) {
    if (w->Handle() == handle) return w;
  }
  return nullptr;
}

void QtToolkit::LearnFrameMargins(const QMargins& margins) { m_frameMargins = margins; }

namespace {
// The primary screen's place and size on the virtual desktop: a monitor left of it puts it at
// x > 0.
QRect PrimaryGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect();
}
}  // namespace

int QtToolkit::ScreenWidth() const { return PrimaryGeometry().width() * m_tppX; }
int QtToolkit::ScreenHeight() const { return PrimaryGeometry().height() * m_tppY; }
int QtToolkit::ScreenLeft() const { return PrimaryGeometry().left() * m_tppX; }
int QtToolkit::ScreenTop() const { return PrimaryGeometry().top() * m_tppY; }

bool QtToolkit::SessionEnding() {
  std::vector<std::uint32_t> handles;
  for (QtWindow* w : m_windows) handles.push_back(w->Handle());
  for (std::uint32_t h : handles) {
    if (QtWindow* w = FindWindow(h)) w->events().CloseRequested(forms::kCloseSession);
  }
  return m_windows.empty();
}

}  // namespace vaskor::qt
