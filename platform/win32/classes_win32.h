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

// Standard controls are subclassed only to report mouse presses before their own handling;
// the reference data is the control's Win32Control.
LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR refData);

// A design that names what is not there is a program error: it ends the program at once.
[[noreturn]] void Fail(const char* what, const std::string& name);

inline COLORREF ToColorRef(forms::Rgb c) { return RGB(c.r, c.g, c.b); }
inline forms::Rgb FromColorRef(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

std::wstring WindowText(HWND hwnd);

// The forms button (kLeftButton, ...) of a mouse press message.
int MouseButton(UINT msg);

}  // namespace vaskor::win32
