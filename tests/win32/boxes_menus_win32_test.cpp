// The Win32 toolkit's message boxes and pop-up menus under Wine: answers while timers tick,
// the chosen item's name, where a menu opens, the box's owner.
#include "forms_fixture_win32.h"

namespace vaskor::win32 {
namespace {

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

TEST_F(Win32Forms, AGreyedMenuItemIsShownGreyedAndTakesNoChoice) {
  Open owner = Make(forms::WindowDesign{.name = "Menu", .caption = "Menu", .neverShown = true});
  const forms::MenuItem menu{"Main",
                             "Main",
                             {{"Reboot", "再起動", {}},
                              {"sep", "-", {}},
                              {"Sleep", "スリープ", {}, false},
                              {"Hibernate", "休止状態", {}}}};
  struct Case {
    std::vector<WPARAM> keys;
    std::string chosen;
  };
  const Case cases[] = {
      // The keys reach it, as Windows menus let them; Enter on it ends the menu with no choice.
      {{VK_UP, VK_UP, VK_RETURN}, ""},
      {{VK_UP, VK_UP, VK_UP, VK_RETURN}, "Reboot"},
      {{VK_UP, VK_RETURN}, "Hibernate"},
  };
  for (const Case& c : cases) {
    UINT greyed = 0, other = 0;
    Driver driver([&] {
      HWND popup = FindWindowW(L"#32768", nullptr);
      if (!popup || !IsWindowVisible(popup)) return false;
      HMENU shown = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
      greyed = GetMenuState(shown, 2, MF_BYPOSITION);
      other = GetMenuState(shown, 3, MF_BYPOSITION);
      for (WPARAM key : c.keys) PostMessageW(popup, WM_KEYDOWN, key, 0);
      return true;
    });
    EXPECT_EQ(kit.PopupMenu(*owner.window, menu), c.chosen);
    EXPECT_NE(greyed & MF_GRAYED, 0u);
    EXPECT_EQ(other & MF_GRAYED, 0u);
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
    // Nothing of it within the clearance of the point, either way: its corner just outside.
    constexpr int kClear = forms::kMenuClearancePx;
    const RECT clear{c.at.x - kClear, c.at.y - kClear, c.at.x + kClear + 1, c.at.y + kClear + 1};
    RECT common{};
    EXPECT_FALSE(IntersectRect(&common, &menuRect, &clear)) << "over the clearance";
    if (c.opensLeft) {
      EXPECT_EQ(menuRect.right, c.at.x - kClear);
    } else {
      EXPECT_EQ(menuRect.left, c.at.x + kClear + 1);
    }
    if (c.opensUp) {
      EXPECT_EQ(menuRect.bottom, c.at.y - kClear);
    } else {
      EXPECT_EQ(menuRect.top, c.at.y + kClear + 1);
    }
  }
}

// A menu too large for any side of the point is pushed under the cursor: the second click
// of the double click that opened it lands on an item there, and a press within the
// double-click time lands on an item wherever it goes; neither chooses, while a click after
// that time chooses as ever.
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
  const UINT doubleClickTime = GetDoubleClickTime();
  struct Case {
    const char* what;
    bool atOpeningPoint;
    // The second click comes when the menu is up, which a loaded machine may make late; a long
    // double-click time keeps it within. A short one has passed once the click comes.
    UINT doubleClickMs;
    bool chooses;
  };
  for (const Case& c : {Case{"second click at the opening point", true, 20000, false},
                        Case{"press on an item away from the point", false, 20000, false},
                        Case{"click on an item after the double-click time", false, 10, true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetDoubleClickTime(c.doubleClickMs));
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
        // Past a short double-click time for certain.
        if (c.doubleClickMs < 100) Sleep(3 * c.doubleClickMs);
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
    EXPECT_EQ(chosen, c.chooses ? under : "");
  }
  SetDoubleClickTime(doubleClickTime);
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
      // Under Wine the activation comes back through the window manager's events: waited for,
      // as a loaded machine may deliver them late.
      for (int i = 0; i < 100 && GetActiveWindow() != w.hwnd(); ++i) {
        kit.ProcessPending();
        Sleep(20);
      }
      EXPECT_EQ(GetActiveWindow(), w.hwnd()) << "activation returns to the asking window";
    }
  }
}

}  // namespace
}  // namespace vaskor::win32
