// The tray-icon record: the 88-byte NOTIFYICONDATAA layout of a 32-bit process; and what the
// user did on the icon.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vaskor {

// Handles are held as 32-bit integers, not pointer-sized types, so the record keeps the same
// layout in a 64-bit build.
inline constexpr std::uint32_t kNimAdd = 0;
inline constexpr std::uint32_t kNimModify = 1;
inline constexpr std::uint32_t kNimDelete = 2;
// These are bits to be combined in uFlags: all three give 7.
inline constexpr std::uint32_t kNifMessage = 1;
inline constexpr std::uint32_t kNifIcon = 2;
inline constexpr std::uint32_t kNifTip = 4;

struct TrayIconRecord {
  std::uint32_t cbSize;
  std::uint32_t hWnd;
  std::uint32_t uID;
  std::uint32_t uFlags;
  std::uint32_t uCallbackMessage;
  std::uint32_t hIcon;
  char szTip[64];
};
// Six 4-byte fields make 24, plus 64 for the tip: 88, with no padding.
static_assert(sizeof(TrayIconRecord) == 88);
static_assert(offsetof(TrayIconRecord, hWnd) == 4);
static_assert(offsetof(TrayIconRecord, uCallbackMessage) == 16);
static_assert(offsetof(TrayIconRecord, hIcon) == 20);
static_assert(offsetof(TrayIconRecord, szTip) == 24);

namespace forms {

// What the user did on the tray icon, as the system's shell tells it.
enum class TrayButton { Left, Right, Middle };
enum class TrayAction { Press, Release, DoubleClick };
struct TrayEvent {
  TrayButton button = TrayButton::Left;
  TrayAction action = TrayAction::Press;
  bool operator==(const TrayEvent&) const = default;
};

}  // namespace forms

}  // namespace vaskor
