// The program's pictures: the pixel table holds what the pictures are described as, and the
// Win32 icons made from it carry exactly those pixels, fully opaque.
#include "platform/win32/pictures_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/pixels.h"

namespace vaskor::win32 {
namespace {

constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kLight = 0xC0C0C0, kDark = 0x808080,
                        kBlue = 0x0000FF;

struct Expect {
  int x, y;
  std::uint32_t rgb;
};

struct PictureCase {
  const char* name;
  const pixels::Image& (*image)();
  int width, height;
  std::vector<Expect> points;
};

std::vector<PictureCase> Cases() {
  return {
      {"ProgramIcon32",
       &pixels::ProgramIcon32,
       32,
       32,
       // Blue frame, white upper-left edge, grey lower-right edge, light face, black X.
       {{0, 0, kBlue},
        {31, 31, kBlue},
        {16, 0, kBlue},
        {0, 16, kBlue},
        {31, 16, kBlue},
        {16, 31, kBlue},
        {5, 1, kWhite},
        {1, 5, kWhite},
        {30, 16, kDark},
        {16, 30, kDark},
        {5, 5, kLight},
        {26, 26, kLight},
        {8, 9, kBlack},
        {23, 9, kBlack},
        {15, 15, kBlack},
        {8, 22, kBlack},
        {23, 22, kBlack}}},
      {"ProgramIcon16",
       &pixels::ProgramIcon16,
       16,
       16,
       {{0, 0, kWhite},
        {7, 0, kWhite},
        {0, 7, kWhite},
        {15, 8, kDark},
        {8, 15, kDark},
        {2, 2, kLight},
        {12, 12, kLight},
        {4, 4, kBlack},
        {11, 4, kBlack},
        {7, 7, kBlack},
        {4, 10, kBlack}}},
      {"TrayIcon16",
       &pixels::TrayIcon16,
       16,
       16,
       // White top and left edges and dark bottom and right edges, two pixels each.
       {{0, 0, kWhite},
        {1, 1, kWhite},
        {8, 1, kWhite},
        {1, 8, kWhite},
        {14, 8, kDark},
        {15, 8, kDark},
        {8, 14, kDark},
        {8, 15, kDark},
        {15, 15, kDark},
        {2, 2, kLight},
        {13, 13, kLight},
        {4, 4, kBlack},
        {11, 4, kBlack},
        {4, 11, kBlack},
        {11, 11, kBlack},
        {7, 7, kBlack},
        {8, 8, kBlack},
        {7, 4, kLight}}},
      {"CornerButton",
       &pixels::CornerButton,
       16,
       14,
       // White top row and left column, black bottom row and right column, dark grey just
       // inside the black, light face, a black cross 8 wide and 7 high.
       {{0, 0, kWhite},  {14, 0, kWhite},  {0, 12, kWhite}, {15, 0, kBlack}, {15, 7, kBlack},
        {0, 13, kBlack}, {8, 13, kBlack},  {14, 5, kDark},  {5, 12, kDark},  {14, 12, kDark},
        {2, 2, kLight},  {13, 11, kLight}, {4, 3, kBlack},  {11, 3, kBlack}, {4, 9, kBlack},
        {11, 9, kBlack}, {7, 6, kBlack},   {8, 6, kBlack},  {3, 3, kLight},  {12, 3, kLight}}},
  };
}

TEST(Pictures, TableHoldsTheDescribedPixels) {
  for (const PictureCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const pixels::Image& image = c.image();
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    for (int y = 0; y < image.height; ++y) {
      ASSERT_EQ(std::string(image.rows[y]).size(), static_cast<std::size_t>(image.width));
      for (int x = 0; x < image.width; ++x) ASSERT_GE(image.At(x, y), 0) << x << "," << y;
    }
    for (const Expect& e : c.points) {
      EXPECT_EQ(image.Rgb(e.x, e.y), e.rgb) << "pixel " << e.x << "," << e.y;
    }
  }
}

TEST(Pictures, CrossesAreSymmetric) {
  // The crosses are drawn as diagonals: mirrored left to right they are the same.
  for (const PictureCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const pixels::Image& image = c.image();
    const int edge = image.width == 32 ? 3 : 2;
    for (int y = edge; y < image.height - edge; ++y) {
      for (int x = edge; x < image.width - edge; ++x) {
        const bool black = image.Rgb(x, y) == kBlack;
        EXPECT_EQ(black, image.Rgb(image.width - 1 - x, y) == kBlack) << x << "," << y;
      }
    }
  }
}

// Reads an icon back: its colour pixels and whether any mask bit is set (transparent).
void ReadIcon(HICON icon, int width, int height, std::vector<std::uint32_t>& colors,
              bool& anyTransparent) {
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  colors.assign(static_cast<std::size_t>(width * height), 0);
  std::vector<std::uint32_t> mask(static_cast<std::size_t>(width * height), 0);
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetDIBits(dc, info.hbmColor, 0, height, colors.data(), &bi, DIB_RGB_COLORS), height);
  EXPECT_EQ(GetDIBits(dc, info.hbmMask, 0, height, mask.data(), &bi, DIB_RGB_COLORS), height);
  ReleaseDC(nullptr, dc);
  anyTransparent = false;
  for (std::uint32_t m : mask) anyTransparent |= (m & 0xFFFFFF) != 0;
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST(Pictures, IconsCarryTheTablePixelsFullyOpaque) {
  for (const PictureCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const pixels::Image& image = c.image();
    const UniqueIcon icon = CreateIconFromImage(image);
    ASSERT_TRUE(icon);
    std::vector<std::uint32_t> colors;
    bool anyTransparent = true;
    ReadIcon(icon.get(), image.width, image.height, colors, anyTransparent);
    EXPECT_FALSE(anyTransparent);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        ASSERT_EQ(colors[y * image.width + x] & 0xFFFFFF, image.Rgb(x, y)) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace vaskor::win32
