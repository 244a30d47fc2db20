// The Qt backend's own rules: window flags, message box buttons and their texts, tray
// activations, mouse buttons (the shared arithmetic is tests/platform/forms_rules_test.cpp); and
// the Linux services' shutdown plans for logind.
#include <gtest/gtest.h>

#include "platform/linux/system_linux.h"
#include "platform/qt/forms_qt.h"

namespace vaskor::qt {
namespace {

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

// Only the tool window that stands for a window with a taskbar entry is listed as an ordinary
// one; the corner button and the dialogs stay out of the taskbar.
TEST(QtRules, OnlyATaskbarWindowThatOpensByItselfIsAListedToolWindow) {
  const struct {
    forms::Border border;
    bool taskbar, activate, listed;
  } cases[] = {
      {forms::Border::FixedSingle, true, false, true},  // the confirmation
      {forms::Border::FixedDialog, true, false, true},
      {forms::Border::FixedSingle, true, true, false},   // the countdown
      {forms::Border::FixedDialog, false, true, false},  // the dialogs
      {forms::Border::FixedDialog, false, false, false},
      {forms::Border::None, false, true, false},  // the corner button
      {forms::Border::None, true, false, false},
  };
  for (const auto& c : cases) {
    forms::WindowDesign d;
    d.border = c.border;
    d.showInTaskbar = c.taskbar;
    d.activateOnShow = c.activate;
    SCOPED_TRACE(::testing::Message() << int(c.border) << c.taskbar << c.activate);
    EXPECT_EQ(ListedToolWindow(d), c.listed);
    if (c.listed) {
      EXPECT_EQ(WindowFlagsFor(d) & Qt::WindowType_Mask, Qt::Tool);
    }
  }
}

TEST(QtRules, EveryAnswerHasItsButtonAndTheJapaneseWindowsText) {
  const struct {
    int answer;
    QMessageBox::StandardButton button;
    const char* text;
  } cases[] = {
      {forms::kIdYes, QMessageBox::Yes, "はい(&Y)"},
      {forms::kIdNo, QMessageBox::No, "いいえ(&N)"},
      {forms::kIdOk, QMessageBox::Ok, "OK"},
      {forms::kIdCancel, QMessageBox::Cancel, "キャンセル"},
      {3, QMessageBox::Abort, "中止(&A)"},
      {4, QMessageBox::Retry, "再試行(&R)"},
      {5, QMessageBox::Ignore, "無視(&I)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(StandardButtonFor(c.answer), c.button);
    EXPECT_EQ(MessageBoxAnswer(c.button), c.answer);
    EXPECT_EQ(BoxButtonText(c.answer), QString::fromUtf8(c.text));
  }
  // A box closed without one of its buttons.
  EXPECT_EQ(MessageBoxAnswer(QMessageBox::NoButton), forms::kIdCancel);
  EXPECT_EQ(StandardButtonFor(0), QMessageBox::NoButton);
}

TEST(QtRules, EveryStylesButtonsAreQtButtons) {
  // Each style word the shared rule reads gives buttons that Qt has, with a default among them.
  for (unsigned style : {0x0u, 0x1u, 0x2u, 0x3u, 0x4u, 0x5u, 0x1024u, 0x104u, 0x203u}) {
    SCOPED_TRACE(style);
    const forms::BoxSpec spec = forms::BoxSpecFor(style);
    for (int answer : spec.answers) EXPECT_NE(StandardButtonFor(answer), QMessageBox::NoButton);
    EXPECT_NE(StandardButtonFor(spec.defaultAnswer), QMessageBox::NoButton);
  }
  EXPECT_EQ(BoxIconFor(forms::BoxIcon::Question), QMessageBox::Question);
  EXPECT_EQ(BoxIconFor(forms::BoxIcon::Warning), QMessageBox::Warning);
  EXPECT_EQ(BoxIconFor(forms::BoxIcon::Error), QMessageBox::Critical);
  EXPECT_EQ(BoxIconFor(forms::BoxIcon::Information), QMessageBox::Information);
  EXPECT_EQ(BoxIconFor(forms::BoxIcon::None), QMessageBox::NoIcon);
}

TEST(QtRules, TrayActivationsAreWhatTheUserDidOnTheIcon) {
  using forms::TrayAction;
  using forms::TrayButton;
  using forms::TrayEvent;
  EXPECT_EQ(TrayEventOf(QSystemTrayIcon::Trigger), (TrayEvent{TrayButton::Left, TrayAction::Press}));
  EXPECT_EQ(TrayEventOf(QSystemTrayIcon::Context),
            (TrayEvent{TrayButton::Right, TrayAction::Press}));
  EXPECT_EQ(TrayEventOf(QSystemTrayIcon::DoubleClick),
            (TrayEvent{TrayButton::Left, TrayAction::DoubleClick}));
  EXPECT_EQ(TrayEventOf(QSystemTrayIcon::MiddleClick),
            (TrayEvent{TrayButton::Middle, TrayAction::Press}));
  EXPECT_EQ(TrayEventOf(QSystemTrayIcon::Unknown), std::nullopt);
  EXPECT_EQ(MouseButtonValue(Qt::LeftButton), forms::kLeftButton);
  EXPECT_EQ(MouseButtonValue(Qt::RightButton), forms::kRightButton);
  EXPECT_EQ(MouseButtonValue(Qt::MiddleButton), forms::kMiddleButton);
  EXPECT_EQ(MouseButtonValue(Qt::BackButton), 0);
}

// --- logind plans ---------------------------------------------------------------------------

const char* const kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
const char* const kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

using platform::PowerRequest;

TEST(LogindPlan, EachRequestHasItsMethodsAndInhibitorChoice) {
  using P = std::vector<LogindCall>;
  const P ordinary{{"PowerOffWithFlags", true, kLogindRootCheckInhibitors, true},
                   {"PowerOff", false, 0, true}};
  const P forced{{"PowerOffWithFlags", true, kLogindSkipInhibitors, true},
                 {"PowerOffWithFlags", true, 0, true},
                 {"PowerOff", false, 0, true}};
  const P reboot{{"RebootWithFlags", true, kLogindRootCheckInhibitors, true},
                 {"Reboot", false, 0, true}};
  EXPECT_EQ(LogindPlan(PowerRequest::Shutdown), ordinary);
  EXPECT_EQ(LogindPlan(PowerRequest::ForcedShutdown), forced);
  EXPECT_EQ(LogindPlan(PowerRequest::Restart), reboot);
  EXPECT_EQ(LogindPlan(PowerRequest::Sleep), (P{{"Suspend", false, 0, true}}));
  EXPECT_EQ(LogindPlan(PowerRequest::Hibernate), (P{{"Hibernate", false, 0, true}}));
}

TEST(LogindPlan, OnlyCallsThatWereNotUnderstoodAreRetried) {
  const auto forced = LogindPlan(PowerRequest::ForcedShutdown);
  const auto ordinary = LogindPlan(PowerRequest::Shutdown);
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
