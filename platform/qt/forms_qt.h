// The Qt 6 Widgets forms toolkit: top-level widgets and child controls made from window designs,
// modal loops, message boxes, pop-up menus and the tray icon (QSystemTrayIcon, its activations
// delivered to the record's window the way the shell's callback message would be), and the
// backend's own mapping rules, which its tests check on their own. The files: window_qt.cpp
// (the window and its events), controls_qt.cpp (one maker per control kind), surface_qt.cpp,
// boxes_menus_qt.cpp, tray_qt.cpp, toolkit_qt.cpp (the toolkit), loop_qt.cpp (its modal loops).
// Texts cross the boundary as UTF-8 (QString::fromUtf8 / toUtf8). A QApplication must exist
// before the toolkit is made.
#pragma once

#include <QFont>
#include <QMargins>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QtGlobal>

class QLabel;
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/forms_rules.h"

class QWidget;
class QTimer;
class QButtonGroup;
class QEventLoop;

namespace vaskor::qt {

// --- rules of this backend (the shared arithmetic is platform/forms_rules.h) -----------------

// Qt window flags for a design's border, boxes and taskbar presence.
Qt::WindowFlags WindowFlagsFor(const forms::WindowDesign& design);
// Whether the design is a framed window with a taskbar entry that opens without taking the
// activation: a Qt::Tool window (see WindowFlagsFor) that the desktop is told to list and to
// treat as an ordinary window (x11_taskbar_qt.h).
bool ListedToolWindow(const forms::WindowDesign& design);

// Message boxes: Qt's button for a Win32 answer (kIdYes: Yes, ...), the text it carries as the
// Japanese Windows box's button does ("はい(&Y)", "いいえ(&N)", "OK", ...), the Win32 answer for
// the button that closed the box, and Qt's icon for the style's icon.
QMessageBox::StandardButton StandardButtonFor(int answer);
QString BoxButtonText(int answer);
int MessageBoxAnswer(QMessageBox::StandardButton button);
QMessageBox::Icon BoxIconFor(forms::BoxIcon icon);

// The mouse message that the shell's tray callback carries for an activation of the icon
// (WM_LBUTTONDOWN 513 for a left press, WM_RBUTTONDOWN 516 for a right one, ...); 0 for none.
std::optional<forms::TrayEvent> TrayEventOf(QSystemTrayIcon::ActivationReason reason);

// Whether Qt speaks StatusNotifierItem rather than XEmbed for tray icons made now: it does when
// the session bus has a status-notifier watcher with a host registered.
bool StatusNotifierHostRegistered();

// Where a pop-up menu of the given size goes for a click at the point on a screen: its corner
// just outside the clearance square about the point (forms::kMenuClearancePx), opening right
// and down, or left and up where it would cross the screen's edge, so that neither the point
// nor the pixels a second click drifts lie on it (as the system places a menu near an edge; a
// menu pushed back inside would put the cursor on an item, for a double click's second press
// to choose).
QPoint MenuPlacement(QPoint at, QSize size, const QRect& screen);

// Fills a Qt menu from a menu tree: submenus, separators ("-"), and leaf actions whose data is
// the item's name.
void FillMenu(QMenu& menu, const forms::MenuItem& item);
// Sets the enabled state of each of a filled menu's actions from the tree it was filled from.
void UpdateMenuStates(QMenu& menu, const forms::MenuItem& item);

// Mouse buttons as MouseDown reports them (1 left, 2 right, 4 middle; 0 for any other).
int MouseButtonValue(Qt::MouseButton button);

// The font a design asks for. A face that the system does not have resolves to the nearest
// sans-serif face it has, as the Windows font mapper gives a sans face for a missing one,
// not fontconfig's serif fallback.
QFont FontFor(const forms::Font& font);
// What a control's text needs in its own font, laid out at most that many pixels wide (see
// forms::FitToText): a label's text broken into lines by forms::BreakIntoLines (which go to
// `lines` when asked for), a check box's or option button's mark and line, a command button's
// line inside its frame.
forms::PixelSize TextNeedOf(const QWidget* w, int width, QString* lines = nullptr);
// A label's text as set; the label itself holds it broken into lines.
void SetLabelText(QLabel* label, const QString& text);
QString LabelText(const QLabel* label);
// The part of that which the text and mark cover when drawn: a check box's or option button's
// style asks for a few pixels of margin past its text that it leaves empty.
forms::PixelSize TextInkOf(const QWidget* w, int width);

class QtToolkit;
class QtSurface;
struct ControlEntry;
struct TimerEntry;

// One top-level window made from a design.
class QtWindow : public forms::NativeWindow {
 public:
  QtWindow(QtToolkit& kit, const forms::WindowDesign& design, forms::WindowEvents& events,
           std::uint32_t handle);
  ~QtWindow() override;
  QtWindow(const QtWindow&) = delete;
  QtWindow& operator=(const QtWindow&) = delete;

