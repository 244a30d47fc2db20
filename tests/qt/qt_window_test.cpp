// Windows made from designs on Qt: sizes and places in pixels, fonts and colours, option
// buttons grouped by their frames, default and cancel buttons, access keys, the tab order and
// the first focus, minimized windows, close requests from the title bar, and drawing surfaces.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <cmath>

#include "tests/qt/qt_fixture.h"

namespace vaskor::testing {
namespace {

using forms::Kind;

const forms::WindowDesign kDialog{
    .name = "Dialog",
    .caption = "テスト窓",
    .border = forms::Border::FixedDialog,
    .showInTaskbar = false,
    .clientWidth = 4800,
    .clientHeight = 3000,
    .controls =
        {
            {.name = "Left", .kind = Kind::Frame, .text = "左", .rect = {120, 120, 2160, 1200}},
            {.name = "Right", .kind = Kind::Frame, .rect = {2400, 120, 2160, 1200}},
            {.name = "A1",
             .kind = Kind::OptionButton,
             .text = "A1",
             .rect = {240, 300, 1500, 300},
             .container = "Left",
             .tabIndex = 3,
             .value = true},
            {.name = "A2",
             .kind = Kind::OptionButton,
             .text = "A2",
             .rect = {240, 720, 1500, 300},
             .container = "Left",
             .tabIndex = 4},
            {.name = "B1",
             .kind = Kind::OptionButton,
             .text = "B1",
             .rect = {240, 300, 1500, 300},
             .container = "Right",
             .tabIndex = 5,
             .value = true},
            {.name = "B2",
             .kind = Kind::OptionButton,
             .text = "B2",
             .rect = {240, 720, 1500, 300},
             .container = "Right",
             .tabIndex = 6},
            {.name = "Check",
             .kind = Kind::CheckBox,
             .text = "チェック",
             .rect = {120, 1440, 2000, 300},
             .tabIndex = 2},
            {.name = "Text", .kind = Kind::TextBox, .rect = {2400, 1440, 1500, 375}, .tabIndex = 0},
            {.name = "Title",
             .kind = Kind::Label,
             .text = "見出し",
             .rect = {120, 1920, 2400, 480},
             .align = forms::Align::Center,
             .font = forms::Font{"IPAGothic", 18, 128},
             .foreColor = forms::Rgb{255, 0, 0}},
            {.name = "Bar",
             .kind = Kind::PictureBox,
             .rect = {2640, 1920, 1500, 300},
             .tabIndex = 1,
             .foreColor = forms::Rgb{0, 0, 255},
             .backColor = forms::Rgb{255, 255, 255}},
            {.name = "OK",
             .kind = Kind::CommandButton,
             .text = "&OK",
             .rect = {120, 2400, 1200, 450},
             .tabIndex = 7,
             .isDefault = true},
            {.name = "Cancel",
             .kind = Kind::CommandButton,
             .text = "キャンセル",
             .rect = {1440, 2400, 1200, 450},
             .tabIndex = 8,
             .isCancel = true},
        },
};

// A window without default and cancel buttons, shown minimized; its drawing surface comes first
// in the tab order.
const forms::WindowDesign kStrip{
    .name = "Strip",
    .caption = "帯",
    .border = forms::Border::FixedSingle,
    .minButton = true,
    .startMinimized = true,
    .clientWidth = 2160,
    .clientHeight = 480,
    .backColor = forms::Rgb{0, 255, 0},
    .controls =
        {
            {.name = "Arrow",
             .kind = Kind::Label,
             .text = "▼",
             .rect = {0, 240, 255, 255},
             .transparent = true},
            {.name = "Go",
             .kind = Kind::CommandButton,
             .text = "Go",
             .rect = {600, 0, 900, 450},
             .tabIndex = 1},
            {.name = "Pad", .kind = Kind::PictureBox, .rect = {1560, 0, 450, 450}, .tabIndex = 0},
        },
};

class QtWindowTest : public QtTest {
 protected:
  QtWindowTest() : dialog(kit, kDialog), strip(kit, kStrip) {}

