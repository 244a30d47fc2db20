// The pixel table of the program's pictures (see pixels.h). app/make_resources.py reads the
// letter key and the image arrays of this file to write the Windows icon and bitmap resources:
// keep each array in the form `constexpr const char* kName[] = { "...", ... };`.
#include "platform/pixels.h"

namespace vaskor::pixels {

// Palette of a 16-colour Windows bitmap.
const std::uint32_t kPalette[kPaletteSize] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

// Letter key of the images: K black, G dark grey, S light grey, W white, B blue.
struct Letter {
  char letter;
  int index;
};
constexpr Letter kLetters[] = {
    {'K', 0}, {'G', 7}, {'S', 8}, {'W', 15}, {'B', 12},
};

// The window icon: a raised light-grey button face, white upper-left edge, grey lower-right
// edge, bearing a black X; the large image framed in blue.
constexpr const char* kProgramIcon32[] = {
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB", "BWWWWWWWWWWWWWWWWWWWWWWWWWWWWWGB",
    "BWWWWWWWWWWWWWWWWWWWWWWWWWWWWGGB", "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB",
    "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB", "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB",
    "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB", "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB",
    "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB", "BWWSSSSSKKSSSSSSSSSSSSKKSSSSSGGB",
    "BWWSSSSSKKKSSSSSSSSSSKKKSSSSSGGB", "BWWSSSSSSKKKSSSSSSSSKKKSSSSSSGGB",
    "BWWSSSSSSSKKKSSSSSSKKKSSSSSSSGGB", "BWWSSSSSSSSSKKKSSKKKSSSSSSSSSGGB",
    "BWWSSSSSSSSSSKKKKKKSSSSSSSSSSGGB", "BWWSSSSSSSSSSSKKKKSSSSSSSSSSSGGB",
    "BWWSSSSSSSSSSSKKKKSSSSSSSSSSSGGB", "BWWSSSSSSSSSSKKKKKKSSSSSSSSSSGGB",
    "BWWSSSSSSSSSKKKSSKKKSSSSSSSSSGGB", "BWWSSSSSSSKKKSSSSSSKKKSSSSSSSGGB",
    "BWWSSSSSSKKKSSSSSSSSKKKSSSSSSGGB", "BWWSSSSSKKKSSSSSSSSSSKKKSSSSSGGB",
    "BWWSSSSSKKSSSSSSSSSSSSKKSSSSSGGB", "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB",
    "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB", "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB",
    "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB", "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB",
    "BWWSSSSSSSSSSSSSSSSSSSSSSSSSSGGB", "BWGGGGGGGGGGGGGGGGGGGGGGGGGGGGGB",
    "BGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGB", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
};

constexpr const char* kProgramIcon16[] = {
    "WWWWWWWWWWWWWWWG", "WSSSSSSSSSSSSSGG", "WSSSSSSSSSSSSSGG", "WSSSSSSSSSSSSSGG",
    "WSSSKKSSSSKKSSGG", "WSSSSKKSSKKSSSGG", "WSSSSSKKKKSSSSGG", "WSSSSSSKKSSSSSGG",
    "WSSSSSKKKKSSSSGG", "WSSSSKKSSKKSSSGG", "WSSSKKSSSSKKSSGG", "WSSSSSSSSSSSSSGG",
    "WSSSSSSSSSSSSSGG", "WSSSSSSSSSSSSSGG", "WGGGGGGGGGGGGGGG", "GGGGGGGGGGGGGGGG",
};

// The tray icon: raised light-grey square, white top and left edges and dark-grey bottom and
// right edges two pixels wide, a black cross eight pixels square in the middle.
constexpr const char* kTrayIcon16[] = {
    "WWWWWWWWWWWWWWWG", "WWWWWWWWWWWWWWGG", "WWSSSSSSSSSSSSGG", "WWSSSSSSSSSSSSGG",
    "WWSSKKSSSSKKSSGG", "WWSSKKKSSKKKSSGG", "WWSSSKKKKKKSSSGG", "WWSSSSKKKKSSSSGG",
    "WWSSSSKKKKSSSSGG", "WWSSSKKKKKKSSSGG", "WWSSKKKSSKKKSSGG", "WWSSKKSSSSKKSSGG",
    "WWSSSSSSSSSSSSGG", "WWSSSSSSSSSSSSGG", "WGGGGGGGGGGGGGGG", "GGGGGGGGGGGGGGGG",
};

// The corner button: white top row and left column, black bottom row and right column, dark
// grey just inside the black, a black cross eight wide and seven high in the middle.
constexpr const char* kCornerButton[] = {
    "WWWWWWWWWWWWWWWK", "WSSSSSSSSSSSSSGK", "WSSSSSSSSSSSSSGK", "WSSSKKSSSSKKSSGK",
    "WSSSSKKSSKKSSSGK", "WSSSSSKKKKSSSSGK", "WSSSSSSKKSSSSSGK", "WSSSSSKKKKSSSSGK",
    "WSSSSKKSSKKSSSGK", "WSSSKKSSSSKKSSGK", "WSSSSSSSSSSSSSGK", "WSSSSSSSSSSSSSGK",
    "WGGGGGGGGGGGGGGK", "KKKKKKKKKKKKKKKK",
};

template <int W, int H>
Image Make(const char* const (&rows)[H]) {
  return Image{W, H, rows};
}

}  // namespace

int Index(char letter) {
  for (const Letter& l : kLetters) {
    if (l.letter == letter) return l.index;
  }
  return -1;
}

int Image::At(int x, int y) const { return Index(rows[y][x]); }

const Image& ProgramIcon32() {
  static const Image image = Make<32, 32>(kProgramIcon32);
  return image;
}

const Image& ProgramIcon16() {
  static const Image image = Make<16, 16>(kProgramIcon16);
  return image;
}

const Image& TrayIcon16() {
  static const Image image = Make<16, 16>(kTrayIcon16);
  return image;
}

const Image& CornerButton() {
  static const Image image = Make<16, 14>(kCornerButton);
  return image;
}

const Image& ImageOf(forms::Picture picture) {
  static const Image kNone{};
  switch (picture) {
    case forms::Picture::ProgramIcon32:
      return ProgramIcon32();
    case forms::Picture::CornerButton:
      return CornerButton();
    case forms::Picture::None:
      break;
  }
  return kNone;
}

}  // namespace vaskor::pixels
