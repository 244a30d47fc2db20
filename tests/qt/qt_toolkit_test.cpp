// The Qt toolkit's loops and shell services: message boxes and modal dialogs with timers going
// on meanwhile, pop-up menus, the tray icon and its callback, handles, the end of the session
// and the end of the message loop.
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "platform/pixels.h"
#include "tests/qt/qt_fixture.h"

namespace vaskor::testing {
namespace {

using forms::Kind;

const forms::WindowDesign kTicking{
    .name = "Ticking",
    .caption = "時計",
    .clientWidth = 1500,
    .clientHeight = 600,
    .timers = {{.name = "Tick", .intervalMs = 20, .enabled = true}},
};

const forms::WindowDesign kModal{
    .name = "Modal",
    .caption = "設定",
    .border = forms::Border::FixedDialog,
    .showInTaskbar = false,
    .clientWidth = 3000,
    .clientHeight = 1500,
    .controls = {{.name = "OK",
                  .kind = Kind::CommandButton,
                  .text = "OK",
                  .rect = {120, 120, 1200, 450},
                  .tabIndex = 0,
                  .isDefault = true}},
};

const forms::WindowDesign kHidden{
    .name = "Hidden",
    .caption = "Menu",
    .showInTaskbar = false,
    .neverShown = true,
    .clientWidth = 1680,
    .clientHeight = 1020,
    .icon = forms::WindowIcon::Tray,
};

QMessageBox* OpenBox() { return ShownBox(); }
QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

class QtToolkitTest : public QtTest {};

struct BoxCase {
  const char* name;
  unsigned style;
  Qt::Key key;  // what the user presses on the box
  int answer;
  QMessageBox::Icon icon;
  int buttons;
  const char* texts;  // the buttons' texts from left to right, "|" between them
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

const char* const kYesNo = "はい(&Y)|いいえ(&N)";

class MessageBoxTest : public QtToolkitTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, AnswersWhileTimersGoOn) {
  const BoxCase& c = GetParam();
  RecordingForm ticking(kit, kTicking);
  ticking.Show();
  std::size_t ticksWhenUp = 0;
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  QStringList texts;
  WhenReady(
      [&] {
        if (!OpenBox()) return false;
        if (ticksWhenUp == 0) ticksWhenUp = ticking.ticks.size() + 1;
        return ticking.ticks.size() >= ticksWhenUp + 2;  // the timer ticks inside the box's loop
      },
      [&] {
        QMessageBox* box = OpenBox();
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        QList<QAbstractButton*> shown = box->buttons();
        std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) {
          return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QAbstractButton* b : shown) texts << b->text();
        QTest::keyClick(box, c.key);
      });
  const int answer =
      kit.MessageBox(nullptr, "タイマーを停止してもよろしいのですか？", "Vaskor", c.style);
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(text, QString::fromUtf8("タイマーを停止してもよろしいのですか？"));
  EXPECT_EQ(title, "Vaskor");
  EXPECT_EQ(icon, c.icon);
  EXPECT_EQ(buttons, c.buttons);
  // Qt's own texts would read "Yes" / "No": these are the Japanese Windows box's.
  EXPECT_EQ(texts.join("|"), QString::fromUtf8(c.texts));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxTest,
    ::testing::Values(
        // Enter takes the default button: Yes.
        BoxCase{"YesNoEnter", 0x1024, Qt::Key_Return, forms::kIdYes, QMessageBox::Question, 2,
                kYesNo},
        // A Yes/No box has no Cancel: Esc answers No.
        BoxCase{"YesNoEsc", 0x1024, Qt::Key_Escape, forms::kIdNo, QMessageBox::Question, 2, kYesNo},
        BoxCase{"YesNoKeyN", forms::kMbYesNo, Qt::Key_N, forms::kIdNo, QMessageBox::NoIcon, 2,
                kYesNo},
        BoxCase{"OkEnter", forms::kMbOk, Qt::Key_Return, forms::kIdOk, QMessageBox::NoIcon, 1,
                "OK"},
        // The question before a past target: No is the default, so a reflex Enter says No.
        BoxCase{"SecondButtonIsTheDefault",
                forms::kMbYesNo | forms::kMbIconQuestion | forms::kMbDefButton2, Qt::Key_Return,
                forms::kIdNo, QMessageBox::Question, 2, kYesNo},
        BoxCase{"WarningOk", forms::kMbOk | forms::kMbIconWarning, Qt::Key_Return, forms::kIdOk,
                QMessageBox::Warning, 1, "OK"},
        // Y answers Yes by its access key, as on the Windows box.
        BoxCase{"YesNoKeyY", forms::kMbYesNo | forms::kMbDefButton2, Qt::Key_Y, forms::kIdYes,
                QMessageBox::NoIcon, 2, kYesNo},
        BoxCase{"OkCancelEsc", 0x1, Qt::Key_Escape, forms::kIdCancel, QMessageBox::NoIcon, 2,
                "OK|キャンセル"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// The box stands on the window that asks while that window is on the screen; a minimized,
// hidden or never shown one would take the box out of sight with it.
TEST_F(QtToolkitTest, MessageBoxBelongsToTheAskingWindowWhileItIsOnTheScreen) {
  enum class State { Shown, Minimized, Hidden, NeverShown, None };
  const std::pair<State, bool> cases[] = {{State::Shown, true},
                                          {State::Minimized, false},
                                          {State::Hidden, false},
                                          {State::NeverShown, false},
                                          {State::None, false}};
  for (const auto& [state, owned] : cases) {
    SCOPED_TRACE(static_cast<int>(state));
    RecordingForm asking(kit, state == State::NeverShown ? kHidden : kTicking);
    asking.Load();
    QWidget* widget = asking.Qt().widget();
    if (state != State::NeverShown && state != State::None) asking.Show();
    if (state == State::Minimized) widget->showMinimized();
    if (state == State::Hidden) widget->hide();
    ASSERT_TRUE(Until([&] { return widget->isMinimized() == (state == State::Minimized); }));
    QWidget* parent = widget;  // never what a box has
    WhenReady([] { return OpenBox() != nullptr; },
              [&] {
                parent = OpenBox()->parentWidget();
                QTest::keyClick(OpenBox(), Qt::Key_Return);
              });
    kit.MessageBox(state == State::None ? nullptr : &asking.Window(),
                   "終了の要求は受け付けられませんでした。", "Vaskor",
                   forms::kMbOk | forms::kMbIconWarning);
    EXPECT_EQ(parent, owned ? widget : nullptr);
    asking.Close();
  }
}

// A left press on a window's own surface, delivered as the window system delivers it.
void PressOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

TEST_F(QtToolkitTest, ModalDialogBlocksTheOthersUntilItClosesWhileTimersGoOn) {
  RecordingForm ticking(kit, kTicking);
  RecordingForm modal(kit, kModal);
  RecordingForm later(kit, kTicking);  // opens while the dialog is up, as 確認 may
  ticking.Show();
  modal.onClick = [&](const std::string&) { modal.Close(); };
  std::size_t ticksWhenUp = 0;
  std::size_t heldOffPresses = 99, laterPresses = 0, dialogPresses = 0;
  QWidget* qtModal = ticking.Qt().widget();  // never what Qt reports
  WhenReady(
      [&] {
        if (!modal.IsOpen() || !modal.Qt().widget()->isVisible()) return false;
        if (ticksWhenUp == 0) ticksWhenUp = ticking.ticks.size() + 1;
        return ticking.ticks.size() >= ticksWhenUp + 2;
      },
      [&] {
        // Qt's modality would block the XEmbed tray icon as well.
        qtModal = QApplication::activeModalWidget();
        PressOn(ticking.Qt().widget());
        heldOffPresses = ticking.mouseDowns.size();
        later.Show();
        PressOn(later.Qt().widget());
        laterPresses = later.mouseDowns.size();
        PressOn(modal.Qt().widget());
        dialogPresses = modal.mouseDowns.size();
        // Enter presses the dialog's default button, whose handler closes it from code.
        QTest::keyClick(modal.Qt().control("OK"), Qt::Key_Return);
      });
  modal.ShowModal();
  EXPECT_FALSE(modal.IsOpen());
  EXPECT_EQ(heldOffPresses, 0u);  // the window that was there takes no input
  EXPECT_EQ(qtModal, nullptr);
  EXPECT_EQ(laterPresses, 1u);
  EXPECT_EQ(dialogPresses, 1u);
  EXPECT_EQ(modal.clicks, std::vector<std::string>{"OK"});
  EXPECT_EQ(modal.closeOrigins, std::vector<int>{forms::kCloseCode});
  PressOn(ticking.Qt().widget());  // and takes it again once the dialog has gone
  EXPECT_EQ(ticking.mouseDowns.size(), 1u);

  // Opened again and closed by its title bar instead.
  WhenReady([&] { return modal.IsOpen() && modal.Qt().widget()->isVisible(); },
            [&] { modal.Qt().widget()->close(); });
  modal.ShowModal();
  EXPECT_FALSE(modal.IsOpen());
  EXPECT_EQ(modal.closeOrigins, (std::vector<int>{forms::kCloseCode, forms::kCloseUser}));
  EXPECT_TRUE(ticking.IsOpen());
}

// A box holds off every window of the program, the dialog under it too, and gives them back
// when it is answered.
TEST_F(QtToolkitTest, MessageBoxHoldsOffTheProgramsWindowsUntilAnswered) {
  RecordingForm ticking(kit, kTicking);
  ticking.Show();
  std::size_t pressesDuring = 99;
  QWidget* qtModal = ticking.Qt().widget();  // never what Qt reports
  WhenReady([] { return OpenBox() != nullptr; },
            [&] {
              // Qt's modality would block the XEmbed tray icon as well.
              qtModal = QApplication::activeModalWidget();
              PressOn(ticking.Qt().widget());
              pressesDuring = ticking.mouseDowns.size();
              QTest::keyClick(OpenBox(), Qt::Key_Return);
            });
  EXPECT_EQ(kit.MessageBox(&ticking.Window(), "終了の要求は受け付けられませんでした。", "Vaskor",
                           forms::kMbOk | forms::kMbIconWarning),
            forms::kIdOk);
  EXPECT_EQ(pressesDuring, 0u);
  EXPECT_EQ(qtModal, nullptr);
  PressOn(ticking.Qt().widget());
  EXPECT_EQ(ticking.mouseDowns.size(), 1u);
}

const forms::MenuItem kMenu{"Main",
                            "Main",
                            {{"Sub", "サブ", {{"S1", "一", {}}, {"S2", "二", {}}}},
                             {"sep", "-", {}},
                             {"Exit", "終了", {}}}};

TEST_F(QtToolkitTest, PopupMenuReturnsTheChosenItemsName) {
  RecordingForm hidden(kit, kHidden);
  hidden.Load();
  QStringList captions;
  int separators = 0;
  WhenReady([] { return OpenMenu() != nullptr; },
            [&] {
              for (QAction* a : OpenMenu()->actions()) {
                if (a->isSeparator()) ++separators;
                captions << a->text();
              }
              QTest::keyClick(OpenMenu(), Qt::Key_Down);   // "サブ"
              QTest::keyClick(OpenMenu(), Qt::Key_Right);  // its submenu, on "一"
              WhenReady(
                  [] { return OpenMenu() && OpenMenu()->title() == QString::fromUtf8("サブ"); },
                  [] {
                    QTest::keyClick(OpenMenu(), Qt::Key_Down);  // "二"
                    QTest::keyClick(OpenMenu(), Qt::Key_Return);
                  });
            });
  EXPECT_EQ(kit.PopupMenu(hidden.Window(), kMenu), "S2");
  EXPECT_EQ(captions, (QStringList{QString::fromUtf8("サブ"), "", QString::fromUtf8("終了")}));
  EXPECT_EQ(separators, 1);

  WhenReady([] { return OpenMenu() != nullptr; },
            [] { QTest::keyClick(OpenMenu(), Qt::Key_Escape); });
  EXPECT_EQ(kit.PopupMenu(hidden.Window(), kMenu), "");  // dismissed
}

// An answer that comes while the menu is open changes its items there, in submenus too; a
// menu closed takes nothing more.
TEST_F(QtToolkitTest, AnOpenMenuTakesNewStates) {
  RecordingForm hidden(kit, kHidden);
  hidden.Load();
  forms::MenuItem greyed = kMenu;
  greyed.items[0].items[1].enabled = false;  // "S2"
  greyed.items[2].enabled = false;           // "Exit"
  forms::MenuItem changed = kMenu;
  changed.items[0].items[0].enabled = false;  // "S1"
  const auto enabledOf = [](QMenu* menu, const char* name) {
    for (QAction* a : menu->findChildren<QAction*>()) {
      if (a->data().toString() == QString::fromUtf8(name)) return a->isEnabled() ? 1 : 0;
    }
    return -1;
  };
  std::vector<int> before, after;
  WhenReady([] { return OpenMenu() != nullptr; },
            [&] {
              QMenu* menu = OpenMenu();
              for (const char* name : {"S1", "S2", "Exit"}) before.push_back(enabledOf(menu, name));
              kit.UpdatePopupMenu(changed);
              for (const char* name : {"S1", "S2", "Exit"}) after.push_back(enabledOf(menu, name));
              if (after.back() == 1) QTest::keyClick(menu, Qt::Key_Up);  // "終了", enabled now
              QTest::keyClick(menu, after.back() == 1 ? Qt::Key_Return : Qt::Key_Escape);
            });
  EXPECT_EQ(kit.PopupMenu(hidden.Window(), greyed), "Exit");
  EXPECT_EQ(before, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(after, (std::vector<int>{0, 1, 1}));
  kit.UpdatePopupMenu(greyed);  // no menu open: nothing to change, nothing left pointing at one
}

// A menu opens beside the point it is asked at, away from the screen's edges, so that the
// point lies outside it; a screen that does not start at 0 keeps the same rule.
TEST(QtMenuPlacement, OpensAwayFromTheEdgesWithThePointOutside) {
  const QRect screen(0, 0, 1024, 768), right(1024, 0, 1280, 768);
  const QSize menu(120, 66);
  struct Case {
    QPoint at;
    QRect screen;
    QPoint place;
  };
  const Case cases[] = {
      {{500, 300}, screen, {509, 309}},   // room on every side: right and down
      {{9, 9}, screen, {18, 18}},         // top left
      {{1009, 9}, screen, {881, 18}},     // top right: left, not pushed under the point
      {{1009, 753}, screen, {881, 679}},  // bottom right: left and up
      {{9, 753}, screen, {18, 679}},      // bottom left: up
      {{1023, 767}, screen, {895, 693}},  // the very corner
      {{2295, 10}, right, {2167, 19}},    // top right of a screen right of another
      {{1030, 10}, right, {1039, 19}},    // its top left
  };
  constexpr int kClear = forms::kMenuClearancePx;
  for (const Case& c : cases) {
    const QPoint place = qt::MenuPlacement(c.at, menu, c.screen);
    EXPECT_EQ(place, c.place) << c.at.x() << "," << c.at.y();
    const QRect placed(place, menu);
    // Nothing of it within the clearance of the point, either way.
    const QRect clear(c.at - QPoint(kClear, kClear), QSize(2 * kClear + 1, 2 * kClear + 1));
    EXPECT_FALSE(placed.intersects(clear)) << c.at.x() << "," << c.at.y();
    EXPECT_TRUE(c.screen.contains(placed)) << c.at.x() << "," << c.at.y();
  }
  // Larger than the room on either side: within the screen all the same.
  EXPECT_EQ(qt::MenuPlacement({500, 300}, {1100, 800}, screen), QPoint(0, 0));
}

const forms::MenuItem kShort{"Short", "Short", {{"A", "一", {}}, {"B", "二", {}}, {"C", "三", {}}}};

// The press and release of a double click's second click land near where the menu was opened,
// or on an item wherever the hand went, within the double-click time: nothing is chosen and the
// menu stays; a click on an item after that time chooses it.
TEST_F(QtToolkitTest, ThePressesOfTheOpeningClicksChooseNothing) {
  RecordingForm hidden(kit, kHidden);
  hidden.Load();
  QStyleHints* hints = QGuiApplication::styleHints();
  const int doubleClickMs = hints->mouseDoubleClickInterval();
  // Long enough for a loaded machine to make both presses within it.
  hints->setMouseDoubleClickInterval(3000);
  const QPoint at(200, 200);
  QCursor::setPos(at);
  ASSERT_EQ(QCursor::pos(), at);
  QPoint topLeft;
  bool driftOnItem = true, stayedOpen = false, stillOpen = false;
  WhenReady([] { return OpenMenu() != nullptr && OpenMenu()->isVisible(); },
            [&] {
              QMenu* menu = OpenMenu();
              topLeft = menu->geometry().topLeft();
              // A hand that drifted between the clicks: within the clearance, on no item.
              const QPoint near = menu->mapFromGlobal(at + QPoint(8, 8));
              driftOnItem = menu->actionAt(near) != nullptr;
              QTest::mouseClick(menu, Qt::LeftButton, {}, near);
              stayedOpen = OpenMenu() == menu && menu->isVisible();
              // Well inside, on the middle item.
              const QRect middle = menu->actionGeometry(menu->actions().at(1));
              QTest::mouseClick(menu, Qt::LeftButton, {}, middle.center());
              stillOpen = OpenMenu() == menu && menu->isVisible();
              // After the double-click time a click is the user's choice.
              hints->setMouseDoubleClickInterval(1);
              QTimer::singleShot(20, menu, [menu] {
                const QRect last = menu->actionGeometry(menu->actions().back());
                QTest::mouseClick(menu, Qt::LeftButton, {}, last.center());
              });
            });
  const std::string chosen = kit.PopupMenu(hidden.Window(), kShort);
  hints->setMouseDoubleClickInterval(doubleClickMs);
  EXPECT_EQ(chosen, "C");
  EXPECT_EQ(topLeft, at + QPoint(forms::kMenuClearancePx + 1, forms::kMenuClearancePx + 1));
  EXPECT_FALSE(driftOnItem);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(stillOpen);
}

TrayIconRecord Record(const forms::NativeWindow& w) {
  TrayIconRecord r{};
  r.cbSize = sizeof r;
  r.hWnd = w.Handle();
  r.uID = 1;
  r.uFlags = kNifMessage | kNifIcon | kNifTip;
  r.uCallbackMessage = 519;
  r.hIcon = w.IconHandle();
  std::memset(r.szTip, ' ', sizeof r.szTip);
  std::memcpy(r.szTip, "Vaskie", 6);
  r.szTip[6] = '\0';
  return r;
}

TEST_F(QtToolkitTest, TrayIconCallsBackAsTheShellsMessageOnTheRecordsWindow) {
  RecordingForm hidden(kit, kHidden);
  RecordingForm other(kit, kModal);
  hidden.Load();
  other.Load();
  ASSERT_NE(hidden.Window().Handle(), 0u);
  ASSERT_NE(hidden.Window().Handle(), other.Window().Handle());
  ASSERT_NE(hidden.Window().IconHandle(), 0u);
  const TrayIconRecord record = Record(hidden.Window());

  // The offscreen platform has no tray: the add says that nobody shows the icon now, and the
  // icon is made all the same, for a tray host that comes later.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  EXPECT_EQ(kit.ShellNotifyIcon(kNimAdd, record), 0);
  QSystemTrayIcon* icon = kit.TrayIcon(record.hWnd, 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(kit.ShellNotifyIcon(kNimAdd, record), 0);  // the same icon twice
  EXPECT_EQ(kit.TrayIcon(record.hWnd, 1), icon);
  EXPECT_EQ(icon->toolTip(), "Vaskie");  // up to the NUL, not the blanks after it
  const QImage image = icon->icon().pixmap(16, 16).toImage();
  const pixels::Image& tray = pixels::TrayIcon16();
  ASSERT_EQ(image.size(), QSize(tray.width, tray.height));
  for (int y = 0; y < tray.height; ++y) {
    for (int x = 0; x < tray.width; ++x)
      ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, tray.Rgb(x, y)) << x << "," << y;
  }

  emit icon->activated(QSystemTrayIcon::Trigger);
  emit icon->activated(QSystemTrayIcon::Context);
  EXPECT_TRUE(hidden.trays.empty());  // posted, as the shell posts its callback
  ASSERT_TRUE(Until([&] { return hidden.trays.size() == 2; }));
  EXPECT_EQ(hidden.trays[0], (forms::TrayEvent{forms::TrayButton::Left, forms::TrayAction::Press}));
  EXPECT_EQ(hidden.trays[1],
            (forms::TrayEvent{forms::TrayButton::Right, forms::TrayAction::Press}));
  EXPECT_TRUE(hidden.mouseDowns.empty());
  EXPECT_TRUE(other.trays.empty());

  EXPECT_EQ(kit.ShellNotifyIcon(kNimDelete, record), 1);
  EXPECT_EQ(kit.TrayIcon(record.hWnd, 1), nullptr);
  EXPECT_EQ(kit.ShellNotifyIcon(kNimDelete, record), 0);
}

TEST_F(QtToolkitTest, QuitFromOutsideEndsTheSessionOfEveryWindow) {
  RecordingForm ticking(kit, kTicking);
  RecordingForm hidden(kit, kHidden);
  ticking.Show();
  hidden.Load();
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  EXPECT_EQ(kit.Run(), 0);
  EXPECT_EQ(ticking.closeOrigins, std::vector<int>{forms::kCloseSession});
  EXPECT_EQ(hidden.closeOrigins, std::vector<int>{forms::kCloseSession});
  EXPECT_EQ(kit.LiveWindowCount(), 0);
}

TEST_F(QtToolkitTest, QuitIsRefusedWhileAWindowStays) {
  RecordingForm stays(kit, kTicking);
  stays.cancelClose = true;
  stays.Show();
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  // Still running after the quit: the window's own close from code ends the loop.
  stays.onTimer = [&](const std::string&) {
    if (!stays.closeOrigins.empty()) {
      stays.cancelClose = false;
      stays.Close();
    }
  };
  EXPECT_EQ(kit.Run(), 0);
  EXPECT_EQ(stays.closeOrigins, (std::vector<int>{forms::kCloseSession, forms::kCloseCode}));
}

TEST_F(QtToolkitTest, MessageLoopEndsWithTheLastWindow) {
  RecordingForm ticking(kit, kTicking);
  RecordingForm hidden(kit, kHidden);
  ticking.Show();
  hidden.Load();
  // The hidden window alone keeps the program running; it ends when that one goes too.
  ticking.onTimer = [&](const std::string&) {
    if (ticking.ticks.size() == 2) ticking.Close();
  };
  QTimer::singleShot(
      0, [&] { WhenReady([&] { return !ticking.IsOpen(); }, [&] { hidden.Close(); }); });
  EXPECT_EQ(kit.Run(), 0);
  EXPECT_EQ(kit.LiveWindowCount(), 0);
  EXPECT_EQ(kit.Run(), 0);  // nothing left: returns at once
}

}  // namespace
}  // namespace vaskor::testing
