// The Qt backend's pure rules: twips and pixels, second-aligned timing, window flags, message
// box styles and answers, tray activations, mouse buttons; and the Linux services' shutdown
// plans for logind.
#include <gtest/gtest.h>

#include "platform/qt/forms_qt.h"
#include "platform/qt/system_qt.h"

namespace vaskor::qt {
namespace {

TEST(QtRules, TwipsPerPixelFollowsTheLogicalDpi) {
  EXPECT_EQ(TwipsPerPixelForDpi(96), 15);
  EXPECT_EQ(TwipsPerPixelForDpi(120), 12);
  EXPECT_EQ(TwipsPerPixelForDpi(144), 10);
  EXPECT_EQ(TwipsPerPixelForDpi(72), 20);
  EXPECT_EQ(TwipsPerPixelForDpi(97.5), 15);  // rounded, not truncated
  EXPECT_EQ(TwipsPerPixelForDpi(0), 15);     // a screen that reports nothing
  EXPECT_EQ(TwipsPerPixelForDpi(5000), 1);
}

TEST(QtRules, PositionsTruncateAndSizesRound) {
  EXPECT_EQ(TwipsToPixelPosition(1678, 15), 111);
  EXPECT_EQ(TwipsToPixelPosition(1680, 15), 112);
  EXPECT_EQ(TwipsToPixelPosition(-1, 15), -1);  // towards minus infinity
  EXPECT_EQ(TwipsToPixelSize(4215, 15), 281);
  EXPECT_EQ(TwipsToPixelSize(255, 15), 17);
  EXPECT_EQ(TwipsToPixelSize(1937, 15), 129);  // 129.13
  EXPECT_EQ(TwipsToPixelSize(1943, 15), 130);  // 129.53
}

TEST(QtRules, SecondAlignedTimerFiresJustAfterTheNextBoundary) {
  struct Case {
    int msIntoSecond, delay;
    bool early;
  };
  const Case cases[] = {
      {0, 1000 + kSecondAlignedSlackMs, false},
      {kSecondAlignedSlackMs, 1000, false},  // the usual tick re-arms for a full second
      {500, 500 + kSecondAlignedSlackMs, false},
      {kEarlyTickMs - 1, 1000 - kEarlyTickMs + 1 + kSecondAlignedSlackMs, false},
      {kEarlyTickMs, 1000 - kEarlyTickMs + kSecondAlignedSlackMs, true},
      {999, 1 + kSecondAlignedSlackMs, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msIntoSecond);
    const int delay = SecondAlignedDelayMs(c.msIntoSecond);
    EXPECT_EQ(delay, c.delay);
    // Wherever it was armed, it fires slack milliseconds into a second.
    EXPECT_EQ((c.msIntoSecond + delay) % 1000, kSecondAlignedSlackMs);
    EXPECT_EQ(SecondAlignedTickIsEarly(c.msIntoSecond), c.early);
  }
}

TEST(QtRules, WindowFlagsFollowBorderBoxesAndTaskbar) {
  auto flags = [](forms::Border border, bool min, bool taskbar) {
    forms::WindowDesign d;
    d.border = border;
    d.minButton = min;
    d.showInTaskbar = taskbar;
    return WindowFlagsFor(d);
  };
  // The corner button: no frame, no taskbar button.
  const Qt::WindowFlags corner = flags(forms::Border::None, false, false);
  EXPECT_TRUE(corner.testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(corner & Qt::WindowType_Mask, Qt::Tool);

  // The countdown: a normal window with a minimize box and no maximize box.
  const Qt::WindowFlags countdown = flags(forms::Border::FixedSingle, true, true);
  EXPECT_EQ(countdown & Qt::WindowType_Mask, Qt::Window);
  EXPECT_TRUE(countdown.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(countdown.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(countdown.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(countdown.testFlag(Qt::FramelessWindowHint));

  // The dialogs: the close box only, out of the taskbar.
  const Qt::WindowFlags dialog = flags(forms::Border::FixedDialog, false, false);
  EXPECT_EQ(dialog & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(dialog.testFlag(Qt::CustomizeWindowHint));
  EXPECT_TRUE(dialog.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(dialog.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(dialog.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(dialog.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(dialog.testFlag(Qt::WindowMaximizeButtonHint));

  // The confirmation opens by itself: a kind of window whose showing leaves an open menu
  // open, framed, with its title and close box.
  forms::WindowDesign confirmation;
  confirmation.border = forms::Border::FixedDialog;
  confirmation.activateOnShow = false;
  const Qt::WindowFlags byItself = WindowFlagsFor(confirmation);
  EXPECT_EQ(byItself & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(byItself.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(byItself.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(byItself.testFlag(Qt::FramelessWindowHint));
}

TEST(QtRules, MessageBoxStylesMapToButtonsDefaultAndIcon) {
  using B = QMessageBox::StandardButton;
  struct Case {
    unsigned style;
    QMessageBox::StandardButtons buttons;
    B defaultButton;
    QMessageBox::Icon icon;
    bool onTop;
  };
  const Case cases[] = {
      // The stop question: MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL.
      {0x1024, B::Yes | B::No, B::Yes, QMessageBox::Question, true},
      // The About failure: MB_OK, no icon.
      {forms::kMbOk, B::Ok, B::Ok, QMessageBox::NoIcon, false},
      {forms::kMbYesNo | forms::kMbIconWarning, B::Yes | B::No, B::Yes, QMessageBox::Warning,
       false},
      {forms::kMbYesNo | 0x100, B::Yes | B::No, B::No, QMessageBox::NoIcon, false},
      {0x1, B::Ok | B::Cancel, B::Ok, QMessageBox::NoIcon, false},
      {0x3 | 0x200, B::Yes | B::No | B::Cancel, B::Cancel, QMessageBox::NoIcon, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const MessageBoxLayout layout = MessageBoxLayoutFor(c.style);
    EXPECT_EQ(layout.buttons, c.buttons);
    EXPECT_EQ(layout.defaultButton, c.defaultButton);
    EXPECT_EQ(layout.icon, c.icon);
    EXPECT_EQ(layout.stayOnTop, c.onTop);
  }
  EXPECT_EQ(MessageBoxAnswer(QMessageBox::Yes), forms::kIdYes);
  EXPECT_EQ(MessageBoxAnswer(QMessageBox::No), forms::kIdNo);
  EXPECT_EQ(MessageBoxAnswer(QMessageBox::Ok), forms::kIdOk);
  EXPECT_EQ(MessageBoxAnswer(QMessageBox::Cancel), forms::kIdCancel);
  EXPECT_EQ(MessageBoxAnswer(QMessageBox::NoButton), forms::kIdCancel);
}

TEST(QtRules, TrayActivationsAreTheShellsMouseMessages) {
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::Trigger), 513);
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::Context), 516);
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::DoubleClick), 515);
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::MiddleClick), 519);
  EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::Unknown), 0);
  EXPECT_EQ(MouseButtonValue(Qt::LeftButton), forms::kLeftButton);
  EXPECT_EQ(MouseButtonValue(Qt::RightButton), forms::kRightButton);
  EXPECT_EQ(MouseButtonValue(Qt::MiddleButton), forms::kMiddleButton);
  EXPECT_EQ(MouseButtonValue(Qt::BackButton), 0);
}

// --- logind plans ---------------------------------------------------------------------------

const char* const kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
const char* const kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

TEST(LogindPlan, EachFlagWordHasItsMethodsAndInhibitorChoice) {
  using P = std::vector<LogindCall>;
  const P ordinary{{"PowerOffWithFlags", true, kLogindRootCheckInhibitors, true},
                   {"PowerOff", false, 0, true}};
  const P forced{{"PowerOffWithFlags", true, kLogindSkipInhibitors, true},
                 {"PowerOffWithFlags", true, 0, true},
                 {"PowerOff", false, 0, true}};
  const P reboot{{"RebootWithFlags", true, kLogindRootCheckInhibitors, true},
                 {"Reboot", false, 0, true}};
  EXPECT_EQ(LogindPlan(1), ordinary);
  EXPECT_EQ(LogindPlan(5), forced);
  EXPECT_EQ(LogindPlan(2), reboot);
  EXPECT_EQ(LogindPlan(8), ordinary);       // EWX_POWEROFF
  EXPECT_EQ(LogindPlan(1 | 0x10), forced);  // EWX_FORCEIFHUNG
  EXPECT_EQ(LogindPlan(2 | 4).front().flags, kLogindSkipInhibitors);
  EXPECT_EQ(LogindPlan(2 | 4).front().method, "RebootWithFlags");
  EXPECT_TRUE(LogindPlan(0).empty());  // a log-off is no shutdown
  EXPECT_TRUE(LogindPlan(4).empty());
}

TEST(LogindPlan, OnlyCallsThatWereNotUnderstoodAreRetried) {
  const auto forced = LogindPlan(5);
  const auto ordinary = LogindPlan(1);
  // A logind without the skip flag: the forced request again without it.
  EXPECT_EQ(NextLogindCall(forced, 0, kInvalidArgs), 1u);
  // A logind without the flag methods: straight to the plain method.
  EXPECT_EQ(NextLogindCall(forced, 0, kUnknownMethod), 2u);
  EXPECT_EQ(NextLogindCall(forced, 1, kUnknownMethod), 2u);
  EXPECT_EQ(NextLogindCall(ordinary, 0, kUnknownMethod), 1u);
  // The root check is the point of an ordinary request: never dropped for a plainer call.
  EXPECT_EQ(NextLogindCall(ordinary, 0, kInvalidArgs), ordinary.size());
  // A request that already had no flags is not sent once more.
  EXPECT_EQ(NextLogindCall(forced, 1, kInvalidArgs), forced.size());
  // Refusals are the system's answer.
  for (const char* refusal :
       {"org.freedesktop.DBus.Error.AccessDenied", "org.freedesktop.login1.BlockedByInhibitorLock",
        "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"}) {
    EXPECT_EQ(NextLogindCall(forced, 0, refusal), forced.size()) << refusal;
  }
  EXPECT_EQ(NextLogindCall(forced, 2, kUnknownMethod), forced.size());
  EXPECT_EQ(NextLogindCall(forced, 7, kUnknownMethod), forced.size());
}

TEST(LogindPlan, CallsGoToTheManagerWithTheirArgumentTypeAndMayAsk) {
  const QDBusMessage flagged = LogindMessage({"PowerOffWithFlags", true, 16, true});
  EXPECT_EQ(flagged.service(), "org.freedesktop.login1");
  EXPECT_EQ(flagged.path(), "/org/freedesktop/login1");
  EXPECT_EQ(flagged.interface(), "org.freedesktop.login1.Manager");
  EXPECT_EQ(flagged.member(), "PowerOffWithFlags");
  ASSERT_EQ(flagged.arguments().size(), 1);
  EXPECT_EQ(flagged.arguments()[0].metaType(), QMetaType::fromType<qulonglong>());  // "t"
  EXPECT_EQ(flagged.arguments()[0].toULongLong(), 16u);
  EXPECT_TRUE(flagged.isInteractiveAuthorizationAllowed());

  const QDBusMessage plain = LogindMessage({"Reboot", false, 0, true});
  EXPECT_EQ(plain.member(), "Reboot");
  ASSERT_EQ(plain.arguments().size(), 1);
  EXPECT_EQ(plain.arguments()[0].metaType(), QMetaType::fromType<bool>());  // "b"
  EXPECT_TRUE(plain.arguments()[0].toBool());
  EXPECT_TRUE(plain.isInteractiveAuthorizationAllowed());
}

TEST(LinuxPaths, DirectoryOfPath) {
  EXPECT_EQ(DirectoryOfPath("/opt/vaskor/vaskor"), "/opt/vaskor");
  EXPECT_EQ(DirectoryOfPath("/vaskor"), "/");
  EXPECT_EQ(DirectoryOfPath("/a b/c d/vaskor"), "/a b/c d");
  EXPECT_EQ(DirectoryOfPath("vaskor"), "");
}

}  // namespace
}  // namespace vaskor::qt
