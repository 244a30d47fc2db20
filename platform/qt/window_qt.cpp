// A Qt window made from a design: its top-level widget, showing, placing in twips with the
// window manager's frame, and its timers. Its controls are made in controls_qt.cpp; its events
// are taken in window_events_qt.cpp.
#include <QApplication>
#include <QDateTime>
#include <QWindow>
#include <algorithm>

#include "platform/forms_rules.h"
#include "platform/pixels.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"
#include "platform/qt/window_parts_qt.h"
#include "platform/qt/x11_presses_qt.h"
#include "platform/qt/x11_properties_qt.h"
#include "platform/qt/x11_taskbar_qt.h"

namespace vaskor::qt {

QtWindow::QtWindow(QtToolkit& kit, const forms::WindowDesign& design, forms::WindowEvents& events,
                   std::uint32_t handle)
    : m_kit(kit), m_design(design), m_events(events), m_handle(handle) {
  m_receiver = std::make_unique<Receiver>(this);
  Build();
  m_kit.Register(this);
}

QtWindow::~QtWindow() {
  Destroy();
  m_receiver.reset();
}

int QtWindow::Px(int twips) const {
  return forms::TwipsToPixelPosition(twips, m_kit.TwipsPerPixelX());
}

int QtWindow::PxSize(int twips) const {
  return forms::TwipsToPixelSize(twips, m_kit.TwipsPerPixelX());
}

void QtWindow::Build() {
  auto* form = new FormWidget(this);
  m_widget = form;
  form->setWindowFlags(WindowFlagsFor(m_design));
  // Also keeps the window manager from focusing it (a user time of 0 on X11).
  if (!m_design.activateOnShow) form->setAttribute(Qt::WA_ShowWithoutActivating);
  form->setWindowTitle(Utf8(m_design.caption));
  form->setFixedSize(PxSize(m_design.clientWidth), PxSize(m_design.clientHeight));
  if (m_design.backColor) {
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, ColorOf(*m_design.backColor));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
  }
  if (m_design.icon == forms::WindowIcon::Program) form->setWindowIcon(ProgramIcon());
  if (m_design.icon == forms::WindowIcon::Tray) form->setWindowIcon(TrayIconImage());
  if (m_design.clientPosition) {
    // setGeometry places the client area of a top-level window, move() its frame.
    form->setGeometry(Px(m_design.clientPosition->x), Px(m_design.clientPosition->y), form->width(),
                      form->height());
  }

  // Frames first, so that their children have a parent; then the stacking order of the
  // design, later controls above earlier ones.
  std::map<std::string, QWidget*> frames;
  for (const auto& c : m_design.controls) {
    if (c.kind == forms::Kind::Frame) frames[c.name] = MakeControl(c, form);
  }
  for (const auto& c : m_design.controls) {
    if (c.kind == forms::Kind::Frame) continue;
    QWidget* parent = form;
    if (!c.container.empty()) {
      auto it = frames.find(c.container);
      if (it == frames.end()) Fail("control " + c.name + " names no frame " + c.container);
      parent = it->second;
    }
    MakeControl(c, parent);
  }
  // In the design's order, with their fonts: a control that grew is where the next one stops.
  for (std::size_t i = 0; i < m_design.controls.size(); ++i) FitText(i);
  for (const auto& c : m_design.controls) {
    if (QWidget* w = control(c.name)) w->raise();
  }
  ApplyTabOrder();
  if (m_design.border == forms::Border::None && m_design.controls.size() == 1 &&
      m_design.controls[0].kind == forms::Kind::PictureBox &&
      pixels::ImageOf(m_design.controls[0].picture).width > 0) {
    m_exactPicture = m_design.controls[0].picture;
  }
  // Sent after the focus events, so after a push button's own idea of its default role.
  QObject::connect(qApp, &QApplication::focusChanged, m_receiver.get(),
                   [this](QWidget*, QWidget* now) { OnFocusChanged(now); });

  for (const auto& t : m_design.timers) {
    auto state = std::make_unique<TimerEntry>();
    state->design = &t;
    state->timer = new QTimer(m_receiver.get());
    state->timer->setTimerType(Qt::PreciseTimer);
    state->timer->setSingleShot(t.secondAligned);
    TimerEntry* raw = state.get();
    QObject::connect(state->timer, &QTimer::timeout, m_receiver.get(),
                     [this, raw] { OnTimeout(*raw); });
    m_timers[t.name] = std::move(state);
    if (t.enabled) SetTimerEnabled(t.name, true);
  }
}