  QWidget* W(const char* control) { return dialog.Qt().control(control); }
  // A key as the user types it: to the widget that has the focus.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  }
  void ShowActive(RecordingForm& form) {
    form.Show();
    QWidget* w = form.Qt().widget();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  }

  RecordingForm dialog;
  RecordingForm strip;
};

TEST_F(QtWindowTest, ClientAreaAndControlsStandWhereTheDesignPutsThem) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_EQ(Tpp(), forms::TwipsPerPixelForDpi(
                       static_cast<int>(std::lround(screen->logicalDotsPerInchX()))));
  EXPECT_EQ(kit.ScreenWidth(), screen->geometry().width() * Tpp());
  EXPECT_EQ(kit.ScreenLeft(), screen->geometry().left() * Tpp());
  EXPECT_EQ(kit.ScreenTop(), screen->geometry().top() * Tpp());

  dialog.Load();
  QWidget* w = dialog.Qt().widget();
  EXPECT_EQ(w->size(), QSize(4800 / Tpp(), 3000 / Tpp()));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // not resizable
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("テスト窓"));
  EXPECT_EQ(dialog.Window().Caption(), "テスト窓");
  EXPECT_FALSE(w->isVisible());  // created hidden

  // A frame's option buttons stand inside it, in the frame's own coordinates.
  EXPECT_EQ(W("A2")->parentWidget(), W("Left"));
  EXPECT_EQ(W("A2")->geometry(), QRect(240 / Tpp(), 720 / Tpp(), 1500 / Tpp(), 300 / Tpp()));
  EXPECT_EQ(qobject_cast<QGroupBox*>(W("Left"))->title(), QString::fromUtf8("左"));
  EXPECT_EQ(W("Check")->parentWidget(), w);

