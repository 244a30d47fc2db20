// The Qt 6 Widgets forms toolkit (see forms_qt.h).
//
// Every window is a plain top-level QWidget, not a QDialog: a QDialog makes its first push
// button the default one when the design names none, and its Esc closes it behind the form's
// back. Enter and Esc are therefore handled here: a focused push button takes Enter itself
// (autoDefault), any other Enter presses the default-role button, Esc the cancel-role one.
#include "platform/qt/forms_qt.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pixels.h"

namespace vaskor::qt {

// --- pure rules ------------------------------------------------------------------------------

int TwipsPerPixelForDpi(double dpi) {
  if (!(dpi > 0)) return 15;
  return std::max(1, static_cast<int>(std::lround(1440.0 / dpi)));
}

int TwipsToPixelPosition(double twips, int twipsPerPixel) {
  return static_cast<int>(std::floor(twips / twipsPerPixel));
}

int TwipsToPixelSize(double twips, int twipsPerPixel) {
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

int SecondAlignedDelayMs(int millisecondsIntoSecond) {
  const int ms = std::clamp(millisecondsIntoSecond, 0, 999);
  return 1000 - ms + kSecondAlignedSlackMs;
}

bool SecondAlignedTickIsEarly(int millisecondsIntoSecond) {
  return millisecondsIntoSecond >= kEarlyTickMs;
}

Qt::WindowFlags WindowFlagsFor(const forms::WindowDesign& design) {
  if (design.border == forms::Border::None) {
    return (design.showInTaskbar ? Qt::Window : Qt::Tool) | Qt::FramelessWindowHint;
  }
  Qt::WindowFlags flags;
  if (!design.showInTaskbar) {
    // A dialog without a parent is transient for the desktop, which keeps it out of the
    // taskbar; a tool window is the other kind that has no taskbar button.
    flags = design.border == forms::Border::FixedDialog ? Qt::Dialog : Qt::Tool;
  } else if (!design.activateOnShow) {
    // Showing any other kind of window closes the open pop-up menus (Qt 6.4, every platform);
    // a window that opens by itself must leave the user's menu open. A tool window still has
    // its taskbar entry on X11.
    flags = Qt::Tool;
  } else {
    flags = Qt::Window;
  }
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
  if (design.minButton) flags |= Qt::WindowMinimizeButtonHint;
  if (design.maxButton) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

MessageBoxLayout MessageBoxLayoutFor(unsigned style) {
  using B = QMessageBox::StandardButton;
  MessageBoxLayout layout{QMessageBox::Ok, B::Ok, QMessageBox::NoIcon, false};
  std::vector<B> order;
  switch (style & 0xFu) {
    case 1:
      order = {B::Ok, B::Cancel};
      break;
    case 2:
      order = {B::Abort, B::Retry, B::Ignore};
      break;
    case 3:
      order = {B::Yes, B::No, B::Cancel};
      break;
    case 4:
      order = {B::Yes, B::No};
      break;
    case 5:
      order = {B::Retry, B::Cancel};
      break;
    default:
      order = {B::Ok};
      break;
  }
  layout.buttons = {};
  for (B b : order) layout.buttons |= b;
  // MB_DEFBUTTON2 / MB_DEFBUTTON3 pick a later button; anything else the first.
  const std::size_t defaultIndex = (style >> 8) & 0xFu;
  layout.defaultButton = order[defaultIndex < order.size() ? defaultIndex : 0];
  switch (style & 0xF0u) {
    case 0x10:
      layout.icon = QMessageBox::Critical;
      break;
    case 0x20:
      layout.icon = QMessageBox::Question;
      break;
    case 0x30:
      layout.icon = QMessageBox::Warning;
      break;
    case 0x40:
      layout.icon = QMessageBox::Information;
      break;
    default:
      layout.icon = QMessageBox::NoIcon;
      break;
  }
  layout.stayOnTop = (style & forms::kMbSystemModal) != 0;
  return layout;
}

int MessageBoxAnswer(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return forms::kIdOk;
    case QMessageBox::Cancel:
      return forms::kIdCancel;
    case QMessageBox::Abort:
      return 3;
    case QMessageBox::Retry:
      return 4;
    case QMessageBox::Ignore:
      return 5;
    case QMessageBox::Yes:
      return forms::kIdYes;
    case QMessageBox::No:
      return forms::kIdNo;
    default:
      return forms::kIdCancel;
  }
}

int TrayMouseMessage(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return 513;  // WM_LBUTTONDOWN
    case QSystemTrayIcon::Context:
      return 516;  // WM_RBUTTONDOWN
    case QSystemTrayIcon::DoubleClick:
      return 515;  // WM_LBUTTONDBLCLK
    case QSystemTrayIcon::MiddleClick:
      return 519;  // WM_MBUTTONDOWN
    default:
      return 0;
  }
}

int MouseButtonValue(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return forms::kLeftButton;
    case Qt::RightButton:
      return forms::kRightButton;
    case Qt::MiddleButton:
      return forms::kMiddleButton;
    default:
      return 0;
  }
}