QWidget* QtWindow::widget() const { return m_alive ? m_widget : nullptr; }

bool QtWindow::TimerRunning(const std::string& timer) const {
  auto it = m_timers.find(timer);
  return m_alive && it != m_timers.end() && it->second->enabled && it->second->timer->isActive();
}

void QtWindow::Show() {
  if (!m_alive || m_design.neverShown) return;
  if (!m_shown) {
    m_shown = true;
    FocusFirst();
    if (m_design.startMinimized) {
      m_widget->showMinimized();
    } else {
      m_widget->show();
    }
    if (ListedToolWindow(m_design)) ListToolWindowOnX11AfterMap(m_widget);
    if (m_lowerWhenShown) m_widget->lower();
    PlaceExactly();
    AskForAttention();
    if (X11Presses* x11 = X11Presses::Get(); x11 && m_design.guardsPresses)
      x11->Watch(X11WindowOf(m_widget));
    return;
  }
  // Shown already: to the front, in whatever state the user left it.
  if (!m_widget->isVisible()) {
    m_widget->show();
    if (ListedToolWindow(m_design)) ListToolWindowOnX11AfterMap(m_widget);
  }
  m_widget->raise();
  if (!m_widget->isMinimized() && m_design.activateOnShow) m_widget->activateWindow();
  AskForAttention();
}

void QtWindow::AskForAttention() {
  // What stands for the focus the window did not take: on X11 _NET_WM_STATE_DEMANDS_ATTENTION,
  // which a taskbar shows and the window manager takes off once the user turns to the window.
  if (!m_design.activateOnShow && !m_widget->isActiveWindow()) QApplication::alert(m_widget);
}

void QtWindow::OnShown() {
  // The show event comes before the window is mapped.
  if (!m_design.showInTaskbar && m_widget) SkipTaskbarOnX11(m_widget);
  if (ListedToolWindow(m_design) && m_widget) ListToolWindowOnX11BeforeMap(m_widget);
  if (m_lowerWhenShown && m_widget) m_widget->lower();
}

void QtWindow::Destroy() {
  if (!m_alive) return;
  m_alive = false;
  for (auto& [name, t] : m_timers) {
    t->enabled = false;
    t->timer->stop();
  }
  if (m_widget) {
    if (X11Presses* x11 = X11Presses::Get(); x11 && m_design.guardsPresses)
      x11->Forget(X11WindowOf(m_widget));
    static_cast<FormWidget*>(m_widget)->Detach();
    m_widget->hide();
    // Later: this may run inside one of the widget's own events.
    m_widget->deleteLater();
    m_widget = nullptr;
  }
  m_kit.Unregister(this);
  m_kit.WindowClosed();
}

void QtWindow::SetCaption(const std::string& caption) {
  if (m_widget) m_widget->setWindowTitle(Utf8(caption));
}

std::string QtWindow::Caption() const { return m_widget ? Utf8(m_widget->windowTitle()) : ""; }

std::optional<QMargins> QtWindow::RealFrameMargins() const {
  if (m_design.border == forms::Border::None) return QMargins();
  QWindow* handle = m_widget ? m_widget->windowHandle() : nullptr;
  if (!handle || !m_shown) return std::nullopt;
  const QMargins margins = handle->frameMargins();
  if (margins.isNull()) return std::nullopt;
  m_kit.LearnFrameMargins(margins);
  return margins;
}

QMargins QtWindow::FrameMargins() const {
  if (auto real = RealFrameMargins()) return *real;
  // Not framed yet: the window manager adds its frame when the window is first mapped.
  m_outerGuessed = true;
  m_guessedMargins = m_kit.KnownFrameMargins();
  return m_guessedMargins;
}

// QUIRK(x11-wm): the window manager frames a window only once it is mapped; a window placed
// from a guessed frame moves by the difference once its frame is known.
void QtWindow::OnFrameChanged() {
  // A move would restore a minimized window (the window manager takes it so): it waits until
  // the user restores the window.
  if (!m_movedOnGuess || !m_widget || m_widget->isMinimized()) return;
  const auto real = RealFrameMargins();
  if (!real) return;
  m_movedOnGuess = false;
  // The window was placed from an outer size that held a guessed frame: keep its right and
  // bottom edges where that placement put them (a window set flush against the screen's edge
  // stays flush), now that the frame is known.
  const int dx = m_guessedMargins.left() + m_guessedMargins.right() - real->left() - real->right();
  const int dy = m_guessedMargins.top() + m_guessedMargins.bottom() - real->top() - real->bottom();
  if (dx != 0 || dy != 0) m_widget->move(m_widget->pos() + QPoint(dx, dy));
}