  auto* title = qobject_cast<QLabel*>(W("Title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font().family(), "IPAGothic");
  EXPECT_EQ(title->font().pointSize(), 18);
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_TRUE(title->alignment() & Qt::AlignHCenter);
  // Broken into lines by the window (forms::BreakIntoLines), never by Qt between any two
  // Japanese characters.
  EXPECT_FALSE(title->wordWrap());
  EXPECT_EQ(dialog.Window().Text("Title"), "見出し");
  dialog.Window().SetText("Title", "別の見出し");
  EXPECT_EQ(title->text(), QString::fromUtf8("別の見出し"));
  EXPECT_EQ(dialog.Window().ControlRect("Title"), (forms::Rect{120, 1920, 2400, 480}));
}

TEST_F(QtWindowTest, OptionButtonsAreGroupedByFrameAndClickOnlyOnAChange) {
  ShowActive(dialog);
  // On the indicator: a radio button takes clicks on its indicator and caption only.
  const QPoint indicator(6, W("A2")->height() / 2);
  QTest::mouseClick(W("A2"), Qt::LeftButton, {}, indicator);
  EXPECT_TRUE(dialog.Window().Value("A2"));
  EXPECT_FALSE(dialog.Window().Value("A1"));
  EXPECT_TRUE(dialog.Window().Value("B1"));                   // the other frame keeps its choice
  QTest::mouseClick(W("A2"), Qt::LeftButton, {}, indicator);  // selected already: no click
  EXPECT_EQ(dialog.clicks, std::vector<std::string>{"A2"});

  // From code: no click, and a selection can be cleared.
  dialog.Window().SetValue("B2", true);
  EXPECT_FALSE(dialog.Window().Value("B1"));
  dialog.Window().SetValue("B2", false);
  EXPECT_FALSE(dialog.Window().Value("B2"));
  EXPECT_FALSE(dialog.Window().Value("B1"));

  // A check box reports its click after its value changed.
  bool valueInClick = false;
  dialog.onClick = [&](const std::string& c) {
    if (c == "Check") valueInClick = dialog.Window().Value("Check");
  };
  QTest::mouseClick(W("Check"), Qt::LeftButton, {}, indicator);
  EXPECT_TRUE(valueInClick);
  dialog.Window().SetEnabled("A1", false);
  EXPECT_FALSE(W("A1")->isEnabled());
  EXPECT_FALSE(dialog.Window().Enabled("A1"));
  EXPECT_EQ(dialog.clicks, (std::vector<std::string>{"A2", "Check"}));
}

TEST_F(QtWindowTest, EnterAndEscPressTheDefaultAndCancelButtons) {
  ShowActive(dialog);
  ASSERT_EQ(QApplication::focusWidget(), W("Text"));
  Key(Qt::Key_Return);
  Key(Qt::Key_Escape);
  // A focused button takes Enter itself.
  W("Cancel")->setFocus();
  Key(Qt::Key_Return);
  // The access key of "&OK" (the button shows its press for a moment first).
  Key(Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(Until([&] { return dialog.clicks.size() == 4; }));
  EXPECT_EQ(dialog.clicks, (std::vector<std::string>{"OK", "Cancel", "Cancel", "OK"}));
  EXPECT_TRUE(dialog.IsOpen());  // the buttons decide; nothing closed by itself

  // Without the roles, Enter and Esc press nothing, and Esc does not close the window.
  strip.Show();
  QWidget* s = strip.Qt().widget();
  s->showNormal();
  s->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(s));
  ASSERT_EQ(QApplication::focusWidget(), strip.Qt().control("Pad"));
  Key(Qt::Key_Return);
  Key(Qt::Key_Escape);
  EXPECT_TRUE(strip.clicks.empty());
  EXPECT_TRUE(strip.closeOrigins.empty());
  EXPECT_TRUE(strip.IsOpen());
}

// As on Windows, the default button is the default again whenever the focus is on a control
// that is not a command button, however often Tab went round; on a command button Enter presses
// that one, and only it shows the default frame.
TEST_F(QtWindowTest, TheDefaultButtonOutlastsTabGoingRoundTheWindow) {
  ShowActive(dialog);
  auto* ok = qobject_cast<QPushButton*>(W("OK"));
  auto* cancel = qobject_cast<QPushButton*>(W("Cancel"));
  std::vector<std::string> expected;
  for (int round = 0; round < 2; ++round) {
    int tabs = 0;
    do {
      Key(Qt::Key_Tab);
      ++tabs;
      QWidget* focus = QApplication::focusWidget();
      if (focus == cancel) {
        EXPECT_TRUE(cancel->isDefault());
        EXPECT_FALSE(ok->isDefault());
        Key(Qt::Key_Return);
        expected.push_back("Cancel");
      } else if (focus != ok) {
        EXPECT_TRUE(ok->isDefault()) << "round " << round << ", tab " << tabs;
        EXPECT_FALSE(cancel->isDefault()) << "round " << round << ", tab " << tabs;
      }
    } while (QApplication::focusWidget() != W("Text") && tabs < 20);
    ASSERT_EQ(QApplication::focusWidget(), W("Text"));
    Key(Qt::Key_Return);
    expected.push_back("OK");
  }
  // Back from a button with Shift+Tab, onto a control that is not one.
  W("OK")->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Backtab);
  ASSERT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr);
  EXPECT_TRUE(ok->isDefault());
  Key(Qt::Key_Return);
  expected.push_back("OK");
  EXPECT_EQ(dialog.clicks, expected);
}