namespace {

constexpr std::uint32_t kProgramIconHandle = 0x00A1C001;
constexpr std::uint32_t kTrayIconHandle = 0x00A1C002;
constexpr std::uint32_t kWmMButtonDown = 519;
const char* const kControlProperty = "vaskorControl";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "vaskor (qt): %s\n", what.c_str());
  std::abort();
}

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

QColor ColorOf(forms::Rgb c) { return QColor(c.r, c.g, c.b); }

QImage ImageOf(const pixels::Image& image) {
  QImage out(image.width, image.height, QImage::Format_RGB32);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) out.setPixel(x, y, 0xFF000000u | image.Rgb(x, y));
  }
  return out;
}

// Built once for the process and shared by every window: Qt's pixmap cache keeps the pixmaps of
// each icon made until the end, so an icon per window would grow it with every window opened.
// Never destroyed, as the cache keeps them anyway and no pixmap may outlive the application.
const QIcon& ProgramIcon() {
  static const QIcon* const icon = [] {
    auto* made = new QIcon;
    made->addPixmap(QPixmap::fromImage(ImageOf(pixels::ProgramIcon32())));
    made->addPixmap(QPixmap::fromImage(ImageOf(pixels::ProgramIcon16())));
    return made;
  }();
  return *icon;
}

const QIcon& TrayIconImage() {
  static const QIcon* const icon = new QIcon(QPixmap::fromImage(ImageOf(pixels::TrayIcon16())));
  return *icon;
}

const QIcon& IconForHandle(std::uint32_t handle) {
  return handle == kProgramIconHandle ? ProgramIcon() : TrayIconImage();
}

// X11: taskbars and pagers leave out a window whose _NET_WM_STATE holds SKIP_TASKBAR and
// SKIP_PAGER; a tool window transient for Qt's hidden group leader is listed all the same.
// Qt has no call for these states, so they go onto the window through Qt's own connection
// just before it is mapped (the window manager reads them then, and Qt keeps states it
// finds). libxcb's functions are taken from the copy Qt's X11 platform has loaded: on any
// other platform there is nothing to do, and the program needs no X11 library of its own.
class X11TaskbarSkip {
 public:
  static void Apply(QWidget* widget) {
    static X11TaskbarSkip x11;
    if (x11.m_ok) x11.Set(static_cast<xcb_window_t>(widget->winId()));
  }

 private:
  X11TaskbarSkip() {
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_connection = native ? native->connection() : nullptr;
    if (!m_connection) return;
    void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return;
    m_internAtom = reinterpret_cast<decltype(m_internAtom)>(dlsym(lib, "xcb_intern_atom"));
    m_internAtomReply =
        reinterpret_cast<decltype(m_internAtomReply)>(dlsym(lib, "xcb_intern_atom_reply"));
    m_getProperty = reinterpret_cast<decltype(m_getProperty)>(dlsym(lib, "xcb_get_property"));
    m_getPropertyReply =
        reinterpret_cast<decltype(m_getPropertyReply)>(dlsym(lib, "xcb_get_property_reply"));
    m_value = reinterpret_cast<decltype(m_value)>(dlsym(lib, "xcb_get_property_value"));
    m_valueLength =
        reinterpret_cast<decltype(m_valueLength)>(dlsym(lib, "xcb_get_property_value_length"));
    m_changeProperty =
        reinterpret_cast<decltype(m_changeProperty)>(dlsym(lib, "xcb_change_property"));
    m_flush = reinterpret_cast<decltype(m_flush)>(dlsym(lib, "xcb_flush"));
    if (!m_internAtom || !m_internAtomReply || !m_getProperty || !m_getPropertyReply || !m_value ||
        !m_valueLength || !m_changeProperty || !m_flush)
      return;
    m_state = Atom("_NET_WM_STATE");
    m_skip[0] = Atom("_NET_WM_STATE_SKIP_TASKBAR");
    m_skip[1] = Atom("_NET_WM_STATE_SKIP_PAGER");
    m_ok = m_state && m_skip[0] && m_skip[1];
  }

