// The controls of a Qt window: one maker per control kind, found through a table by the
// design's kind, and the font a design asks for. Their texts and values: control_values_qt.cpp.
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"
#include "platform/qt/window_parts_qt.h"

namespace vaskor::qt {
namespace {

// A line between two points of its parent, drawn by a widget that covers their bounding box.
// It covers the pixels the system's pen does: the end point is left out, and a pen of width w
// covers w rows (or columns) from (w - 1) / 2 before the line, so that the 2-pixel light line of
// an etched separator lies below its dark one, not over it.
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
    const int before = (m_width - 1) / 2;
    if (m_a.y() == m_b.y()) {
      const int l = std::min(m_a.x(), m_b.x()), r = std::max(m_a.x(), m_b.x());
      p.fillRect(QRect(l, m_a.y() - before, r - l, m_width), m_color);
    } else if (m_a.x() == m_b.x()) {
      const int t = std::min(m_a.y(), m_b.y()), b = std::max(m_a.y(), m_b.y());
      p.fillRect(QRect(m_a.x() - before, t, m_width, b - t), m_color);
    } else {
      p.setPen(QPen(m_color, m_width, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(m_a, m_b);
    }
  }

 private:
  QPoint m_a, m_b;
  QColor m_color;
  int m_width;
};

// Every click of a push button or check box is the control's Click.
void ReportClicks(QAbstractButton* button, const MakeContext& c) {
  QtWindow* window = &c.window;
  const std::string name = c.design.name;
  QObject::connect(button, &QAbstractButton::clicked, c.receiver, [window, name] {
    if (window->alive()) window->events().Click(name);
  });
}

QWidget* MakeLabel(const MakeContext& c) {
  auto* label = new QLabel(Utf8(c.design.text), c.parent);
  label->setTextFormat(Qt::PlainText);
  Qt::Alignment align = Qt::AlignLeft;
  if (c.design.align == forms::Align::Center) align = Qt::AlignHCenter;
  if (c.design.align == forms::Align::Right) align = Qt::AlignRight;
  label->setAlignment(align | Qt::AlignTop);
  // The window gives a label its text broken into lines as it is fitted (forms::BreakIntoLines);
  // Qt's own wrapping would break Japanese between any two characters.
  label->setWordWrap(false);
  SetLabelText(label, Utf8(c.design.text));
  label->installEventFilter(c.receiver);
  label->setGeometry(c.rect);
  return label;
}

QWidget* MakeTextBox(const MakeContext& c) {
  auto* edit = new QLineEdit(Utf8(c.design.text), c.parent);
  edit->setGeometry(c.rect);
  return edit;
}

QWidget* MakeCommandButton(const MakeContext& c) {
  auto* button = new QPushButton(Utf8(c.design.text), c.parent);
  button->setAutoDefault(true);
  button->setDefault(c.design.isDefault);
  ReportClicks(button, c);
  button->setGeometry(c.rect);
  return button;
}

// An option button whose arrow keys go round the options of its frame in their Tab order, from
// the last to the first, each selecting the one it reaches: Qt's own move by the buttons' places
// on the screen stops at the last one, and at the side ones for the keys across.
class OptionRadio : public QRadioButton {
 public:
  OptionRadio(const QString& text, QWidget* parent, int order)
      : QRadioButton(text, parent), m_order(order) {}

  // The options of a group in their Tab order.
  static std::vector<OptionRadio*> Ring(const QButtonGroup* options) {
    std::vector<OptionRadio*> ring;
    for (QAbstractButton* b : options->buttons()) {
      if (auto* o = dynamic_cast<OptionRadio*>(b)) ring.push_back(o);
    }
    std::stable_sort(ring.begin(), ring.end(), [](const OptionRadio* a, const OptionRadio* b) {
      return a->m_order < b->m_order;
    });
    return ring;
  }

