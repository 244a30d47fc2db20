// The Windows floor: the least a plain Win32 tray program does. A hidden window, one icon in
// the notification area and a two-item TrackPopupMenu menu on a left or right press of the
// icon (the press, as the program opens its menus); no manifest, no resources. With an
// argument it is instead the least a window that shows a ticking countdown does: "--caption" a
// window whose caption is set once a second, "--redraw" one redrawn ten times a second. Built static and stripped like vaskor.exe, so that the benchmark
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
  if (msg == kTrayMessage && (lParam == WM_RBUTTONDOWN || lParam == WM_LBUTTONDOWN)) {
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

int g_ticks = 0;

LRESULT CALLBACK TickProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    if (wParam == 1) {
      wchar_t caption[32];
      wsprintfW(caption, L"floor %d", ++g_ticks);
      SetWindowTextW(hwnd, caption);
    } else {
      InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    wchar_t text[16];
    TextOutW(dc, 8, 8, text, wsprintfW(text, L"%d", ++g_ticks));
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int TickWindow(HINSTANCE instance, bool caption) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = TickProc;
  cls.hInstance = instance;
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = L"FloorTick";
  RegisterClassW(&cls);
  HWND hwnd = CreateWindowW(L"FloorTick", L"floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, 240, 90, nullptr, nullptr, instance, nullptr);
  SetTimer(hwnd, caption ? 1 : 2, caption ? 1000 : 100, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (lstrcmpA(commandLine, "--caption") == 0) return TickWindow(instance, true);
  if (lstrcmpA(commandLine, "--redraw") == 0) return TickWindow(instance, false);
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
