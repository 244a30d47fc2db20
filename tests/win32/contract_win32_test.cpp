// The forms contract on the Win32 toolkit under Wine: clicks are real mouse input at the
// control's centre, and pixels are read from the surface as the screen shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win32/forms_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"
#include "platform/win32/windows_api.h"
#include "tests/contract/forms_contract.h"
#include "tests/contract/program_windows.h"

namespace vaskor::contract {
namespace {

// Whether the left button's release has been taken from this thread's queue. The hook runs
// as the message is retrieved, so the click it ends is dispatched in the same pump.
bool g_released = false;

LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && wParam == WM_LBUTTONUP) g_released = true;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class Win32Driver : public Driver {
 public:
  forms::Toolkit& Kit() override { return m_kit; }

  void Click(forms::NativeWindow& window, const std::string& control) override {
    const HWND target = static_cast<win32::Win32Window&>(window).ControlHandle(control);
    ASSERT_NE(target, nullptr) << control;
    RECT r{};
    GetWindowRect(target, &r);
    ASSERT_TRUE(SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    HHOOK hook = SetWindowsHookExW(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    g_released = false;
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    EXPECT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
    // Real input reaches the queue through the X server; only a lost click can take long.
    const DWORD start = GetTickCount();
    while (!g_released && GetTickCount() - start < 5000) {
      m_kit.ProcessPending();
      if (!g_released) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(g_released) << "the click on " << control << " never arrived";
  }

  void Settle() override {
    do {
      m_kit.ProcessPending();
    } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT) != WAIT_TIMEOUT);
  }

  forms::Rgb Pixel(forms::NativeWindow& window, const std::string& control, int x, int y) override {
    const HWND target = static_cast<win32::Win32Window&>(window).ControlHandle(control);
    // The client area of a picture box is its inner area, inside any border.
    RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(target);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(target, dc);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
  }

  forms::Rgb ButtonFace() override {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
  }
  forms::PixelSize TextNeed(forms::NativeWindow& window, const std::string& control) override {
    auto& w = static_cast<win32::Win32Window&>(window);
    RECT r{};
    GetClientRect(w.ControlHandle(control), &r);
    return w.TextNeed(control, r.right);
  }

  int LineWidth(forms::NativeWindow& window, const std::string& control) override {
    // The static control's text on one line, in the font it was given.
    const HWND target = static_cast<win32::Win32Window&>(window).ControlHandle(control);
    wchar_t text[512] = {};
    GetWindowTextW(target, text, 512);
    HDC dc = GetDC(target);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(target, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(target, dc);
    return r.right - r.left;
  }

  ShownLines Lines(forms::NativeWindow& window, const std::string& control) override {
    // The static control's text, and the lines DrawText makes of it at the control's width as
    // the control draws it.
    const HWND target = static_cast<win32::Win32Window&>(window).ControlHandle(control);
    wchar_t text[512] = {};
    GetWindowTextW(target, text, 512);
    RECT client{};
    GetClientRect(target, &client);
    HDC dc = GetDC(target);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(target, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT r{0, 0, client.right, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_LEFT);
    SelectObject(dc, old);
    ReleaseDC(target, dc);
    return {win32::Narrow(text), std::max<LONG>(1, (r.bottom - r.top) / metrics.tmHeight)};
  }

 private:
  win32::Win32Toolkit m_kit;
};

// A run on a screen of a chosen dpi (scripts/wine-test-emulator.sh --dpi) runs on that screen or
// fails.
void ExpectTheTestsDpi(forms::Toolkit& kit) {
  const char* dpi = std::getenv("VASKOR_TEST_DPI");
  if (dpi && *dpi) {
    ASSERT_EQ(kit.TwipsPerPixelX(), forms::TwipsPerPixelForDpi(std::atoi(dpi))) << dpi << " dpi";
  }
}

TEST(Win32Contract, HoldsToTheFormsContract) {
  Win32Driver driver;
  ExpectTheTestsDpi(driver.Kit());
  RunAll(driver);
}

TEST(Win32Contract, TheProgramsTextsFit) {
  Win32Driver driver;
  ExpectTheTestsDpi(driver.Kit());
  Program program(driver.Kit());
  RunWindowTexts(driver, ProgramWindowDesigns(program));
}

}  // namespace
}  // namespace vaskor::contract
