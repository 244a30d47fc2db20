// The end-to-end driver's hands and eyes inside the Wine session: one small action per run
// (find a window, post a message, press keys in an open pop-up menu, click a control, answer
// a message box), and a witness window that logs the end-of-session messages it receives.
//
//   e2e_tool find CLASS TITLE-PREFIX TIMEOUT-MS    prints the window's handle
//   e2e_tool gone CLASS TITLE-PREFIX TIMEOUT-MS    succeeds once no such window is left
//   e2e_tool info HWND                             iconic, visible, rectangle, caption
//   e2e_tool post HWND MSG WPARAM LPARAM
//   e2e_tool menu TIMEOUT-MS KEY...                prints the open menu's height, then presses
//   e2e_tool menurect TIMEOUT-MS                   prints the open menu's screen rectangle
//   e2e_tool count CLASS TITLE-PREFIX              prints how many such windows are visible
//   e2e_tool has HWND CHILD-TEXT                   succeeds when such a child control exists
//                                                  (its text on one line or broken into more)
//   e2e_tool checked HWND CHILD-TEXT               succeeds when that check box is checked
//   e2e_tool listed HWND TEXT MS                   waits until the window's list box holds lines
//                                                  and each of them has TEXT in it
//   e2e_tool restore HWND                          restores a minimized window to the front
//   e2e_tool realclick HWND CHILD-TEXT COUNT       quick real left clicks (SendInput) on a child
//   e2e_tool click HWND CHILD-TEXT                 left press and release on a child control
//   e2e_tool rclick HWND CHILD-TEXT                right press and release on a child control
//   e2e_tool zlist                                 the visible top-level windows, top first
//   e2e_tool middle HWND CHILD-TEXT                the child control's middle on the screen: X Y
//   e2e_tool text HWND                             the text of the window's first edit control
//   e2e_tool foreground                            the foreground window and its focused control
//   e2e_tool press HWND CHILD-TEXT                 BM_CLICK on a child button
//   e2e_tool type HWND INPUT...                    real key input (SendInput) to the window,
//                                                  brought to the front: an INPUT "{tab}",
//                                                  "{return}", ... presses that key, any other
//                                                  is typed as its characters (Unicode input,
//                                                  as an input method delivers "１８")
//   e2e_tool focus HWND                            the focused control: "TEXT in FRAME", the
//                                                  text of the group box it stands in
//   e2e_tool answer TITLE yes|no|ok TIMEOUT-MS     answers a message box
//   e2e_tool loaded HWND DLL                       succeeds when the window's process has the DLL
//   e2e_tool witness LOGFILE                       stays until the session ends, logging
//                                                  "start", "query" (WM_QUERYENDSESSION) and
//                                                  "end 1|0" (WM_ENDSESSION), each with the
//                                                  time in Unix milliseconds
//
// CLASS "*" matches any class. Texts are UTF-8 on the command line.
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::wstring Text(HWND hwnd) {
  wchar_t buffer[512] = {};
  GetWindowTextW(hwnd, buffer, 512);
  return buffer;
}

struct Search {
  std::wstring cls, prefix;
  HWND found = nullptr;
};

BOOL CALLBACK Match(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  wchar_t cls[128] = {};
  GetClassNameW(hwnd, cls, 128);
  if (s->cls != L"*" && s->cls != cls) return TRUE;
  if (Text(hwnd).rfind(s->prefix, 0) != 0) return TRUE;
  s->found = hwnd;
  return FALSE;
}

struct Counter {
  std::wstring cls, prefix;
  int count = 0;
};

BOOL CALLBACK CountMatch(HWND hwnd, LPARAM param) {
  auto* c = reinterpret_cast<Counter*>(param);
  wchar_t cls[128] = {};
  GetClassNameW(hwnd, cls, 128);
  if ((c->cls == L"*" || c->cls == cls) && IsWindowVisible(hwnd) &&
      Text(hwnd).rfind(c->prefix, 0) == 0) {
    ++c->count;
  }
  return TRUE;
}

HWND FindTop(const std::wstring& cls, const std::wstring& prefix) {
  Search s{cls, prefix};
  EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A control's text as it reads, whether it stands on one line or is broken into more.
std::wstring OneLine(std::wstring text) {
  text.erase(
      std::remove_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\n' || c == L'\r'; }),
      text.end());
  return text;
}

BOOL CALLBACK MatchChild(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  if (OneLine(Text(hwnd)) != OneLine(s->prefix)) return TRUE;
  s->found = hwnd;
  return FALSE;
}

HWND FindChild(HWND parent, const std::wstring& text) {
  Search s{L"*", text};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND ParseHwnd(const std::wstring& s) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::wcstoul(s.c_str(), nullptr, 0)));
}

