// The Win32 toolkit's controls under Wine: real Win32 controls in the designed tab order,
// option buttons grouped by their frame, the dialog manager's keys, real clicks on a label.
#include "forms_fixture_win32.h"

namespace vaskor::win32 {
namespace {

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

}  // namespace
}  // namespace vaskor::win32