  // What a test reads and drives: the top-level widget and a control's widget (nullptr once
  // destroyed, or for an unknown name).
  QWidget* widget() const;
  QWidget* control(const std::string& name) const;
  const forms::WindowDesign& design() const { return m_design; }
  bool alive() const { return m_alive; }
  bool TimerRunning(const std::string& timer) const;

  // --- forms::NativeWindow ----------------------------------------------------------------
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
  std::uint32_t Handle() const override { return m_handle; }
  std::uint32_t IconHandle() const override;

  // Internal to the backend: events from the widgets.
  void OnCloseEvent();
  bool OnEnter();
  bool OnEscape();
  void OnFocusChanged(QWidget* now);
  // timestamp: the input's own time (the server's, on X11).
  void OnMousePress(const std::string& control, Qt::MouseButton button, QPointF pos,
                    std::uint64_t timestamp);
  void OnMouseRelease(const std::string& control, Qt::MouseButton button, bool inside);
  void OnShown();
  void AskForAttention();
  void OnFrameChanged();
  forms::WindowEvents& events() { return m_events; }

 private:
  ControlEntry& Find(const std::string& name);
  const ControlEntry& Find(const std::string& name) const;
  void Build();
  QWidget* MakeControl(const forms::ControlDesign& c, QWidget* parent);
  // Sizes the control to hold its text (forms::FitToText), from its designed rectangle.
  void FitText(std::size_t index);
  void ApplyTabOrder();
  void FocusFirst();
  void ArmAligned(TimerEntry& t);
  void OnTimeout(TimerEntry& t);
  void KeepBelow();
  // Whether a press of that time is the window's own, where it guards its presses
  // (x11_presses_qt.h); off X11 every press is.
  bool TakesGuardedPress(std::uint64_t timestamp) const;
  // Clicks the command button of that role (default, cancel) when it can be pressed; false
  // when the design has none.
  bool PressRoleButton(bool forms::ControlDesign::*role);
  QMargins FrameMargins() const;
  std::optional<QMargins> RealFrameMargins() const;
  int Px(int twips) const;
  int PxSize(int twips) const;
  // A frameless window that is one pixel picture (the corner button) is placed and sized in
  // the server's pixels once mapped (x11_exact_qt.cpp): at a fractional scale its logical
  // geometry would round past the screen's edge.
  void PlaceExactly();

  QtToolkit& m_kit;
  const forms::WindowDesign& m_design;
  forms::WindowEvents& m_events;
  std::uint32_t m_handle;
  // Context of every connection and the event filter of the controls: deleting it with this
  // object disconnects them all, while the widgets themselves are deleted later by Qt.
  std::unique_ptr<QObject> m_receiver;
  QWidget* m_widget = nullptr;
  std::map<std::string, std::unique_ptr<ControlEntry>> m_controls;
  std::map<std::string, QButtonGroup*> m_groups;  // one per container of option buttons
  std::map<std::string, std::unique_ptr<TimerEntry>> m_timers;
  std::string m_pressed;  // the control a left press went down on
  bool m_alive = true;
  bool m_shown = false;
  bool m_lowerWhenShown = false;
  // The outer size was told with a guessed frame, and the window was moved by it.
  mutable bool m_outerGuessed = false;
  mutable QMargins m_guessedMargins;
  bool m_movedOnGuess = false;
  forms::Picture m_exactPicture = forms::Picture::None;
};

class QtToolkit : public forms::Toolkit {
 public:
  QtToolkit();
  ~QtToolkit() override;
  QtToolkit(const QtToolkit&) = delete;
  QtToolkit& operator=(const QtToolkit&) = delete;

