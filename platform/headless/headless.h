// The headless forms backend: windows held in memory, driven by tests. A test finds a window
// and a control by name, clicks, types, presses Enter or Esc, requests a close with an origin,
// fires timers, answers message boxes, acts inside a modal dialog while it is open, chooses
// from pop-up menus and reads what a picture box drew. Nothing waits on the wall clock.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/forms_rules.h"

namespace vaskor::headless {

// Ends the test program with what a test asked of the toolkit that it cannot do (a control or
// window that is not there): a wrong test, not a result.
[[noreturn]] void Fail(const std::string& what);

// One drawing call on a surface, as recorded.
struct DrawOp {
  enum class Kind { Clear, ForeColor, Box, Position, Print };
  Kind kind;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Box corners; Position in x1, y1; Print at x1, y1
  forms::Rgb color;                      // ForeColor; Box and Print: the fore colour used
  std::string text;                      // Print
};

class HeadlessSurface : public forms::Surface {
 public:
  // width and height in twips; its pixels are twipsPerPixel twips square.
  HeadlessSurface(float width, float height, int twipsPerPixel, forms::Rgb back, forms::Rgb fore);
  // Measures: every character (UTF-8 code point) kTextCharWidth wide, kTextHeight high.
  static constexpr float kTextCharWidth = 90;
  static constexpr float kTextHeight = 195;

  std::vector<DrawOp> ops;
  forms::Rgb back() const { return m_back; }
  // The colour of a pixel as Clear and Box left it (text leaves no ink here); black outside.
  forms::Rgb Pixel(int x, int y) const;

  float ScaleWidth() const override { return m_width; }
  float ScaleHeight() const override { return m_height; }
  void SetForeColor(forms::Rgb color) override;
  void Clear() override;
  void Box(float x1, float y1, float x2, float y2) override;
  float TextWidth(const std::string& text) override;
  float TextHeight(const std::string& text) override;
  void SetCurrentPos(float x, float y) override;
  float CurrentX() const override { return m_x; }
  float CurrentY() const override { return m_y; }
  void Print(const std::string& text) override;

 private:
  float m_width, m_height;
  int m_tpp;
  int m_columns, m_rows;
  std::vector<forms::Rgb> m_pixels;
  forms::Rgb m_back, m_fore;
  float m_x = 0, m_y = 0;
};

class HeadlessToolkit;

// What a control's text needs here, in pixels, laid out at most that many pixels wide: each
// character the surfaces' kTextCharWidth, a line kTextHeight, a check box's or option button's
// mark and its gap kMarkPx, a command button's border and margin kButtonMarginPx on each side; a
// label breaks into lines by forms::BreakIntoLines. A font shown at another size than its
// design's scales the characters and the line by that ratio (`scale`).
inline constexpr int kMarkPx = 16;
inline constexpr int kButtonMarginPx = 4;
forms::PixelSize HeadlessTextNeed(const std::string& text, forms::Kind kind, int width, int tpp,
                                  double scale = 1.0);

class HeadlessWindow : public forms::NativeWindow {
 public:
  HeadlessWindow(HeadlessToolkit& kit, const forms::WindowDesign& design,
                 forms::WindowEvents& events, std::uint32_t handle);
  ~HeadlessWindow() override;

  // --- what a user does -------------------------------------------------------------------
  // A left click on a control: an option button is selected (its frame's others cleared), a
  // check box toggled, then the control's click is reported. Disabled controls ignore it.
  void ClickOn(const std::string& control);
  void Type(const std::string& control, const std::string& text);
  // A list box's lines chosen with the mouse (Ctrl held for more than one): the selection
  // becomes those lines, then the click is reported.
  void SelectLines(const std::string& control, const std::vector<int>& lines);
  void PressEnter();  // the default button
  void PressEsc();    // the cancel button
  // A close request of the given origin; true when the window closed.
  bool RequestClose(int origin);
  // A press of a mouse button over a control at (x, y) twips in it (a left press on a picture
  // box is its click as well). On a window that guards its presses the press comes at the
  // toolkit's input clock and may be no press of the window's (see HeadlessToolkit::inputMs).
  void PressMouse(const std::string& control, int button, float x = 0, float y = 0);
  // Another window comes to lie over this one, or goes from over it, now (the input clock).
  void SetCovered(bool covered);
  void ChooseFromSystemMenu(const std::string& item) { m_events.MenuChosen(item); }
  // The user acted on the tray icon this window added.
  void Tray(const forms::TrayEvent& event) { m_events.Tray(event); }
  void OpenSystemMenu() { m_events.MenuOpening(); }
  // Fires a timer once if it is enabled; returns whether it fired.
  bool FireTimer(const std::string& timer);

