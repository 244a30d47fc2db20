// The command line on Windows: the running copy's hidden (message-only) window that takes a
// command by WM_COPYDATA, under a registered message and with a version word, from a window of
// the same user and session only, and answers the same way to the sender's window before it
// lets the sender go; the command line's side of it; the start of a resident copy; and the
// start at login in the Run key.
#include <chrono>
#include <cstring>

#include "platform/win32/handles_win32.h"
#include "platform/win32/system_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::win32 {

// The running copy's window and what it serves.
struct CommandWindow {
  // Stays null until MessageWindow has succeeded. DestroyWindow works only on the thread that made
  // the window, so the last reference to this struct has to go on that thread.
  HWND hwnd = nullptr;
  platform::CommandServer server;
  ~CommandWindow() {
    if (hwnd != nullptr) DestroyWindow(hwnd);
  }
};

namespace {

// FindCopy finds a running copy by this class name alone, so copies with different names do not
// see each other.
constexpr wchar_t kServerClass[] = L"VaskorCommands";
constexpr wchar_t kClientClass[] = L"VaskorCommandLine";
// Leads every packet in both directions. Body refuses any other value, so two programs that differ
// here take neither each other's commands nor answers.
constexpr DWORD kVersion = 1;
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Vaskor";

// The system gives every program in the session the same number for the same string. The two ids
// travel in dwData to tell a command from a reply; neither is sent as a message itself.
UINT CommandId() { return RegisterWindowMessageW(L"io.github.vaskor.Vaskor.Command"); }
UINT ReplyId() { return RegisterWindowMessageW(L"io.github.vaskor.Vaskor.Reply"); }

// The version goes in front as four raw bytes: a body of 5 bytes makes a packet of 9.
std::string Packet(const std::string& body) {
  std::string packet(sizeof kVersion, '\0');
  std::memcpy(packet.data(), &kVersion, sizeof kVersion);
  return packet + body;
}

// The body of a packet of the right kind and version; nothing otherwise.
bool Body(LPARAM lParam, UINT id, std::string* body) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // The size is checked before the version is read from lpData. A packet of exactly four bytes
  // passes and gives an empty body.
  if (data == nullptr || data->dwData != id || data->cbData < sizeof kVersion) return false;
  DWORD version = 0;
  std::memcpy(&version, data->lpData, sizeof version);
  if (version != kVersion) return false;
  body->assign(static_cast<const char*>(data->lpData) + sizeof kVersion,
               data->cbData - sizeof kVersion);
  return true;
}

// Returns what the receiving procedure answered. A refusal (FALSE), a timeout and a failed send
// all come back as 0, so callers cannot tell them apart.
LRESULT Send(HWND to, HWND from, UINT id, const std::string& packet, UINT timeoutMs) {
  COPYDATASTRUCT data{};
  data.dwData = id;
  data.cbData = static_cast<DWORD>(packet.size());
  data.lpData = const_cast<char*>(packet.data());
  DWORD_PTR result = 0;
  // SMTO_NORMAL: the sender takes the answer sent back to its own window while it waits.
  if (SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                          reinterpret_cast<LPARAM>(&data), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                          timeoutMs, &result) == 0) {
    return 0;
  }
  return static_cast<LRESULT>(result);
}

LRESULT CALLBACK ServerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProcW(hwnd, message, wParam, lParam);
  auto* owner = reinterpret_cast<CommandWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  std::string body;
  const auto sender = reinterpret_cast<HWND>(wParam);
  DWORD pid = 0;
  // The user data is null until MessageWindow has set it, so a command that comes earlier is
  // refused. The process checked is the one that owns the window in wParam, and the answer goes to
  // that same window.
  if (owner == nullptr || !owner->server || !Body(lParam, CommandId(), &body) ||
      GetWindowThreadProcessId(sender, &pid) == 0 || !SameUserAndSession(pid)) {
    return FALSE;
  }
  platform::CommandAnswer answer = owner->server(UnpackWords(body));
  // The reply's body is the status in four bytes, then the text; ClientProc takes it apart in the
  // same order.
  std::string reply(sizeof(std::int32_t), '\0');
  const std::int32_t status = answer.status;
  std::memcpy(reply.data(), &status, sizeof status);
  // This must come before ReplyMessage: once released, SendCommand destroys its window and the
  // answer would have nowhere to go. A sender that does not take it holds this thread for up to 5
  // seconds.
  Send(sender, hwnd, ReplyId(), Packet(reply + answer.text), 5000);
  // The caller has its answer; a request that may bring a box follows without holding it.
  ReplyMessage(TRUE);
  // From here on only the local answer is used, not the owner, and the sender no longer waits for
  // the value returned below.
  if (answer.then) answer.then();
  return TRUE;
}

