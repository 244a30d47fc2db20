// The program's own windows on the Qt toolkit (with the tests' fake services): the corner button
// and the tray icon at start-up, the two tray menus, the About window at its design place, and
// the exit with a countdown running.
#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "core/state.h"
#include "countdown/TimerFrm.h"
#include "platform/headless/fake_system.h"
#include "platform/pixels.h"
#include "settings_about/frmAbout.h"
#include "shell/EForm.h"
#include "shell/MenuForm.h"
#include "shell/ProgramModule.h"
#include "tests/core/settings_rules.h"
#include "tests/qt/qt_fixture.h"

namespace vaskor::testing {
namespace {

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

class QtProgramTest : public QtTest {
 protected:
  QtProgramTest() { Start(""); }

  // Starts the program with this VSK.INI (none when empty). The offscreen platform has no
  // tray: the start-up's box says so, and is answered.
  void Start(const std::string& ini) {
    if (!ini.empty()) rules::WriteBytes(folder.path() / "VSK.INI", ini);
    sys.SetExecutableDirectory(folder.Utf8());
    InputAccepted = false;
    startBoxes.clear();
    program.reset();
    program = std::make_unique<Program>(kit);
    AnswerBoxes(startBoxes);
    Main(*program);
    answering = false;
  }
  // Records and answers (Return) every message box until answering is cleared.
  void AnswerBoxes(QStringList& into) {
    answering = true;
    auto* poll = new QTimer(&polls);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, &into] {
      if (!answering) {
        poll->deleteLater();
        return;
      }
      if (auto* box = ShownBox()) {
        into << box->windowTitle() + "|" + box->text();
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
    poll->start();
  }

  qt::QtWindow& Q(forms::Form& form) { return static_cast<qt::QtWindow&>(form.Window()); }
  QSystemTrayIcon* Tray() { return kit.TrayIcon(program->menuForm.Window().Handle(), 1); }
  // The captions of the menu that pops up on a tray activation; the menu is then left with
  // the given keys.
  QStringList TrayMenu(QSystemTrayIcon::ActivationReason reason, std::vector<Qt::Key> keys) {
    QStringList captions;
    bool done = false;
    WhenReady([] { return OpenMenu() != nullptr; },
              [&] {
                // A greyed item is marked "~".
                for (QAction* a : OpenMenu()->actions())
                  captions << (a->isEnabled() ? "" : "~") + a->text();
                for (Qt::Key k : keys) QTest::keyClick(OpenMenu(), k);
                done = true;
              });
    emit Tray()->activated(reason);
    EXPECT_TRUE(Until([&] { return done && OpenMenu() == nullptr; }));
    return captions;
  }

  rules::TempFolder folder;
  headless::FakeSystem sys;
  std::unique_ptr<Program> program;
  QStringList startBoxes;
  bool answering = false;
  // The answering polls go with the test: one left for its next timeout would record a later
  // test's boxes in this one's freed list.
  QObject polls;
};

const QString kNoTrayBox = QString("Vaskor|") + QString::fromUtf8(kNoTray);

TEST_F(QtProgramTest, StartUpShowsTheCornerButtonAndAddsTheTrayIcon) {
  ASSERT_TRUE(program->eForm.IsOpen());
  QWidget* corner = Q(program->eForm).widget();
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  EXPECT_TRUE(corner->isVisible());
  EXPECT_EQ(corner->geometry(), QRect(screenWidth - 16, 0, 16, 14));  // flush top right
  EXPECT_TRUE(corner->windowFlags().testFlag(Qt::FramelessWindowHint));
  const QImage picture = Q(program->eForm).control("ExitPic")->grab().toImage();
  const pixels::Image& expected = pixels::CornerButton();
  ASSERT_EQ(picture.size(), QSize(16, 14));
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(picture.pixel(x, y) & 0xFFFFFFu, expected.Rgb(x, y)) << x << "," << y;
  }

