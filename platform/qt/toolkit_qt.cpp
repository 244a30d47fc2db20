// The Qt toolkit itself: windows registered in creation order, the nested modal loops, the
// screen, the session's end and the message loop. Message boxes and menus are in
// boxes_menus_qt.cpp, the tray in tray_qt.cpp.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QWidget>
#include <algorithm>
#include <cmath>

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
  QObject::connect(app, &QGuiApplication::commitDataRequest, m_receiver.get(),
                   [this](QSessionManager& manager) {
                     if (!SessionEnding() && manager.allowsInteraction()) manager.cancel();
                   });
  QObject::connect(app, &QCoreApplication::aboutToQuit, m_receiver.get(), [this] {
    if (!m_windows.empty()) SessionEnding();
  });
  m_quitFilter = std::make_unique<QuitFilter>(this);
  app->installEventFilter(m_quitFilter.get());
}

QtToolkit::~QtToolkit() {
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

void QtToolkit::WindowClosed() {
  // The form marks itself closed only after the window's destruction returns; look at the
  // modal loops once it has.
  QMetaObject::invokeMethod(
      m_receiver.get(),
      [this] {
        for (const Modal& m : m_modals) {
          if ((*m.closed)()) m.loop->exit(1);
        }
      },
      Qt::QueuedConnection);
}

void QtToolkit::RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) {
  if (closed()) return;
  auto& window = static_cast<QtWindow&>(dialog);
  if (QWidget* w = window.widget(); w && w->windowModality() != Qt::ApplicationModal) {
    // Modality takes effect when a window is shown; it was shown a moment ago.
    const bool visible = w->isVisible();
    if (visible) w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    if (visible) w->show();
  }
  QEventLoop loop;
  m_modals.push_back({&closed, &loop});
  while (!closed()) {
    // 1: a window closed, look again; anything else: the application is ending.
    if (loop.exec() != 1) break;
  }
  m_modals.erase(std::find_if(m_modals.begin(), m_modals.end(),
                              [&loop](const Modal& m) { return m.loop == &loop; }));
}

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

int QtToolkit::Run() {
  if (m_windows.empty()) return 0;
  m_running = true;
  const int result = QApplication::exec();
  m_running = false;
  return result;
}

}  // namespace vaskor::qt
