// The texts of Qt controls: a label's text as it was set, what a control's text needs at a width
// and its ink, and the font a design asks for.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <optional>

#include "platform/forms_rules.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/qt_common.h"

namespace vaskor::qt {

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

}  // namespace vaskor::qt
