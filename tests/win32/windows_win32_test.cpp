// The Win32 forms toolkit under Wine, driven in-process with a small test design of its own:
// window styles and sizes, controls and the dialog manager's keys, close origins, timers in
// modal loops and message boxes, pop-up menus, the tray call, drawing surfaces without GDI
// leaks.
#include "platform/win32/forms_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms_rules.h"
#include "platform/pixels.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/tray_win32.h"
#include "platform/win32/window_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {
namespace {

using forms::Kind;

// Records every event; closes (as the form lifetime does) unless told to refuse.
class Recorder : public forms::WindowEvents {
 public:
  forms::NativeWindow* window = nullptr;
  bool refuseClose = false;
  std::vector<int> closes;
  std::vector<std::string> clicks;
  std::vector<std::string> mouse;  // "control button x y"
  int ticks = 0;
  std::function<void()> onTick;
  std::function<void()> onMouse;

  bool CloseRequested(int origin) override {
    closes.push_back(origin);
    if (refuseClose) return false;
    window->Destroy();
    return true;
  }
  void Click(const std::string& control) override { clicks.push_back(control); }
  void MouseDown(const std::string& control, int button, float x, float y) override {
    mouse.push_back(control + " " + std::to_string(button) + " " +
                    std::to_string(static_cast<int>(x)) + " " +
                    std::to_string(static_cast<int>(y)));
    if (onMouse) onMouse();
  }
  void Timer(const std::string&) override {
    ++ticks;
    if (onTick) onTick();
  }
};

forms::WindowDesign TestDialog() {
  return forms::WindowDesign{
      .name = "TestDialog",
      .caption = "テスト",
      .border = forms::Border::FixedDialog,
      .showInTaskbar = false,
      .clientWidth = 4200,
      .clientHeight = 2400,
      .controls =
          {
              {.name = "OK",
               .kind = Kind::CommandButton,
               .text = "OK",
               .rect = {120, 1920, 1200, 375},
               .tabIndex = 4,
               .isDefault = true},
              {.name = "Edit", .kind = Kind::TextBox, .rect = {120, 120, 1200, 315}, .tabIndex = 0},
              {.name = "Hint",
               .kind = Kind::Label,
               .text = "ラベル",
               .rect = {1440, 120, 1200, 255},
               .tabIndex = 1},
              {.name = "NG",
               .kind = Kind::CommandButton,
               .text = "&Cancel",
               .rect = {1440, 1920, 1200, 375},
               .tabIndex = 5,
               .isCancel = true},
              {.name = "Frame",
               .kind = Kind::Frame,
               .text = "枠",
               .rect = {120, 600, 2400, 1200},
               .tabIndex = 2},
              {.name = "Opt1",
               .kind = Kind::OptionButton,
               .text = "A",
               .rect = {240, 240, 1000, 300},
               .container = "Frame",
               .tabIndex = 3,
               .value = true},
              {.name = "Opt2",
               .kind = Kind::OptionButton,
               .text = "B",
               .rect = {240, 720, 1000, 300},
               .container = "Frame",
               .tabIndex = 6},
              {.name = "Other",
               .kind = Kind::OptionButton,
               .text = "C",
               .rect = {2700, 600, 1000, 300},
               .tabIndex = 7,
               .value = true},
              {.name = "Bar",
               .kind = Kind::PictureBox,
               .rect = {2700, 1200, 1200, 300},
               .tabIndex = 8,
               .foreColor = forms::Rgb{0, 0, 255},
               .backColor = forms::Rgb{255, 255, 255}},
              {.name = "Pic",
               .kind = Kind::PictureBox,
               .rect = {2700, 120, 600, 600},
               .picture = forms::Picture::CornerButton},
          },
      .timers = {{.name = "Tick", .intervalMs = 10}},
  };
}

class Win32Forms : public testing::Test {
 protected:
  struct Open {
    std::unique_ptr<Recorder> events = std::make_unique<Recorder>();
    std::unique_ptr<forms::NativeWindow> window;
    Win32Window& native() { return static_cast<Win32Window&>(*window); }
    HWND hwnd() { return native().Hwnd(); }
  };

  Open Make(const forms::WindowDesign& design) {
    designs.push_back(std::make_unique<forms::WindowDesign>(design));
    Open open;
    open.window = kit.CreateWindow(*designs.back(), *open.events);
    open.events->window = open.window.get();
    return open;
  }

  int Tpp() const { return kit.TwipsPerPixelX(); }

