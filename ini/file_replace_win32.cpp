// The all-or-nothing file replacement on Windows: a temporary file in the target's folder,
// written, FlushFileBuffers, then MoveFileExW with replace and write-through.
#include <filesystem>
#include <string>

#include "ini/file_replace.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/windows_api.h"

namespace vaskor::ini {
namespace {

// A drive's root keeps its separator ("C:\\"); a bare file name is in the current folder.
std::wstring FolderOf(const std::wstring& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? L"." : folder.wstring();
}

bool WriteAll(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk =
        content.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(content.size());
    DWORD written = 0;
    if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) return false;
    content.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
  const std::wstring target = win32::Widen(path);
  if (target.empty()) return false;
  const DWORD oldAttributes = GetFileAttributesW(target.c_str());
  const bool existed = oldAttributes != INVALID_FILE_ATTRIBUTES;
  if (existed && (oldAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;

  wchar_t temp[MAX_PATH + 1];
  if (GetTempFileNameW(FolderOf(target).c_str(), L"vsk", 0, temp) == 0) return false;

  const HANDLE opened = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  win32::UniqueKernelHandle file(opened == INVALID_HANDLE_VALUE ? nullptr : opened);
  bool ok = static_cast<bool>(file);
  if (ok) {
    ok = WriteAll(file.get(), content) && FlushFileBuffers(file.get());
    // Closed before the move, which the open handle (shared with nobody) would refuse; a close
    // that fails may have lost the written data.
    ok = CloseHandle(file.release()) && ok;
  }
  if (ok && existed) {
    // The attributes a user may have given the file stay; read-only is left out because it
    // would make the replacement refuse, as it should for a read-only file.
    const DWORD keep =
        oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (keep != 0) SetFileAttributesW(temp, keep);
  }
  ok = ok && MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    SetFileAttributesW(temp, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temp);
  }
  return ok;
}

}  // namespace vaskor::ini