TEST_F(QtWindowTest, TabOrderFollowsTheTabIndexFromTheFirstFocusableControl) {
  ShowActive(dialog);
  // Frames and labels take no focus; the text box has tab index 0.
  std::vector<QWidget*> visited{QApplication::focusWidget()};
  for (int i = 0; i < 4; ++i) {
    Key(Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited[0], W("Text"));
  EXPECT_EQ(visited[1], W("Bar"));  // a drawing surface takes the focus too
  EXPECT_EQ(visited[2], W("Check"));
  // Then into the first frame's option buttons, and on to the buttons eventually.
  EXPECT_EQ(visited[3]->parentWidget(), W("Left"));
  bool reachedOk = false;
  for (int i = 0; i < 8 && !reachedOk; ++i) {
    Key(Qt::Key_Tab);
    reachedOk = QApplication::focusWidget() == W("OK");
  }
  EXPECT_TRUE(reachedOk);
}

// As in a system's dialog: Tab stops at one option of a frame, the selected one, and the arrow
// keys go round the frame's options in Tab order, each selecting the one it reaches.
TEST_F(QtWindowTest, TabStopsAtAFramesSelectedOptionAndTheArrowsGoRoundItsOptions) {
  ShowActive(dialog);
  dialog.Window().SetValue("A2", true);
  W("Check")->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), W("A2"));
  const struct {
    Qt::Key key;
    const char* option;
  } moves[] = {
      {Qt::Key_Down, "A1"}, {Qt::Key_Right, "A2"}, {Qt::Key_Up, "A1"}, {Qt::Key_Left, "A2"}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.option);
    Key(m.key);
    EXPECT_EQ(QApplication::focusWidget(), W(m.option));
    EXPECT_TRUE(dialog.Window().Value(m.option));
  }
  EXPECT_EQ(dialog.clicks, (std::vector<std::string>{"A1", "A2", "A1", "A2"}));
  EXPECT_TRUE(dialog.Window().Value("B1"));  // the other frame keeps its choice
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), W("B1"));
}

TEST_F(QtWindowTest, MinimizedWindowStaysMinimizedWhenShownAgain) {
  strip.Show();
  QWidget* w = strip.Qt().widget();
  EXPECT_TRUE(w->isMinimized());
  strip.Show();  // a second show of an open window creates nothing and keeps its state
  EXPECT_TRUE(w->isMinimized());
  EXPECT_EQ(strip.Qt().widget(), w);
  EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0, 255, 0));
  // Its outer size in the normal state holds the client area at least.
  const forms::Rect outer = strip.Window().OuterRect();
  EXPECT_GE(outer.width, 2160);
  EXPECT_GE(outer.height, 480);
}

TEST_F(QtWindowTest, LabelsReportPressAndClick) {
  ShowActive(dialog);
  QWidget* label = W("Title");
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(30, 10));
  QTest::mousePress(label, Qt::RightButton, {}, QPoint(4, 2));
  ASSERT_EQ(dialog.mouseDowns.size(), 2u);
  EXPECT_EQ(dialog.mouseDowns[0].control, "Title");
  EXPECT_EQ(dialog.mouseDowns[0].button, forms::kLeftButton);
  EXPECT_FLOAT_EQ(dialog.mouseDowns[0].x, 30.0f * Tpp());
  EXPECT_FLOAT_EQ(dialog.mouseDowns[0].y, 10.0f * Tpp());
  EXPECT_EQ(dialog.mouseDowns[1].button, forms::kRightButton);
  // Only the left press and release make a click.
  EXPECT_EQ(dialog.clicks, std::vector<std::string>{"Title"});
}

TEST_F(QtWindowTest, TitleBarCloseAsksTheFormWithOriginZero) {
  ShowActive(dialog);
  QWidget* w = dialog.Qt().widget();
  const int before = kit.LiveWindowCount();

  dialog.cancelClose = true;
  w->close();
  EXPECT_EQ(dialog.closeOrigins, std::vector<int>{forms::kCloseUser});
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(kit.LiveWindowCount(), before);

  dialog.cancelClose = false;
  w->close();
  EXPECT_EQ(dialog.closeOrigins, (std::vector<int>{forms::kCloseUser, forms::kCloseUser}));
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(kit.LiveWindowCount(), before - 1);
  // The widget itself goes once the event loop gets to it.
  QPointer<QWidget> gone(w);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
}

