// One window of the Win32 forms toolkit: a top-level window of the toolkit's dialog-managed
// class with its controls, lines, picture boxes, drawing surfaces and timers, made from a
// design. Its message handling turns Win32 messages into the window's events. The window and
// its placing live in window_win32.cpp, its messages in messages_win32.cpp, its controls in
// controls_win32.cpp, its timers in timers_win32.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/forms_rules.h"
#include "platform/win32/forms_win32.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/surface_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

struct Win32Control {
  forms::ControlDesign design;
  HWND hwnd = nullptr;  // none for a line, which the window paints itself
  int id = 0;
  int offsetX = 0, offsetY = 0;             // the container frame's position, pixels
  UniqueFont font;                          // when the design names a font
  int fontPoints = 0;                       // its size: the design's, or a smaller one that fits
  UniqueBrush backBrush;                    // when the design gives a back colour
  std::unique_ptr<PictureSurface> surface;  // picture box without a picture; goes first
  bool pressed = false;                     // picture box: left button down on it
  class Win32Window* window = nullptr;
  std::string text;    // a label's text as set; the control holds it broken into its lines
  std::wstring shown;  // those lines, as last given to the control
  // Kept so that a text set every second (the countdown's) is measured once for each change
  // and its control moved only when its rectangle changes: under Wine each message to a
  // subclassed control, and each move, is a round trip to the server.
  struct Measure {
    int width;
    forms::PixelSize need;
    std::wstring lines;
  };
  std::vector<Measure> measures;  // of the text in measuredFont, by the width laid out at
  HFONT measuredFont = nullptr;
  RECT placed{};  // where the control is, in its window's client pixels
};

struct Win32Timer {
  forms::TimerDesign design;
  UINT_PTR id = 0;
  bool enabled = false;
  int armedMs = 0;  // the delay last given to SetTimer
};

// What a control's text needs in the control's font, laid out at most that many pixels wide
// (see forms::FitToText): a label's text broken into lines by forms::BreakIntoLines, a check
// box's or option button's mark and line, a command button's line inside its border.
// A label's lines, as the control is to be given them, go to `lines` when asked for.
forms::PixelSize TextNeedOf(const Win32Control& control, int width, std::wstring* lines = nullptr);
// The design's font at the screen's dpi.
HFONT CreateDesignFont(const forms::Font& font);

class Win32Window : public forms::NativeWindow {
 public:
  Win32Window(Win32Toolkit& kit, const forms::WindowDesign& design, forms::WindowEvents& events);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  void Show() override;
  void Destroy() override;
  void SetCaption(const std::string& caption) override;
  std::string Caption() const override;
  forms::Rect OuterRect() const override;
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
  std::uint32_t Handle() const override;
  std::uint32_t IconHandle() const override;

  HWND Hwnd() const { return m_hwnd; }
  const forms::WindowDesign& Design() const { return m_design; }
  // The native control of a design name (nullptr for a line or an unknown name).
  HWND ControlHandle(const std::string& control) const;
  // The delay a timer was last armed with (second-aligned timers re-arm at every tick).
  int ArmedDelayMs(const std::string& timer) const;

  // Message handling, entered from the window classes' procedures.
  LRESULT FormMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT PictureMessage(Win32Control& control, UINT msg, WPARAM wParam, LPARAM lParam);
  // A mouse press on a standard control, before the control's own handling. False when the
  // window went away during the event.
  bool ControlMouseDown(Win32Control& control, UINT msg, LPARAM lParam);
  // An arrow key on an option button: the focus goes to the next (or the previous) enabled
  // option of its frame, round from the last to the first, and selects it.
  void StepOption(Win32Control& from, bool forward);
  // What a control's text needs at that width (TextNeedOf), for the tests.
  forms::PixelSize TextNeed(const std::string& control, int width) const;
  void Attach(HWND hwnd) { m_hwnd = hwnd; }  // WM_NCCREATE
  void Detach();                             // WM_NCDESTROY: the native window is gone
  // A window sent to the bottom where the desktop stacks the windows itself (bottom_win32.cpp):
  // hidden while another window lies over it, shown again once none does. A window that guards
  // its presses is followed the same way everywhere, to know when it was last covered. Entered
  // from the event hook of the watch, from its timer, at a guarded press and wherever the
  // window goes to the bottom.
  void FollowCover();