forms::Rect QtWindow::OuterRect() const {
  if (!m_widget) return {};
  QRect client = m_widget->geometry();
  if (m_widget->isMinimized() && m_widget->normalGeometry().isValid())
    client = m_widget->normalGeometry();
  const QRect outer = client.marginsAdded(FrameMargins());
  const int tx = m_kit.TwipsPerPixelX(), ty = m_kit.TwipsPerPixelY();
  return {outer.left() * tx, outer.top() * ty, outer.width() * tx, outer.height() * ty};
}

void QtWindow::Move(int left, int top) {
  // move() of a top-level widget places its frame.
  if (!m_widget) return;
  m_movedOnGuess = m_outerGuessed && !RealFrameMargins();
  m_widget->move(Px(left), forms::TwipsToPixelPosition(top, m_kit.TwipsPerPixelY()));
  PlaceExactly();
}

void QtWindow::Resize(int width, int height) {
  if (!m_widget) return;
  const QMargins m = FrameMargins();
  const int w = PxSize(width) - m.left() - m.right();
  const int h = forms::TwipsToPixelSize(height, m_kit.TwipsPerPixelY()) - m.top() - m.bottom();
  m_widget->setFixedSize(std::max(0, w), std::max(0, h));
}

std::int32_t QtWindow::SendToBottom() {
  if (!m_widget) return 0;
  KeepBelow();
  // A window that is not mapped yet has no place in the stack; it goes down once shown.
  m_lowerWhenShown = !m_shown;
  if (m_shown) m_widget->lower();
  return 1;
}

void QtWindow::KeepBelow() {
  // QUIRK(x11-wm): lowered once, a window would come up again whenever the window manager raises
  // it: at a click on it (openbox raises on every press), or when the activation comes back to it
  // after a box it owns. In the layer beneath the ordinary windows (X11's _NET_WM_STATE_BELOW)
  // every raise keeps it under them.
  const Qt::WindowFlags flags = m_widget->windowFlags();
  if (flags.testFlag(Qt::WindowStaysOnBottomHint)) return;
  if (QWindow* handle = m_widget->windowHandle(); handle && m_widget->isVisible()) {
    // Set on the native window, which tells the window manager at once; the widget's own
    // setWindowFlags would hide the window and map it anew, on top.
    m_widget->overrideWindowFlags(flags | Qt::WindowStaysOnBottomHint);
    handle->setFlags(handle->flags() | Qt::WindowStaysOnBottomHint);
    return;
  }
  m_widget->setWindowFlag(Qt::WindowStaysOnBottomHint);
}

void QtWindow::ArmAligned(TimerEntry& t) {
  const auto ms = static_cast<int>(QDateTime::currentMSecsSinceEpoch() % 1000);
  t.timer->start(forms::SecondAlignedDelayMs(ms));
}

void QtWindow::SetTimerEnabled(const std::string& timer, bool enabled) {
  auto it = m_timers.find(timer);
  if (it == m_timers.end()) Fail("window " + m_design.name + " has no timer " + timer);
  TimerEntry& t = *it->second;
  if (!m_alive) return;
  if (!enabled) {
    t.enabled = false;
    t.timer->stop();
    return;
  }
  if (t.enabled && t.timer->isActive()) return;
  t.enabled = true;
  if (t.design->secondAligned) {
    ArmAligned(t);
  } else {
    t.timer->start(std::max(1, t.design->intervalMs));
  }
}

void QtWindow::OnTimeout(TimerEntry& t) {
  if (!m_alive || !t.enabled) return;
  if (t.design->secondAligned) {
    const auto ms = static_cast<int>(QDateTime::currentMSecsSinceEpoch() % 1000);
    ArmAligned(t);
    if (forms::SecondAlignedTickIsEarly(ms)) return;
  }
  m_events.Timer(t.design->name);
}

std::uint32_t QtWindow::IconHandle() const {
  switch (m_design.icon) {
    case forms::WindowIcon::Program:
      return kProgramIconHandle;
    case forms::WindowIcon::Tray:
      return kTrayIconHandle;
    default:
      return 0;
  }
}

}  // namespace vaskor::qt