  std::unique_ptr<forms::NativeWindow> CreateWindow(const forms::WindowDesign& design,
                                                    forms::WindowEvents& events) override;
  void RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) override;
  int MessageBox(forms::NativeWindow* owner, const std::string& text, const std::string& title,
                 unsigned style) override;
  std::string PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) override;
  void UpdatePopupMenu(const forms::MenuItem& menu) override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  int ScreenLeft() const override;
  int ScreenTop() const override;
  int TwipsPerPixelX() const override { return m_tppX; }
  int TwipsPerPixelY() const override { return m_tppY; }
  std::int32_t ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) override;
  void SetTrayMenu(const TrayIconRecord& record, const forms::MenuItem& menu) override;
  int Run() override;

  // The session is ending: every window of the program is asked to close with origin 2, oldest
  // first. True when none is left.
  bool SessionEnding();

  // What tests read: the program's windows that exist now (the never-shown ones included), and
  // the tray icon that the record of (window handle, uID) added, or nullptr.
  int LiveWindowCount() const { return static_cast<int>(m_windows.size()); }
  QSystemTrayIcon* TrayIcon(std::uint32_t window, std::uint32_t id) const;

  // Internal to the backend.
  void Register(QtWindow* window);
  void Unregister(QtWindow* window);
  void WindowClosed();
  QtWindow* FindWindow(std::uint32_t handle) const;
  // Frame margins of framed windows in pixels: those last seen on a shown window, or a guess
  // before any was shown.
  QMargins KnownFrameMargins() const { return m_frameMargins; }
  void LearnFrameMargins(const QMargins& margins);
  // Checks that a shown dialog or box is on the screen: a window that the window manager did
  // not map (or that was withdrawn) is shown again, and after a few tries giveUp runs, which
  // closes it. The watch lives as long as context.
  void WatchMapping(QWidget* window, QObject* context, std::function<void()> giveUp);

 private:
  struct Modal {
    const std::function<bool()>* closed;
    QEventLoop* loop;
  };
  struct HeldOff {
    QPointer<QWidget> front;
    std::vector<QPointer<QWidget>> windows;
  };
  // While a dialog or a box runs its loop, the windows of the program that existed when it
  // opened take no input, as on Windows, where they are disabled; the tray icon and menus are
  // no window of the program's, so the tray still opens its menu and can bring the dialog to
  // the front. (Qt's application modality would block the XEmbed tray icon too.) A press on a
  // held-off window brings front, the innermost dialog or box, to the front instead. The
  // windows are held off for as long as the guard lives (loop_qt.cpp); guards nest.
  class ScopedHoldOff {
   public:
    ScopedHoldOff(QtToolkit& kit, QWidget* front, QWidget* except);
    ~ScopedHoldOff();
    ScopedHoldOff(const ScopedHoldOff&) = delete;
    ScopedHoldOff& operator=(const ScopedHoldOff&) = delete;

   private:
    QtToolkit& m_kit;
  };
  class InputFilter;
  void BringHeldOffFront();
  // The user is told that a window the window manager would not show was closed.
  void TellNotShown(const QString& caption);
  struct Tray {
    std::uint32_t window, id;
    std::unique_ptr<QMenu> menu;  // before the icon: the icon goes first, and never points past it
    std::unique_ptr<QSystemTrayIcon> icon;
  };
  void DeliverTray(std::uint32_t window, const forms::TrayEvent& event);
  void WatchForStatusNotifierWatcher();

  int m_tppX = 15, m_tppY = 15;
  std::uint32_t m_nextHandle = 0x00010010;
  std::vector<QtWindow*> m_windows;  // alive, in creation order
  std::vector<Modal> m_modals;       // innermost last
  std::vector<HeldOff> m_heldOff;    // innermost last
  std::unique_ptr<InputFilter> m_inputFilter;
  std::vector<Tray> m_trays;
  // QUIRK(qt6.4): Qt makes its choice of protocol once, when the program's first icon is made; the
  // same question is asked then and its answer kept, so that a host that comes or goes later does
  // not part the two.
  std::optional<bool> m_statusNotifier;
  QMenu* m_openPopup = nullptr;  // the menu PopupMenu shows now
  QMargins m_frameMargins{4, 24, 4, 4};
  bool m_running = false;
  bool m_tellingNotShown = false;
  std::unique_ptr<QObject> m_receiver;
  class QuitFilter;
  std::unique_ptr<QuitFilter> m_quitFilter;
};

}  // namespace vaskor::qt