 private:
  void CreateControls();
  void CreateControl(Win32Control& control, bool groupStart);
  void SetUpControl(Win32Control& control);
  // Sizes the control to hold its text (forms::FitToText), from its designed rectangle.
  void FitText(std::size_t index);
  // TextNeedOf, measured once for each width while the control's text and font stay.
  forms::PixelSize MeasuredNeed(Win32Control& c, int width, std::wstring* lines = nullptr);
  // TextNeedOf the control's own text and font, measured once for each width while neither
  // changes.
  forms::PixelSize TextNeed(Win32Control& c, int width);
  void SetIcons();
  Win32Control* FindControl(const std::string& name) const;
  Win32Control& Control(const std::string& name) const;  // aborts on an unknown name
  Win32Control* FindControl(HWND hwnd) const;
  Win32Control* FindControlById(int id) const;
  Win32Timer* FindTimer(const std::string& name);
  void Arm(Win32Timer& timer);
  void OnTimer(UINT_PTR id);
  void OnCommand(int id, int code);
  void PaintLines(HDC dc);
  void RequestClose(int origin);
  void MoveTabStopToSelection(const Win32Control& option);
  // Selects an option that is not selected and reports its click, as a click on it does.
  void SelectOption(Win32Control& option);
  void ClearOtherOptions(const Win32Control& option);
  // A window that opens by itself (attention_win32.cpp): shown above the others without the
  // activation, asking for attention; activated only by the user's press inside it.
  void ShowWithoutActivation();
  LRESULT OnMouseActivate(WPARAM wParam, LPARAM lParam);
  void HoldBackOthers();
  void LetOthersGo();
  bool KeptUnderByHiding() const;
  void WatchCover();
  void EndCoverWatch();
  // A press on `target` (this window or a control of it) at a point that another window
  // covers: the press was meant for that window.
  bool PressIsCovered(HWND target, LPARAM lParam) const;
  // A window that guards its presses (presses_win32.cpp): the desktop's presses are watched
  // while it is shown, and a press on `target` (the window or a control of it) is its own only
  // as forms::GuardedWindowTakesPress says.
  void BeginGuard();
  void EndGuard();
  bool TakesGuardedPress(HWND target, LPARAM lParam);
  RECT NormalRect() const;
  void SetNormalRect(const RECT& rect);
  HBRUSH BackBrush() const;
  int Tpp() const { return m_kit.TwipsPerPixelX(); }
  int TppY() const { return m_kit.TwipsPerPixelY(); }

  Win32Toolkit& m_kit;
  forms::WindowDesign m_design;
  forms::WindowEvents& m_events;
  HWND m_hwnd = nullptr;
  std::vector<std::unique_ptr<Win32Control>> m_controls;  // in tab order
  std::vector<Win32Timer> m_timers;
  UniqueBrush m_backBrush;  // when the design gives a back colour
  bool m_sentToBottom = false;
  bool m_shownByDesign = false;  // shown, though maybe hidden under a covering window
  // The cover as last followed: another window over the window now, and when one last was
  // (GetTickCount64).
  bool m_coveredNow = false;
  std::optional<ULONGLONG> m_lastCovered;
  bool m_guarding = false;
  // Where a minimized window goes back to (its normal rectangle, screen coordinates): under
  // Wine a restore through the window manager brings it back where the manager first put it.
  std::optional<RECT> m_restoreTo;
  // Just restored: a move that is not the program's own is undone (restore_win32.cpp).
  bool m_returning = false;
  bool m_movingItself = false;
  static constexpr UINT_PTR kReturnTimer = 0xB0771;
  void BeginReturn();
  void EndReturn();
  void ReturnToNormalRect();
  void KeepRestoredPlace(const WINDOWPOS& pos);
  static constexpr UINT_PTR kCoverTimer = 0xB0770;
  static constexpr UINT kReturnToNormalMessage = WM_APP + 0x71;
  bool m_sessionCloseAsked = false;
  bool m_pressedByUser = false;  // a press of the user's inside it: it may be activated now
  std::vector<HWND> m_heldBack;  // the thread's windows marked as taking no activation
  static constexpr UINT kLetOthersGoMessage = WM_APP + 0x72;
  // Expires when the object goes; handlers hold a weak copy across an event, after which the
  // object may be gone (a close from inside the event deletes nothing, but a reopening does).
  std::shared_ptr<bool> m_life = std::make_shared<bool>(true);

  friend class Win32Toolkit;
};

}  // namespace vaskor::win32
