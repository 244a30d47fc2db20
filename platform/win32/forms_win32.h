// The Win32 forms toolkit: plain user32/gdi32 windows and controls made from window designs,
// one message loop for the resident loop and every modal one, pop-up menus, message boxes and
// the tray call. Also the pure geometry and timing helpers the backend is built on, which the
// backend's tests check on their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"

namespace vaskor::win32 {

// Twips to pixels at a twips-per-pixel factor, and back: positions are truncated (a control
// at 1678 twips stands on pixel row 111 at 15 twips per pixel, as the form designer placed it)
// and sizes rounded to the nearest pixel.
int TwipsToPixelPosition(int twips, int twipsPerPixel);
int TwipsToPixelSize(int twips, int twipsPerPixel);

// The factor for a screen's dots per inch: 1440 / dpi (15 at 96, 12 at 120, 10 at 144).
int TwipsPerPixelForDpi(int dpi);

// How long a second-aligned timer waits, from the milliseconds of the current wall-clock
// second, so that it fires a few milliseconds after the next second boundary.
int SecondAlignedDelayMs(int millisecondsIntoSecond);
// A tick that finds itself this close before a boundary came early: it waits for the
// boundary instead of showing the old second once more.
inline constexpr int kEarlyTickMs = 950;
inline constexpr int kSecondAlignedSlackMs = 5;

// The window styles a design asks for.
struct WindowStyles {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  bool ownedForNoTaskbarButton = false;  // created with the toolkit's hidden owner
};
WindowStyles StylesFor(const forms::WindowDesign& design);

class Win32Window;

class Win32Toolkit : public forms::Toolkit {
 public:
  Win32Toolkit();
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  std::unique_ptr<forms::NativeWindow> CreateWindow(const forms::WindowDesign& design,
                                                    forms::WindowEvents& events) override;
  void RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) override;
  int MessageBox(forms::NativeWindow* owner, const std::string& text, const std::string& title,
                 unsigned style) override;
  std::string PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  int TwipsPerPixelX() const override { return m_tppX; }
  int TwipsPerPixelY() const override { return m_tppY; }
  std::int32_t ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) override;
  int Run() override;

  // Handles the messages that are waiting now, exactly as the message loop would, and returns
  // without waiting for more.
  void ProcessPending();

  // Windows of this toolkit that exist now (the never-shown ones included).
  int LiveWindowCount() const { return static_cast<int>(m_windows.size()); }

  // Internal to the backend: bookkeeping of its windows and shared resources.
  void Register(Win32Window* window);
  void Unregister(Win32Window* window);
  Win32Window* Find(void* hwnd) const;
  const std::vector<Win32Window*>& Windows() const { return m_windows; }
  void* Owner() const { return m_owner; }
  void* DialogFont() const { return m_dialogFont; }
  void* ProgramIconLarge() const { return m_iconLarge; }
  void* ProgramIconSmall() const { return m_iconSmall; }
  void* TrayIcon() const { return m_trayIcon; }
  // The session is ending: every window of the program is asked to close (origin 2), each
  // once, before this returns; the process may be ended as soon as WM_ENDSESSION returns.
  void CloseForSessionEnd();

  // The shell's "TaskbarCreated" message (a new notification area: the shell restarted).
  unsigned TaskbarCreatedMessage() const { return m_taskbarCreated; }
  // Adds again every icon of the window hwnd that was added and not deleted.
  void RestoreTrayIcons(std::uint32_t hwnd);
  // Tests watch the calls that reach the shell through this.
  void SetTrayObserver(std::function<void(std::uint32_t, const TrayIconRecord&)> observer) {
    m_trayObserver = std::move(observer);
  }

 private:
  // Processes messages until done() holds or the quit message arrives (which is put back for
  // the outer loop); returns false on the quit message.
  bool Pump(const std::function<bool()>& done);
  void Dispatch(void* msg);
  // Disables the program's enabled top-level windows except `except`; returns them.
  std::vector<void*> DisableOthers(void* except);
  void Reenable(const std::vector<void*>& windows);
  std::int32_t CallShell(std::uint32_t message, const TrayIconRecord& record);

  int m_tppX = 15, m_tppY = 15;
  void* m_owner = nullptr;
  void* m_dialogFont = nullptr;
  void* m_iconLarge = nullptr;
  void* m_iconSmall = nullptr;
  void* m_trayIcon = nullptr;
  std::vector<Win32Window*> m_windows;
  unsigned m_taskbarCreated = 0;
  std::vector<TrayIconRecord> m_trayIcons;  // added and not deleted
  std::function<void(std::uint32_t, const TrayIconRecord&)> m_trayObserver;
};

}  // namespace vaskor::win32
