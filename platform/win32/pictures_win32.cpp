// Icons and picture drawing from the pixel table (see pictures_win32.h).
#include "platform/win32/pictures_win32.h"

#include <algorithm>

namespace vaskor::win32 {
namespace {

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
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
    for (int x = 0; x < image.width; ++x) out[y * image.width + x] = image.Rgb(x, y);
  }
  return out;
}

HICON CreateIconFromImage(const pixels::Image& image) {
  BITMAPINFO info = TopDown32(image.width, image.height);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  // Alpha 0 everywhere: the icon is drawn through its mask, which is all opaque.
  const std::vector<std::uint32_t> pixels = ImagePixels(image);
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  GdiFlush();
  const int maskStride = ((image.width + 15) / 16) * 2;
  std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(maskStride * image.height), 0);
  HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, maskBits.data());
  ICONINFO iconInfo{};
  iconInfo.fIcon = TRUE;
  iconInfo.hbmMask = mask;
  iconInfo.hbmColor = color;
  HICON icon = mask ? CreateIconIndirect(&iconInfo) : nullptr;
  if (mask) DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

void DrawImage(HDC dc, int x, int y, const pixels::Image& image) {
  const std::vector<std::uint32_t> pixels = ImagePixels(image);
  BITMAPINFO info = TopDown32(image.width, image.height);
  SetDIBitsToDevice(dc, x, y, image.width, image.height, 0, 0, 0, image.height, pixels.data(),
                    &info, DIB_RGB_COLORS);
}

}  // namespace vaskor::win32
