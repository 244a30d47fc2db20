// The Win32 toolkit's tray call under Wine: the record passed unchanged and copied field by
// field, icons added again for a new taskbar, the tray menu beside a window shown without
// activation.
#include "forms_fixture_win32.h"

namespace vaskor::win32 {
namespace {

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

}  // namespace
}  // namespace vaskor::win32