  xcb_atom_t Atom(const char* name) {
    const auto cookie =
        m_internAtom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = m_internAtomReply(m_connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
  }

  void Set(xcb_window_t window) {
    std::vector<xcb_atom_t> states;
    const auto cookie = m_getProperty(m_connection, 0, window, m_state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = m_getPropertyReply(m_connection, cookie, nullptr)) {
      if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(m_value(reply));
        states.assign(atoms, atoms + m_valueLength(reply) / 4);
      }
      std::free(reply);
    }
    bool changed = false;
    for (xcb_atom_t skip : m_skip) {
      if (std::find(states.begin(), states.end(), skip) != states.end()) continue;
      states.push_back(skip);
      changed = true;
    }
    if (!changed) return;
    m_changeProperty(m_connection, XCB_PROP_MODE_REPLACE, window, m_state, XCB_ATOM_ATOM, 32,
                     static_cast<std::uint32_t>(states.size()), states.data());
    m_flush(m_connection);
  }

  bool m_ok = false;
  xcb_connection_t* m_connection = nullptr;
  decltype(&xcb_intern_atom) m_internAtom = nullptr;
  decltype(&xcb_intern_atom_reply) m_internAtomReply = nullptr;
  decltype(&xcb_get_property) m_getProperty = nullptr;
  decltype(&xcb_get_property_reply) m_getPropertyReply = nullptr;
  decltype(&xcb_get_property_value) m_value = nullptr;
  decltype(&xcb_get_property_value_length) m_valueLength = nullptr;
  decltype(&xcb_change_property) m_changeProperty = nullptr;
  decltype(&xcb_flush) m_flush = nullptr;
  xcb_atom_t m_state = XCB_ATOM_NONE;
  xcb_atom_t m_skip[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
};

std::string ControlName(const QObject* o) { return Utf8(o->property(kControlProperty).toString()); }

// The top-level widget of a window.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(QtWindow* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The form decides; when the close goes ahead it destroys this widget itself.
    e->ignore();
    if (m_owner) m_owner->OnCloseEvent();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!m_owner) return QWidget::keyPressEvent(e);
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && e->key() == Qt::Key_Escape) {
      if (!m_owner->OnEscape()) e->ignore();
      return;
    }
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
      // A focused push button took its own Enter already; this is every other one.
      for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->isDefault() && b->isVisible()) {
          if (b->isEnabled()) b->click();
          return;
        }
      }
      e->ignore();
      return;
    }
    QWidget::keyPressEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (m_owner) m_owner->OnMousePress("", e->button(), e->position());
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (m_owner) m_owner->OnShown();
  }
  // The window manager frames a window some time after it was mapped.
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    if (m_owner) m_owner->OnFrameChanged();
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (m_owner) m_owner->OnFrameChanged();
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (m_owner && e->type() == QEvent::WindowStateChange) m_owner->OnFrameChanged();
  }

 private:
  QtWindow* m_owner;
};

// A line between two points of its parent, drawn by a widget that covers their bounding box.
class LineWidget : public QWidget {
 public:
  LineWidget(QWidget* parent, QPoint a, QPoint b, QColor color, int width)
      : QWidget(parent), m_color(color), m_width(std::max(1, width)) {
    const int pad = m_width;
    const QRect box = QRect(a, b).normalized().adjusted(-pad, -pad, pad, pad);
    setGeometry(box);
    m_a = a - box.topLeft();
    m_b = b - box.topLeft();
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(m_a, m_b);
  }