template <typename F>
bool WaitFor(DWORD timeoutMs, F condition) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(25);
  }
  return true;
}

WPARAM Key(const std::wstring& name) {
  if (name == L"down") return VK_DOWN;
  if (name == L"up") return VK_UP;
  if (name == L"right") return VK_RIGHT;
  if (name == L"left") return VK_LEFT;
  if (name == L"return") return VK_RETURN;
  if (name == L"escape") return VK_ESCAPE;
  if (name == L"tab") return VK_TAB;
  if (name == L"space") return VK_SPACE;
  return 0;
}

INPUT KeyInput(WORD vk, WORD scan, DWORD flags) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = scan;
  in.ki.dwFlags = flags;
  return in;
}

// The control that has the keyboard focus in the window's thread.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

struct FrameSearch {
  HWND focus;
  RECT at;
  std::wstring frame;
};

BOOL CALLBACK MatchFrame(HWND child, LPARAM param) {
  auto* f = reinterpret_cast<FrameSearch*>(param);
  wchar_t cls[32] = {};
  GetClassNameW(child, cls, 32);
  RECT r{};
  GetWindowRect(child, &r);
  const bool frame = _wcsicmp(cls, L"Button") == 0 &&
                     (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
  if (child == f->focus || !frame || r.left > f->at.left || r.top > f->at.top ||
      r.right < f->at.right || r.bottom < f->at.bottom) {
    return TRUE;
  }
  f->frame = Text(child);
  return FALSE;
}

// The focused control of a window as "TEXT in FRAME": its text and that of the frame (group
// box) it stands in, "" for none.
std::wstring FocusIn(HWND window) {
  const HWND focus = FocusOf(window);
  if (!focus) return L"";
  FrameSearch find{focus, {}, L""};
  GetWindowRect(focus, &find.at);
  EnumChildWindows(window, MatchFrame, reinterpret_cast<LPARAM>(&find));
  return OneLine(Text(focus)) + L" in " + find.frame;
}

// Each input as the keyboard would give it, to the focused control of the front window.
bool TypeInto(HWND window, const std::vector<std::wstring>& inputs) {
  SetForegroundWindow(window);
  if (!WaitFor(3000, [&] { return GetForegroundWindow() == window && FocusOf(window); })) {
    return false;
  }
  for (const std::wstring& input : inputs) {
    std::vector<INPUT> keys;
    const HWND focus = FocusOf(window);
    const bool key = input.size() > 2 && input.front() == L'{' && input.back() == L'}';
    if (key) {
      const WPARAM vk = Key(input.substr(1, input.size() - 2));
      if (vk == 0) return false;
      keys.push_back(KeyInput(static_cast<WORD>(vk), 0, 0));
      keys.push_back(KeyInput(static_cast<WORD>(vk), 0, KEYEVENTF_KEYUP));
    } else {
      for (wchar_t c : input) {
        keys.push_back(KeyInput(0, c, KEYEVENTF_UNICODE));
        keys.push_back(KeyInput(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
      }
    }
    if (SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) != keys.size()) {
      return false;
    }
    // Keys are queued for the control focused when they come, so what follows a key that
    // moves the focus (Tab, an arrow) waits until it has moved. A Space moves nothing; what
    // follows it goes to the same control, behind it.
    if (key && input != L"{space}") WaitFor(2000, [&] { return FocusOf(window) != focus; });
  }
  return true;
}

// A line of the witness's log: what it saw and when, in Unix milliseconds, so that the
// benchmark can time the session's question against the countdown's target.
void Log(const std::wstring& file, const char* what) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // 100 ns ticks since 1601 to milliseconds since 1970.
  const unsigned long long ms = (ticks - 116444736000000000ULL) / 10000ULL;
  char line[64];
  std::snprintf(line, sizeof line, "%s %llu", what, ms);
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  WriteFile(h, "\n", 1, &written, nullptr);
  FlushFileBuffers(h);
  CloseHandle(h);
}

std::wstring g_log;

LRESULT CALLBACK WitnessProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_QUERYENDSESSION) {
    Log(g_log, "query");
    return TRUE;
  }
  if (msg == WM_ENDSESSION) {
    Log(g_log, wParam ? "end 1" : "end 0");
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Whether the process of the window has a module of that file name loaded.
bool Loaded(HWND window, const std::wstring& dll) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return false;
  HMODULE modules[512];
  DWORD bytes = 0;
  bool found = false;
  if (K32EnumProcessModules(process, modules, sizeof modules, &bytes)) {
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && !found; ++i) {
      wchar_t name[MAX_PATH];
      if (K32GetModuleBaseNameW(process, modules[i], name, MAX_PATH)) {
        found = _wcsicmp(name, dll.c_str()) == 0;
      }
    }
  }
  CloseHandle(process);
  return found;
}

