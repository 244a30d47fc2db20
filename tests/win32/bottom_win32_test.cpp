// The corner window at the bottom of the stack under Wine: below a maximized window after its
// pop-up, shown only where nothing covers it, taking no covered press.
#include "forms_fixture_win32.h"

namespace vaskor::win32 {
namespace {

TEST_F(Win32Forms, CornerWindowGoesBelowAMaximizedWindowAfterItsPopup) {
  Open big = Make(forms::WindowDesign{.name = "Big",
                                      .caption = "Big",
                                      .maxButton = true,
                                      .clientWidth = 3000,
                                      .clientHeight = 3000});
  big.window->Show();
  // Over the whole screen, as a maximized window lies (the window manager here keeps a fixed
  // border window from being maximized).
  SetWindowPos(big.hwnd(), nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER);
  const int tppY = kit.TwipsPerPixelY();
  forms::WindowDesign cornerDesign{
      .name = "EForm",
      .caption = "Form1",
      .border = forms::Border::None,
      .showInTaskbar = false,
      .clientWidth = 16 * Tpp(),
      .clientHeight = 14 * tppY,
      .clientPosition = forms::Point{kit.ScreenWidth() - 16 * Tpp(), 0}};
  Open corner = Make(cornerDesign);
  corner.window->Show();
  kit.ProcessPending();
  // The stacking order as the system keeps it (Wine's WindowFromPoint here does not follow
  // it between the windows of one process).
  auto cornerBelowBig = [&] {
    kit.ProcessPending();
    for (HWND h = GetWindow(big.hwnd(), GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h == corner.hwnd()) return true;
    }
    return false;
  };
  ASSERT_EQ(corner.window->SendToBottom(), 1);
  EXPECT_TRUE(cornerBelowBig());
  const forms::MenuItem menu{"Main", "Main", {{"Exit", "常駐終了", {}}}};
  Driver driver([&] {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return false;
    PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  });
  EXPECT_EQ(kit.PopupMenu(*corner.window, menu), "");
  // The pop-up made its owner the foreground window, which Windows raises to the top (Wine
  // leaves its place in the list alone; it is put there as Windows would).
  ASSERT_EQ(GetForegroundWindow(), corner.hwnd());
  BringWindowToTop(corner.hwnd());
  ASSERT_FALSE(cornerBelowBig());
  ASSERT_EQ(corner.window->SendToBottom(), 1);
  EXPECT_TRUE(cornerBelowBig()) << "the maximized window's close box is above it again";
  // Once at the bottom, a change of place that takes no activation keeps it there: Wine
  // lowers no X window once it is mapped, so the window must not be taken up at all.
  SetWindowPos(corner.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(cornerBelowBig()) << "raised above the maximized window's close box";
  // Still without a taskbar button: a tool window, not marked as an application window, and
  // without an owner, which no window can lie below.
  const LONG exStyle = GetWindowLongW(corner.hwnd(), GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(corner.hwnd(), GW_OWNER), nullptr);
}

// Under Wine the window manager stacks the windows, above every other window it maps one that
// is shown, and never lowers it again: a window sent to the bottom stays unmapped while another
// window lies over it, and a press on it where another covers it is not its own.
TEST_F(Win32Forms, BottomWindowShowsOnlyWhereNothingCoversItAndTakesNoCoveredPress) {
  const int tppY = kit.TwipsPerPixelY();
  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  Open big = Make(forms::WindowDesign{
      .name = "Big", .caption = "Big", .clientWidth = 3000, .clientHeight = 3000});
  big.window->Show();
  auto place = [&](bool overCorner) {
    SetWindowPos(big.hwnd(), nullptr, overCorner ? screenW - 300 : 0, overCorner ? 0 : 200, 300,
                 200, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(true);
  Open corner =
      Make(forms::WindowDesign{.name = "EForm",
                               .caption = "Form1",
                               .border = forms::Border::None,
                               .showInTaskbar = false,
                               .clientWidth = 16 * Tpp(),
                               .clientHeight = 14 * tppY,
                               .clientPosition = forms::Point{kit.ScreenWidth() - 16 * Tpp(), 0},
                               .controls = {{.name = "ExitPic",
                                             .kind = Kind::PictureBox,
                                             .rect = {0, 0, 16 * Tpp(), 14 * tppY},
                                             .picture = forms::Picture::CornerButton}}});
  ASSERT_EQ(corner.window->SendToBottom(), 1);
  corner.window->Show();
  kit.ProcessPending();
  EXPECT_FALSE(IsWindowVisible(corner.hwnd())) << "mapped above the window over the corner";
  // Nothing tells of a window of this program moving away: the watch looks again now and then.
  auto shownWithin = [&](DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (!IsWindowVisible(corner.hwnd()) && static_cast<LONG>(end - GetTickCount()) > 0) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      kit.ProcessPending();
    }
    return IsWindowVisible(corner.hwnd()) != FALSE;
  };
  place(false);
  ASSERT_TRUE(shownWithin(5000)) << "not shown again once the corner was free";
  RECT r{};
  GetWindowRect(corner.hwnd(), &r);
  EXPECT_EQ(r.left, screenW - 16);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 16);
  HWND pic = corner.native().ControlHandle("ExitPic");
  SendMessageW(pic, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 7));
  SendMessageW(pic, WM_LBUTTONUP, 0, MAKELPARAM(8, 7));
  EXPECT_EQ(corner.events->clicks, (std::vector<std::string>{"ExitPic"}));
  // Moved over the corner with the window still mapped, as a window that the window manager
  // left beneath it: presses there are the covering window's, and the window goes from under it.
  place(true);
  ASSERT_TRUE(IsWindowVisible(corner.hwnd()));
  for (const UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
    SendMessageW(pic, press, press == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(8, 7));
    SendMessageW(pic, press + 1, 0, MAKELPARAM(8, 7));
    ShowWindow(corner.hwnd(), SW_SHOWNA);
  }
  EXPECT_EQ(corner.events->clicks, (std::vector<std::string>{"ExitPic"}));
  EXPECT_EQ(corner.events->mouse.size(), 1u) << "a covered press was reported";
  // Nor where the covering window came below it in the system's order: under Wine the click
  // that the window manager lets through has raised the window there before the press arrives.
  ShowWindow(corner.hwnd(), SW_SHOWNA);
  SetWindowPos(big.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(GetWindow(corner.hwnd(), GW_HWNDNEXT), big.hwnd());
  SendMessageW(pic, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 7));
  SendMessageW(pic, WM_LBUTTONUP, 0, MAKELPARAM(8, 7));
  EXPECT_EQ(corner.events->clicks, (std::vector<std::string>{"ExitPic"}));
  ShowWindow(corner.hwnd(), SW_SHOWNA);
  SendMessageW(pic, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 7));
  EXPECT_FALSE(IsWindowVisible(corner.hwnd())) << "still mapped under the covering window";
}

// Under Wine nothing tells of a window moved over the guarded corner window, nor of its going
// (the window manager moves it; its close box is the window manager's): the window is looked
// at while another window with a caption is shown, and a press on it soon after the cover went
// is still the cover's. A deliberate press once the double-click time has passed is its own.
TEST_F(Win32Forms, GuardedCornerWindowSeesACoverNothingToldOfAndRefusesThePressAfterItGoes) {
  const int tppY = kit.TwipsPerPixelY();
  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  const DWORD doubleClick = GetDoubleClickTime();
  Open big = Make(forms::WindowDesign{
      .name = "Big", .caption = "Big", .clientWidth = 3000, .clientHeight = 3000});
  big.window->Show();
  auto place = [&](bool overCorner) {
    SetWindowPos(big.hwnd(), nullptr, overCorner ? screenW - 300 : 0, overCorner ? 0 : 200, 300,
                 200, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(false);
  Open corner =
      Make(forms::WindowDesign{.name = "EForm",
                               .caption = "Form1",
                               .border = forms::Border::None,
                               .showInTaskbar = false,
                               .guardsPresses = true,
                               .clientWidth = 16 * Tpp(),
                               .clientHeight = 14 * tppY,
                               .clientPosition = forms::Point{kit.ScreenWidth() - 16 * Tpp(), 0},
                               .controls = {{.name = "ExitPic",
                                             .kind = Kind::PictureBox,
                                             .rect = {0, 0, 16 * Tpp(), 14 * tppY},
                                             .picture = forms::Picture::CornerButton}}});
  ASSERT_EQ(corner.window->SendToBottom(), 1);
  corner.window->Show();
  kit.ProcessPending();
  ASSERT_TRUE(IsWindowVisible(corner.hwnd()));
  // Pumps until the corner window is shown or hidden as asked; the last moment it was not yet.
  DWORD lastNotYet = 0;
  auto shownWithin = [&](bool shown, DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
      lastNotYet = GetTickCount();
      kit.ProcessPending();
      if ((IsWindowVisible(corner.hwnd()) != FALSE) == shown) return true;
      if (static_cast<LONG>(end - GetTickCount()) <= 0) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  };
  auto pump = [&](DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      kit.ProcessPending();
    }
  };
  auto press = [&] {
    SetCursorPos(screenW - 8, 7);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    EXPECT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
  };
  // Pressed sooner than the double-click time after the cover went, as a second click does; a
  // machine that stalls that long makes the round say nothing, and it is made again.
  bool refusedRoundMade = false;
  for (int round = 0; round < 3 && !refusedRoundMade; ++round) {
    pump(doubleClick);  // no press of a round before it is within the double-click time
    place(true);
    ASSERT_TRUE(shownWithin(false, 5000)) << "the window moved over the corner was not seen";
    place(false);
    ASSERT_TRUE(shownWithin(true, 5000)) << "not shown again once the corner was free";
    press();
    refusedRoundMade = GetTickCount() - lastNotYet < doubleClick;
  }
  ASSERT_TRUE(refusedRoundMade) << "never pressed within the double-click time";
  pump(doubleClick + 100);
  press();
  const DWORD end = GetTickCount() + 5000;
  while (corner.events->clicks.empty() && static_cast<LONG>(end - GetTickCount()) > 0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    kit.ProcessPending();
  }
  // Input arrives in order: the presses before it were handled first.
  EXPECT_EQ(corner.events->clicks, (std::vector<std::string>{"ExitPic"}))
      << "a press soon after the cover went was taken, or the deliberate one was not";
}

}  // namespace
}  // namespace vaskor::win32
