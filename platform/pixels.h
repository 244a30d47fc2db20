// The program's pictures as one pixel table: the window icon (32x32 and 16x16), the tray icon
// (16x16) and the corner button's picture (16x14), each a grid of 16-colour palette indices.
// Every backend draws from this table, and the Windows build turns the same table into its
// icon and bitmap resources (app/make_resources.py reads pixels.cpp), so the pictures cannot
// drift apart between the program's windows, the tray and Explorer.
#pragma once

#include <cstdint>

#include "platform/forms.h"

namespace vaskor::pixels {

// The 16 colours of a 4-bit Windows bitmap, in palette order, as 0xRRGGBB.
inline constexpr int kPaletteSize = 16;
extern const std::uint32_t kPalette[kPaletteSize];

struct Image {
  int width = 0;
  int height = 0;
  // height rows, top row first, of width letters each; Index() maps a letter to the palette.
  const char* const* rows = nullptr;

  // The palette index of pixel (x, y), top-left origin.
  int At(int x, int y) const;
  // Its colour, 0xRRGGBB.
  std::uint32_t Rgb(int x, int y) const { return kPalette[At(x, y)]; }
};

// The palette index that a letter of the table stands for; -1 for a letter not in the table.
int Index(char letter);

const Image& ProgramIcon32();
const Image& ProgramIcon16();
const Image& TrayIcon16();
const Image& CornerButton();

// The image a picture box of the design shows; an empty one (0 x 0) for Picture::None.
const Image& ImageOf(forms::Picture picture);

}  // namespace vaskor::pixels