  // --- what a test reads ------------------------------------------------------------------
  const forms::WindowDesign& design() const { return m_design; }
  bool alive() const { return m_alive; }
  bool shown() const { return m_shown; }
  int showCount() const { return m_showCount; }
  // Shows that asked for the user's attention in place of the activation (a window that does
  // not activate on showing asks at each show; one that stays on top is kept above the rest).
  int attentionCount() const { return m_attentionCount; }
  bool TimerEnabled(const std::string& timer) const;
  HeadlessSurface& SurfaceOf(const std::string& control);
  forms::Rect outer() const { return m_outer; }
  int bottomCalls() const { return m_bottomCalls; }
  // The point size a control's design font is shown at (0: it names none).
  int FontPoints(const std::string& control) const;
  // The ratio of that size to the designed one, by which its text is measured.
  double FontScale(const std::string& control) const;
  // A label's text as this toolkit draws it (a line feed where it was broken into lines), and
  // how many lines it draws at the label's width: a line wider than that goes on between
  // characters, as a system's own wrapping would.
  std::string ShownText(const std::string& control) const;
  int DrawnLines(const std::string& control) const;

  // --- forms::NativeWindow ----------------------------------------------------------------
  void Show() override;
  void Destroy() override;
  void SetCaption(const std::string& caption) override { m_caption = caption; }
  std::string Caption() const override { return m_caption; }
  forms::Rect OuterRect() const override { return m_outer; }
  void Move(int left, int top) override;
  void Resize(int width, int height) override;
  std::int32_t SendToBottom() override;
  void SetText(const std::string& control, const std::string& text) override;
  std::string Text(const std::string& control) const override;
  void SetValue(const std::string& control, bool value) override;
  bool Value(const std::string& control) const override;
  void SetEnabled(const std::string& control, bool enabled) override;
  bool Enabled(const std::string& control) const override;
  void SetItems(const std::string& control, const std::vector<std::string>& items) override;
  std::vector<std::string> Items(const std::string& control) const override;
  void SetSelection(const std::string& control, const std::vector<int>& selected) override;
  std::vector<int> Selection(const std::string& control) const override;
  forms::Rect ControlRect(const std::string& control) const override;
  forms::Surface& Drawing(const std::string& control) override;
  void SetTimerEnabled(const std::string& timer, bool enabled) override;
  std::uint32_t Handle() const override { return m_handle; }
  std::uint32_t IconHandle() const override;

 private:
  struct ControlState {
    const forms::ControlDesign* design;
    std::string text;
    bool value;
    bool enabled;
    std::unique_ptr<HeadlessSurface> surface;
    std::optional<forms::PixelRect> fit;  // a text that its designed size did not hold
    int points = 0;                       // the design font's shown size
    std::vector<std::string> items;       // a list box's lines
    std::vector<int> selected;            // and which of them are selected
    std::string shown;                    // a label's text broken into its lines
  };
  void FitText(std::size_t index);
  // Whether a press at (x, y) twips in the control is the window's (see PressMouse).
  bool TakesPress(const std::string& control, float x, float y);
  ControlState& Control(const std::string& name);
  const ControlState& Control(const std::string& name) const;
  const forms::ControlDesign* ButtonWithRole(bool isDefault) const;

  HeadlessToolkit& m_kit;
  const forms::WindowDesign& m_design;
  forms::WindowEvents& m_events;
  std::uint32_t m_handle;
  std::string m_caption;
  std::map<std::string, ControlState> m_controls;
  std::map<std::string, bool> m_timers;
  forms::Rect m_outer;
  bool m_alive = true;
  bool m_shown = false;
  int m_showCount = 0;
  int m_attentionCount = 0;
  int m_bottomCalls = 0;
  bool m_covered = false;
  std::optional<std::int64_t> m_coveredMs;  // when another window last lay over it
};

class HeadlessToolkit : public forms::Toolkit {
 public:
  // What the headless system's button face looks like; a picture box shows it by default.
  static constexpr forms::Rgb kButtonFace{240, 240, 240};

  HeadlessToolkit();
  ~HeadlessToolkit() override;

  // Screen of the given pixel size and twips per pixel.
  void SetScreen(int widthPixels, int heightPixels, int twipsPerPixel);
  // Where the primary screen starts on the desktop, in pixels (0, 0 unless set).
  void SetScreenOrigin(int leftPixels, int topPixels);

  // The open window of that design name, or nullptr.
  HeadlessWindow* Find(const std::string& name);
  // The open window of that name; a test failure (abort with a message) when it is not open.
  HeadlessWindow& Get(const std::string& name);
  bool IsOpen(const std::string& name) { return Find(name) != nullptr; }
  // Fires every enabled timer of that interval in every open window, once (oldest window
  // first).
  void FireTimers(int intervalMs);

