// UTF-8 <-> UTF-16 <-> system code page conversions for the Win32 backend.
#include "platform/win32/text_win32.h"

#include <windows.h>

namespace vaskor::win32 {
namespace {

// The API is called twice, first to measure and then to fill. A failed conversion returns an empty
// string, which callers cannot tell from empty input.
std::wstring ToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  // With an explicit size the view needs no terminating NUL and none is counted: the two UTF-8
  // bytes of "é" give length 1.
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // The last two arguments stay null because CP_UTF8 rejects a default character or a used-default
  // flag.
  const int length =
      WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace

std::wstring Widen(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string Narrow(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }
// UTF-16 is the pivot: on code page 1252, "é" goes from C3 A9 through 00E9 to E9.
std::string ToAnsi(std::string_view utf8) { return FromWide(CP_ACP, Widen(utf8)); }
std::string FromAnsi(std::string_view ansi) { return Narrow(ToWide(CP_ACP, ansi)); }

}  // namespace vaskor::win32