 private:
  QPoint m_a, m_b;
  QColor m_color;
  int m_width;
};

// Receives the controls' mouse events for their window.
class Receiver : public QObject {
 public:
  explicit Receiver(QtWindow* owner) : m_owner(owner) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Taken here, so that the press belongs to the control (a label would pass it on to the
    // window) and its release comes back to the same control.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
      auto* me = static_cast<QMouseEvent*>(e);
      QPointF pos = me->position();
      // A bordered box measures from the inside of its border.
      if (auto* frame = qobject_cast<QFrame*>(o)) pos -= frame->contentsRect().topLeft();
      m_owner->OnMousePress(ControlName(o), me->button(), pos);
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
      auto* me = static_cast<QMouseEvent*>(e);
      auto* w = static_cast<QWidget*>(o);
      m_owner->OnMouseRelease(ControlName(o), me->button(),
                              w->rect().contains(me->position().toPoint()));
      return true;
    }
    return false;
  }

 private:
  QtWindow* m_owner;
};

}  // namespace

// A picture box used as a drawing surface: an image the size of the box's inside, drawn on in
// the box's own twips and shown as it stands. A sunken border takes 2 pixels of each side, and
// the scale, the drawing and the mouse are the inside's, as with the form designer's box.
class QtSurface : public QFrame, public forms::Surface {
 public:
  QtSurface(QWidget* parent, int twipsPerPixel, QColor back, QColor fore, bool sunken)
      : QFrame(parent), m_tpp(twipsPerPixel), m_back(back), m_fore(fore) {
    if (sunken) {
      setFrameStyle(QFrame::Panel | QFrame::Sunken);
      setLineWidth(kSunkenBorderPx);
    }
  }

  static constexpr int kSunkenBorderPx = 2;

  void Ready() {
    const qreal dpr = devicePixelRatioF();
    m_image = QImage(contentsRect().size() * dpr, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(m_back);
  }

  float ScaleWidth() const override { return static_cast<float>(contentsRect().width() * m_tpp); }
  float ScaleHeight() const override { return static_cast<float>(contentsRect().height() * m_tpp); }
  void SetForeColor(forms::Rgb color) override { m_fore = ColorOf(color); }
  void Clear() override {
    m_image.fill(m_back);
    m_x = m_y = 0;
    update();
  }
  void Box(float x1, float y1, float x2, float y2) override {
    // Both corners belong to the box, as in the form designer's box drawing.
    const int l = TwipsToPixelPosition(std::min(x1, x2), m_tpp);
    const int r = TwipsToPixelPosition(std::max(x1, x2), m_tpp);
    const int t = TwipsToPixelPosition(std::min(y1, y2), m_tpp);
    const int b = TwipsToPixelPosition(std::max(y1, y2), m_tpp);
    QPainter p(&m_image);
    p.fillRect(QRect(QPoint(l, t), QPoint(r, b)), m_fore);
    update();
  }
  float TextWidth(const std::string& text) override {
    return static_cast<float>(QFontMetricsF(font()).horizontalAdvance(Utf8(text)) * m_tpp);
  }
  float TextHeight(const std::string&) override {
    return static_cast<float>(QFontMetricsF(font()).height() * m_tpp);
  }
  void SetCurrentPos(float x, float y) override {
    m_x = x;
    m_y = y;
  }
  float CurrentX() const override { return m_x; }
  float CurrentY() const override { return m_y; }
  void Print(const std::string& text) override {
    QPainter p(&m_image);
    p.setFont(font());
    p.setPen(m_fore);
    const QFontMetricsF metrics(font());
    p.drawText(QPointF(m_x / m_tpp, m_y / m_tpp + metrics.ascent()), Utf8(text));
    m_x += TextWidth(text);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);  // the border
    QPainter p(this);
    p.drawImage(contentsRect().topLeft(), m_image);
  }

 private:
  int m_tpp;
  QColor m_back, m_fore;
  QImage m_image;
  float m_x = 0, m_y = 0;
};

