// The designs of the forms toolkit seam (see forms.h): a window's caption, border, client size,
// icon and timers, and its controls with their rectangles in twips, fonts, colours, tab order
// and roles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vaskor::forms {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Twips: 1/1440 inch. Left, top, width, height.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr int kAnsiCharset = 0;
inline constexpr int kSymbolCharset = 2;
inline constexpr int kShiftJisCharset = 128;

struct Font {
  std::string face;
  int points = 9;
  int charset = kAnsiCharset;
};

enum class Border { None, FixedSingle, FixedDialog };
enum class Align { Left, Center, Right };
enum class Kind {
  Label,
  TextBox,
  CommandButton,
  OptionButton,
  CheckBox,
  Frame,
  Line,
  PictureBox,
  ListBox,  // lines of text, any number of them selected, scrolled when they do not fit
};

// Images the backends draw from the program's one pixel table.
enum class Picture { None, ProgramIcon32, CornerButton };
enum class WindowIcon { None, Program, Tray };

struct ControlDesign {
  std::string name;
  Kind kind = Kind::Label;
  std::string text;       // caption or design text; "&" marks an access key
  Rect rect;              // in the container's client area; a Line: x1, y1, x2, y2
  std::string container;  // "" for the window, else the name of a frame
  int tabIndex = -1;      // -1: takes no part in the tab order
  Align align = Align::Left;
  bool transparent = false;  // label drawn over the window's back colour
  std::optional<Font> font;  // none: the system's dialog font
  std::optional<Rgb> foreColor;
  std::optional<Rgb> backColor;
  std::optional<Rgb> fillColor;
  bool wrap = false;       // label text wrapped at its width
  bool isDefault = false;  // Enter presses it (unless another button has the focus)
  bool isCancel = false;   // Esc presses it
  bool enabled = true;
  bool value = false;               // check box checked / option button selected, as designed
  int lineWidth = 1;                // pixels
  Picture picture = Picture::None;  // picture box showing a picture: sized to it
  bool sunkenBorder = false;        // picture box with the 3-D border
};

struct TimerDesign {
  std::string name;
  int intervalMs = 1000;
  bool enabled = false;
  // Tick just after each wall-clock second boundary (re-armed every tick) instead of
  // free-running at intervalMs, so that no second is shown twice or skipped.
  bool secondAligned = false;
};

struct Point {
  int x = 0, y = 0;
};

struct WindowDesign {
  std::string name;
  std::string caption;
  Border border = Border::FixedSingle;
  bool minButton = false;
  bool maxButton = false;
  bool showInTaskbar = true;
  bool startMinimized = false;
  bool neverShown = false;  // the hidden main window
  // False: Show makes the window visible on top without taking activation, so that an open
  // menu or the window the user types in keeps it and every key typed there stays there (the
  // confirmation opens by itself). It asks for the user's attention instead (a flashing
  // taskbar button, an urgency hint), and takes the activation only from the user's own press
  // inside it: a window manager's or the system's offer of the focus as it opens is declined.
  bool activateOnShow = true;
  // Kept above every other window for as long as it is open, a maximized window of another
  // program included, whatever the window manager does with a window that opens without the
  // activation (Win32: topmost; X11: _NET_WM_STATE_ABOVE).
  bool staysOnTop = false;
  // Takes a press only where its user can have meant it (forms::GuardedWindowTakesPress): one
  // that comes within the double-click time of another window's covering it, or that is the
  // second press of a double click begun anywhere on the screen, is reported neither as a
  // MouseDown nor as a click. For a window that a click elsewhere can uncover beneath the
  // pointer (the corner button under a maximized window's close box).
  bool guardsPresses = false;
  int clientWidth = 0, clientHeight = 0;  // twips
  std::optional<Rgb> backColor;
  WindowIcon icon = WindowIcon::Program;
  std::optional<Point> clientPosition;  // screen twips of the client area's top-left corner
  std::vector<ControlDesign> controls;
  std::vector<TimerDesign> timers;
};

}  // namespace vaskor::forms