// Lives on SendCommand's stack and is filled by ClientProc while SendCommand is still inside Send.
struct ClientState {
  bool answered = false;
  platform::CommandReply reply;
};

LRESULT CALLBACK ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProcW(hwnd, message, wParam, lParam);
  auto* state = reinterpret_cast<ClientState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  std::string body;
  DWORD pid = 0;
  // Four bytes are the least a reply can hold: a status with an empty text.
  if (state == nullptr || !Body(lParam, ReplyId(), &body) || body.size() < 4 ||
      GetWindowThreadProcessId(reinterpret_cast<HWND>(wParam), &pid) == 0 ||
      !SameUserAndSession(pid)) {
    return FALSE;
  }
  std::int32_t status = 0;
  std::memcpy(&status, body.data(), sizeof status);
  state->answered = true;
  state->reply = {platform::Delivery::Answered, status, body.substr(sizeof status)};
  return TRUE;
}

// A message-only window is never shown and gets no broadcasts; FindWindowExW finds it under
// HWND_MESSAGE. The owner is stored only after creation, so both procedures must cope with a null
// pointer, and it must outlive the window.
HWND MessageWindow(const wchar_t* className, WNDPROC proc, void* owner) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);  // a second registration fails harmlessly
  HWND hwnd = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                              nullptr);
  if (hwnd != nullptr) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return hwnd;
}

// The running copy's window of this user and session, if any.
HWND FindCopy() {
  // Each search goes on after the last window found, since windows of this process or of other
  // users may come first.
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, kServerClass, nullptr); w != nullptr;
       w = FindWindowExW(HWND_MESSAGE, w, kServerClass, nullptr)) {
    DWORD pid = 0;
    if (GetWindowThreadProcessId(w, &pid) != 0 && pid != GetCurrentProcessId() &&
        SameUserAndSession(pid)) {
      return w;
    }
  }
  return nullptr;
}

std::wstring ModulePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A path that does not fit returns the full buffer size, so only a smaller length is a whole
    // path. The buffer grows from 260 to 520, 1040 and so on; an empty result means failure.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

// The quotes keep a path with spaces in one piece when the Run value is read as a command line.
// SetStartAtLogin writes this form and StartsAtLogin compares with it, so both must use it.
std::wstring QuotedModulePath() { return L"\"" + ModulePath() + L"\""; }

std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system makes the buffer and stores its address in text, hence the
  // cast and the LocalFree. An error without a message leaves text null, and the number alone is
  // reported.
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = "error " + std::to_string(error);
  if (text != nullptr) {
    std::wstring w(text);
    LocalFree(text);
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ')) w.pop_back();
    out += ": " + Narrow(w);
  }
  return out;
}

}  // namespace

// Each word is ended by a zero, not separated by one, so empty words survive: "a" and "" pack into
// three bytes, an 'a' and two zeros. A word must not hold a zero itself, or it would arrive as
// two.
std::string PackWords(const std::vector<std::string>& words) {
  std::string packed;
  for (const std::string& w : words) packed += w + '\0';
  return packed;
}