int Witness(const std::wstring& log) {
  g_log = log;
  WNDCLASSW cls{};
  cls.lpfnWndProc = WitnessProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"VaskorWitness";
  RegisterClassW(&cls);
  CreateWindowW(L"VaskorWitness", L"witness", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                cls.hInstance, nullptr);
  Log(log, "start");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

int Run(const std::vector<std::wstring>& a) {
  if (a.empty()) return 2;
  const std::wstring& cmd = a[0];
  if ((cmd == L"find" || cmd == L"gone") && a.size() == 4) {
    const DWORD timeout = std::wcstoul(a[3].c_str(), nullptr, 10);
    HWND found = nullptr;
    const bool wantGone = cmd == L"gone";
    const bool ok = WaitFor(timeout, [&] {
      found = FindTop(a[1], a[2]);
      return wantGone ? found == nullptr : found != nullptr;
    });
    if (ok && !wantGone)
      std::printf("0x%lx\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(found)));
    return ok ? 0 : 1;
  }
  if (cmd == L"info" && a.size() == 2) {
    HWND h = ParseHwnd(a[1]);
    if (!IsWindow(h)) return 1;
    RECT r{};
    GetWindowRect(h, &r);
    std::printf("iconic=%d visible=%d rect=%ld,%ld,%ld,%ld screen=%d,%d caption=%s\n",
                IsIconic(h) ? 1 : 0, IsWindowVisible(h) ? 1 : 0, r.left, r.top, r.right, r.bottom,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                Narrow(Text(h)).c_str());
    return 0;
  }
  if (cmd == L"post" && a.size() == 5) {
    return PostMessageW(ParseHwnd(a[1]), std::wcstoul(a[2].c_str(), nullptr, 0),
                        std::wcstoul(a[3].c_str(), nullptr, 0),
                        static_cast<LPARAM>(std::wcstoul(a[4].c_str(), nullptr, 0)))
               ? 0
               : 1;
  }
  // QUIRK(wine): a menu that Wine opens on a real click leaves the X keyboard focus with the
  // window manager, so the keys are posted to the menu's window.
  if (cmd == L"menu" && a.size() >= 2) {
    HWND menu = nullptr;
    if (!WaitFor(std::wcstoul(a[1].c_str(), nullptr, 10), [&] {
          menu = FindWindowW(L"#32768", nullptr);
          return menu && IsWindowVisible(menu);
        })) {
      return 1;
    }
    RECT r{};
    GetWindowRect(menu, &r);
    std::printf("%ld\n", r.bottom - r.top);
    for (std::size_t i = 2; i < a.size(); ++i) {
      PostMessageW(menu, WM_KEYDOWN, Key(a[i]), 0);
      Sleep(30);
    }
    return 0;
  }
  if (cmd == L"menurect" && a.size() == 2) {
    HWND menu = nullptr;
    if (!WaitFor(std::wcstoul(a[1].c_str(), nullptr, 10), [&] {
          menu = FindWindowW(L"#32768", nullptr);
          return menu && IsWindowVisible(menu);
        })) {
      return 1;
    }
    RECT r{};
    GetWindowRect(menu, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
  }
  if (cmd == L"count" && a.size() == 3) {
    Counter c{a[1], a[2]};
    EnumWindows(CountMatch, reinterpret_cast<LPARAM>(&c));
    std::printf("%d\n", c.count);
    return 0;
  }
  if (cmd == L"has" && a.size() == 3) return FindChild(ParseHwnd(a[1]), a[2]) ? 0 : 1;
  if (cmd == L"focus" && a.size() == 2) {
    std::printf("%s\n", Narrow(FocusIn(ParseHwnd(a[1]))).c_str());
    return 0;
  }
  if (cmd == L"listed" && a.size() == 4) {
    const HWND parent = ParseHwnd(a[1]);
    const std::wstring want = a[2];
    return WaitFor(std::wcstoul(a[3].c_str(), nullptr, 10), [&] {
      const HWND list = FindWindowExW(parent, nullptr, L"ListBox", nullptr);
      if (!list) return false;
      const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
      if (count <= 0) return false;
      // The list is filled again each second: a line read after its length was asked may be
      // another, longer one, and LB_GETTEXT takes no size. A room far beyond any line it
      // holds (a file name, an id, a time and a title of 255) keeps the read inside.
      std::vector<wchar_t> room(8192);
      for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0 || length >= 2048) return false;
        const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i),
                                         reinterpret_cast<LPARAM>(room.data()));
        if (got < 0 || got >= 2048) return false;
        const std::wstring_view line(room.data(), static_cast<std::size_t>(got));
        if (line.find(want) == std::wstring_view::npos) return false;
      }
      return true;
    }) ? 0 : 1;
  }
  if (cmd == L"checked" && a.size() == 3) {
    HWND child = FindChild(ParseHwnd(a[1]), a[2]);
    return child && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? 0 : 1;
  }
  if (cmd == L"restore" && a.size() == 2) {
    HWND h = ParseHwnd(a[1]);
    ShowWindow(h, SW_RESTORE);
    SetForegroundWindow(h);
    return WaitFor(3000, [&] { return !IsIconic(h); }) ? 0 : 1;
  }
  if (cmd == L"realclick" && a.size() == 4) {
    HWND child = FindChild(ParseHwnd(a[1]), a[2]);
    if (!child) return 1;
    // A window just restored may not yet be where it goes, nor take input there: the clicks
    // go out once the control itself is under the cursor, in a window shown and not iconic.
    HWND top = GetAncestor(child, GA_ROOT);
    if (!WaitFor(5000, [&] {
          RECT r{};
          GetWindowRect(child, &r);
          const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
          SetCursorPos(at.x, at.y);
          POINT cursor{};
          GetCursorPos(&cursor);
          return IsWindowVisible(top) && !IsIconic(top) && cursor.x == at.x && cursor.y == at.y &&
                 WindowFromPoint(at) == child;
        })) {
      return 1;
    }
    const int clicks = static_cast<int>(std::wcstoul(a[3].c_str(), nullptr, 10));
    std::vector<INPUT> inputs(static_cast<std::size_t>(clicks) * 2);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      inputs[i].type = INPUT_MOUSE;
      inputs[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    // In one call: the clicks come well within the double-click time.
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size() ? 0 : 1;
  }
  if (cmd == L"rclick" && a.size() == 3) {
    HWND child = FindChild(ParseHwnd(a[1]), a[2]);
    if (!child) return 1;
    PostMessageW(child, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    PostMessageW(child, WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
    return 0;
  }
  if ((cmd == L"click" || cmd == L"press") && a.size() == 3) {
    HWND child = FindChild(ParseHwnd(a[1]), a[2]);
    if (!child) return 1;
    if (cmd == L"press") return PostMessageW(child, BM_CLICK, 0, 0) ? 0 : 1;
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    return 0;
  }
  if (cmd == L"answer" && a.size() == 4) {
    HWND box = nullptr;
    if (!WaitFor(std::wcstoul(a[3].c_str(), nullptr, 10),
                 [&] { return (box = FindWindowW(L"#32770", a[1].c_str())) != nullptr; })) {
      return 1;
    }
    const int id = a[2] == L"yes" ? IDYES : a[2] == L"ok" ? IDOK : IDNO;
    HWND button = GetDlgItem(box, id);
    return button && PostMessageW(button, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (cmd == L"type" && a.size() >= 3) {
    return TypeInto(ParseHwnd(a[1]), std::vector<std::wstring>(a.begin() + 2, a.end())) ? 0 : 1;
  }
  if (cmd == L"zlist" && a.size() == 1) {
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (!IsWindowVisible(h)) continue;
      wchar_t cls[128] = {};
      GetClassNameW(h, cls, 128);
      std::printf("0x%lx %s %s\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)),
                  Narrow(cls).c_str(), Narrow(Text(h)).c_str());
    }
    return 0;
  }
  if (cmd == L"middle" && a.size() == 3) {
    HWND child = FindChild(ParseHwnd(a[1]), a[2]);
    RECT r{};
    if (!child || !GetWindowRect(child, &r)) return 1;
    std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return 0;
  }
  if (cmd == L"text" && a.size() == 2) {
    HWND edit = FindWindowExW(ParseHwnd(a[1]), nullptr, L"Edit", nullptr);
    if (!edit) return 1;
    const LRESULT length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    std::printf("%s\n", Narrow(text).c_str());
    return 0;
  }
  if (cmd == L"foreground" && a.size() == 1) {
    const HWND front = GetForegroundWindow();
    std::printf("0x%lx 0x%lx\n",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(front)),
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(FocusOf(front))));
    return 0;
  }
  if (cmd == L"loaded" && a.size() == 3) return Loaded(ParseHwnd(a[1]), a[2]) ? 0 : 1;
  if (cmd == L"witness" && a.size() == 2) return Witness(a[1]);
  return 2;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args(argv + 1, argv + argc);
  LocalFree(argv);
  const int status = Run(args);
  std::fflush(stdout);
  return status;
}