TEST_F(QtWindowTest, SurfaceDrawsTheBarOverItsBackColour) {
  dialog.Show();
  forms::Surface& bar = dialog.Window().Drawing("Bar");
  EXPECT_FLOAT_EQ(bar.ScaleWidth(), 1500.0f);
  EXPECT_FLOAT_EQ(bar.ScaleHeight(), 300.0f);
  bar.Clear();
  // Half the width; the box reaches far below the surface, which clips it.
  bar.Box(0, 0, 750, 3000);
  bar.SetForeColor({0, 0, 0});
  const float width = bar.TextWidth(" 12");
  const float height = bar.TextHeight(" 12");
  EXPECT_GT(width, 0.0f);
  EXPECT_GT(height, 0.0f);
  EXPECT_NEAR(bar.TextWidth(" 12 12"), 2 * width, 2.0f * Tpp());
  bar.SetCurrentPos(1100, 0);
  bar.Print("88");

  const QImage image = W("Bar")->grab().toImage();
  const int w = 1500 / Tpp(), h = 300 / Tpp();
  ASSERT_EQ(image.size(), QSize(w, h));
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0, 0, 255));
  // The larger corner's column is left out; the bottom edge is past the surface.
  EXPECT_EQ(QColor(image.pixel(750 / Tpp() - 1, h - 1)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(image.pixel(750 / Tpp(), 0)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(image.pixel(1000 / Tpp(), h / 2)), QColor(255, 255, 255));
  // The printed text is dark, right of the bar and nowhere else in the white part.
  int dark = 0, darkLeftOfText = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 750 / Tpp(); x < w; ++x) {
      if (qGray(image.pixel(x, y)) < 128) (x < 1100 / Tpp() ? darkLeftOfText : dark)++;
    }
  }
  EXPECT_GT(dark, 0);
  EXPECT_EQ(darkLeftOfText, 0);

  // Clear wipes everything back to white and the drawing position to the corner.
  bar.Clear();
  const QImage cleared = W("Bar")->grab().toImage();
  EXPECT_EQ(QColor(cleared.pixel(0, 0)), QColor(255, 255, 255));
}

// A confirmation-like window: a sunken bar, shown without taking the activation.
const forms::WindowDesign kGauge{
    .name = "Gauge",
    .caption = "確認",
    .border = forms::Border::FixedDialog,
    .showInTaskbar = true,
    .activateOnShow = false,
    .clientWidth = 2400,
    .clientHeight = 900,
    .controls = {{.name = "Bar",
                  .kind = Kind::PictureBox,
                  .rect = {120, 120, 1500, 300},
                  .foreColor = forms::Rgb{0, 0, 255},
                  .backColor = forms::Rgb{255, 255, 255},
                  .sunkenBorder = true}},
};

// The border takes 2 pixels of each side; the scale and the drawing are the inside's.
TEST_F(QtWindowTest, SunkenSurfaceDrawsInsideItsBorder) {
  RecordingForm gauge(kit, kGauge);
  gauge.Show();
  forms::Surface& bar = gauge.Window().Drawing("Bar");
  const int w = 1500 / Tpp(), h = 300 / Tpp();
  EXPECT_FLOAT_EQ(bar.ScaleWidth(), static_cast<float>((w - 4) * Tpp()));
  EXPECT_FLOAT_EQ(bar.ScaleHeight(), static_cast<float>((h - 4) * Tpp()));
  bar.Clear();
  bar.Box(0, 0, bar.ScaleWidth(), bar.ScaleHeight());

  const QImage image = gauge.Qt().control("Bar")->grab().toImage();
  ASSERT_EQ(image.size(), QSize(w, h));
  const QColor blue(0, 0, 255);
  // The whole inside is the box, up to its last pixel...
  EXPECT_EQ(QColor(image.pixel(2, 2)), blue);
  EXPECT_EQ(QColor(image.pixel(w - 3, h - 3)), blue);
  EXPECT_EQ(QColor(image.pixel(w / 2, h / 2)), blue);
  // ...and the border is none of it, a darker edge at the top left than at the bottom right.
  for (const QPoint p : {QPoint(0, 0), QPoint(1, h / 2), QPoint(w / 2, 1), QPoint(w - 1, h - 1),
                         QPoint(w - 2, h / 2), QPoint(w / 2, h - 2)}) {
    SCOPED_TRACE(p.x() * 1000 + p.y());
    EXPECT_NE(QColor(image.pixel(p)), blue);
  }
  EXPECT_LT(qGray(image.pixel(w / 2, 0)), qGray(image.pixel(w / 2, h - 1)));
}