// --- window --------------------------------------------------------------------------------

struct QtWindow::Control {
  const forms::ControlDesign* design;
  QPointer<QWidget> widget;
  QPointer<QtSurface> surface;
  bool wasChecked = false;  // an option button's state when the press began
};

struct QtWindow::TimerState {
  const forms::TimerDesign* design;
  QTimer* timer;
  bool enabled = false;
};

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

int QtWindow::Px(double twips) const { return TwipsToPixelPosition(twips, m_kit.TwipsPerPixelX()); }
int QtWindow::PxSize(double twips) const { return TwipsToPixelSize(twips, m_kit.TwipsPerPixelX()); }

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
  for (const auto& c : m_design.controls) {
    if (QWidget* w = control(c.name)) w->raise();
  }
  ApplyTabOrder();

  for (const auto& t : m_design.timers) {
    auto state = std::make_unique<TimerState>();
    state->design = &t;
    state->timer = new QTimer(m_receiver.get());
    state->timer->setTimerType(Qt::PreciseTimer);
    state->timer->setSingleShot(t.secondAligned);
    TimerState* raw = state.get();
    QObject::connect(state->timer, &QTimer::timeout, m_receiver.get(),
                     [this, raw] { OnTimeout(*raw); });
    m_timers[t.name] = std::move(state);
    if (t.enabled) SetTimerEnabled(t.name, true);
  }
}

QWidget* QtWindow::MakeControl(const forms::ControlDesign& c, QWidget* parent) {
  auto entry = std::make_unique<Control>();
  entry->design = &c;
  const QString text = Utf8(c.text);
  const QRect rect(Px(c.rect.left), Px(c.rect.top), PxSize(c.rect.width), PxSize(c.rect.height));
  QWidget* w = nullptr;
  QPalette::ColorRole foreRole = QPalette::WindowText;
  switch (c.kind) {
    case forms::Kind::Label: {
      auto* label = new QLabel(text, parent);
      label->setTextFormat(Qt::PlainText);
      Qt::Alignment align = Qt::AlignLeft;
      if (c.align == forms::Align::Center) align = Qt::AlignHCenter;
      if (c.align == forms::Align::Right) align = Qt::AlignRight;
      label->setAlignment(align | Qt::AlignTop);
      // As the system's static text does, a label breaks its text at its width (the Japanese
      // one between any two characters), whether or not the design asks for more lines.
      label->setWordWrap(true);
      label->installEventFilter(m_receiver.get());
      w = label;
      break;
    }
    case forms::Kind::TextBox: {
      auto* edit = new QLineEdit(text, parent);
      foreRole = QPalette::Text;
      w = edit;
      break;
    }
    case forms::Kind::CommandButton: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(true);
      button->setDefault(c.isDefault);
      const std::string name = c.name;
      QObject::connect(button, &QPushButton::clicked, m_receiver.get(), [this, name] {
        if (m_alive) m_events.Click(name);
      });
      foreRole = QPalette::ButtonText;
      w = button;
      break;
    }
    case forms::Kind::OptionButton: {
      auto* radio = new QRadioButton(text, parent);
      radio->setAutoFillBackground(true);
      QButtonGroup*& group = m_groups[c.container];
      if (group == nullptr) {
        group = new QButtonGroup(m_receiver.get());
        group->setExclusive(true);
      }
      group->addButton(radio);
      radio->setChecked(c.value);
      const std::string name = c.name;
      Control* raw = entry.get();
      QObject::connect(radio, &QRadioButton::pressed, m_receiver.get(),
                       [raw, radio] { raw->wasChecked = radio->isChecked(); });
      QObject::connect(radio, &QRadioButton::clicked, m_receiver.get(), [this, raw, name](bool on) {
        // Only a change of the selection is a click of an option button.
        if (m_alive && on && !raw->wasChecked) m_events.Click(name);
      });
      w = radio;
      break;
    }
    case forms::Kind::CheckBox: {
      auto* box = new QCheckBox(text, parent);
      // Opaque, so that a box standing on a frame's edge hides the edge behind its caption.
      box->setAutoFillBackground(true);
      box->setChecked(c.value);
      const std::string name = c.name;
      QObject::connect(box, &QCheckBox::clicked, m_receiver.get(), [this, name] {
        if (m_alive) m_events.Click(name);
      });
      w = box;
      break;
    }
    case forms::Kind::Frame: {
      w = new QGroupBox(text, parent);
      break;
    }
    case forms::Kind::Line: {
      const QPoint a(Px(c.rect.left), Px(c.rect.top));
      const QPoint b(Px(c.rect.width), Px(c.rect.height));
      w = new LineWidget(parent, a, b, ColorOf(c.foreColor.value_or(forms::Rgb{})), c.lineWidth);
      break;
    }
    case forms::Kind::PictureBox: {
      if (c.picture == forms::Picture::None) {
        auto* surface = new QtSurface(parent, m_kit.TwipsPerPixelX(),
                                      ColorOf(c.backColor.value_or(forms::Rgb{255, 255, 255})),
                                      ColorOf(c.foreColor.value_or(forms::Rgb{})), c.sunkenBorder);
        surface->setGeometry(rect);
        surface->Ready();
        entry->surface = surface;
        w = surface;
      } else {
        auto* picture = new QLabel(parent);
        const pixels::Image& image = c.picture == forms::Picture::CornerButton
                                         ? pixels::CornerButton()
                                         : pixels::ProgramIcon32();
        picture->setPixmap(QPixmap::fromImage(ImageOf(image)));
        int border = 0;
        if (c.sunkenBorder) {
          picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
          picture->setLineWidth(2);
          border = 2;
        }
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Sized to its picture.
        picture->setGeometry(rect.left(), rect.top(), image.width + 2 * border,
                             image.height + 2 * border);
        w = picture;
      }
      w->setFocusPolicy(Qt::StrongFocus);
      w->installEventFilter(m_receiver.get());
      break;
    }
  }
  if (c.kind != forms::Kind::Line &&
      !(c.kind == forms::Kind::PictureBox && c.picture != forms::Picture::None)) {
    w->setGeometry(rect);
  }
  w->setProperty(kControlProperty, Utf8(c.name));
  if (c.font) {
    QFont font(Utf8(c.font->face));
    font.setPointSize(c.font->points);
    w->setFont(font);
  }
  if (c.foreColor && c.kind != forms::Kind::Line) {
    QPalette palette = w->palette();
    palette.setColor(foreRole, ColorOf(*c.foreColor));
    w->setPalette(palette);
  }
  if (c.backColor && !c.transparent && c.kind == forms::Kind::Label) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, ColorOf(*c.backColor));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
  }
  w->setEnabled(c.enabled);
  entry->widget = w;
  m_controls[c.name] = std::move(entry);
  return w;
}

