// The Win32 toolkit's tray (see forms_win32.h and tray_win32.h): Shell_NotifyIconA with the
// program's record, and the icons added and not deleted, which come back when a new
// notification area announces itself with the shell's "TaskbarCreated" message.
#include "platform/win32/tray_win32.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "platform/win32/forms_win32.h"

namespace vaskor::win32 {

// The record mirrors the first NOTIFYICONDATAA layout of a 32-bit process, so that what the
// windows put in it means to the shell what it says.
static_assert(sizeof(void*) == 4, "the tray record carries 32-bit handles");
static_assert(NOTIFYICONDATAA_V1_SIZE == sizeof(TrayIconRecord));
static_assert(offsetof(NOTIFYICONDATAA, hWnd) == offsetof(TrayIconRecord, hWnd));
static_assert(offsetof(NOTIFYICONDATAA, uID) == offsetof(TrayIconRecord, uID));
static_assert(offsetof(NOTIFYICONDATAA, uFlags) == offsetof(TrayIconRecord, uFlags));
static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) ==
              offsetof(TrayIconRecord, uCallbackMessage));
static_assert(offsetof(NOTIFYICONDATAA, hIcon) == offsetof(TrayIconRecord, hIcon));
static_assert(offsetof(NOTIFYICONDATAA, szTip) == offsetof(TrayIconRecord, szTip));
static_assert(sizeof(NOTIFYICONDATAA::szTip) >= sizeof(TrayIconRecord::szTip));
static_assert(NIM_ADD == kNimAdd && NIM_DELETE == kNimDelete);
static_assert(NIF_MESSAGE == kNifMessage && NIF_ICON == kNifIcon && NIF_TIP == kNifTip);

NOTIFYICONDATAA ToNotifyIconData(const TrayIconRecord& record) {
  NOTIFYICONDATAA data{};
  data.cbSize = record.cbSize;
  data.hWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(record.hWnd));
  data.uID = record.uID;
  data.uFlags = record.uFlags;
  data.uCallbackMessage = record.uCallbackMessage;
  data.hIcon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(record.hIcon));
  std::copy(std::begin(record.szTip), std::end(record.szTip), std::begin(data.szTip));
  return data;
}

std::int32_t Win32Toolkit::ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) {
  // Kept whatever the shell answers: an icon that no notification area took now is added
  // when one appears.
  auto same = [&record](const TrayIconRecord& r) {
    return r.hWnd == record.hWnd && r.uID == record.uID;
  };
  const auto kept = std::find_if(m_trayIcons.begin(), m_trayIcons.end(), same);
  if (message == NIM_ADD || message == NIM_MODIFY) {
    if (kept != m_trayIcons.end()) {
      *kept = record;
    } else if (message == NIM_ADD) {
      m_trayIcons.push_back(record);
    }
  } else if (message == NIM_DELETE && kept != m_trayIcons.end()) {
    m_trayIcons.erase(kept);
  }
  return CallShell(message, record);
}

std::int32_t Win32Toolkit::CallShell(std::uint32_t message, const TrayIconRecord& record) {
  if (m_trayObserver) m_trayObserver(message, record);
  NOTIFYICONDATAA data = ToNotifyIconData(record);
  return Shell_NotifyIconA(message, &data);
}

void Win32Toolkit::RestoreTrayIcons(std::uint32_t hwnd) {
  // The message reaches every top-level window; each brings back its own icons.
  for (const TrayIconRecord& record : m_trayIcons) {
    if (record.hWnd == hwnd) CallShell(NIM_ADD, record);
  }
}

}  // namespace vaskor::win32
