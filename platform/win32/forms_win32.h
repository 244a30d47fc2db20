// The Win32 forms toolkit: plain user32/gdi32 windows and controls made from window designs,
// one message loop for the resident loop and every modal one, pop-up menus, message boxes and
// the tray call. The toolkit owns what its windows share (the hidden owner, the dialog font,
// the program's icons) and the list of tray icons to bring back with a new taskbar. Its
// arithmetic is the seam's (platform/forms_rules.h). Where it lives: toolkit_win32.cpp,
// loop_win32.cpp, boxes_menus_win32.cpp, tray_win32.cpp; its windows in window_win32.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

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
  // The primary monitor is the desktop's origin on Windows.
  int ScreenLeft() const override { return 0; }
  int ScreenTop() const override { return 0; }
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
  Win32Window* Find(HWND hwnd) const;
  const std::vector<Win32Window*>& Windows() const { return m_windows; }
  HWND Owner() const { return m_owner.get(); }
  HFONT DialogFont() const { return m_ownDialogFont ? m_ownDialogFont.get() : m_stockDialogFont; }
  HICON ProgramIconLarge() const { return m_iconLarge.get(); }
  HICON ProgramIconSmall() const { return m_iconSmall.get(); }
  HICON TrayIcon() const { return m_trayIcon.get(); }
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
  void Dispatch(MSG& msg);
  // Disables the program's enabled top-level windows except `except`; returns them.
  std::vector<HWND> DisableOthers(HWND except);
  void Reenable(const std::vector<HWND>& windows);
  std::int32_t CallShell(std::uint32_t message, const TrayIconRecord& record);

  int m_tppX = 15, m_tppY = 15;
  UniqueWindow m_owner;
  UniqueFont m_ownDialogFont;
  HFONT m_stockDialogFont = nullptr;  // when the system tells no message font
  UniqueIcon m_iconLarge, m_iconSmall, m_trayIcon;
  std::vector<Win32Window*> m_windows;
  unsigned m_taskbarCreated = 0;
  std::vector<TrayIconRecord> m_trayIcons;  // added and not deleted
  std::function<void(std::uint32_t, const TrayIconRecord&)> m_trayObserver;
};

}  // namespace vaskor::win32
