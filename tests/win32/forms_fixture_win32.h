// What the Win32 forms toolkit's tests share: a recorder of a window's events, a small test
// design of their own with a control of every kind, the fixture that makes windows from it, and
// a driver that answers a box or a menu from inside its own loop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms_rules.h"
#include "platform/pixels.h"
#include "platform/win32/forms_win32.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/tray_win32.h"
#include "platform/win32/window_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

using forms::Kind;

// Records every event; closes (as the form lifetime does) unless told to refuse.
class Recorder : public forms::WindowEvents {
 public:
  // Not owned. Make sets it after CreateWindow returns; CloseRequested goes through it unless
  // refuseClose is set.
  forms::NativeWindow* window = nullptr;
  bool refuseClose = false;
  std::vector<int> closes;
  std::vector<std::string> clicks;
  std::vector<std::string> mouse;  // "control button x y"
  std::vector<forms::TrayEvent> trays;
  int ticks = 0;
  // Runs after the count is raised, so a hook that reads ticks sees its own tick included.
  std::function<void()> onTick;
  // Tray events call this hook too, not just presses on a control.
  std::function<void()> onMouse;

  // The origin is recorded before the refusal is decided, so refused requests appear in closes as
  // well.
  bool CloseRequested(int origin) override {
    closes.push_back(origin);
    if (refuseClose) return false;
    window->Destroy();
    return true;
  }
  void Click(const std::string& control) override { clicks.push_back(control); }
  void MouseDown(const std::string& control, int button, float x, float y) override {
    // Coordinates are cut toward zero: button 1 on "Hint" at 12.7, 5.2 gives "Hint 1 12 5", so
    // presses on the same pixel compare equal.
    mouse.push_back(control + " " + std::to_string(button) + " " +
                    std::to_string(static_cast<int>(x)) + " " +
                    std::to_string(static_cast<int>(y)));
    if (onMouse) onMouse();
  }
  // The timer's name is ignored: with several timers in a design, ticks is their sum.
  void Timer(const std::string&) override {
    ++ticks;
    if (onTick) onTick();
  }
  void Tray(const forms::TrayEvent& event) override {
    trays.push_back(event);
    if (onMouse) onMouse();
  }
};

// The list order differs from the tab order on purpose of the tests' checks: OK comes first here
// but has tabIndex 4. Rects are in twips, relative to the container: Opt1 at 240 inside Frame at
// 120 stands 360 from the client's left edge. Opt1 and Other can both start selected because Other
// lies outside Frame and so belongs to another group.
inline forms::WindowDesign TestDialog() {
  return forms::WindowDesign{
      .name = "TestDialog",
      .caption = "テスト",
      .border = forms::Border::FixedDialog,
      .showInTaskbar = false,
      .clientWidth = 4200,
      .clientHeight = 2400,
      .controls =
          {
              {.name = "OK",
               .kind = Kind::CommandButton,
               .text = "OK",
               .rect = {120, 1920, 1200, 375},
               .tabIndex = 4,
               .isDefault = true},
              {.name = "Edit", .kind = Kind::TextBox, .rect = {120, 120, 1200, 315}, .tabIndex = 0},
              {.name = "Hint",
               .kind = Kind::Label,
               .text = "ラベル",
               .rect = {1440, 120, 1200, 255},
               .tabIndex = 1},
              {.name = "NG",
               .kind = Kind::CommandButton,
               .text = "&Cancel",
               .rect = {1440, 1920, 1200, 375},
               .tabIndex = 5,
               .isCancel = true},
              {.name = "Frame",
               .kind = Kind::Frame,
               .text = "枠",
               .rect = {120, 600, 2400, 1200},
               .tabIndex = 2},
              {.name = "Opt1",
               .kind = Kind::OptionButton,
               .text = "A",
               .rect = {240, 240, 1000, 300},
               .container = "Frame",
               .tabIndex = 3,
               .value = true},
              {.name = "Opt2",
               .kind = Kind::OptionButton,
               .text = "B",
               .rect = {240, 720, 1000, 300},
               .container = "Frame",
               .tabIndex = 6},
              {.name = "Other",
               .kind = Kind::OptionButton,
               .text = "C",
               .rect = {2700, 600, 1000, 300},
               .tabIndex = 7,
               .value = true},
              {.name = "Bar",
               .kind = Kind::PictureBox,
               .rect = {2700, 1200, 1200, 300},
               .tabIndex = 8,
               .foreColor = forms::Rgb{0, 0, 255},
               .backColor = forms::Rgb{255, 255, 255}},
              {.name = "Pic",
               .kind = Kind::PictureBox,
               .rect = {2700, 120, 600, 600},
               .picture = forms::Picture::CornerButton},
          },
      .timers = {{.name = "Tick", .intervalMs = 10}},
  };
}

class Win32Forms : public testing::Test {
 protected:
  // Members are destroyed in reverse order, so the window goes before the recorder it reports to.
  // The recorder lives on the heap, so its address holds when an Open is moved.
  struct Open {
    std::unique_ptr<Recorder> events = std::make_unique<Recorder>();
    std::unique_ptr<forms::NativeWindow> window;
    Win32Window& native() { return static_cast<Win32Window&>(*window); }
    HWND hwnd() { return native().Hwnd(); }
  };

  Open Make(const forms::WindowDesign& design) {
    // The window is given a reference to this copy. Each design has its own allocation, so growth
    // of the vector moves only the pointers, and the caller may pass a temporary.
    designs.push_back(std::make_unique<forms::WindowDesign>(design));
    Open open;
    open.window = kit.CreateWindow(*designs.back(), *open.events);
    open.events->window = open.window.get();
    return open;
  }

  int Tpp() const { return kit.TwipsPerPixelX(); }

  Win32Toolkit kit;
  std::vector<std::unique_ptr<forms::WindowDesign>> designs;
};

// Answers a message box or drives a pop-up menu from inside its own loop.
struct Driver {
  // Static because a timer procedure gets no user pointer; hence one Driver at a time, as a second
  // would replace the first one's step.
  static inline std::function<bool()> step;
  static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD) {
    // A step returning false is tried again at the next tick. The null test covers a timer message
    // still queued after KillTimer, which does not remove it.
    if (step && step()) {
      KillTimer(nullptr, id);
      step = nullptr;
    }
  }
  explicit Driver(std::function<bool()> s) {
    step = std::move(s);
    // With no window the system picks the id. The modal loop on this thread dispatches the timer,
    // so the Driver must exist before the blocking call.
    m_id = SetTimer(nullptr, 0, 20, &Proc);
  }
  ~Driver() {
    // Needed when the step never returned true; otherwise the timer is already gone. Clearing the
    // step drops its references to the test's locals.
    KillTimer(nullptr, m_id);
    step = nullptr;
  }
  UINT_PTR m_id;
};

}  // namespace vaskor::win32
