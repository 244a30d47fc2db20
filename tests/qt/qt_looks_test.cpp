// How Qt draws the controls that looked different from the Windows program: a check box in a
// rectangle smaller than its text and mark, the two lines of an etched separator, and a design
// font that the system does not have.
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "tests/qt/qt_fixture.h"

namespace vaskor::testing {
namespace {

using forms::Kind;

// The settings window's check box, About's separator and the countdown's digits, as designed.
const forms::WindowDesign kLooks{
    .name = "Looks",
    .caption = "見た目",
    .border = forms::Border::FixedDialog,
    .showInTaskbar = false,
    .clientWidth = 5775,
    .clientHeight = 2715,
    .controls =
        {
            {.name = "Check",
             .kind = Kind::CheckBox,
             .text = "右上に終了ボタンを表示",
             .rect = {360, 360, 2175, 180},
             .tabIndex = 0},
            {.name = "Line1(1)",
             .kind = Kind::Line,
             .rect = {90, 1678, 5654, 1672},
             .foreColor = forms::Rgb{128, 128, 128},
             .lineWidth = 1},
            {.name = "Line1(0)",
             .kind = Kind::Line,
             .rect = {105, 1680, 5654, 1680},
             .foreColor = forms::Rgb{255, 255, 255},
             .lineWidth = 2},
            {.name = "Digits",
             .kind = Kind::Label,
             .text = "00:00:00",
             .rect = {240, 1920, 1935, 495},
             .font = forms::Font{"Symbol", 24, forms::kSymbolCharset}},
        },
};

class QtLooksTest : public QtTest {
 protected:
  QtLooksTest() : form(kit, kLooks) { form.Show(); }
  QWidget* W(const char* control) { return form.Qt().control(control); }
  RecordingForm form;
};

TEST_F(QtLooksTest, ACheckBoxShowsAllOfItsTextAndItsWholeSquare) {
  auto* box = qobject_cast<QCheckBox*>(W("Check"));
  ASSERT_NE(box, nullptr);
  const QSize hint = box->sizeHint();
  EXPECT_GE(box->width(), hint.width());
  EXPECT_GE(box->height(), hint.height());
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  EXPECT_TRUE(box->rect().contains(mark)) << mark.top() << ".." << mark.bottom();
  // Grown about the designed middle, from the designed left edge.
  const int tpp = Tpp();
  EXPECT_EQ(box->x(), 360 / tpp);
  EXPECT_LE(std::abs(box->geometry().center().y() - (360 + 90) / tpp), 1);
}

TEST_F(QtLooksTest, AnEtchedSeparatorShowsItsDarkLineAboveItsLightOne) {
  ASSERT_EQ(Tpp(), 15) << "the rows below are those of 96 dpi";
  const QImage shown = form.Qt().widget()->grab().toImage();
  // The dark line's row, then the two rows of the 2-pixel light line under it, as the system's
  // pen lays them; the end point is not drawn.
  for (int x : {7, 100, 375}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(shown.pixelColor(x, 111), QColor(128, 128, 128));
    EXPECT_EQ(shown.pixelColor(x, 112), QColor(255, 255, 255));
    EXPECT_EQ(shown.pixelColor(x, 113), QColor(255, 255, 255));
    EXPECT_NE(shown.pixelColor(x, 110), QColor(128, 128, 128));
    EXPECT_NE(shown.pixelColor(x, 114), QColor(255, 255, 255));
  }
  EXPECT_NE(shown.pixelColor(376, 112), QColor(255, 255, 255));
}

TEST_F(QtLooksTest, AMissingFaceFallsToTheSystemsSansFaceNotASerifOne) {
  auto* digits = qobject_cast<QLabel*>(W("Digits"));
  ASSERT_NE(digits, nullptr);
  const QString family = QFontInfo(digits->font()).family();
  QFont sans(QStringLiteral("sans-serif"));
  sans.setStyleHint(QFont::SansSerif);
  QFont serif(QStringLiteral("serif"));
  serif.setStyleHint(QFont::Serif);
  ASSERT_NE(QFontInfo(sans).family(), QFontInfo(serif).family()) << "no serif face to tell";
  EXPECT_EQ(family, QFontInfo(sans).family());
  EXPECT_NE(family, QFontInfo(serif).family());
  EXPECT_EQ(digits->font().pointSize(), 24);
  // A face the system has is kept.
  EXPECT_EQ(qt::FontFor({"IPAGothic", 18, forms::kShiftJisCharset}).family(), "IPAGothic");
}

// The countdown's window is one line of its digits tall. In a face of a deeper line than the
// window holds (Noto Sans CJK JP's line is 1.45 of its size), the digits' ink still lies whole
// inside the window.
TEST_F(QtLooksTest, DigitsOfADeeperLineThanTheWindowShowWhole) {
  ASSERT_TRUE(QFontDatabase::families().contains("Noto Sans CJK JP"));
  const forms::WindowDesign tight{
      .name = "Tight",
      .caption = "tight",
      .border = forms::Border::FixedSingle,
      .showInTaskbar = false,
      .clientWidth = 2160,
      .clientHeight = 480,
      .backColor = forms::Rgb{255, 255, 255},
      .controls = {{.name = "Digits",
                    .kind = Kind::Label,
                    .text = "00:00:00",
                    .rect = {240, 0, 1935, 495},
                    .transparent = true,
                    .font = forms::Font{"Noto Sans CJK JP", 24, forms::kAnsiCharset},
                    .foreColor = forms::Rgb{0, 0, 0}}},
  };
  RecordingForm small(kit, tight);
  small.Show();
  small.Window().SetText("Digits", "00:02:58");
  QWidget* window = small.Qt().widget();
  const QImage shown = window->grab().toImage();
  int top = shown.height(), bottom = -1;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (qGray(shown.pixel(x, y)) < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(bottom, 0) << "no digits drawn";
  EXPECT_GT(top, 0) << "cut at the top";
  EXPECT_LT(bottom, shown.height() - 1) << "cut at the bottom";
}

}  // namespace
}  // namespace vaskor::testing
