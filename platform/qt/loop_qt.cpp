// The Qt toolkit's loops (see forms_qt.h): the nested modal loops, the windows that a dialog or
// box holds off meanwhile, the watch on a window that the desktop does not map, and the
// application's message loop.
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"
#include "platform/qt/x11_managed_qt.h"

namespace vaskor::qt {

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

// QUIRK(qt6.4): Qt's application modality blocks the XEmbed tray icon too, so a dialog or box
// holds the program's windows off itself, for as long as this guard lives (the toolkit's
// InputFilter takes their input meanwhile).
QtToolkit::ScopedHoldOff::ScopedHoldOff(QtToolkit& kit, QWidget* front, QWidget* except)
    : m_kit(kit) {
  HeldOff held{.front = front, .windows = {}};
  for (QtWindow* w : m_kit.m_windows) {
    if (QWidget* widget = w->widget(); widget && widget != except)
      held.windows.emplace_back(widget);
  }
  m_kit.m_heldOff.push_back(std::move(held));
}

QtToolkit::ScopedHoldOff::~ScopedHoldOff() {
  if (!m_kit.m_heldOff.empty()) m_kit.m_heldOff.pop_back();
}

void QtToolkit::BringHeldOffFront() {
  if (m_heldOff.empty()) return;
  QWidget* front = m_heldOff.back().front;
  if (!front || !front->isVisible()) return;
  if (front->isMinimized()) front->showNormal();
  front->raise();
  front->activateWindow();
}

void QtToolkit::WatchMapping(QWidget* window, QObject* context, std::function<void()> giveUp) {
  // QUIRK(x11-wm): the window manager maps a window within a moment of its show; one it never maps
  // (seen after its own error prompt) or that is withdrawn from outside would hold the loop open
  // with nothing on the screen. A minimized window, or one on another desktop, is unmapped
  // by the user's will and still managed.
  constexpr int kPollMs = 200;
  constexpr int kUnmappedPolls = 5;  // a second without being mapped
  constexpr int kShowsAgain = 3;
  struct State {
    int unmapped = 0;
    int shownAgain = 0;
  };
  auto* poll = new QTimer(context);
  auto state = std::make_shared<State>();
  QPointer<QWidget> watched(window);
  QObject::connect(poll, &QTimer::timeout, context, [poll, state, watched, giveUp] {
    if (!watched || !watched->isVisible()) return;
    const QWindow* handle = watched->windowHandle();
    if (watched->isMinimized() || (handle && handle->isExposed()) ||
        ManagedOnX11(watched).value_or(false)) {
      state->unmapped = 0;
      return;
    }
    if (++state->unmapped < kUnmappedPolls) return;
    state->unmapped = 0;
    if (state->shownAgain++ < kShowsAgain) {
      std::fprintf(stderr, "vaskor: \"%s\" was not mapped; showing it again\n",
                   qPrintable(watched->windowTitle()));
      watched->hide();
      watched->show();
      watched->raise();
      watched->activateWindow();
      return;
    }
    poll->stop();
    std::fprintf(stderr, "vaskor: \"%s\" could not be mapped; closed\n",
                 qPrintable(watched->windowTitle()));
    giveUp();
  });
  poll->start(kPollMs);
}

void QtToolkit::RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) {
  if (closed()) return;
  auto& window = static_cast<QtWindow&>(dialog);
  QWidget* widget = window.widget();
  const std::uint32_t handle = window.Handle();
  const QString caption = widget ? widget->windowTitle() : QString();
  bool gaveUp = false;
  {
    const ScopedHoldOff held(*this, widget, widget);
    QEventLoop loop;
    m_modals.push_back({&closed, &loop});
    QObject watchContext;
    if (widget) {
      WatchMapping(widget, &watchContext, [this, handle, &gaveUp] {
        // As the user's close: the dialog ends cancelled.
        if (QtWindow* w = FindWindow(handle); w && w->alive()) {
          gaveUp = true;
          w->events().CloseRequested(forms::kCloseUser);
        }
      });
    }
    while (!closed()) {
      // 1: a window closed, look again; anything else: the application is ending.
      if (loop.exec() != 1) break;
    }
    m_modals.erase(std::find_if(m_modals.begin(), m_modals.end(),
                                [&loop](const Modal& m) { return m.loop == &loop; }));
  }
  if (gaveUp && closed()) TellNotShown(caption);
}

void QtToolkit::TellNotShown(const QString& caption) {
  // Once: a notice that cannot be shown either is not followed by another.
  if (m_tellingNotShown) return;
  m_tellingNotShown = true;
  MessageBox(nullptr,
             Utf8(QStringLiteral("「%1」を画面に表示できなかったため、閉じました。").arg(caption)),
             "Vaskor", forms::kMbOk | forms::kMbIconWarning);
  m_tellingNotShown = false;
}

int QtToolkit::Run() {
  if (m_windows.empty()) return 0;
  m_running = true;
  const int result = QApplication::exec();
  m_running = false;
  return result;
}

}  // namespace vaskor::qt