  // Tab stops at one option of a group, the selected one (the first when none is), as a
  // system's dialog does; Qt's own stop is whichever option last had the focus.
  static void FollowSelection(const QButtonGroup* options) {
    const std::vector<OptionRadio*> ring = Ring(options);
    if (ring.empty()) return;
    OptionRadio* stop = ring.front();
    for (OptionRadio* o : ring) {
      if (o->isChecked()) stop = o;
    }
    for (OptionRadio* o : ring) o->setFocusPolicy(o == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const int key = e->key();
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
    QButtonGroup* options = group();
    if ((!forward && !back) || !options || (e->modifiers() & ~Qt::KeypadModifier)) {
      QRadioButton::keyPressEvent(e);
      return;
    }
    const std::vector<OptionRadio*> ring = Ring(options);
    const auto at = std::find(ring.begin(), ring.end(), this);
    e->accept();
    if (at == ring.end()) return;
    const std::size_t n = ring.size(), i = static_cast<std::size_t>(at - ring.begin());
    for (std::size_t step = 1; step < n; ++step) {
      OptionRadio* next = ring[forward ? (i + step) % n : (i + n - step) % n];
      if (!next->isEnabled() || next->isHidden()) continue;
      next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      // As a click on it: the window hears it when it changes the selection.
      if (!next->isChecked()) next->click();
      return;
    }
  }

 private:
  int m_order;
};

QWidget* MakeOptionButton(const MakeContext& c) {
  auto* radio = new OptionRadio(Utf8(c.design.text), c.parent, c.design.tabIndex);
  radio->setAutoFillBackground(true);
  QButtonGroup*& group = c.groups[c.design.container];
  if (group == nullptr) {
    group = new QButtonGroup(c.receiver);
    group->setExclusive(true);
    QButtonGroup* options = group;
    QObject::connect(group, &QButtonGroup::buttonToggled, c.receiver,
                     [options] { OptionRadio::FollowSelection(options); });
  }
  group->addButton(radio);
  radio->setChecked(c.design.value);
  OptionRadio::FollowSelection(group);
  QtWindow* window = &c.window;
  ControlEntry* entry = &c.entry;
  const std::string name = c.design.name;
  QObject::connect(radio, &QRadioButton::pressed, c.receiver,
                   [entry, radio] { entry->wasChecked = radio->isChecked(); });
  QObject::connect(radio, &QRadioButton::clicked, c.receiver, [window, entry, name](bool on) {
    // Only a change of the selection is a click of an option button.
    if (window->alive() && on && !entry->wasChecked) window->events().Click(name);
  });
  radio->setGeometry(c.rect);
  return radio;
}

QWidget* MakeCheckBox(const MakeContext& c) {
  auto* box = new QCheckBox(Utf8(c.design.text), c.parent);
  // Opaque, so that a box standing on a frame's edge hides the edge behind its caption.
  box->setAutoFillBackground(true);
  box->setChecked(c.design.value);
  ReportClicks(box, c);
  box->setGeometry(c.rect);
  return box;
}

QWidget* MakeFrame(const MakeContext& c) {
  auto* frame = new QGroupBox(Utf8(c.design.text), c.parent);
  frame->setGeometry(c.rect);
  return frame;
}

QWidget* MakeLine(const MakeContext& c) {
  const forms::Rect& r = c.design.rect;
  const int tpp = c.twipsPerPixel;
  const QPoint a(forms::TwipsToPixelPosition(r.left, tpp), forms::TwipsToPixelPosition(r.top, tpp));
  const QPoint b(forms::TwipsToPixelPosition(r.width, tpp),
                 forms::TwipsToPixelPosition(r.height, tpp));
  return new LineWidget(c.parent, a, b, ColorOf(c.design.foreColor.value_or(forms::Rgb{})),
                        c.design.lineWidth);
}

QWidget* MakePictureBox(const MakeContext& c) {
  QWidget* w = nullptr;
  const QImage image = PictureImage(c.design.picture);
  if (image.isNull()) {
    // Without a designed back colour a box shows the button face, as the system's does.
    const QColor back = c.design.backColor ? ColorOf(*c.design.backColor)
                                           : c.parent->palette().color(QPalette::Button);
    auto* surface =
        new QtSurface(c.parent, c.twipsPerPixel, back,
                      ColorOf(c.design.foreColor.value_or(forms::Rgb{})), c.design.sunkenBorder);
    surface->setGeometry(c.rect);
    surface->Ready();
    c.entry.surface = surface;
    w = surface;
  } else {
    auto* picture = new QLabel(c.parent);
    // Enlarged by a whole factor, nearest neighbour, and drawn 1:1 on the device pixels.
    const qreal dpr = c.parent->devicePixelRatioF();
    const int k = WholeScale(dpr);
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(image.size() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    pixmap.setDevicePixelRatio(dpr);
    picture->setPixmap(pixmap);
    const QSize shown(static_cast<int>(std::ceil(image.width() * k / dpr - 1e-9)),
                      static_cast<int>(std::ceil(image.height() * k / dpr - 1e-9)));
    int border = 0;
    if (c.design.sunkenBorder) {
      picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      picture->setLineWidth(QtSurface::kSunkenBorderPx);
      border = QtSurface::kSunkenBorderPx;
    }
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Sized to its picture.
    picture->setGeometry(c.rect.left(), c.rect.top(), shown.width() + 2 * border,
                         shown.height() + 2 * border);
    w = picture;
  }
  w->setFocusPolicy(Qt::StrongFocus);
  w->installEventFilter(c.receiver);
  return w;
}

struct Maker {
  forms::Kind kind;
  QWidget* (*make)(const MakeContext&);
  QPalette::ColorRole foreRole;  // the palette role a designed fore colour goes to
};

constexpr Maker kMakers[] = {
    {forms::Kind::Label, MakeLabel, QPalette::WindowText},
    {forms::Kind::TextBox, MakeTextBox, QPalette::Text},
    {forms::Kind::CommandButton, MakeCommandButton, QPalette::ButtonText},
    {forms::Kind::OptionButton, MakeOptionButton, QPalette::WindowText},
    {forms::Kind::CheckBox, MakeCheckBox, QPalette::WindowText},
    {forms::Kind::Frame, MakeFrame, QPalette::WindowText},
    {forms::Kind::Line, MakeLine, QPalette::NoRole},
    {forms::Kind::PictureBox, MakePictureBox, QPalette::WindowText},
};

const Maker& MakerFor(forms::Kind kind) {
  for (const Maker& m : kMakers) {
    if (m.kind == kind) return m;
  }
  Fail("no maker for a control kind");
}

}  // namespace

namespace {
// The property that holds a label's text as it was set; the label shows it in lines.
constexpr char kLabelText[] = "vaskorLabelText";
}  // namespace

void SetLabelText(QLabel* label, const QString& text) { label->setProperty(kLabelText, text); }

QString LabelText(const QLabel* label) {
  const QVariant text = label->property(kLabelText);
  return text.isValid() ? text.toString() : label->text();
}

forms::PixelSize TextNeedOf(const QWidget* w, int width, QString* lines) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    // Its lines at the width, each measured in its own font as the label lays it out.
    const QMargins m = label->contentsMargins();
    const int inner = std::max(1, width - m.left() - m.right());
    const QFontMetrics metrics = label->fontMetrics();
    auto measure = [&metrics](const QString& text, int within) {
      return metrics.boundingRect(QRect(0, 0, within, 1 << 20), Qt::AlignLeft, text);
    };
    std::optional<QString> last;
    QRect lastRect;
    const QString broken = Utf8(forms::JoinLines(
        forms::BreakIntoLines(Utf8(LabelText(label)), inner, [&](const std::string& piece) {
          last = Utf8(piece);
          lastRect = measure(*last, 1 << 20);
          return lastRect.width();
        })));
    // A text that fits on one line was measured once.
    const QRect text = broken == last ? lastRect : measure(broken, inner);
    if (lines) *lines = broken;
    return {text.width() + m.left() + m.right(), text.height() + m.top() + m.bottom()};
  }
  if (const auto* button = qobject_cast<const QPushButton*>(w)) {
    // Its one line inside the part of it that the style draws a label in, with the style's
    // margin beside the text; not the size hint, which the style rounds up to a width of its
    // liking.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QRect text = button->fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                                                          Qt::TextShowMnemonic, button->text());
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    return {text.width() + margin + button->width() - contents.width(),
            text.height() + button->height() - contents.height()};
  }
  // A check box's or option button's mark, gap and one line of text, as its style sizes them.
  const QSize hint = w->sizeHint();
  return {hint.width(), hint.height()};
}

forms::PixelSize TextInkOf(const QWidget* w, int width) {
  const auto* button = qobject_cast<const QAbstractButton*>(w);
  if (!button) return TextNeedOf(w, width);
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const bool radio = qobject_cast<const QRadioButton*>(w) != nullptr;
  const QRect contents = button->style()->subElementRect(
      radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
  const QSize hint = button->sizeHint();
  const int ink = contents.left() + button->fontMetrics().horizontalAdvance(button->text()) + 1;
  return {std::min(hint.width(), ink), hint.height()};
}

QFont FontFor(const forms::Font& design) {
  QFont font(Utf8(design.face));
  font.setPointSize(design.points);
  // families() lists the faces that are there; fontconfig would otherwise stand in any face for
  // a missing one, for "Symbol" a serif one.
  if (!QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive)) {
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    font.setFamilies({QFontInfo(sans).family()});
    font.setStyleHint(QFont::SansSerif);
  }
  return font;
}

bool Receiver::eventFilter(QObject* o, QEvent* e) {
  // Taken here, so that the press belongs to the control (a label would pass it on to the
  // window) and its release comes back to the same control.
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
    auto* me = static_cast<QMouseEvent*>(e);
    QPointF pos = me->position();
    // A bordered box measures from the inside of its border.
    if (auto* frame = qobject_cast<QFrame*>(o)) pos -= frame->contentsRect().topLeft();
    m_owner->OnMousePress(ControlName(o), me->button(), pos, me->timestamp());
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

QWidget* MakeControlWidget(const MakeContext& context) {
  return MakerFor(context.design.kind).make(context);
}

QWidget* QtWindow::MakeControl(const forms::ControlDesign& c, QWidget* parent) {
  auto entry = std::make_unique<ControlEntry>();
  entry->design = &c;
  const QRect rect(Px(c.rect.left), Px(c.rect.top), PxSize(c.rect.width), PxSize(c.rect.height));
  QWidget* w = MakeControlWidget(
      {*this, m_receiver.get(), parent, c, rect, m_kit.TwipsPerPixelX(), *entry, m_groups});
  w->setProperty(kControlProperty, Utf8(c.name));
  if (c.font) w->setFont(FontFor(*c.font));
  const QPalette::ColorRole foreRole = MakerFor(c.kind).foreRole;
  if (c.foreColor && foreRole != QPalette::NoRole) {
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

}  // namespace vaskor::qt
