// Text at the Win32 boundary: inside the program every text is UTF-8; the wide (W) calls take
// UTF-16 and the ANSI (A) calls take the system code page (CP_ACP). These convert at the call.
#pragma once

#include <string>
#include <string_view>

namespace vaskor::win32 {

// UTF-8 to UTF-16 and back. Invalid input is replaced (U+FFFD), never dropped silently.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// UTF-8 to the system code page and back. A character the code page lacks becomes the
// code page's default character ("?").
std::string ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);

}  // namespace vaskor::win32
