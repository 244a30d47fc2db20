// Icons and picture drawing from the pixel table (see pictures_win32.h).
#include "platform/win32/pictures_win32.h"

#include <algorithm>

namespace vaskor::win32 {
namespace {

// The header shared by both drawing paths here, so icon and direct drawing read pixels in one
// layout: 32 bits each, uncompressed, with no colour table.
BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height means the first row in memory is the top one, the order ImagePixels writes;
  // a positive one would turn the picture upside down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

std::vector<std::uint32_t> ImagePixels(const pixels::Image& image) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(image.width * image.height));
  for (int y = 0; y < image.height; ++y) {
    // Rows follow each other without padding, since 32-bit pixels are already aligned: in an image
    // 16 wide, (3, 2) lands at 2 * 16 + 3 = 35.
    for (int x = 0; x < image.width; ++x) out[y * image.width + x] = image.Rgb(x, y);
  }
  return out;
}

UniqueIcon CreateIconFromImage(const pixels::Image& image) {
  BITMAPINFO info = TopDown32(image.width, image.height);
  void* bits = nullptr;
  UniqueBitmap color(
      CreateDIBSection(WindowDc(nullptr).get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color) return UniqueIcon();
  // Alpha 0 everywhere: the icon is drawn through its mask, which is all opaque.
  const std::vector<std::uint32_t> pixels = ImagePixels(image);
  // The section's memory belongs to the bitmap, so bits may be written only while color lives.
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  GdiFlush();
  // CreateBitmap wants each mask row padded to 16 bits: a width of 16 takes 2 bytes, 17 takes 4.
  const int maskStride = ((image.width + 15) / 16) * 2;
  std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(maskStride * image.height), 0);
  UniqueBitmap mask(CreateBitmap(image.width, image.height, 1, 1, maskBits.data()));
  if (!mask) return UniqueIcon();
  ICONINFO iconInfo{};
  iconInfo.fIcon = TRUE;
  iconInfo.hbmMask = mask.get();
  iconInfo.hbmColor = color.get();
  // The icon holds copies of both bitmaps.
  return UniqueIcon(CreateIconIndirect(&iconInfo));
}

void DrawImage(HDC dc, int x, int y, const pixels::Image& image) {
  const std::vector<std::uint32_t> pixels = ImagePixels(image);
  BITMAPINFO info = TopDown32(image.width, image.height);
  SetDIBitsToDevice(dc, x, y, image.width, image.height, 0, 0, 0, image.height, pixels.data(),
                    &info, DIB_RGB_COLORS);
}

}  // namespace vaskor::win32