void QtWindow::ApplyTabOrder() {
  std::vector<const Control*> order;
  for (const auto& [name, c] : m_controls) {
    if (c->design->tabIndex >= 0 && c->widget && c->widget->focusPolicy() != Qt::NoFocus)
      order.push_back(c.get());
  }
  std::sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
    return a->design->tabIndex < b->design->tabIndex;
  });
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(order[i - 1]->widget, order[i]->widget);
  }
}

void QtWindow::FocusFirst() {
  const Control* first = nullptr;
  for (const auto& [name, c] : m_controls) {
    if (c->design->tabIndex < 0 || !c->widget || c->widget->focusPolicy() == Qt::NoFocus ||
        !c->widget->isEnabled())
      continue;
    if (!first || c->design->tabIndex < first->design->tabIndex) first = c.get();
  }
  if (first) first->widget->setFocus(Qt::OtherFocusReason);
}

QtWindow::Control& QtWindow::Find(const std::string& name) {
  auto it = m_controls.find(name);
  if (it == m_controls.end()) Fail("window " + m_design.name + " has no control " + name);
  return *it->second;
}

const QtWindow::Control& QtWindow::Find(const std::string& name) const {
  return const_cast<QtWindow*>(this)->Find(name);
}

QWidget* QtWindow::widget() const { return m_alive ? m_widget : nullptr; }