  EXPECT_FALSE(Q(program->menuForm).widget()->isVisible());  // never shown
  // No tray here: the icon is made all the same, to come when a tray host does, and the user
  // is told once.
  ASSERT_NE(Tray(), nullptr);
  EXPECT_EQ(Tray()->toolTip(), "Vaskie");
  EXPECT_TRUE(Tray()->isVisible());
  EXPECT_EQ(ApiResult, 0);
  EXPECT_EQ(startBoxes, QStringList{kNoTrayBox});
}

// Without a tray the corner button is the only way to the menu and to the exit: it comes
// even when the settings hide it.
TEST_F(QtProgramTest, WithoutATrayTheCornerButtonComesEvenWhenHidden) {
  Start("[ExitButton]\r\nVisible=0\r\n");
  EXPECT_EQ(startBoxes, QStringList{kNoTrayBox});
  ASSERT_TRUE(program->eForm.IsOpen());
  EXPECT_TRUE(Q(program->eForm).widget()->isVisible());
  ASSERT_NE(Tray(), nullptr);
}

TEST_F(QtProgramTest, RightPressPopsTheMainMenuAndLeftPressTheShutdownItems) {
  const QStringList main = TrayMenu(QSystemTrayIcon::Context, {Qt::Key_Escape});
  EXPECT_EQ(main, (QStringList{"Windowsの終了", "時間で終了", "時間後の終了", "", "About.", "設定",
                               "常駐終了"}));
  EXPECT_TRUE(sys.exitCalls.empty());

  // Down twice: the second item, "強制終了".
  const QStringList shutdown =
      TrayMenu(QSystemTrayIcon::Trigger, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  EXPECT_EQ(shutdown,
            (QStringList{"通常終了", "強制終了", "再起動", "", "~スリープ", "~休止状態"}));
  ASSERT_EQ(sys.exitCalls.size(), 1u);
  EXPECT_EQ(sys.exitCalls[0].request, platform::PowerRequest::ForcedShutdown);
}

TEST_F(QtProgramTest, TheKeysPassOverAGreyedSleepItem) {
  sys.SetCanSleep(platform::SleepKind::Sleep, true);
  // Up from the top wraps to the last item that can be chosen: スリープ, not 休止状態.
  const QStringList items = TrayMenu(QSystemTrayIcon::Trigger, {Qt::Key_Up, Qt::Key_Return});
  EXPECT_EQ(items, (QStringList{"通常終了", "強制終了", "再起動", "", "スリープ", "~休止状態"}));
  ASSERT_EQ(sys.sleepCalls.size(), 1u);
  EXPECT_EQ(sys.sleepCalls[0].kind, platform::SleepKind::Sleep);
  EXPECT_TRUE(sys.exitCalls.empty());
}

TEST_F(QtProgramTest, AboutStandsAtItsDesignPlaceAndEscClosesIt) {
  ASSERT_TRUE(program->menuForm.RunCommand("about"));
  ASSERT_TRUE(program->about.IsOpen());
  QWidget* about = Q(program->about).widget();
  about->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(about));
  EXPECT_EQ(about->windowTitle(), QString::fromUtf8("Vaskorのﾊﾞｰｼﾞｮﾝ情報"));
  EXPECT_EQ(about->geometry().topLeft(), QPoint(2340 / Tpp(), 1935 / Tpp()));
  EXPECT_EQ(about->size(), QSize(5730 / Tpp(), 3555 / Tpp()));
  EXPECT_EQ(QApplication::focusWidget(), Q(program->about).control("cmdOK"));
  QTest::keyClick(Q(program->about).control("lblTitle"), Qt::Key_Escape);
  EXPECT_FALSE(program->about.IsOpen());
}

TEST_F(QtProgramTest, ExitAsksTheCountdownsQuestionAndItsAnswerDecides) {
  ASSERT_TRUE(program->menuForm.RunCommand("MnuTimeExit_3"));
  ASSERT_TRUE(program->timerFrm.IsOpen());
  QWidget* countdown = Q(program->timerFrm).widget();
  EXPECT_TRUE(countdown->isMinimized());
  EXPECT_EQ(countdown->windowTitle(), QString::fromUtf8("00:03:00 - 残り時間 - "));
  EXPECT_TRUE(Q(program->timerFrm).TimerRunning("TimerRepaint"));

  // No: the countdown goes on, and so does the program.
  QString question;
  WhenReady([] { return ShownBox(); },
            [&] {
              auto* box = ShownBox();
              question = box->text();
              box->button(QMessageBox::No)->click();
            });
  ASSERT_TRUE(program->menuForm.RunCommand("MnuExit"));
  EXPECT_EQ(question, QString::fromUtf8("タイマーを停止してもよろしいのですか？"));
  EXPECT_FALSE(program->countdown.Stopped());
  EXPECT_TRUE(program->timerFrm.IsOpen());
  EXPECT_NE(kit.TrayIcon(TrayIconData.hWnd, 1), nullptr);

  // Yes: everything closes.
  question.clear();
  WhenReady([] { return ShownBox(); },
            [&] {
              auto* box = ShownBox();
              question = box->text();
              box->button(QMessageBox::Yes)->click();
            });
  ASSERT_TRUE(program->menuForm.RunCommand("MnuExit"));
  EXPECT_EQ(question, QString::fromUtf8("タイマーを停止してもよろしいのですか？"));
  EXPECT_TRUE(program->countdown.Stopped());
  EXPECT_EQ(kit.LiveWindowCount(), 0);
  EXPECT_EQ(kit.TrayIcon(TrayIconData.hWnd, 1), nullptr);
  EXPECT_TRUE(sys.exitCalls.empty());
}

}  // namespace
}  // namespace vaskor::testing
