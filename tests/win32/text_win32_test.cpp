// The UTF-8 / UTF-16 / code-page conversions of the Win32 backend (run under a Japanese
// locale, so the system code page is 932).
#include "platform/win32/text_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace vaskor::win32 {
namespace {

TEST(TextWin32, WidenAndNarrowRoundTripJapanese) {
  const std::string utf8 = "Windows\xE3\x81\xAE\xE7\xB5\x82\xE4\xBA\x86";  // "Windowsの終了"
  const std::wstring wide = Widen(utf8);
  EXPECT_EQ(wide, L"Windows\u306E\u7D42\u4E86");
  EXPECT_EQ(Narrow(wide), utf8);
  EXPECT_EQ(Widen(""), L"");
  EXPECT_EQ(Narrow(L""), "");
}

TEST(TextWin32, AnsiUsesTheSystemCodePage) {
  ASSERT_EQ(GetACP(), 932u) << "the tests run under a Japanese locale";
  const std::string utf8 = "\xE7\xB5\x82\xE4\xBA\x86";  // "終了"
  const std::string sjis = "\x8F\x49\x97\xB9";
  EXPECT_EQ(ToAnsi(utf8), sjis);
  EXPECT_EQ(FromAnsi(sjis), utf8);
  EXPECT_EQ(ToAnsi("True"), "True");
  EXPECT_EQ(FromAnsi(" 30"), " 30");
}

TEST(TextWin32, EmbeddedNulIsKept) {
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(Widen(withNul), std::wstring(L"a\0b", 3));
  EXPECT_EQ(FromAnsi(ToAnsi(withNul)), withNul);
}

}  // namespace
}  // namespace vaskor::win32