QWidget* QtWindow::control(const std::string& name) const {
  auto it = m_controls.find(name);
  if (!m_alive || it == m_controls.end()) return nullptr;
  return it->second->widget;
}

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
    if (m_lowerWhenShown) m_widget->lower();
    return;
  }
  // Shown already: to the front, in whatever state the user left it.
  if (!m_widget->isVisible()) m_widget->show();
  m_widget->raise();
  if (!m_widget->isMinimized() && m_design.activateOnShow) m_widget->activateWindow();
}

void QtWindow::OnShown() {
  // The show event comes before the window is mapped.
  if (!m_design.showInTaskbar && m_widget) X11TaskbarSkip::Apply(m_widget);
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
  m_widget->move(Px(left), TwipsToPixelPosition(top, m_kit.TwipsPerPixelY()));
}

void QtWindow::Resize(int width, int height) {
  if (!m_widget) return;
  const QMargins m = FrameMargins();
  const int w = PxSize(width) - m.left() - m.right();
  const int h = TwipsToPixelSize(height, m_kit.TwipsPerPixelY()) - m.top() - m.bottom();
  m_widget->setFixedSize(std::max(0, w), std::max(0, h));
}

std::int32_t QtWindow::SendToBottom() {
  if (!m_widget) return 0;
  // A window that is not mapped yet has no place in the stack; it goes down once shown.
  m_lowerWhenShown = !m_shown;
  if (m_shown) m_widget->lower();
  return 1;
}

void QtWindow::SetText(const std::string& control, const std::string& text) {
  QWidget* w = Find(control).widget;
  if (!w) return;
  const QString t = Utf8(text);
  if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(t);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(t);
  }
}