  Win32Toolkit kit;
  std::vector<std::unique_ptr<forms::WindowDesign>> designs;
};

// Windows -----------------------------------------------------------------------------------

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

TEST_F(Win32Forms, ControlsAreRealWin32ControlsPlacedInTabOrder) {
  Open w = Make(TestDialog());
  struct Case {
    const char* name;
    const wchar_t* cls;
    DWORD styleBits;
    int frameLeft, frameTop;
  };
  const Case cases[] = {
      {"Edit", L"Edit", WS_TABSTOP | ES_AUTOHSCROLL, 0, 0},
      {"Hint", L"Static", SS_NOTIFY, 0, 0},
      {"OK", L"Button", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
      {"NG", L"Button", WS_TABSTOP, 0, 0},
      {"Frame", L"Button", BS_GROUPBOX, 0, 0},
      {"Opt1", L"Button", WS_GROUP | WS_TABSTOP | BS_RADIOBUTTON, 120, 600},
      {"Opt2", L"Button", BS_RADIOBUTTON, 120, 600},
      {"Other", L"Button", WS_GROUP | BS_RADIOBUTTON | WS_TABSTOP, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = w.native().ControlHandle(c.name);
    ASSERT_NE(h, nullptr);
    wchar_t cls[32] = {};
    GetClassNameW(h, cls, 32);
    EXPECT_EQ(lstrcmpiW(cls, c.cls), 0);
    const DWORD style = GetWindowLongW(h, GWL_STYLE);
    EXPECT_EQ(style & c.styleBits, c.styleBits);
    if (lstrcmpiW(c.cls, L"Button") == 0) {
      EXPECT_EQ(style & BS_TYPEMASK, c.styleBits & BS_TYPEMASK) << "button kind";
    }
    const forms::ControlDesign* d = nullptr;
    for (const auto& cd : w.native().Design().controls) {
      if (cd.name == c.name) d = &cd;
    }
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, w.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, (c.frameLeft + d->rect.left) / Tpp());
    EXPECT_EQ(r.top, (c.frameTop + d->rect.top) / kit.TwipsPerPixelY());
    EXPECT_EQ(r.right - r.left, forms::TwipsToPixelSize(d->rect.width, Tpp()));
    EXPECT_EQ(w.native().ControlRect(c.name).left, r.left * Tpp() - c.frameLeft / Tpp() * Tpp());
  }
  // The Tab order is the design's, frames and labels skipped.
  std::vector<std::string> order;
  HWND at = w.native().ControlHandle("Edit");
  for (int i = 0; i < 5; ++i) {
    for (const auto& cd : w.native().Design().controls) {
      if (w.native().ControlHandle(cd.name) == at) order.push_back(cd.name);
    }
    at = GetNextDlgTabItem(w.hwnd(), at, FALSE);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Edit", "Opt1", "OK", "NG", "Other"}));
  // Stacking, top first: the controls that take input, then labels, then frames, so that a
  // label never covers a text box and a frame never covers what lies on its edge.
  std::vector<int> layers;
  for (HWND c = GetWindow(w.hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    for (const auto& cd : w.native().Design().controls) {
      if (w.native().ControlHandle(cd.name) != c) continue;
      layers.push_back(cd.kind == Kind::Frame ? 2 : cd.kind == Kind::Label ? 1 : 0);
    }
  }
  EXPECT_EQ(layers.size(), w.native().Design().controls.size());
  EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
  EXPECT_EQ(layers.back(), 2);
  // A picture box is sized to its picture.
  const forms::Rect pic = w.window->ControlRect("Pic");
  EXPECT_EQ(pic.width, pixels::CornerButton().width * Tpp());
  EXPECT_EQ(pic.height, pixels::CornerButton().height * kit.TwipsPerPixelY());
}

TEST_F(Win32Forms, OptionButtonsAreGroupedByTheirFrame) {
  Open w = Make(TestDialog());
  EXPECT_TRUE(w.window->Value("Opt1"));
  EXPECT_TRUE(w.window->Value("Other"));
  w.window->SetValue("Opt2", true);
  EXPECT_FALSE(w.window->Value("Opt1"));
  EXPECT_TRUE(w.window->Value("Opt2"));
  EXPECT_TRUE(w.window->Value("Other")) << "another container is another group";
  // Tab now visits the selected option of the group.
  EXPECT_TRUE(GetWindowLongW(w.native().ControlHandle("Opt2"), GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongW(w.native().ControlHandle("Opt1"), GWL_STYLE) & WS_TABSTOP);
  // A user's click goes through the control and reports after the value changed.
  SendMessageW(w.native().ControlHandle("Opt1"), BM_CLICK, 0, 0);
  EXPECT_TRUE(w.window->Value("Opt1"));
  EXPECT_FALSE(w.window->Value("Opt2"));
  EXPECT_EQ(w.events->clicks, (std::vector<std::string>{"Opt1"}));
  w.window->SetEnabled("Opt1", false);
  EXPECT_FALSE(w.window->Enabled("Opt1"));
  EXPECT_FALSE(IsWindowEnabled(w.native().ControlHandle("Opt1")));
  EXPECT_TRUE(w.window->Value("Opt1")) << "disabling keeps the selection";
}

TEST_F(Win32Forms, KeysGoThroughTheDialogManager) {
  Open w = Make(TestDialog());
  w.window->Show();
  kit.ProcessPending();
  EXPECT_EQ(GetFocus(), w.native().ControlHandle("Edit")) << "first in tab order has the focus";
  // Tab moves on in the design's order.
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
  kit.ProcessPending();
  EXPECT_EQ(GetFocus(), w.native().ControlHandle("Opt1"));
  w.window->SetText("Edit", "１２");
  EXPECT_EQ(w.window->Text("Edit"), "１２");
  struct Case {
    UINT msg;
    WPARAM key;
    const char* clicked;
  };
  const Case cases[] = {
      {WM_KEYDOWN, VK_RETURN, "OK"},  // Enter: the default button
      {WM_KEYDOWN, VK_ESCAPE, "NG"},  // Esc: the cancel button
      {WM_SYSCHAR, 'c', "NG"},        // Alt+C: the access key of "&Cancel"
  };
  for (const Case& c : cases) {
    w.events->clicks.clear();
    PostMessageW(w.native().ControlHandle("Edit"), c.msg, c.key, c.msg == WM_SYSCHAR ? 1 << 29 : 0);
    kit.ProcessPending();
    EXPECT_EQ(w.events->clicks, (std::vector<std::string>{c.clicked})) << c.key;
  }
}

TEST_F(Win32Forms, MouseAndTrayCallbackArriveInTwips) {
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
                at("", 4, forms::kWmRButtonDown * t, 0), at("", 4, forms::kWmLButtonDown * t, 0),
                at("Pic", 1, 2 * t, 2 * ty), at("Pic", 2, t, ty), at("Pic", 1, 2 * t, 2 * ty)}));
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

TEST_F(Win32Forms, LoopsEndWhenTheirWindowGoesInsideASentMessage) {
  // The shell may deliver the tray callback as a sent message, which GetMessage handles
  // without returning; the choice made in the menu then closes the last window from there.
  struct Case {
    bool modal;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.modal ? "modal loop" : "message loop");
    Open w = Make(forms::WindowDesign{.name = "Menu", .caption = "Menu", .neverShown = true});
    w.events->onMouse = [&] { w.window->Destroy(); };
    const HWND hwnd = w.hwnd();
    const DWORD loopThread = GetCurrentThreadId();
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool watchdogFired = false;
    std::thread shell([&] {
      Sleep(100);  // the loop is waiting by then
      SendNotifyMessageW(hwnd, forms::kWmMButtonDown, 1, WM_RBUTTONUP);
      // Only so that a loop that never wakes cannot hang the run; the verdict is below.
      if (WaitForSingleObject(ended, 10000) == WAIT_TIMEOUT) {
        watchdogFired = true;
        PostThreadMessageW(loopThread, WM_QUIT, 77, 0);
      }
    });
    if (c.modal) {
      kit.RunModal(*w.window, [&] { return w.window->Handle() == 0; });
    } else {
      EXPECT_EQ(kit.Run(), 0);
    }
    SetEvent(ended);
    shell.join();
    CloseHandle(ended);
    EXPECT_FALSE(watchdogFired) << "the loop went on waiting with its window gone";
    EXPECT_EQ(w.events->mouse.size(), 1u);
    EXPECT_FALSE(IsWindow(hwnd));
    MSG quit{};
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
}

// Loops and timers ---------------------------------------------------------------------------

TEST_F(Win32Forms, ModalLoopDisablesTheOthersWhileTimersTick) {
  Open main = Make(forms::WindowDesign{.name = "Menu", .caption = "Menu", .neverShown = true});
  Open dialog = Make(TestDialog());
  dialog.window->Show();
  std::vector<bool> othersEnabled;
  dialog.events->onTick = [&] {
    othersEnabled.push_back(IsWindowEnabled(main.hwnd()) != FALSE);
    if (dialog.events->ticks == 3) dialog.window->Destroy();
  };
  dialog.window->SetTimerEnabled("Tick", true);
  kit.RunModal(*dialog.window, [&] { return dialog.window->Handle() == 0; });
  EXPECT_EQ(dialog.events->ticks, 3);
  EXPECT_EQ(othersEnabled, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(IsWindowEnabled(main.hwnd()));
  EXPECT_EQ(kit.LiveWindowCount(), 1);
  main.window->Destroy();
  EXPECT_EQ(kit.Run(), 0) << "returns with no window left";
}

TEST_F(Win32Forms, SecondAlignedTimerRearmsFromTheClockAtEveryTick) {
  forms::WindowDesign d{.name = "Count",
                        .caption = "c",
                        .timers = {{.name = "Second", .intervalMs = 1000, .secondAligned = true}}};
  Open w = Make(d);
  // Arms, and checks that the delay was taken from the clock at that moment: between the
  // delays that the readings just before and just after give.
  struct Readings {
    int before, after;
  };
  auto arm = [&](const std::function<void()>& act) {
    SYSTEMTIME before{}, after{};
    GetLocalTime(&before);
    act();
    GetLocalTime(&after);
    const int delay = w.native().ArmedDelayMs("Second");
    if (before.wSecond == after.wSecond) {
      EXPECT_GE(delay, forms::SecondAlignedDelayMs(after.wMilliseconds));
      EXPECT_LE(delay, forms::SecondAlignedDelayMs(before.wMilliseconds));
    }
    return Readings{before.wMilliseconds, after.wMilliseconds};
  };
  arm([&] { w.window->SetTimerEnabled("Second", true); });
  for (int i = 0; i < 3; ++i) {
    const int ticks = w.events->ticks;
    const Readings r = arm([&] { SendMessageW(w.hwnd(), WM_TIMER, 1, 0); });
    // A tick delivers the second; one that comes just before a boundary holds it back until
    // the boundary, so that the old second is not shown twice.
    if (r.before < forms::kEarlyTickMs && r.after < forms::kEarlyTickMs) {
      EXPECT_EQ(w.events->ticks, ticks + 1);
    }
    if (r.before >= forms::kEarlyTickMs && r.after >= forms::kEarlyTickMs) {
      EXPECT_EQ(w.events->ticks, ticks);
    }
  }
  const int ticks = w.events->ticks;
  w.window->SetTimerEnabled("Second", false);
  SendMessageW(w.hwnd(), WM_TIMER, 1, 0);
  EXPECT_EQ(w.events->ticks, ticks) << "a disabled timer reports nothing";
}

// Answers a message box or drives a pop-up menu from inside its own loop.
struct Driver {
  static inline std::function<bool()> step;
  static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD) {
    if (step && step()) {
      KillTimer(nullptr, id);
      step = nullptr;
    }
  }
  explicit Driver(std::function<bool()> s) {
    step = std::move(s);
    m_id = SetTimer(nullptr, 0, 20, &Proc);
  }
  ~Driver() {
    KillTimer(nullptr, m_id);
    step = nullptr;
  }
  UINT_PTR m_id;
};

TEST_F(Win32Forms, MessageBoxAnswersWhileTheWindowsTimersTick) {
  Open w = Make(TestDialog());
  w.window->SetTimerEnabled("Tick", true);
  struct Case {
    int button;
    int answer;
  };
  for (const Case& c : {Case{IDYES, forms::kIdYes}, Case{IDNO, forms::kIdNo}}) {
    const int ticksBefore = w.events->ticks;
    bool disabledMeanwhile = false;
    Driver driver([&] {
      HWND box = FindWindowW(L"#32770", L"Vaskor");
      if (!box || w.events->ticks < ticksBefore + 3) return false;
      disabledMeanwhile = !IsWindowEnabled(w.hwnd());
      PostMessageW(GetDlgItem(box, c.button), BM_CLICK, 0, 0);
      return true;
    });
    const int answer =
        kit.MessageBox(nullptr, "タイマーを停止してもよろしいのですか？", "Vaskor",
                       forms::kMbYesNo | forms::kMbIconQuestion | forms::kMbSystemModal);
    EXPECT_EQ(answer, c.answer);
    EXPECT_GE(w.events->ticks, ticksBefore + 3) << "the window's timer ticked inside the box";
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(w.hwnd()));
  }
}

TEST_F(Win32Forms, PopupMenuReturnsTheChosenItemsName) {
  Open owner = Make(forms::WindowDesign{.name = "Menu", .caption = "Menu", .neverShown = true});
  const forms::MenuItem menu{
      "Main",
      "Main",
      {{"Sub", "Windowsの終了", {{"SubA", "通常終了", {}}, {"SubB", "強制終了", {}}}},
       {"sep", "-", {}},
       {"Three", "３分後", {}},
       {"Exit", "常駐終了", {}}}};
  struct Case {
    std::vector<WPARAM> keys;
    std::string chosen;
  };
  const Case cases[] = {
      {{VK_DOWN, VK_DOWN, VK_RETURN}, "Three"},  // the separator is skipped
      {{VK_UP, VK_RETURN}, "Exit"},
      {{VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, "SubB"},
      {{VK_ESCAPE}, ""},
  };
  for (const Case& c : cases) {
    int items = -1;
    Driver driver([&] {
      HWND popup = FindWindowW(L"#32768", nullptr);
      if (!popup || !IsWindowVisible(popup)) return false;
      HMENU shown = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
      items = GetMenuItemCount(shown);
      for (WPARAM key : c.keys) PostMessageW(popup, WM_KEYDOWN, key, 0);
      return true;
    });
    EXPECT_EQ(kit.PopupMenu(*owner.window, menu), c.chosen);
    EXPECT_EQ(items, 4) << "items and the separator";
  }
}

// The menu's item rectangles on the screen, read inside the menu loop.
std::vector<RECT> ItemRects(HWND popup) {
  HMENU shown = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  std::vector<RECT> items;
  for (int i = 0; i < GetMenuItemCount(shown); ++i) {
    RECT r{};
    GetMenuItemRect(nullptr, shown, static_cast<UINT>(i), &r);
    items.push_back(r);
  }
  return items;
}

const forms::MenuItem kShortMenu{
    "MnuWinExit",
    "Windowsの終了",
    {{"Nomal", "通常終了", {}}, {"Strong", "強制終了", {}}, {"Reboot", "再起動", {}}}};

TEST_F(Win32Forms, PopupMenuOpensAwayFromTheNearestEdgesWithTheCursorOnNoItem) {
  Open owner = Make(forms::WindowDesign{.name = "Menu", .caption = "Menu", .neverShown = true});
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  struct Case {
    const char* where;
    POINT at;
    bool opensLeft, opensUp;
  };
  // Where a tray icon stands in each corner, and the screen's very corners.
  const Case cases[] = {
      {"bottom right", {work.right - 10, work.bottom - 10}, true, true},
      {"bottom left", {work.left + 10, work.bottom - 10}, false, true},
      {"top right", {work.right - 10, work.top + 10}, true, false},
      {"top left", {work.left + 10, work.top + 10}, false, false},
      {"corner pixel", {work.right - 1, work.top}, true, false},
      {"bottom corner pixel", {work.left, work.bottom - 1}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_TRUE(SetCursorPos(c.at.x, c.at.y));
    RECT menuRect{};
    std::vector<RECT> items;
    Driver driver([&] {
      HWND popup = FindWindowW(L"#32768", nullptr);
      if (!popup || !IsWindowVisible(popup)) return false;
      GetWindowRect(popup, &menuRect);
      items = ItemRects(popup);
      PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
      return true;
    });
    EXPECT_EQ(kit.PopupMenu(*owner.window, kShortMenu), "");
    ASSERT_EQ(items.size(), 3u);
    for (const RECT& item : items) EXPECT_FALSE(PtInRect(&item, c.at)) << "on an item";
    // Its corner at the point: a right or bottom edge lies just past it.
    if (c.opensLeft) {
      EXPECT_EQ(menuRect.right, c.at.x);
    } else {
      EXPECT_EQ(menuRect.left, c.at.x);
    }
    if (c.opensUp) {
      EXPECT_EQ(menuRect.bottom, c.at.y);
    } else {
      EXPECT_EQ(menuRect.top, c.at.y);
    }
  }
}

// A menu too large for any side of the point is pushed under the cursor: the second click
// of the double click that opened it lands on an item there, and must choose nothing, while
// a click elsewhere chooses as ever.
TEST_F(Win32Forms, PopupMenuTakesNoChoiceFromTheSecondClickOfItsOpening) {
  Open owner = Make(forms::WindowDesign{.name = "Menu", .caption = "Menu", .neverShown = true});
  forms::MenuItem tall{"Tall", "Tall", {}};
  for (int i = 0; i < 30; ++i) {
    tall.items.push_back(
        {"Item" + std::to_string(i), std::string(90, 'W') + " " + std::to_string(i), {}});
  }
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const POINT at{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
  // The second click comes when the menu is up, which a loaded machine may make late; a long
  // double-click time keeps it the second click of a double click.
  const UINT doubleClickTime = GetDoubleClickTime();
  ASSERT_TRUE(SetDoubleClickTime(20000));
  struct Case {
    const char* what;
    bool atOpeningPoint;
  };
  for (const Case& c :
       {Case{"second click at the opening point", true}, Case{"click on another item", false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetCursorPos(at.x, at.y));
    int step = 0;
    std::string under;  // the item the click went to
    Driver driver([&] {
      HWND popup = FindWindowW(L"#32768", nullptr);
      if (!popup || !IsWindowVisible(popup)) return false;
      if (step == 0) {
        const std::vector<RECT> items = ItemRects(popup);
        POINT click = at;
        if (!c.atOpeningPoint) {
          // An item well away from the point, as a user aims at one.
          const RECT& aim = items.front().top > at.y - 60 ? items.back() : items.front();
          click = {(aim.left + aim.right) / 2, (aim.top + aim.bottom) / 2};
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
          if (PtInRect(&items[i], click)) under = tall.items[i].name;
        }
        SetCursorPos(click.x, click.y);
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, inputs, sizeof(INPUT));
        ++step;
        return false;
      }
      // The timer comes after the input in the queue; what is still waiting goes first.
      if (GetQueueStatus(QS_MOUSEBUTTON) != 0 || ++step < 5) return false;
      PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
      return true;
    });
    const std::string chosen = kit.PopupMenu(*owner.window, tall);
    ASSERT_FALSE(under.empty()) << "the click went to no item";
    EXPECT_EQ(chosen, c.atOpeningPoint ? "" : under);
  }
  SetDoubleClickTime(doubleClickTime);
}

TEST_F(Win32Forms, TrayCallPassesTheRecordUnchanged) {
  Open owner = Make(forms::WindowDesign{
      .name = "Menu", .caption = "Menu", .neverShown = true, .icon = forms::WindowIcon::Tray});
  TrayIconRecord record{};
  record.cbSize = sizeof record;
  record.hWnd = owner.window->Handle();
  record.uID = 1;
  record.uFlags = kNifMessage | kNifIcon | kNifTip;
  record.uCallbackMessage = forms::kWmMButtonDown;
  record.hIcon = owner.window->IconHandle();
  std::memset(record.szTip, ' ', sizeof record.szTip);
  std::memcpy(record.szTip, "Vaskie", 7);
  ICONINFO info{};
  ASSERT_TRUE(
      GetIconInfo(reinterpret_cast<HICON>(static_cast<std::uintptr_t>(record.hIcon)), &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_NE(kit.ShellNotifyIcon(kNimAdd, record), 0);
  EXPECT_NE(kit.ShellNotifyIcon(kNimDelete, record), 0);
  EXPECT_EQ(kit.ShellNotifyIcon(kNimDelete, record), 0) << "already gone";
  TrayIconRecord wrongWindow = record;
  wrongWindow.hWnd = 0;
  EXPECT_EQ(kit.ShellNotifyIcon(kNimDelete, wrongWindow), 0);
}

TEST(Win32Tray, TheRecordIsCopiedIntoTheShellsLayoutFieldByField) {
  TrayIconRecord record{};
  record.cbSize = sizeof record;
  record.hWnd = 0x00012345;
  record.uID = 7;
  record.uFlags = kNifMessage | kNifTip;
  record.uCallbackMessage = forms::kWmMButtonDown;
  record.hIcon = 0x00ABCDEF;
  for (std::size_t i = 0; i < sizeof record.szTip; ++i) record.szTip[i] = static_cast<char>(i + 1);
  const NOTIFYICONDATAA data = ToNotifyIconData(record);
  EXPECT_EQ(data.cbSize, 88u);
  EXPECT_EQ(data.hWnd, reinterpret_cast<HWND>(std::uintptr_t{0x00012345}));
  EXPECT_EQ(data.uID, 7u);
  EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_TIP));
  EXPECT_EQ(data.uCallbackMessage, static_cast<UINT>(WM_MBUTTONDOWN));
  EXPECT_EQ(data.hIcon, reinterpret_cast<HICON>(std::uintptr_t{0x00ABCDEF}));
  // The first 88 bytes are the record's, byte for byte.
  EXPECT_EQ(std::memcmp(&data, &record, sizeof record), 0);
  // What lies beyond the first layout is empty.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&data);
  EXPECT_TRUE(std::all_of(bytes + sizeof record, bytes + sizeof data,
                          [](unsigned char b) { return b == 0; }));
}

TEST_F(Win32Forms, TaskbarCreatedAddsTheKeptIconsAgain) {
  Open owner = Make(forms::WindowDesign{
      .name = "Menu", .caption = "Menu", .neverShown = true, .icon = forms::WindowIcon::Tray});
  Open other = Make(forms::WindowDesign{.name = "Other", .caption = "Other", .neverShown = true});
  std::vector<std::pair<std::uint32_t, TrayIconRecord>> calls;
  kit.SetTrayObserver([&](std::uint32_t m, const TrayIconRecord& r) { calls.push_back({m, r}); });
  TrayIconRecord record{};
  record.cbSize = sizeof record;
  record.hWnd = owner.window->Handle();
  record.uID = 1;
  record.uFlags = kNifMessage | kNifIcon | kNifTip;
  record.uCallbackMessage = forms::kWmMButtonDown;
  record.hIcon = owner.window->IconHandle();
  std::memcpy(record.szTip, "Vaskor", 7);
  auto present = [&] {
    // A modify succeeds only for an icon the notification area holds.
    NOTIFYICONDATAA probe = ToNotifyIconData(record);
    return Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
  };
  auto shellRestarted = [&] {
    calls.clear();
    // The shell broadcasts it to every top-level window.
    for (HWND h : {owner.hwnd(), other.hwnd()}) {
      PostMessageW(h, kit.TaskbarCreatedMessage(), 0, 0);
    }
    kit.ProcessPending();
  };
  ASSERT_NE(kit.TaskbarCreatedMessage(), 0u);
  ASSERT_NE(kit.ShellNotifyIcon(kNimAdd, record), 0);
  // The icon vanishes with the shell that held it.
  NOTIFYICONDATAA gone = ToNotifyIconData(record);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &gone));
  ASSERT_FALSE(present());
  shellRestarted();
  ASSERT_EQ(calls.size(), 1u) << "once, by the window that owns the icon";
  EXPECT_EQ(calls[0].first, static_cast<std::uint32_t>(kNimAdd));
  EXPECT_EQ(std::memcmp(&calls[0].second, &record, sizeof record), 0) << "the same record";
  EXPECT_TRUE(present());
  // A deleted icon stays deleted.
  ASSERT_NE(kit.ShellNotifyIcon(kNimDelete, record), 0);
  shellRestarted();
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(present());
  kit.SetTrayObserver({});
}

TEST_F(Win32Forms, MessageBoxIsOwnedByAShownAskingWindow) {
  struct Case {
    const char* name;
    int show;    // -1: never shown
    bool owner;  // the window asks
    bool owned;
  };
  const Case cases[] = {
      {"shown", SW_SHOW, true, true},
      {"minimized", SW_SHOWMINNOACTIVE, true, false},
      {"never shown", -1, true, false},
      {"no asking window", SW_SHOW, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open w = Make(TestDialog());
    Open other = Make(forms::WindowDesign{.name = "Other", .caption = "Other"});
    other.window->Show();
    if (c.show == SW_SHOW) w.window->Show();
    if (c.show == SW_SHOWMINNOACTIVE) ShowWindow(w.hwnd(), SW_SHOWMINNOACTIVE);
    kit.ProcessPending();
    HWND boxOwner = reinterpret_cast<HWND>(-1);
    bool otherDisabled = false;
    Driver driver([&] {
      HWND box = FindWindowW(L"#32770", L"Vaskor");
      if (!box || !IsWindowVisible(box)) return false;
      boxOwner = GetWindow(box, GW_OWNER);
      otherDisabled = !IsWindowEnabled(other.hwnd());
      PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      return true;
    });
    EXPECT_EQ(kit.MessageBox(c.owner ? w.window.get() : nullptr, "設定を保存できませんでした。",
                             "Vaskor", forms::kMbOk | forms::kMbIconWarning),
              forms::kIdOk);
    EXPECT_EQ(boxOwner, c.owned ? w.hwnd() : nullptr);
    EXPECT_TRUE(otherDisabled) << "the program's other windows take no input meanwhile";
    EXPECT_TRUE(IsWindowEnabled(w.hwnd()));
    EXPECT_TRUE(IsWindowEnabled(other.hwnd()));
    if (c.owned) {
      kit.ProcessPending();
      EXPECT_EQ(GetActiveWindow(), w.hwnd()) << "activation returns to the asking window";
    }
  }
}

TEST_F(Win32Forms, TrayMenuStaysOpenWhileAWindowShowsWithoutActivation) {
  Open owner = Make(forms::WindowDesign{.name = "Menu", .caption = "Menu", .neverShown = true});
  Open below = Make(forms::WindowDesign{.name = "Below", .caption = "Below"});
  below.window->Show();
  kit.ProcessPending();
  const forms::MenuItem menu{"Main", "Main", {{"Stop", "停止", {}}, {"Exit", "常駐終了", {}}}};
  struct Case {
    bool activateOnShow;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.activateOnShow ? "activating" : "not activating");
    forms::WindowDesign design = TestDialog();
    design.caption = "確認";
    design.showInTaskbar = true;
    design.activateOnShow = c.activateOnShow;
    Open shown = Make(design);
    int steps = 0;
    bool menuOpenAtEnd = false, shownVisible = false, activatedByShow = false;
    Driver driver([&] {
      HWND popup = FindWindowW(L"#32768", nullptr);
      const bool open = popup && IsWindowVisible(popup);
      if (steps == 0) {
        if (!open) return false;
        shown.window->Show();  // from inside the menu loop, as a countdown tick does
        activatedByShow =
            GetForegroundWindow() == shown.hwnd() || GetActiveWindow() == shown.hwnd();
      }
      // Twenty steps of 20 ms: the menu closed within 0.4 s when the window took activation.
      if (++steps < 20 && open) return false;
      menuOpenAtEnd = open;
      shownVisible = IsWindowVisible(shown.hwnd()) != FALSE;
      if (open) PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
      return true;
    });
    EXPECT_EQ(kit.PopupMenu(*owner.window, menu), "");
    EXPECT_EQ(activatedByShow, c.activateOnShow);
    EXPECT_TRUE(shownVisible);
    if (!c.activateOnShow) {
      EXPECT_TRUE(menuOpenAtEnd);
      bool aboveBelow = false;  // on top of the window shown before it
      for (HWND h = GetWindow(shown.hwnd(), GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT)) {
        aboveBelow = aboveBelow || h == below.hwnd();
      }
      EXPECT_TRUE(aboveBelow);
    }
    shown.window->Destroy();
    kit.ProcessPending();
  }
}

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

TEST_F(Win32Forms, TwoQuickRealClicksOnALabelAreTwoClicks) {
  Open w = Make(TestDialog());
  w.window->Show();
  kit.ProcessPending();
  RECT r{};
  GetWindowRect(w.native().ControlHandle("Hint"), &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT inputs[4] = {};
  for (int i = 0; i < 4; ++i) {
    inputs[i].type = INPUT_MOUSE;
    inputs[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  }
  // All four at once: well within the double-click time.
  ASSERT_EQ(SendInput(4, inputs, sizeof(INPUT)), 4u);
  const DWORD start = GetTickCount();
  while (w.events->clicks.size() < 2 && GetTickCount() - start < 3000) {
    kit.ProcessPending();
    Sleep(10);
  }
  kit.ProcessPending();
  EXPECT_EQ(w.events->clicks, (std::vector<std::string>{"Hint", "Hint"}));
  ASSERT_EQ(w.events->mouse.size(), 2u);
  EXPECT_EQ(w.events->mouse[0], w.events->mouse[1]) << "two presses of the left button";
}

// Drawing ------------------------------------------------------------------------------------

// What a picture box shows, read through WM_PRINTCLIENT into a bitmap of its inner size.
std::vector<std::uint32_t> Shown(HWND control, int& width, int& height) {
  RECT r{};
  GetClientRect(control, &r);
  width = r.right;
  height = r.bottom;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  GdiFlush();
  std::vector<std::uint32_t> out(static_cast<std::uint32_t*>(bits),
                                 static_cast<std::uint32_t*>(bits) + width * height);
  for (auto& p : out) p &= 0xFFFFFF;
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return out;
}

TEST_F(Win32Forms, SurfaceDrawsInTwipsAndClipsTheBox) {
  Open w = Make(TestDialog());
  forms::Surface& s = w.window->Drawing("Bar");
  const int tpp = Tpp(), tppY = kit.TwipsPerPixelY();
  int width = 0, height = 0;
  Shown(w.native().ControlHandle("Bar"), width, height);
  EXPECT_EQ(s.ScaleWidth(), static_cast<float>(width * tpp));
  EXPECT_EQ(s.ScaleHeight(), static_cast<float>(height * tppY));
  s.SetForeColor({0, 0, 255});
  s.Clear();
  s.Box(0, 0, s.ScaleWidth() / 2, 1770);  // reaches below the box: clipped
  std::vector<std::uint32_t> px = Shown(w.native().ControlHandle("Bar"), width, height);
  EXPECT_EQ(px[0], 0x0000FFu);
  EXPECT_EQ(px[(height - 1) * width + width / 2 - 1], 0x0000FFu);
  EXPECT_EQ(px[(height - 1) * width + width / 2 + 1], 0xFFFFFFu);
  EXPECT_EQ(px[width - 1], 0xFFFFFFu);
  s.Box(0, 0, -600, 1770);  // a negative width lies outside: nothing
  EXPECT_EQ(Shown(w.native().ControlHandle("Bar"), width, height), px);
  // Text in black on the bar, measured in the surface's font.
  s.SetForeColor({0, 0, 0});
  const float tw = s.TextWidth(" 30"), th = s.TextHeight(" 30");
  EXPECT_GT(tw, s.TextWidth(" 3"));
  EXPECT_GT(th, 0.0f);
  s.Clear();
  s.SetCurrentPos(s.ScaleWidth() / 2 - tw / 2, s.ScaleHeight() / 2 - th / 2);
  s.Print(" 30");
  px = Shown(w.native().ControlHandle("Bar"), width, height);
  int black = 0, blackOutside = 0;
  const int left = static_cast<int>((s.ScaleWidth() / 2 - tw / 2) / tpp);
  const int right = left + static_cast<int>(tw / tpp);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (px[y * width + x] != 0) continue;
      ++black;
      if (x < left || x > right) ++blackOutside;
    }
  }
  EXPECT_GT(black, 10);
  EXPECT_EQ(blackOutside, 0);
  // The picture box with a picture shows the corner button's pixels.
  px = Shown(w.native().ControlHandle("Pic"), width, height);
  const pixels::Image& corner = pixels::CornerButton();
  ASSERT_EQ(width, corner.width);
  ASSERT_EQ(height, corner.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) ASSERT_EQ(px[y * width + x], corner.Rgb(x, y));
  }
}

TEST_F(Win32Forms, SunkenSurfaceDrawsInsideItsBorder) {
  forms::WindowDesign design = TestDialog();
  for (auto& c : design.controls) {
    if (c.name == "Bar") c.sunkenBorder = true;
  }
  Open w = Make(design);
  w.window->Show();
  const HWND bar = w.native().ControlHandle("Bar");
  EXPECT_TRUE(GetWindowLongW(bar, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  RECT outer{}, inner{};
  GetWindowRect(bar, &outer);
  GetClientRect(bar, &inner);
  const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
  ASSERT_GT(edgeX, 0);
  EXPECT_EQ(inner.right, outer.right - outer.left - 2 * edgeX);
  EXPECT_EQ(inner.bottom, outer.bottom - outer.top - 2 * edgeY);
  forms::Surface& s = w.window->Drawing("Bar");
  // The bar and its number are computed from the inner size.
  EXPECT_EQ(s.ScaleWidth(), static_cast<float>(inner.right * Tpp()));
  EXPECT_EQ(s.ScaleHeight(), static_cast<float>(inner.bottom * kit.TwipsPerPixelY()));
  s.SetForeColor({0, 0, 255});
  s.Clear();
  s.Box(0, 0, s.ScaleWidth(), s.ScaleHeight());
  UpdateWindow(bar);
  kit.ProcessPending();
  // The whole control as it is on the screen, border and all.
  RedrawWindow(bar, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  HDC window = GetWindowDC(bar);
  HDC dc = CreateCompatibleDC(window);
  HBITMAP bmp = CreateCompatibleBitmap(window, width, height);
  HGDIOBJ old = SelectObject(dc, bmp);
  BitBlt(dc, 0, 0, width, height, window, 0, 0, SRCCOPY);
  ReleaseDC(bar, window);
  int blueInside = 0, blueOnBorder = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool blue = GetPixel(dc, x, y) == RGB(0, 0, 255);
      const bool inside = x >= edgeX && x < width - edgeX && y >= edgeY && y < height - edgeY;
      (inside ? blueInside : blueOnBorder) += blue ? 1 : 0;
    }
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  EXPECT_EQ(blueInside, inner.right * inner.bottom) << "the whole inner area";
  EXPECT_EQ(blueOnBorder, 0) << "the border stays the border";
}

// The slots of the GDI handle table that new objects take now. Wine reuses freed slots, most
// recently freed first, and takes a fresh one only when none is free: after work that leaves
// objects allocated, the next objects get other slots than before.
std::set<unsigned> NextGdiSlots() {
  std::vector<HBRUSH> probes;
  std::set<unsigned> slots;
  for (int i = 0; i < 64; ++i) {
    probes.push_back(CreateSolidBrush(RGB(1, 2, 3)));
    slots.insert(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(probes.back()) & 0xFFFF));
  }
  for (auto it = probes.rbegin(); it != probes.rend(); ++it) DeleteObject(*it);
  return slots;
}

std::size_t Common(const std::set<unsigned>& a, const std::set<unsigned>& b) {
  std::size_t n = 0;
  for (unsigned s : a) n += b.count(s);
  return n;
}

TEST_F(Win32Forms, TenThousandRefreshesLeakNoGdiObject) {
  Open w = Make(TestDialog());
  w.window->Show();
  forms::Surface& s = w.window->Drawing("Bar");
  std::vector<HBRUSH> leaked;
  bool leak = false;
  auto refresh = [&](int i) {
    s.SetForeColor({0, 0, 255});
    s.Clear();
    s.Box(0, 0, static_cast<float>(i % 30) * s.ScaleWidth() / 30, 1770);
    s.SetForeColor({0, 0, 0});
    const std::string number = " " + std::to_string(30 - i % 30);
    const float tw = s.TextWidth(number), th = s.TextHeight(number);
    s.SetCurrentPos(s.ScaleWidth() / 2 - tw / 2, s.ScaleHeight() / 2 - th / 2);
    s.Print(number);
    if (leak) leaked.push_back(CreateSolidBrush(RGB(4, 5, 6)));
  };
  auto refreshes = [&](int count) {
    for (int i = 0; i < count; ++i) {
      refresh(i);
      if (i % 100 == 0) {
        UpdateWindow(w.native().ControlHandle("Bar"));
        kit.ProcessPending();
      }
    }
    UpdateWindow(w.native().ControlHandle("Bar"));
    kit.ProcessPending();
  };
  refreshes(100);  // what painting allocates once is allocated by now
  const std::set<unsigned> before = NextGdiSlots();
  refreshes(10000);
  // The system's own objects come and go meanwhile and move a few slots; a refresh that kept
  // one object would have taken every one of these slots (10,000 of them are freed last).
  const std::size_t most = before.size() / 2;
  EXPECT_GE(Common(before, NextGdiSlots()), most);
  // And the probe does see a refresh that keeps one object.
  leak = true;
  refreshes(100);
  EXPECT_LT(Common(before, NextGdiSlots()), most);
  for (HBRUSH b : leaked) DeleteObject(b);
}

}  // namespace
}  // namespace vaskor::win32
