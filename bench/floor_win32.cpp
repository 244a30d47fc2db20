// The Windows floor: the least a plain Win32 tray program does. A hidden window, one icon in
// the notification area and a two-item TrackPopupMenu menu on a press of the icon; no
// manifest, no resources. Built static and stripped like vaskor.exe, so that the benchmark
// sets the exe's figures against what the system and the C runtime cost anyway.
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kItem = 1;
constexpr UINT kExit = 2;
NOTIFYICONDATAW g_icon{};

LRESULT CALLBACK FloorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kTrayMessage && (lParam == WM_RBUTTONUP || lParam == WM_LBUTTONUP)) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kItem, L"項目");
    AppendMenuW(menu, MF_STRING, kExit, L"終了");
    POINT at{};
    GetCursorPos(&at);
    SetForegroundWindow(hwnd);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr));
    DestroyMenu(menu);
    if (chosen == kExit) DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    Shell_NotifyIconW(NIM_DELETE, &g_icon);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = FloorProc;
  cls.hInstance = instance;
  cls.lpszClassName = L"FloorTray";
  RegisterClassW(&cls);
  HWND hwnd = CreateWindowW(L"FloorTray", L"floor", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                            instance, nullptr);

  g_icon.cbSize = sizeof g_icon;
  g_icon.hWnd = hwnd;
  g_icon.uID = 1;
  g_icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  g_icon.uCallbackMessage = kTrayMessage;
  g_icon.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  lstrcpyW(g_icon.szTip, L"floor");
  Shell_NotifyIconW(NIM_ADD, &g_icon);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
