// The window classes and their procedures (see classes_win32.h).
//
// Every top-level window is of one private class whose procedure falls back on the dialog
// manager (DefDlgProc, DLGWINDOWEXTRA): default button, Tab order, access keys, Esc and the
// focus kept across activation then behave as in any Windows dialog.
#include "platform/win32/classes_win32.h"

// After windows.h, which classes_win32.h brings.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {
namespace {

// Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no window pointer yet and
// go straight to the dialog manager.
LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // The window gets its handle here, while CreateWindowExW is still running, so FormMessage can
    // already serve the rest of the creation messages.
    static_cast<Win32Window*>(create->lpCreateParams)->Attach(hwnd);
  }
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefDlgProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // The last message a window receives: the pointer is cleared before Detach, so nothing that
    // reaches this handle afterwards can lead back to the Win32Window. The dialog manager still
    // gets the message to release its own state.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    window->Detach();
    return DefDlgProcW(hwnd, msg, wParam, lParam);
  }
  return window->FormMessage(msg, wParam, lParam);
}

LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* control = reinterpret_cast<Win32Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  // CreateControl stores the handle only once CreateWindowExW has returned, so the messages sent
  // during creation fail the comparison and take the default handling; PictureMessage sees a
  // control whose handle is set.
  if (!control || !control->window || control->hwnd != hwnd) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  return control->window->PictureMessage(*control, msg, wParam, lParam);
}

// The fields left at zero matter too: without a background brush the default procedure erases
// nothing, and without CS_DBLCLKS a second quick click arrives as an ordinary press. The name is
// kept by pointer and must outlive the registration call.
WNDCLASSEXW ClassOf(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = procedure;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.lpszClassName = name;
  return cls;
}

}  // namespace

LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR refData) {
  auto* control = reinterpret_cast<Win32Control*>(refData);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    // The second press of a double click is a press as well.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (control->window && !control->window->ControlMouseDown(*control, msg, lParam)) {
        return 0;
      }
      if (!IsWindow(hwnd)) return 0;
      break;
    case WM_GETDLGCODE:
      // An option button takes its arrow keys from the dialog manager, which would only move
      // the focus within the option's run of the group, and select nothing under Wine.
      if (control->design.kind == forms::Kind::OptionButton) {
        return CommonControlsLoaded().defSubclass(hwnd, msg, wParam, lParam) | DLGC_WANTARROWS;
      }
      break;
    case WM_KEYDOWN:
      if (control->design.kind == forms::Kind::OptionButton && control->window &&
          (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT)) {
        control->window->StepOption(*control, wParam == VK_DOWN || wParam == VK_RIGHT);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      CommonControlsLoaded().removeSubclass(hwnd, ControlSubclassProc, 0);
      break;
    default:
      break;
  }
  return CommonControlsLoaded().defSubclass(hwnd, msg, wParam, lParam);
}

namespace {
CommonControls g_commonControls{};
}  // namespace

// One pointer answers for the whole table, since the table is filled in a single assignment after
// every check has passed.
bool CommonControlsAreLoaded() { return g_commonControls.setSubclass != nullptr; }

const CommonControls& CommonControlsLoaded() {
  if (CommonControlsAreLoaded()) return g_commonControls;
  // The process's activation context (the manifest) makes this version 6.
  HMODULE module = LoadLibraryW(L"comctl32.dll");
  if (!module) Fail("cannot load", "comctl32.dll");
  const auto init = reinterpret_cast<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>(
      reinterpret_cast<void*>(GetProcAddress(module, "InitCommonControlsEx")));
  CommonControls loaded{
      reinterpret_cast<decltype(CommonControls::setSubclass)>(
          reinterpret_cast<void*>(GetProcAddress(module, "SetWindowSubclass"))),
      reinterpret_cast<decltype(CommonControls::defSubclass)>(
          reinterpret_cast<void*>(GetProcAddress(module, "DefSubclassProc"))),
      reinterpret_cast<decltype(CommonControls::removeSubclass)>(
          reinterpret_cast<void*>(GetProcAddress(module, "RemoveWindowSubclass")))};
  // GetProcAddress gives null for a missing export. With all four tested here, callers may use the
  // table without testing it again.
  if (!init || !loaded.setSubclass || !loaded.defSubclass || !loaded.removeSubclass) {
    Fail("functions missing in", "comctl32.dll");
  }
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  init(&controls);
  // The module is never freed, so these pointers stay valid until the process ends.
  g_commonControls = loaded;
  return g_commonControls;
}

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW form = ClassOf(kFormClass, FormProc);
  form.style = CS_DBLCLKS;
  // DefDlgProc keeps its state, such as the default button and the saved focus, in these extra
  // window bytes; without them it would have nowhere to put it.
  form.cbWndExtra = DLGWINDOWEXTRA;
  RegisterClassExW(&form);
  const WNDCLASSEXW picture = ClassOf(kPictureClass, PictureProc);
  RegisterClassExW(&picture);
  WNDCLASSEXW owner = ClassOf(kOwnerClass, DefWindowProcW);
  owner.hCursor = nullptr;
  RegisterClassExW(&owner);
}

void Fail(const char* what, const std::string& name) {
  // Read before anything else, because the string building and output below may overwrite the
  // thread's last error.
  const unsigned long error = GetLastError();
  const std::string line =
      std::string("vaskor: ") + what + " " + name + " (error " + std::to_string(error) + ")";
  std::fprintf(stderr, "%s\n", line.c_str());
  // The program ends here, and a resident program has no console: the user is told why (a
  // window the system would not make, most often).
  MessageBoxW(nullptr, Widen("Vaskor を続けられないため終了します。\n\n" + line).c_str(), L"Vaskor",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
  // Ends the process without running destructors or exit handlers, which keeps the promise of
  // [[noreturn]].
  std::abort();
}

std::wstring WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  // One more than the length, for the terminator that GetWindowTextW writes. For "OK" the length
  // is 2, the buffer 3 and the count returned 2, so the resize below drops the terminator; an
  // empty or failed read gives an empty string.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

int MouseButton(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return forms::kLeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return forms::kRightButton;
    // Every other message counts as the middle button, so callers must pass press messages only.
    default:
      return forms::kMiddleButton;
  }
}

}  // namespace vaskor::win32
