// The forms toolkit seam: what the windows are built from and run on. A window is described by
// a design (data: caption, border, client size, controls with rectangles in twips, fonts,
// colours, tab order, roles, timers); a backend (Win32, Qt, or the tests' headless one) turns
// it into a native window and reports its events. The form lifetime above it is platform-free
// (platform/form.h).
//
// The contract. Every toolkit means the same by each call; where the systems differ, the
// meaning is the one of the Windows program, which is the reference for how the windows look
// and act. One table of cases (tests/contract/) holds the headless, the Win32 and the Qt
// toolkits to it. The arithmetic that the real toolkits share lives once in
// platform/forms_rules.h:
//  - Twips and pixels: the twips-per-pixel factor of a screen is 1440 / dpi, cut to a whole
//    number (15 at 96 dpi, 8 at 168); a position in twips lies on the pixel that contains it
//    (rounded down), a size in twips is the nearest whole number of pixels.
//  - Drawing surfaces: see Surface. A picture box without a designed back colour shows the
//    system's button face.
//  - Clicks: a click on an option button that is already selected changes nothing and is not
//    reported; a double click counts as two clicks, except on a window that guards its presses
//    (WindowDesign::guardsPresses).
//  - Pop-up menus open clear of the point (kMenuClearancePx) and swallow the presses of the
//    clicks that opened them (forms::MenuSwallowsPress).
//  - Texts that fit: a label, check box or option button grows from its designed place to hold
//    its text in the font it gets, as it is made and whenever its text is set, without
//    covering what a neighbour shows (see forms::FitToText).
//  - Second-aligned timers: each tick is armed to fire kSecondAlignedSlackMs after the next
//    wall-clock second; a tick that comes kEarlyTickMs or more into a second came early and
//    waits for the boundary instead of ticking.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms_design.h"
#include "platform/tray.h"

namespace vaskor::forms {

// A pop-up menu: a tree of items; an item with items is a submenu; caption "-" a separator.
// A greyed item (enabled false) is shown and cannot be chosen.
struct MenuItem {
  std::string name;
  std::string caption;
  std::vector<MenuItem> items;
  bool enabled = true;
};

// The item of that name in the tree (the tree itself included), or null.
inline const MenuItem* FindMenuItem(const MenuItem& menu, const std::string& name) {
  if (menu.name == name) return &menu;
  for (const MenuItem& child : menu.items) {
    if (const MenuItem* found = FindMenuItem(child, name)) return found;
  }
  return nullptr;
}

// Close origins as the close request reports them.
inline constexpr int kCloseUser = 0;
inline constexpr int kCloseCode = 1;
inline constexpr int kCloseSession = 2;
inline constexpr int kCloseTaskManager = 3;

// Mouse buttons as MouseDown reports them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// Message box styles and answers, with their Win32 values.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbDefButton2 = 0x100;
inline constexpr unsigned kMbSystemModal = 0x1000;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// A picture box used as a drawing surface, in its own twips with the origin at its top-left
// inner corner (inside a sunken border), the size of its inner area.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual float ScaleWidth() const = 0;
  virtual float ScaleHeight() const = 0;
  virtual void SetForeColor(Rgb color) = 0;
  // Fills with the back colour and puts the drawing position to (0, 0).
  virtual void Clear() = 0;
  // A filled box in the fore colour between two corners, in either order: it covers the pixels
  // from the smaller corner's pixel up to, not including, the larger corner's pixel (the right
  // and bottom edges are left out, so boxes side by side do not overlap). What lies outside the
  // surface is clipped.
  virtual void Box(float x1, float y1, float x2, float y2) = 0;
  virtual float TextWidth(const std::string& text) = 0;
  virtual float TextHeight(const std::string& text) = 0;
  virtual void SetCurrentPos(float x, float y) = 0;
  virtual float CurrentX() const = 0;
  virtual float CurrentY() const = 0;
  // Prints at the drawing position in the fore colour and the surface's font, then moves the
  // drawing position to the start of the next line: x 0, y one TextHeight further down.
  virtual void Print(const std::string& text) = 0;
};

// What a backend reports of one window.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // Any request to close the window, with its origin. Returns whether the close goes ahead;
  // when it does, the window has been destroyed (NativeWindow::Destroy) before this returns.
  virtual bool CloseRequested(int origin) = 0;
  // A click: a label, a command button (also by Enter, Esc, access key or Space), a check
  // box or option button after its value changed, a picture box (left press and release), a
  // list box after the user changed its selection.
  virtual void Click(const std::string& control) = 0;
  // A mouse button pressed over a control ("" for the window itself), position in twips.
  virtual void MouseDown(const std::string& control, int button, float x, float y) = 0;
  virtual void Timer(const std::string& timer) = 0;
  // An item chosen from a menu that the system showed on its own, not through PopupMenu (see
  // Toolkit::SetTrayMenu).
  virtual void MenuChosen(const std::string& item) { (void)item; }
  // That menu, or one of its submenus, is about to open: a window may give it anew (greying
  // what cannot be done now), and the open menu takes the new states.
  virtual void MenuOpening() {}
  // The user acted on the tray icon that this window added.
  virtual void Tray(const TrayEvent& event) { (void)event; }
};

