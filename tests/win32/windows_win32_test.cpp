// The Win32 forms toolkit under Wine, driven in-process with its small test design: window
// styles and sizes, the mouse and the tray callback in twips, close origins and the session's
// end.
#include "forms_fixture_win32.h"

namespace vaskor::win32 {
namespace {

TEST_F(Win32Forms, WindowStylesAndClientSizeFollowTheDesign) {
  struct Case {
    forms::Border border;
    bool minButton, showInTaskbar;
    DWORD wanted, unwanted;
  };
  const Case cases[] = {
      {forms::Border::FixedSingle, true, true, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
       WS_THICKFRAME | WS_MAXIMIZEBOX | WS_POPUP},
      {forms::Border::FixedDialog, false, false, WS_CAPTION | WS_SYSMENU | WS_DLGFRAME,
       WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
      // The system menu style makes Wine hand the window to the window manager.
      {forms::Border::None, false, false, WS_POPUP | WS_SYSMENU, WS_CAPTION | WS_THICKFRAME},
  };
  for (const Case& c : cases) {
    forms::WindowDesign d{.name = "W",
                          .caption = "W",
                          .border = c.border,
                          .minButton = c.minButton,
                          .showInTaskbar = c.showInTaskbar,
                          .clientWidth = 2160,
                          .clientHeight = 480,
                          .clientPosition = forms::Point{2340, 1935}};
    Open w = Make(d);
    const DWORD style = GetWindowLongW(w.hwnd(), GWL_STYLE);
    const DWORD exStyle = GetWindowLongW(w.hwnd(), GWL_EXSTYLE);
    EXPECT_EQ(style & c.wanted, c.wanted) << static_cast<int>(c.border);
    EXPECT_EQ(style & c.unwanted, 0u) << static_cast<int>(c.border);
    EXPECT_EQ((exStyle & WS_EX_DLGMODALFRAME) != 0, c.border == forms::Border::FixedDialog);
    // A taskbar button: unowned, or marked as an application window; never a tool window.
    const bool taskbar =
        ((GetWindow(w.hwnd(), GW_OWNER) == nullptr) || (exStyle & WS_EX_APPWINDOW)) &&
        !(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_EQ(taskbar, c.showInTaskbar);
    // Keeps the caption of its border kind; a window without one is a tool window.
    EXPECT_EQ((exStyle & WS_EX_TOOLWINDOW) != 0, c.border == forms::Border::None);
    RECT client{};
    GetClientRect(w.hwnd(), &client);
    EXPECT_EQ(client.right, forms::TwipsToPixelSize(2160, Tpp()));
    EXPECT_EQ(client.bottom, forms::TwipsToPixelSize(480, kit.TwipsPerPixelY()));
    POINT origin{0, 0};
    ClientToScreen(w.hwnd(), &origin);
    EXPECT_EQ(origin.x, 2340 / Tpp());
    EXPECT_EQ(origin.y, 1935 / kit.TwipsPerPixelY());
    EXPECT_FALSE(IsWindowVisible(w.hwnd()));  // created hidden
  }
}

TEST_F(Win32Forms, StartMinimizedShowsMinimizedAndKeepsTheNormalRect) {
  forms::WindowDesign d{.name = "Min",
                        .caption = "00:03:00 - 残り時間 - ",
                        .minButton = true,
                        .startMinimized = true,
                        .clientWidth = 2160,
                        .clientHeight = 480,
                        .icon = forms::WindowIcon::Program};
  Open w = Make(d);
  w.window->Move(3000, 4500);
  const forms::Rect before = w.window->OuterRect();
  w.window->Show();
  EXPECT_TRUE(IsWindowVisible(w.hwnd()));
  EXPECT_TRUE(IsIconic(w.hwnd()));
  EXPECT_EQ(w.window->Caption(), "00:03:00 - 残り時間 - ");
  const forms::Rect after = w.window->OuterRect();
  EXPECT_EQ(after.left, 3000);
  EXPECT_EQ(after.top, 4500);
  EXPECT_EQ(after.width, before.width);
  // Moving while minimized moves the normal rect, which a restore then shows.
  w.window->Move(1500, 1500);
  w.window->Show();  // a shown, minimized window stays minimized
  EXPECT_TRUE(IsIconic(w.hwnd()));
  ShowWindow(w.hwnd(), SW_RESTORE);
  RECT r{};
  GetWindowRect(w.hwnd(), &r);
  EXPECT_EQ(r.left, 1500 / Tpp());
  EXPECT_EQ(r.top, 1500 / kit.TwipsPerPixelY());
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(w.hwnd(), WM_GETICON, ICON_BIG, 0)),
            reinterpret_cast<HICON>(static_cast<std::uintptr_t>(w.window->IconHandle())));
}

TEST_F(Win32Forms, MouseArrivesInTwipsAndTheTrayCallbackAsWhatTheUserDid) {
  Open w = Make(TestDialog());
  HWND label = w.native().ControlHandle("Hint");
  SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
  SendMessageW(w.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20));
  // The tray's callback: message 519 with the mouse message in the low word of lParam.
  SendMessageW(w.hwnd(), forms::kWmMButtonDown, 1, forms::kWmRButtonDown);
  SendMessageW(w.hwnd(), forms::kWmMButtonDown, 1, forms::kWmLButtonDown);
  HWND pic = w.native().ControlHandle("Pic");
  SendMessageW(pic, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(pic, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  SendMessageW(pic, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1));
  SendMessageW(pic, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(pic, WM_LBUTTONUP, 0, MAKELPARAM(200, 2));  // released outside: no click
  const int t = Tpp(), ty = kit.TwipsPerPixelY();
  auto at = [](const std::string& c, int b, int x, int y) {
    return c + " " + std::to_string(b) + " " + std::to_string(x) + " " + std::to_string(y);
  };
  EXPECT_EQ(w.events->mouse,
            (std::vector<std::string>{
                at("Hint", 1, 3 * t, 4 * ty), at("", 2, 10 * t, 20 * ty),
                at("Pic", 1, 2 * t, 2 * ty), at("Pic", 2, t, ty), at("Pic", 1, 2 * t, 2 * ty)}));
  EXPECT_EQ(w.events->trays,
            (std::vector<forms::TrayEvent>{
                {forms::TrayButton::Right, forms::TrayAction::Press},
                {forms::TrayButton::Left, forms::TrayAction::Press}}));
  EXPECT_EQ(w.events->clicks, (std::vector<std::string>{"Hint", "Pic"}));
}

// Closing ------------------------------------------------------------------------------------

TEST_F(Win32Forms, CloseOriginsFromTheSystemsMessages) {
  struct Case {
    UINT msg;
    WPARAM wParam;
    int origin;
  };
  const Case cases[] = {
      {WM_SYSCOMMAND, SC_CLOSE, forms::kCloseUser},  // close box, control menu, Alt+F4
      {WM_CLOSE, 0, forms::kCloseTaskManager},       // another program's WM_CLOSE
  };
  for (const Case& c : cases) {
    Open w = Make(TestDialog());
    w.events->refuseClose = true;
    SendMessageW(w.hwnd(), c.msg, c.wParam, 0);
    EXPECT_EQ(w.events->closes, std::vector<int>{c.origin});
    EXPECT_TRUE(IsWindow(w.hwnd())) << "a refused close leaves the window";
    w.events->refuseClose = false;
    const HWND hwnd = w.hwnd();
    SendMessageW(hwnd, c.msg, c.wParam, 0);
    EXPECT_EQ(w.events->closes, (std::vector<int>{c.origin, c.origin}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(w.window->Handle(), 0u);
  }
  // Alt+F4 goes the way of the close box.
  Open w = Make(TestDialog());
  w.events->refuseClose = true;
  SendMessageW(w.hwnd(), WM_SYSKEYDOWN, VK_F4, 1 << 29);
  kit.ProcessPending();
  EXPECT_EQ(w.events->closes, std::vector<int>{forms::kCloseUser});
}

TEST_F(Win32Forms, SessionEndClosesEveryWindowBeforeItReturns) {
  Open a = Make(TestDialog());
  Open hidden = Make(forms::WindowDesign{.name = "Menu", .caption = "Menu", .neverShown = true});
  const HWND ha = a.hwnd(), hh = hidden.hwnd();
  EXPECT_EQ(SendMessageW(ha, WM_QUERYENDSESSION, 0, 0), TRUE);
  kit.ProcessPending();
  EXPECT_TRUE(a.events->closes.empty()) << "the query itself closes nothing";
  SendMessageW(ha, WM_ENDSESSION, FALSE, 0);  // the end was called off
  kit.ProcessPending();
  EXPECT_TRUE(a.events->closes.empty());
  // The process may be ended as soon as the message returns: every close has run by then,
  // without a message loop in between.
  hidden.events->refuseClose = true;
  EXPECT_EQ(SendMessageW(ha, WM_ENDSESSION, TRUE, 0), 0);
  EXPECT_EQ(a.events->closes, std::vector<int>{forms::kCloseSession});
  EXPECT_EQ(hidden.events->closes, std::vector<int>{forms::kCloseSession});
  EXPECT_FALSE(IsWindow(ha));
  // Every window gets the message; each is asked once.
  SendMessageW(hh, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(hidden.events->closes, std::vector<int>{forms::kCloseSession});
  EXPECT_TRUE(IsWindow(hh)) << "its handler refused";
  hidden.window->Destroy();
  EXPECT_EQ(kit.LiveWindowCount(), 0);
}

TEST_F(Win32Forms, ResumesFromSleepReachTheSystemsCount) {
  Open w = Make(TestDialog());
  Win32System system;
  struct Case {
    WPARAM event;
    unsigned counted;
  };
  const Case cases[] = {
      {PBT_APMSUSPEND, 0},           {PBT_APMRESUMEAUTOMATIC, 1}, {PBT_APMRESUMESUSPEND, 1},
      {PBT_APMPOWERSTATUSCHANGE, 0}, {PBT_POWERSETTINGCHANGE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    const unsigned before = system.Resumes();
    ASSERT_TRUE(PostMessageW(w.hwnd(), WM_POWERBROADCAST, c.event, 0));
    kit.ProcessPending();
    EXPECT_EQ(system.Resumes() - before, c.counted);
    EXPECT_EQ(SendMessageW(w.hwnd(), WM_POWERBROADCAST, c.event, 0), TRUE);
    EXPECT_EQ(system.Resumes() - before, 2 * c.counted);
  }
}

}  // namespace
}  // namespace vaskor::win32