// A window that opens by itself asks to be shown without the activation. (The offscreen
// platform activates every window it shows; that the tray menu stays open on X11 is the end to
// end test's.) Either way it never takes the activation when shown again.
TEST_F(QtWindowTest, WindowOpeningByItselfIsShownWithoutActivation) {
  RecordingForm gauge(kit, kGauge);
  gauge.Show();
  QWidget* shown = gauge.Qt().widget();
  EXPECT_TRUE(shown->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(shown->isVisible());
  EXPECT_FALSE(dialog.IsOpen());
  ShowActive(dialog);
  gauge.Show();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(QApplication::activeWindow(), dialog.Qt().widget());
  // An ordinary window shown again is brought to the front as the active one.
  strip.Show();
  dialog.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Qt().widget()));
  EXPECT_FALSE(dialog.Qt().widget()->testAttribute(Qt::WA_ShowWithoutActivating));
  gauge.Close();
}

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
 public:
  EventCounter(QWidget* w, QEvent::Type type, int& count) : m_type(type), m_count(count) {
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == m_type) ++m_count;
    return false;
  }

 private:
  QEvent::Type m_type;
  int& m_count;
};

// Sent to the bottom before it is shown or after, a window keeps to the layer beneath the
// ordinary windows; once shown, it is not hidden and shown anew for it (that would map it on
// top).
TEST_F(QtWindowTest, AWindowSentToTheBottomStaysInTheLayerBelow) {
  for (const bool shownFirst : {false, true}) {
    SCOPED_TRACE(shownFirst);
    RecordingForm gauge(kit, kGauge);
    gauge.Load();
    QWidget* w = gauge.Qt().widget();
    if (shownFirst) gauge.Show();
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    int hides = 0;
    EventCounter counter(w, QEvent::Hide, hides);
    EXPECT_EQ(gauge.Window().SendToBottom(), 1);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    if (shownFirst) {
      ASSERT_NE(w->windowHandle(), nullptr);
      EXPECT_TRUE(w->windowHandle()->flags().testFlag(Qt::WindowStaysOnBottomHint));
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(hides, 0);
    }
    gauge.Show();
    gauge.Window().SendToBottom();
    EXPECT_TRUE(w->windowHandle()->flags().testFlag(Qt::WindowStaysOnBottomHint));
    EXPECT_TRUE(w->isVisible());
    gauge.Close();
  }
}

// Every window shows the one program icon the process made, not an icon of its own.
TEST_F(QtWindowTest, WindowsShareTheProgramIcon) {
  dialog.Show();
  RecordingForm gauge(kit, kGauge);
  gauge.Show();
  const qint64 key = dialog.Qt().widget()->windowIcon().cacheKey();
  EXPECT_EQ(gauge.Qt().widget()->windowIcon().cacheKey(), key);
  gauge.Close();
  RecordingForm again(kit, kGauge);
  again.Show();
  EXPECT_EQ(again.Qt().widget()->windowIcon().cacheKey(), key);
  EXPECT_EQ(QApplication::windowIcon().cacheKey(), key);
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  again.Close();
}

}  // namespace
}  // namespace vaskor::testing