// One native window, made from a design. Controls are addressed by their design names.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  // Shows the window (minimized when designed so), or brings it to the front when shown.
  virtual void Show() = 0;
  // Destroys the native window at once; no event follows. Safe inside the window's own
  // event. The object itself is deleted later by its owner.
  virtual void Destroy() = 0;

  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  // The outer rectangle (frame and title bar included) in the normal, not minimized, state,
  // in screen twips; moving and sizing keep to the normal state as well.
  virtual Rect OuterRect() const = 0;
  virtual void Move(int left, int top) = 0;
  virtual void Resize(int width, int height) = 0;
  // Puts the window at the bottom of the stacking order without moving or sizing it. Where the
  // desktop keeps a layer beneath the ordinary windows (X11 window managers), the window goes
  // into it and stays there, so that no later raise lifts it over them.
  virtual std::int32_t SendToBottom() = 0;

  virtual void SetText(const std::string& control, const std::string& text) = 0;
  virtual std::string Text(const std::string& control) const = 0;
  virtual void SetValue(const std::string& control, bool value) = 0;
  virtual bool Value(const std::string& control) const = 0;
  virtual void SetEnabled(const std::string& control, bool enabled) = 0;
  virtual bool Enabled(const std::string& control) const = 0;
  // A list box's lines, replaced as a whole: the selection is cleared and the first line shown.
  // Giving the same lines again changes nothing, the selection and the scrolling included.
  virtual void SetItems(const std::string& control, const std::vector<std::string>& items) = 0;
  virtual std::vector<std::string> Items(const std::string& control) const = 0;
  // The selected lines, by index from the top, in ascending order; setting it reports no click
  // and ignores an index that names no line.
  virtual void SetSelection(const std::string& control, const std::vector<int>& selected) = 0;
  virtual std::vector<int> Selection(const std::string& control) const = 0;
  // The control's rectangle in twips (a picture box that shows a picture: sized to it; a
  // label, check box or option button: as it grew or ended to hold its text).
  virtual Rect ControlRect(const std::string& control) const = 0;
  virtual Surface& Drawing(const std::string& control) = 0;

  virtual void SetTimerEnabled(const std::string& timer, bool enabled) = 0;

  // The handles the tray record carries (32-bit values in a 32-bit process).
  virtual std::uint32_t Handle() const = 0;
  virtual std::uint32_t IconHandle() const = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Creates the window hidden; Show makes it visible.
  virtual std::unique_ptr<NativeWindow> CreateWindow(const WindowDesign& design,
                                                     WindowEvents& events) = 0;
  // Runs a nested loop until closed() holds, the program's other windows taking no input
  // meanwhile; timers keep firing.
  virtual void RunModal(NativeWindow& dialog, const std::function<bool()>& closed) = 0;
  // A message box (Win32 style values); returns the answer (kIdOk, kIdYes, ...). Timers keep
  // firing while it is up. owner is the window that asks (nullptr: none); the box stands
  // above it and activation returns to it when the box closes. A minimized or never shown
  // owner cannot hold a box up on the screen, so the box is then shown unowned.
  virtual int MessageBox(NativeWindow* owner, const std::string& text, const std::string& title,
                         unsigned style) = 0;
  // Pops the menu up at the mouse cursor from owner; returns the chosen item's name, or ""
  // when the menu was dismissed.
  virtual std::string PopupMenu(NativeWindow& owner, const MenuItem& menu) = 0;
  // The menu that PopupMenu shows now, while it is open, takes the enabled states of menu's
  // items of the same names (an answer of the system that came in meanwhile); with no menu
  // open, nothing.
  virtual void UpdatePopupMenu(const MenuItem& menu) { (void)menu; }

  // The primary screen in twips and the twips-per-pixel factors.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // Where the primary screen's top-left corner lies on the desktop, in screen twips. A window
  // set against the primary screen's edges adds it to the width and height above: with more
  // than one monitor the primary need not start at 0, 0 (it always does on Windows).
  virtual int ScreenLeft() const = 0;
  virtual int ScreenTop() const = 0;
  virtual int TwipsPerPixelX() const = 0;
  virtual int TwipsPerPixelY() const = 0;

  // Shell_NotifyIconA with the 88-byte record; its callback reaches the record's window as a
  // middle-button MouseDown whose x is the mouse message times TwipsPerPixelX. An add returns
  // 0 when no notification area takes the icon now; an icon added and not deleted comes back
  // by itself whenever a notification area appears again (the shell restarted, a tray host
  // started later).
  virtual std::int32_t ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) = 0;
  // The menu that the right press on the record's icon pops up. A notification area that shows
  // an icon's menu itself instead of reporting the press (a status-notifier host on Linux)
  // shows this one, and the chosen item reaches the record's window as MenuChosen; where the
  // press is reported (Windows, an XEmbed tray), the window pops the menu up itself and this
  // changes nothing. Given again with the same items, the menu keeps them and takes the new
  // enabled states, also while it is open.
  virtual void SetTrayMenu(const TrayIconRecord& record, const MenuItem& menu) {
    (void)record, (void)menu;
  }

  // The message loop; returns when no window of the program is left.
  virtual int Run() = 0;
};

}  // namespace vaskor::forms
