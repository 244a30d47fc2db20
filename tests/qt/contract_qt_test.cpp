// The forms contract on the Qt toolkit (offscreen): clicks are real mouse clicks at the
// control's middle, pixels are read from what the surface shows.
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

#include "platform/qt/forms_qt.h"
#include "tests/contract/forms_contract.h"
#include "tests/contract/program_windows.h"

namespace vaskor::contract {
namespace {

class QtDriver : public Driver {
 public:
  forms::Toolkit& Kit() override { return m_kit; }
  void Click(forms::NativeWindow& window, const std::string& control) override {
    QWidget* w = Widget(window, control);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
  }
  void Settle() override {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  forms::Rgb Pixel(forms::NativeWindow& window, const std::string& control, int x, int y) override {
    QWidget* w = Widget(window, control);
    QPoint inner(x, y);
    if (auto* frame = qobject_cast<QFrame*>(w)) inner += frame->contentsRect().topLeft();
    const QImage shown = w->grab().toImage();
    EXPECT_TRUE(shown.rect().contains(inner)) << control << " " << x << "," << y;
    if (!shown.rect().contains(inner)) return {};
    const QColor c = shown.pixelColor(inner);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
  }
  forms::Rgb ButtonFace() override {
    const QColor c = QApplication::palette().color(QPalette::Button);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
  }
  forms::PixelSize TextNeed(forms::NativeWindow& window, const std::string& control) override {
    QWidget* w = Widget(window, control);
    if (!w) return {};
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // Its text's widest line as the label lays it out at its width, and how deep its lines
      // are there (what the label asks for, where it wraps itself).
      const QRect lines = label->fontMetrics().boundingRect(
          label->contentsRect().adjusted(0, 0, 0, 1 << 20),
          label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
      const QMargins m = label->contentsMargins();
      return {lines.width(), label->wordWrap() ? label->heightForWidth(label->width())
                                               : lines.height() + m.top() + m.bottom()};
    }
    return qt::TextNeedOf(w, w->width());
  }
  int LineWidth(forms::NativeWindow& window, const std::string& control) override {
    auto* label = qobject_cast<QLabel*>(Widget(window, control));
    if (!label) return 0;
    const QMargins m = label->contentsMargins();
    return label->fontMetrics().boundingRect(label->text()).width() + m.left() + m.right();
  }
  ShownLines Lines(forms::NativeWindow& window, const std::string& control) override {
    // The lines the label's painting makes of its text at its width (as QPainter::drawText lays
    // out a text: a line feed starts a line, word wrapping by the label's setting).
    auto* label = qobject_cast<QLabel*>(Widget(window, control));
    if (!label) return {};
    QString text = label->text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(label->contentsRect().width());
      ++lines;
    }
    layout.endLayout();
    return {label->text().toStdString(), lines};
  }
  forms::PixelSize TextInk(forms::NativeWindow& window, const std::string& control) override {
    // Where the style draws the text, and how far its line reaches.
    auto* button = qobject_cast<QAbstractButton*>(Widget(window, control));
    if (!button) return TextNeed(window, control);
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect contents = button->style()->subElementRect(qobject_cast<QRadioButton*>(button)
                                                               ? QStyle::SE_RadioButtonContents
                                                               : QStyle::SE_CheckBoxContents,
                                                           &option, button);
    return {contents.left() + button->fontMetrics().boundingRect(button->text()).right() + 1,
            button->height()};
  }

 private:
  // The cast is unchecked: the window must be one that the Qt toolkit made.
  static QWidget* Widget(forms::NativeWindow& window, const std::string& control) {
    QWidget* w = static_cast<qt::QtWindow&>(window).control(control);
    EXPECT_NE(w, nullptr) << control;
    return w;
  }

  qt::QtToolkit m_kit;
};

TEST(QtContract, HoldsToTheFormsContract) {
  QtDriver driver;
  RunAll(driver);
}

// With each Japanese face a desktop is likely to offer as the system's: the windows' texts
// are drawn in the application's font.
TEST(QtContract, TheProgramsTextsFitWithEachJapaneseFace) {
  // The font belongs to the whole process, so the old one is kept and set again after the last
  // face.
  const QFont before = QApplication::font();
  for (const char* face : {"Noto Sans CJK JP", "IPAGothic"}) {
    SCOPED_TRACE(face);
    // Qt silently substitutes another font for a missing face, and the texts would then be
    // measured in the wrong one.
    ASSERT_TRUE(QFontDatabase::families().contains(face)) << face << " is not installed";
    QFont font(face);
    font.setPointSize(9);
    QApplication::setFont(font);
    QtDriver driver;
    RunTexts(driver);
    // Declared after the driver, so it is destroyed before the toolkit it was built on.
    Program program(driver.Kit());
    RunWindowTexts(driver, ProgramWindowDesigns(program));
  }
  QApplication::setFont(before);
}

}  // namespace
}  // namespace vaskor::contract