std::string QtWindow::Text(const std::string& control) const {
  QWidget* w = Find(control).widget;
  if (!w) return {};
  if (auto* l = qobject_cast<QLabel*>(w)) return Utf8(l->text());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return Utf8(e->text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return Utf8(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return Utf8(g->title());
  return {};
}

void QtWindow::SetValue(const std::string& control, bool value) {
  auto* button = qobject_cast<QAbstractButton*>(Find(control).widget.data());
  if (!button || !button->isCheckable()) return;
  QButtonGroup* group = button->group();
  if (!value && group && group->exclusive()) {
    // An exclusive group keeps its selected button selected; clear it outside the group's rule.
    group->setExclusive(false);
    button->setChecked(false);
    group->setExclusive(true);
    return;
  }
  button->setChecked(value);
}

bool QtWindow::Value(const std::string& control) const {
  auto* button = qobject_cast<QAbstractButton*>(Find(control).widget.data());
  return button && button->isChecked();
}

void QtWindow::SetEnabled(const std::string& control, bool enabled) {
  if (QWidget* w = Find(control).widget) w->setEnabled(enabled);
}

bool QtWindow::Enabled(const std::string& control) const {
  QWidget* w = Find(control).widget;
  return w && w->isEnabled();
}

forms::Rect QtWindow::ControlRect(const std::string& control) const {
  const Control& c = Find(control);
  if (c.design->kind == forms::Kind::PictureBox && c.design->picture != forms::Picture::None &&
      c.widget) {
    const int tx = m_kit.TwipsPerPixelX(), ty = m_kit.TwipsPerPixelY();
    return {c.design->rect.left, c.design->rect.top, c.widget->width() * tx,
            c.widget->height() * ty};
  }
  return c.design->rect;
}

forms::Surface& QtWindow::Drawing(const std::string& control) {
  Control& c = Find(control);
  if (!c.surface) Fail(control + " is not a drawing surface");
  return *c.surface;
}

void QtWindow::ArmAligned(TimerState& t) {
  const auto ms = static_cast<int>(QDateTime::currentMSecsSinceEpoch() % 1000);
  t.timer->start(SecondAlignedDelayMs(ms));
}

void QtWindow::SetTimerEnabled(const std::string& timer, bool enabled) {
  auto it = m_timers.find(timer);
  if (it == m_timers.end()) Fail("window " + m_design.name + " has no timer " + timer);
  TimerState& t = *it->second;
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

void QtWindow::OnTimeout(TimerState& t) {
  if (!m_alive || !t.enabled) return;
  if (t.design->secondAligned) {
    const auto ms = static_cast<int>(QDateTime::currentMSecsSinceEpoch() % 1000);
    ArmAligned(t);
    if (SecondAlignedTickIsEarly(ms)) return;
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

void QtWindow::OnCloseEvent() {
  if (m_alive) m_events.CloseRequested(forms::kCloseUser);
}

bool QtWindow::OnEscape() {
  if (!m_alive) return false;
  for (const auto& c : m_design.controls) {
    if (c.kind != forms::Kind::CommandButton || !c.isCancel) continue;
    auto* button = qobject_cast<QPushButton*>(Find(c.name).widget.data());
    if (button && button->isEnabled() && button->isVisible()) button->click();
    return true;
  }
  return false;
}

void QtWindow::OnMousePress(const std::string& control, Qt::MouseButton button, QPointF pos) {
  if (!m_alive) return;
  if (button == Qt::LeftButton) m_pressed = control;
  const int value = MouseButtonValue(button);
  if (value == 0) return;
  m_events.MouseDown(control, value, static_cast<float>(pos.x() * m_kit.TwipsPerPixelX()),
                     static_cast<float>(pos.y() * m_kit.TwipsPerPixelY()));
}

void QtWindow::OnMouseRelease(const std::string& control, Qt::MouseButton button, bool inside) {
  if (!m_alive || button != Qt::LeftButton) return;
  const bool click = inside && m_pressed == control && !control.empty();
  m_pressed.clear();
  if (!click) return;
  const auto kind = Find(control).design->kind;
  if (kind == forms::Kind::Label || kind == forms::Kind::PictureBox) m_events.Click(control);
}

// --- toolkit -------------------------------------------------------------------------------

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
    m_tppX = TwipsPerPixelForDpi(screen->logicalDotsPerInchX());
    m_tppY = TwipsPerPixelForDpi(screen->logicalDotsPerInchY());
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

int QtToolkit::MessageBox(forms::NativeWindow* owner, const std::string& text,
                          const std::string& title, unsigned style) {
  const MessageBoxLayout layout = MessageBoxLayoutFor(style);
  QWidget* parent = nullptr;
  if (auto* asking = static_cast<QtWindow*>(owner); asking && asking->alive()) {
    QWidget* w = asking->widget();
    // A hidden or minimized owner would hold the box out of sight with it.
    if (w && w->isVisible() && !w->isMinimized()) parent = w;
  }
  QMessageBox box(layout.icon, Utf8(title), Utf8(text), layout.buttons, parent);
  box.setDefaultButton(layout.defaultButton);
  if (layout.stayOnTop) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == nullptr) return forms::kIdCancel;
  return MessageBoxAnswer(box.standardButton(clicked));
}

namespace {

void FillMenu(QMenu& menu, const forms::MenuItem& item) {
  for (const auto& child : item.items) {
    if (child.caption == "-") {
      menu.addSeparator();
    } else if (!child.items.empty()) {
      FillMenu(*menu.addMenu(Utf8(child.caption)), child);
    } else {
      QAction* action = menu.addAction(Utf8(child.caption));
      action->setData(Utf8(child.name));
    }
  }
}

}  // namespace

std::string QtToolkit::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  (void)owner;
  QMenu popup;
  popup.setObjectName(Utf8(menu.name));
  FillMenu(popup, menu);
  QAction* chosen = popup.exec(QCursor::pos());
  return chosen ? Utf8(chosen->data().toString()) : std::string();
}

int QtToolkit::ScreenWidth() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() * m_tppX : 0;
}

int QtToolkit::ScreenHeight() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() * m_tppY : 0;
}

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
  if (message != kNimAdd && message != 1 /* NIM_MODIFY */) return 0;
  if (message == 1 && found == m_trays.end()) return 0;

  QSystemTrayIcon* icon = nullptr;
  if (message == kNimAdd) {
    m_trays.push_back({record.hWnd, record.uID, std::make_unique<QSystemTrayIcon>()});
    icon = m_trays.back().icon.get();
    if (record.uFlags & kNifMessage && record.uCallbackMessage == kWmMButtonDown) {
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