std::vector<std::string> UnpackWords(std::string_view packed) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i < packed.size(); ++i) {
    if (packed[i] != '\0') continue;
    // For 'a' and two zeros, the zero at 1 gives "a" and moves start to 2, and the zero at 2 gives
    // "". Whatever follows the last zero is dropped.
    words.emplace_back(packed.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

// Any step that fails counts as a different user, so a process that has ended or cannot be opened
// is refused.
bool SameUserAndSession(unsigned long pid) {
  DWORD session = 0, mine = 0;
  if (!ProcessIdToSessionId(pid, &session) || !ProcessIdToSessionId(GetCurrentProcessId(), &mine) ||
      session != mine) {
    return false;
  }
  // The SID returned points into the caller's buffer, which must therefore live until EqualSid is
  // done.
  const auto userOf = [](HANDLE process, std::vector<unsigned char>& buffer) -> PSID {
    UniqueKernelHandle token;
    if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) return nullptr;
    DWORD size = 0;
    // This first call is expected to fail; it only tells the size needed.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return nullptr;
    buffer.resize(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return nullptr;
    return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  };
  UniqueKernelHandle process;
  *process.put() = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process.get() == nullptr) return false;
  std::vector<unsigned char> theirs, ours;
  const PSID their = userOf(process.get(), theirs);
  const PSID our = userOf(GetCurrentProcess(), ours);
  return their != nullptr && our != nullptr && EqualSid(their, our);
}

void Win32System::ServeCommands(platform::CommandServer server) {
  // The old window is let go before a new one is made, and an empty server simply ends the
  // service.
  m_commandWindow.reset();
  if (!server) return;
  auto window = std::make_shared<CommandWindow>();
  window->server = std::move(server);
  // The window keeps a raw pointer to the struct. Moving the shared pointer below leaves the
  // struct where it is, so that pointer stays good.
  window->hwnd = MessageWindow(kServerClass, ServerProc, window.get());
  if (window->hwnd != nullptr) m_commandWindow = std::move(window);
}

platform::CommandReply Win32System::SendCommand(const std::vector<std::string>& words) {
  const HWND copy = FindCopy();
  if (copy == nullptr) return {};
  ClientState state;
  const HWND mine = MessageWindow(kClientClass, ClientProc, &state);
  if (mine == nullptr) {
    return {platform::Delivery::Failed, 1,
            "no window for the answer: " + ErrorText(GetLastError())};
  }
  // The reply arrives inside this call: ClientProc runs while the thread waits, for up to 30
  // seconds.
  const LRESULT taken = Send(copy, mine, CommandId(), Packet(PackWords(words)), 30000);
  DestroyWindow(mine);
  // Asked before the result of Send, since an answer may have come even if the send itself then
  // timed out.
  if (state.answered) return state.reply;
  return {platform::Delivery::Failed, 1,
          taken ? "the copy in the tray answered in another form"
                : "the copy in the tray did not answer (it may be an older version)"};
}

bool Win32System::StartCopy(std::string* why) {
  const auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  // CreateProcessW may write into its command line, so that is a string of its own. The path is
  // also given apart, so the system need not find where the program's name ends.
  std::wstring path = ModulePath();
  std::wstring command = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // None of the command line's handles: a script reading its output would wait for the copy.
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return fail(ErrorText(GetLastError()));
  }
  UniqueKernelHandle process, thread;
  *process.put() = info.hProcess;
  *thread.put() = info.hThread;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    // Any other copy of this user and session counts, not just the one started here.
    if (FindCopy() != nullptr) return true;
    // The wait is also the pause between two looks, a tenth of a second, and ends early if the new
    // process does.
    if (WaitForSingleObject(process.get(), 100) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.get(), &code);
      return fail("the new copy ended at once (status " + std::to_string(code) + ")");
    }
  }
  return fail("the new copy did not answer within 30 s");
}

bool Win32System::StartsAtLogin() {
  wchar_t value[2048] = {};
  // One character is held back so that the zeroed array stays terminated. A value too long for it
  // makes the call fail and counts as not starting at login.
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  // Another folder's copy is not this program's start.
  return lstrcmpiW(value, QuotedModulePath().c_str()) == 0;
}

bool Win32System::SetStartAtLogin(bool on, std::string* why) {
  HKEY key = nullptr;
  LSTATUS result = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) {
    if (on) {
      const std::wstring value = QuotedModulePath();
      // The size is in bytes and includes the final zero: a quoted path of 12 characters is
      // written as 26 bytes.
      result =
          RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    } else {
      result = RegDeleteValueW(key, kRunValue);
      // Switching off what was never on is a success.
      if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
    }
    ::RegCloseKey(key);
  }
  if (result == ERROR_SUCCESS) return true;
  if (why != nullptr) {
    *why = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run: " +
           ErrorText(static_cast<DWORD>(result));
  }
  return false;
}

}  // namespace vaskor::win32