  // Message boxes: answers for the next boxes, in order, each with an optional action that
  // runs while the box is up (before it is answered).
  struct ShownBox {
    std::string text, title;
    unsigned style;
    int answer;
    std::string owner;  // the asking window's design name, "" for none
  };
  std::vector<ShownBox> boxes;
  void Answer(int answer, std::function<void()> whileOpen = {});
  int unansweredBoxes = 0;  // boxes shown with no answer queued (answered kIdCancel / kIdOk)

  // Modal dialogs: the next modal show of that window runs the action while it is open.
  void WhenModal(const std::string& name, std::function<void(HeadlessWindow&)> action);
  // Modal dialogs shown with no action queued, or left open by it; each was closed by the
  // toolkit with origin 0 so the test does not hang.
  std::vector<std::string> abandonedModals;

  // Pop-up menus: what was shown, and the choices for the next ones ("" dismisses; a greyed
  // item dismisses too).
  struct ShownMenu {
    std::string owner;
    forms::MenuItem menu;
  };
  std::vector<ShownMenu> menus;
  void Choose(std::string itemName, std::function<void()> whileOpen = {});

  // Tray calls as made: the message and the record's bytes.
  struct TrayCall {
    std::uint32_t message;
    TrayIconRecord record;
  };
  std::vector<TrayCall> trayCalls;
  bool trayAvailable = true;  // false: an add finds no notification area and returns 0
  // The menu given for the tray icon, which a status-notifier host would show on its own.
  std::optional<forms::MenuItem> trayMenu;
  // A choice from that menu as such a host reports it, to the icon's window.
  void ChooseFromTrayMenu(const std::string& item);
  // The host opens that menu: the icon's window hears of it first.
  void OpenTrayMenu();

  // Presses of a window that guards them: the input clock (ms) and the system's double-click
  // span. Each press moves the clock on by nextPressGapMs, which then goes back to a gap longer
  // than any double click; a test sets it for a press that follows the one before closely.
  static constexpr int kQuietGapMs = 10000;
  std::int64_t inputMs = 0;
  int nextPressGapMs = kQuietGapMs;
  forms::DoubleClickSpan doubleClick{500, 2, 2};
  // A press on another program's window at that screen pixel.
  void PressElsewhere(int xPixel, int yPixel);

  // Life events: "create X", "show X", "destroy X", "modal X", "box <text>", "menu <owner>".
  std::vector<std::string> log;

  // forms::Toolkit
  std::unique_ptr<forms::NativeWindow> CreateWindow(const forms::WindowDesign& design,
                                                    forms::WindowEvents& events) override;
  void RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) override;
  int MessageBox(forms::NativeWindow* owner, const std::string& text, const std::string& title,
                 unsigned style) override;
  std::string PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) override;
  // The open menu's entry in menus takes the new states; logged as "menu update".
  void UpdatePopupMenu(const forms::MenuItem& menu) override;
  int ScreenWidth() const override { return m_screenW * m_tpp; }
  int ScreenHeight() const override { return m_screenH * m_tpp; }
  int ScreenLeft() const override { return m_screenLeft * m_tpp; }
  int ScreenTop() const override { return m_screenTop * m_tpp; }
  int TwipsPerPixelX() const override { return m_tpp; }
  int TwipsPerPixelY() const override { return m_tpp; }
  std::int32_t ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) override;
  void SetTrayMenu(const TrayIconRecord& record, const forms::MenuItem& menu) override;
  int Run() override;

 private:
  friend class HeadlessWindow;
  HeadlessWindow& TrayWindow();
  std::vector<HeadlessWindow*> m_windows;  // alive, in creation order
  struct QueuedAnswer {
    int answer;
    std::function<void()> whileOpen;
  };
  std::deque<QueuedAnswer> m_answers;
  std::map<std::string, std::deque<std::function<void(HeadlessWindow&)>>> m_modalActions;
  struct QueuedChoice {
    std::string item;
    std::function<void()> whileOpen;
  };
  std::deque<QueuedChoice> m_choices;
  std::optional<std::size_t> m_openMenu;  // index in menus of the menu open now
  int m_screenW = 1024, m_screenH = 768, m_tpp = 15;
  int m_screenLeft = 0, m_screenTop = 0;
  std::uint32_t m_trayWindow = 0;
  std::uint32_t m_nextHandle = 0x10010;
  struct Press {
    std::int64_t ms;
    int x, y;
  };
  std::optional<Press> m_lastPress;
  // Moves the input clock to a press at that screen pixel; returns what is known of the press
  // before it.
  forms::PressHistory Pressed(int xPixel, int yPixel);
};

}  // namespace vaskor::headless
