// The Win32 toolkit's loops under Wine: loops that end inside a sent message, the modal loop
// that holds the other windows off while timers tick, the second-aligned timer.
#include "forms_fixture_win32.h"

namespace vaskor::win32 {
namespace {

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
    EXPECT_EQ(w.events->trays.size(), 1u);
    EXPECT_FALSE(IsWindow(hwnd));
    MSG quit{};
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
}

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

}  // namespace
}  // namespace vaskor::win32
