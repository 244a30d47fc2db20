// The pixel table's pictures as Win32 objects: icons for the windows and the tray, and the
// drawing of a picture into a device context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixels.h"
#include "platform/win32/handles_win32.h"

namespace vaskor::win32 {

// A fully opaque icon of the image's pixels.
UniqueIcon CreateIconFromImage(const pixels::Image& image);

// The image as 32-bit top-down pixels (0x00RRGGBB), as SetDIBitsToDevice takes them.
std::vector<std::uint32_t> ImagePixels(const pixels::Image& image);

// Draws the image with its top-left corner at (x, y); creates no GDI object.
void DrawImage(HDC dc, int x, int y, const pixels::Image& image);

}  // namespace vaskor::win32
