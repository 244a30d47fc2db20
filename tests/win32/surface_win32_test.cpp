// The Win32 toolkit's drawing surfaces under Wine: twips, clipping, the sunken border, and no
// GDI object leaked by refreshes.
#include "forms_fixture_win32.h"

namespace vaskor::win32 {
namespace {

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
