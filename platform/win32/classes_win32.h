// The window classes of the Win32 forms toolkit and their procedures, which hand each message
// to the Win32Window or control it belongs to, and the small helpers that the backend's files
// share.
#pragma once

#include <string>

#include "platform/forms.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

inline constexpr wchar_t kFormClass[] = L"VaskorForm";
inline constexpr wchar_t kPictureClass[] = L"VaskorPicture";
inline constexpr wchar_t kOwnerClass[] = L"VaskorOwner";

// Registers the classes once per process.
void RegisterClasses();

// The common controls library (comctl32, version 6 by the manifest), loaded and initialized when
// the first standard control or message box is made rather than at start: under the manifest
// its initialization loads the visual style, about 1.7 MB of private memory that the resident
// program (the corner button, the hidden window and the icon) does not need.
struct CommonControls {
  BOOL(WINAPI* setSubclass)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
  LRESULT(WINAPI* defSubclass)(HWND, UINT, WPARAM, LPARAM);
  BOOL(WINAPI* removeSubclass)(HWND, SUBCLASSPROC, UINT_PTR);
};
const CommonControls& CommonControlsLoaded();
// Whether the library has been loaded by now (for tests).
bool CommonControlsAreLoaded();

// Standard controls are subclassed only to report mouse presses before their own handling;
// the reference data is the control's Win32Control.
LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR refData);

// A design that names what is not there, or a window or control that the system would not
// make: the program cannot go on. The user is told in a box, then the program ends.
[[noreturn]] void Fail(const char* what, const std::string& name);

inline COLORREF ToColorRef(forms::Rgb c) { return RGB(c.r, c.g, c.b); }
inline forms::Rgb FromColorRef(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

std::wstring WindowText(HWND hwnd);

// The forms button (kLeftButton, ...) of a mouse press message.
int MouseButton(UINT msg);

}  // namespace vaskor::win32
