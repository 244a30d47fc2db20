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
  // Kept here so that a text set every second (the countdown's) is measured once and its
  // control moved only when its rectangle changes: under Wine each message to a subclassed
  // control, and each move, is a round trip to the server.
  std::wstring text;  // what a label, check box or option button shows (SetText keeps it)
  struct Measure {
    int width;
    forms::PixelSize need;
  };
  std::vector<Measure> measures;  // of text in measuredFont, by the width laid out at
  HFONT measuredFont = nullptr;
  RECT placed{};  // where the control is, in its window's client pixels
};

struct Win32Timer {
  forms::TimerDesign design;
  UINT_PTR id = 0;
  bool enabled = false;
  int armedMs = 0;  // the delay last given to SetTimer
};

// What a label's, check box's or option button's text needs in the control's font, laid out
// at most that many pixels wide (see forms::FitToText).
forms::PixelSize TextNeedOf(HWND control, forms::Kind kind, int width);
// The same for a text and font given, with the control's DC.
forms::PixelSize TextNeedOf(HWND control, HFONT font, const std::wstring& text, forms::Kind kind,
                            int width);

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
  void Attach(HWND hwnd) { m_hwnd = hwnd; }  // WM_NCCREATE
  void Detach();                             // WM_NCDESTROY: the native window is gone
  // A window sent to the bottom where the desktop stacks the windows itself (bottom_win32.cpp):
  // hidden while another window lies over it, shown again once none does. Entered from the
  // event hook of the watch, from its timer and wherever the window goes to the bottom.
  void FollowCover();

 private:
  void CreateControls();
  void CreateControl(Win32Control& control, bool groupStart);
  void SetUpControl(Win32Control& control);
  // Sizes the control to hold its text (forms::FitToText), from its designed rectangle.
  void FitText(std::size_t index);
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
  void ClearOtherOptions(const Win32Control& option);
  bool KeptUnderByHiding() const;
  void WatchCover();
  void EndCoverWatch();
  bool Covered() const;
  // A press on `target` (this window or a control of it) at a point that another window
  // covers: the press was meant for that window.
  bool PressIsCovered(HWND target, LPARAM lParam) const;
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
  // Expires when the object goes; handlers hold a weak copy across an event, after which the
  // object may be gone (a close from inside the event deletes nothing, but a reopening does).
  std::shared_ptr<bool> m_life = std::make_shared<bool>(true);

  friend class Win32Toolkit;
};

}  // namespace vaskor::win32
