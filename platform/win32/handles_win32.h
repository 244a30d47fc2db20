// Owners of Win32 handles: each holder releases its handle the way its kind must be released
// (DeleteObject, DestroyIcon, DeleteDC, CloseHandle, RegCloseKey, DestroyMenu, DestroyWindow,
// ReleaseDC, EndPaint),
// so that no early return or destroyed window can leak one.
#pragma once

#include <utility>

#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

template <typename Handle, typename Release>
class Unique {
 public:
  Unique() = default;
  explicit Unique(Handle handle) : m_handle(handle) {}
  ~Unique() { reset(); }
  Unique(Unique&& other) noexcept : m_handle(other.release()) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;

  Handle get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  Handle release() { return std::exchange(m_handle, nullptr); }
  void reset(Handle handle = nullptr) {
    if (m_handle) Release{}(m_handle);
    m_handle = handle;
  }
  // For the calls that hand a new handle back through a pointer.
  Handle* put() {
    reset();
    return &m_handle;
  }

 private:
  Handle m_handle = nullptr;
};

struct DeleteGdiObject {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DestroyIconHandle {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct DeleteMemoryDc {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct CloseKernelHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct CloseRegistryKey {
  void operator()(HKEY key) const { ::RegCloseKey(key); }
};
struct DestroyMenuHandle {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct DestroyWindowHandle {
  void operator()(HWND hwnd) const { DestroyWindow(hwnd); }
};

using UniqueBrush = Unique<HBRUSH, DeleteGdiObject>;
using UniqueFont = Unique<HFONT, DeleteGdiObject>;
using UniqueBitmap = Unique<HBITMAP, DeleteGdiObject>;
using UniqueIcon = Unique<HICON, DestroyIconHandle>;
using UniqueMemoryDc = Unique<HDC, DeleteMemoryDc>;
using UniqueKernelHandle = Unique<HANDLE, CloseKernelHandle>;
using UniqueKey = Unique<HKEY, CloseRegistryKey>;
using UniqueMenu = Unique<HMENU, DestroyMenuHandle>;
using UniqueWindow = Unique<HWND, DestroyWindowHandle>;

// The device context of a window (nullptr: the screen), given back when the holder goes.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : m_hwnd(hwnd), m_dc(GetDC(hwnd)) {}
  ~WindowDc() {
    if (m_dc) ReleaseDC(m_hwnd, m_dc);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return m_dc; }

 private:
  HWND m_hwnd;
  HDC m_dc;
};

// The painting of a window's invalid area: BeginPaint when the holder is made, EndPaint when it
// goes, whatever the drawing in between does.
class PaintDc {
 public:
  explicit PaintDc(HWND hwnd) : m_hwnd(hwnd), m_dc(BeginPaint(hwnd, &m_paint)) {}
  ~PaintDc() { EndPaint(m_hwnd, &m_paint); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const { return m_dc; }

 private:
  HWND m_hwnd;
  PAINTSTRUCT m_paint{};
  HDC m_dc;
};

// An object selected into a device context; the one it replaced is selected back when the
// holder goes, so that the object may then be deleted.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(SelectObject(dc, object)) {}
  ~Selection() {
    if (m_old) SelectObject(m_dc, m_old);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

}  // namespace vaskor::win32
