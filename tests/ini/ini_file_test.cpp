// The core's INI engine on its own: what it keeps byte for byte, how it reads lines the
// program never writes, and that a write never loses the file.
#include "ini/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/core/settings_rules.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vaskor {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each starts with its own folder, and with no
// INI file until the test or the engine writes one.
class IniFileTest : public ::testing::Test {
 protected:
  // The engine takes its path as UTF-8 in a std::string. u8string gives UTF-8 on every platform,
  // but its char8_t units have to be copied over one by one.
  std::string Path() const {
    const std::u8string s = file.u8string();
    return std::string(s.begin(), s.end());
  }
  // With the empty default, a missing key and an empty value look the same; a test that must tell
  // them apart passes a default of its own.
  std::string Get(const std::string& section, const std::string& key, std::size_t size = 255,
                  const std::string& defaultValue = "") {
    return ini::GetProfileString(section, key, defaultValue, size, Path());
  }
  // The names of everything in the folder.
  std::vector<std::string> FolderEntries() const {
    // The order of a directory listing is unspecified, so callers expect a single name, count the
    // names or sort them first.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::u8string s = entry.path().filename().u8string();
      names.emplace_back(s.begin(), s.end());
    }
    return names;
  }

  // Must stay declared before file, whose initializer calls folder.path(); members are initialized
  // in the order of their declaration.
  rules::TempFolder folder;
  fs::path file = folder.path() / "VSK.INI";
};

// One write with the file's bytes before and after it. The name becomes part of the test's name,
// so it has to be unique in the suite and made of letters and digits.
struct EditCase {
  const char* name;
  std::string before;  // empty: no file
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

class IniEditTest : public IniFileTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(IniEditTest, ChangesOnlyTheLineItMust) {
  const EditCase& c = GetParam();
  if (!c.before.empty()) rules::WriteBytes(file, c.before);
  // The engine returns 1 for a write that succeeded and 0 for one that it refused or that failed.
  ASSERT_EQ(ini::WriteProfileString(c.section, c.key, c.value, Path()), 1);
  EXPECT_EQ(rules::ReadBytes(file), c.after);
}

// Shared by the edit and delete cases. It holds what a careless rewrite would lose: text outside
// any section, blanks around a key, both comment signs, a line without an equals sign and two
// blank lines before a header. Doing stands in both sections, so an edit that ignores the section
// shows.
const std::string kLfFile =
    "; Vaskor settings, edited by hand\n"
    "stray text before any section\n"
    "\n"
    "[ExitButton]\n"
    "  Visible = 1   ; shown\n"
    "# a comment in the section\n"
    "unknown line without equals\n"
    "Doing=True\n"
    "\n"
    "\n"
    "[Timer]\n"
    "Doing=False\n";

// The value goes in exactly as given, leading blank included: " 30" gives "TimerH= 30". A replaced
// line keeps its own line end, or its lack of one; an added line takes the end that the file's
// first line has, and CR LF in a new file. An added key follows the section's last entry, or the
// header if there is none. With [Timer] twice, TimeM=3 joins the first although the second already
// has TimeM=2, which stays.
INSTANTIATE_TEST_SUITE_P(
    Edits, IniEditTest,
    ::testing::Values(
        EditCase{"NewFileHoldsJustSectionAndEntry", "", "Timer", "TimerH", " 30",
                 "[Timer]\r\nTimerH= 30\r\n"},
        EditCase{"ReplaceKeepsEveryOtherByteOfAnLfFile", kLfFile, "ExitButton", "Doing", "False",
                 "; Vaskor settings, edited by hand\nstray text before any section\n\n"
                 "[ExitButton]\n  Visible = 1   ; shown\n# a comment in the section\n"
                 "unknown line without equals\nDoing=False\n\n\n[Timer]\nDoing=False\n"},
        EditCase{"NewEntryGoesAfterTheLastEntryNotAfterBlankLines", kLfFile, "ExitButton", "TimeH",
                 " 4",
                 "; Vaskor settings, edited by hand\nstray text before any section\n\n"
                 "[ExitButton]\n  Visible = 1   ; shown\n# a comment in the section\n"
                 "unknown line without equals\nDoing=True\nTimeH= 4\n\n\n[Timer]\nDoing=False\n"},
        EditCase{"NewSectionIsAppendedWithTheFilesLineEnd", kLfFile, "Other", "Key", "v",
                 kLfFile + "[Other]\nKey=v\n"},
        EditCase{"CrLfFileGetsCrLfLines", "[Timer]\r\nDoing=False\r\n\r\n[ExitButton]\r\n", "Timer",
                 "TimeM", " 9", "[Timer]\r\nDoing=False\r\nTimeM= 9\r\n\r\n[ExitButton]\r\n"},
        EditCase{"EmptySectionGetsTheEntryRightAfterItsHeader",
                 "[Timer]\r\n; nothing yet\r\n[ExitButton]\r\nVisible=0\r\n", "Timer", "Doing",
                 "True", "[Timer]\r\nDoing=True\r\n; nothing yet\r\n[ExitButton]\r\nVisible=0\r\n"},
        EditCase{"MixedLineEndsStayAsTheyWere", "[Timer]\r\nTimeH=1\nTimeM=2\r\n", "Timer", "TimeH",
                 "5", "[Timer]\r\nTimeH=5\nTimeM=2\r\n"},
        EditCase{"LastLineWithoutLineEndGetsOne", "[Timer]\nDoing=True", "Timer", "TimeH", "1",
                 "[Timer]\nDoing=True\nTimeH=1\n"},
        EditCase{"ReplacedLastLineKeepsHavingNoLineEnd", "[Timer]\r\nDoing=True", "Timer", "Doing",
                 "False", "[Timer]\r\nDoing=False"},
        EditCase{"KeyMatchedWhateverItsCase", "[timer]\r\ndoing=True\r\n", "Timer", "Doing",
                 "False", "[timer]\r\ndoing=False\r\n"},
        EditCase{"OnlyTheFirstOfRepeatedKeysIsReplaced", "[Timer]\r\nDoing=True\r\nDoing=True\r\n",
                 "Timer", "Doing", "False", "[Timer]\r\nDoing=False\r\nDoing=True\r\n"},
        EditCase{"OnlyTheFirstOfRepeatedSectionsIsWritten",
                 "[Timer]\r\nTimeH=1\r\n[ExitButton]\r\n[Timer]\r\nTimeM=2\r\n", "Timer", "TimeM",
                 "3", "[Timer]\r\nTimeH=1\r\nTimeM=3\r\n[ExitButton]\r\n[Timer]\r\nTimeM=2\r\n"},
        EditCase{"QuotedValueIsReplacedWhole", "[Timer]\r\nDoing=\"True\"\r\n", "Timer", "Doing",
                 "False", "[Timer]\r\nDoing=False\r\n"},
        EditCase{"ByteOrderMarkStays", "\xEF\xBB\xBF[Timer]\r\nDoing=True\r\n", "Timer", "Doing",
                 "False", "\xEF\xBB\xBF[Timer]\r\nDoing=False\r\n"},
        EditCase{"CommentedOutEntryIsNotTheEntry", "[Timer]\r\n;Doing=False\r\n", "Timer", "Doing",
                 "True", "[Timer]\r\nDoing=True\r\n;Doing=False\r\n"},
        // A lone carriage return ends a line, as on Windows; new lines copy it.
        EditCase{"LoneCarriageReturnsEndLines", "[Timer]\rDoing=True\rTimeH=1\r", "Timer", "Doing",
                 "False", "[Timer]\rDoing=False\rTimeH=1\r"},
        EditCase{"NewLinesEndLikeALoneCarriageReturnFirstLine", "[Timer]\rTimeH=1", "Timer",
                 "TimeM", "2", "[Timer]\rTimeH=1\rTimeM=2\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// A key taken out again: its line goes, and a section left with no key goes with its header.
struct DeleteCase {
  // As EditCase, but without a value, and an empty before would mean an empty file here, not a
  // missing one.
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  std::string after;
};

class IniDeleteTest : public IniFileTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(IniDeleteTest, RemovesTheKeysLineAndASectionLeftEmpty) {
  const DeleteCase& c = GetParam();
  rules::WriteBytes(file, c.before);
  // 1 is expected for an absent key or section as well: the wanted state is already there, and the
  // bytes must come back unchanged.
  ASSERT_EQ(ini::DeleteProfileString(c.section, c.key, Path()), 1);
  EXPECT_EQ(rules::ReadBytes(file), c.after);
}

// A header goes when nothing but blank lines is left under it, and those blank lines stay: taking
// TimeH out of "[Timer], TimeH=1, blank, [ExitButton]" leaves the blank line and [ExitButton]. A
// comment or another entry keeps the header. The byte order mark belongs to the file and not to
// its first line, so it survives the removal of that line. Keys match whatever their case:
// "visible" removes "  Visible = 1   ; shown", trailing text included.
INSTANTIATE_TEST_SUITE_P(
    Deletes, IniDeleteTest,
    ::testing::Values(
        DeleteCase{"OnlyTheKeysLineGoesOfAnLfFile", kLfFile, "ExitButton", "visible",
                   "; Vaskor settings, edited by hand\nstray text before any section\n\n"
                   "[ExitButton]\n# a comment in the section\nunknown line without equals\n"
                   "Doing=True\n\n\n[Timer]\nDoing=False\n"},
        DeleteCase{"ASectionLeftEmptyGoesWithItsHeader", kLfFile, "Timer", "Doing",
                   "; Vaskor settings, edited by hand\nstray text before any section\n\n"
                   "[ExitButton]\n  Visible = 1   ; shown\n# a comment in the section\n"
                   "unknown line without equals\nDoing=True\n\n\n"},
        DeleteCase{"BlankLinesDoNotKeepASection", "[Timer]\r\nTimeH=1\r\n\r\n[ExitButton]\r\n",
                   "Timer", "TimeH", "\r\n[ExitButton]\r\n"},
        DeleteCase{"ACommentKeepsItsSection", "[Timer]\r\n; mine\r\nTimeH=1\r\n", "Timer", "TimeH",
                   "[Timer]\r\n; mine\r\n"},
        DeleteCase{"TheByteOrderMarkStaysAtTheStart",
                   "\xEF\xBB\xBF[Timer]\r\nTimeH=1\r\n[ExitButton]\r\nVisible=0\r\n", "Timer",
                   "TimeH", "\xEF\xBB\xBF[ExitButton]\r\nVisible=0\r\n"},
        DeleteCase{"OnlyTheFirstOfRepeatedKeysGoes", "[Timer]\r\nDoing=True\r\nDoing=False\r\n",
                   "Timer", "Doing", "[Timer]\r\nDoing=False\r\n"},
        DeleteCase{"AnAbsentKeyLeavesTheFileAlone", "[Timer]\r\nTimeH=1\r\n[ExitButton]\r\n",
                   "ExitButton", "Visible", "[Timer]\r\nTimeH=1\r\n[ExitButton]\r\n"},
        DeleteCase{"AnAbsentSectionLeavesTheFileAlone", "[Timer]\r\nTimeH=1", "Other", "Key",
                   "[Timer]\r\nTimeH=1"},
        DeleteCase{"WhatAWriteIntoANewSectionAddedGoesAgain",
                   "[ExitButton]\r\nVisible=0\r\n[Timer]\r\nTimeH= 7\r\n", "Timer", "TimeH",
                   "[ExitButton]\r\nVisible=0\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, DeletingFromNoFileCreatesNoneAndAFolderIsNotWritten) {
  // Nothing to delete counts as success, even when there is no file at all.
  EXPECT_EQ(ini::DeleteProfileString("Timer", "TimeH", Path()), 1);
  EXPECT_FALSE(fs::exists(file));
  // The same path now names a folder, which can be neither read nor replaced, so the delete has to
  // report 0.
  fs::create_directory(file);
  EXPECT_EQ(ini::DeleteProfileString("Timer", "TimeH", Path()), 0);
  EXPECT_EQ(ini::DeleteProfileString("", "TimeH", Path()), 0);
}

// An expected value of "" stands for a key that is not found as well as for one with an empty
// value, since Get falls back to an empty default.
struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  const char* expected;
};

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, FindsWhatTheLinesSay) {
  rules::WriteBytes(file, GetParam().file);
  EXPECT_EQ(Get(GetParam().section, GetParam().key), GetParam().expected);
}

// The first equals sign splits the line, so "TimeH=a=b" gives "a=b". Blanks around the value go,
// then one matching pair of quotes: "'1'" in double quotes keeps its single ones, and a lone quote
// is no pair. In "[Timer]\r\r\n" the first carriage return ends the header and the rest is a blank
// line, so Doing still belongs to [Timer].
INSTANTIATE_TEST_SUITE_P(
    Reads, IniReadTest,
    ::testing::Values(
        ReadCase{"CommentIsNoEntry", "[Timer]\r\n;Doing=False\r\n#TimeH=1\r\n", "Timer", "Doing",
                 ""},
        ReadCase{"HashCommentIsNoEntry", "[Timer]\r\n#TimeH=1\r\n", "Timer", "TimeH", ""},
        ReadCase{"TextBeforeTheFirstHeaderBelongsToNoSection", "Doing=False\r\n[Timer]\r\n",
                 "Timer", "Doing", ""},
        ReadCase{"HeaderWithBlanksInside", "  [ Timer ]  \r\nDoing=False\r\n", "Timer", "Doing",
                 "False"},
        ReadCase{"ValueKeepsLaterEqualsSigns", "[Timer]\r\nTimeH=a=b\r\n", "Timer", "TimeH", "a=b"},
        ReadCase{"ValueKeepsInnerBlanks", "[Timer]\r\nTimeH= a  b \r\n", "Timer", "TimeH", "a  b"},
        ReadCase{"LoneQuoteStays", "[Timer]\r\nTimeH=\"\r\n", "Timer", "TimeH", "\""},
        ReadCase{"EmptyQuotesGiveEmpty", "[Timer]\r\nTimeH=''\r\n", "Timer", "TimeH", ""},
        ReadCase{"OnlyOnePairOfQuotesGoes", "[Timer]\r\nTimeH=\"'1'\"\r\n", "Timer", "TimeH",
                 "'1'"},
        ReadCase{"LfOnlyFile", "[Timer]\nTimeH=1\nTimeM=2", "Timer", "TimeM", "2"},
        ReadCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF[Timer]\r\nDoing=False\r\n", "Timer",
                 "Doing", "False"},
        ReadCase{"HeaderWithoutClosingBracketIsNoHeader", "[Timer\r\nDoing=False\r\n", "Timer",
                 "Doing", ""},
        ReadCase{"EntryOfTheNextSectionIsNotTaken", "[Timer]\r\n[ExitButton]\r\nDoing=False\r\n",
                 "Timer", "Doing", ""},
        ReadCase{"LoneCarriageReturnEndsTheLine", "[Timer]\rDoing=False\rTimeH=1", "Timer", "Doing",
                 "False"},
        ReadCase{"CarriageReturnBeforeTheKeyEndsTheHeader", "[Timer]\r\r\nDoing=False", "Timer",
                 "Doing", "False"}),
    [](const auto& info) { return std::string(info.param.name); });

// UTF-16 as Windows' editors save "Unicode": each UTF-8 text unit by unit, with the mark.
std::string Utf16(const std::u16string& text, bool bigEndian = false) {
  // The byte order mark comes first and tells the engine which order the units have.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    // Works on bare 16-bit units, so surrogates pass through unchecked. T is 0x0054 and becomes 54
    // 00 in little endian, 00 54 in big endian.
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? hi : lo;
    bytes += bigEndian ? lo : hi;
  }
  return bytes;
}

TEST_F(IniFileTest, UnicodeFileIsReadAndWrittenBackInItsEncoding) {
  // Both byte orders go through the same steps; each round overwrites the file with its own start
  // content.
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    // A comment in Japanese, a character beyond the 16-bit plane and a lone surrogate must all
    // come back unit for unit.
    const std::u16string before =
        u"; 設定ファイル \U0001F600\r\n[Timer]\r\nDoing=False\r\nTimeH=\xD800x\r\n";
    rules::WriteBytes(file, Utf16(before, bigEndian));
    EXPECT_EQ(Get("Timer", "Doing"), "False");
    // The lone surrogate D800 is read as if it were a character of its own: its bits spread over
    // three bytes give ED A0 80. Replacing it with a substitute character would lose it at the
    // next write.
    EXPECT_EQ(Get("Timer", "TimeH"), "\xED\xA0\x80x");
    ASSERT_EQ(ini::WriteProfileString("Timer", "Doing", "True", Path()), 1);
    // Full-width digits take three UTF-8 bytes each but one UTF-16 unit, so this fails if the
    // engine merely widens bytes.
    ASSERT_EQ(ini::WriteProfileString("Timer", "TimeM", "３０", Path()), 1);
    EXPECT_EQ(rules::ReadBytes(file),
              Utf16(u"; 設定ファイル \U0001F600\r\n[Timer]\r\nDoing=True\r\nTimeH=\xD800x\r\n"
                    u"TimeM=３０\r\n",
                    bigEndian));
    EXPECT_EQ(Get("Timer", "TimeM"), "３０");
    // A value that is no UTF-8 text cannot be written in UTF-16: refused, the file kept.
    const std::string kept = rules::ReadBytes(file);
    // The byte FF occurs nowhere in valid UTF-8, so there is no unit it could be turned into.
    EXPECT_EQ(ini::WriteProfileString("Timer", "TimeM", "\xFF", Path()), 0);
    EXPECT_EQ(rules::ReadBytes(file), kept);
  }
}

TEST_F(IniFileTest, UnicodeFileWithAnOddByteIsNeitherReadNorWritten) {
  // The extra byte leaves half a unit at the end. Such a file cannot be split into units and put
  // back unchanged, so a read gives the default and a write is refused.
  const std::string broken = Utf16(u"[Timer]\r\nDoing=False\r\n") + "x";
  rules::WriteBytes(file, broken);
  EXPECT_EQ(Get("Timer", "Doing"), "");
  EXPECT_EQ(ini::WriteProfileString("Timer", "Doing", "True", Path()), 0);
  EXPECT_EQ(rules::ReadBytes(file), broken);
}

// The size counts a terminating null, as in the Windows call: size 4 leaves room for "123", 6 just
// holds "12345", and 1 or 0 leave room for nothing. The default is cut by the same rule, so size 3
// turns "abcdef" into "ab".
TEST_F(IniFileTest, ValueAndDefaultAreCutToTheBuffer) {
  rules::WriteBytes(file, "[Timer]\r\nTimeH=12345\r\n");
  EXPECT_EQ(Get("Timer", "TimeH", 4), "123");
  EXPECT_EQ(Get("Timer", "TimeH", 1), "");
  EXPECT_EQ(Get("Timer", "TimeH", 0), "");
  EXPECT_EQ(Get("Timer", "TimeH", 6), "12345");
  EXPECT_EQ(Get("Timer", "TimeM", 3, "abcdef"), "ab");
  EXPECT_EQ(Get("Timer", "TimeM", 255, "abcdef"), "abcdef");
}

// Each of these would read back as something else. A line break in the value would start a real
// [ExitButton] section, "Do=ing" would become the key Do with the value "ing=1", and ";Doing"
// would turn into a comment.
TEST_F(IniFileTest, LinesThatCannotBeWrittenFaithfullyAreRefused) {
  const std::string before = "[Timer]\r\nDoing=True\r\n";
  rules::WriteBytes(file, before);
  struct Refused {
    const char *section, *key;
    // A std::string rather than a char pointer, so that the case with a null inside can carry its
    // length; a pointer would end that value at "a".
    std::string value;
  };
  const Refused refused[] = {{"Timer", "Doing", "True\r\n[ExitButton]"},
                             {"Timer", "Doing", std::string("a\0b", 3)},
                             {"Timer", "Do=ing", "1"},
                             {"Ti]mer", "Doing", "1"},
                             {"Timer", "", "1"},
                             {"", "Doing", "1"},
                             {"Timer", "[Doing]", "1"},
                             {"Timer", ";Doing", "1"},
                             {"Timer\n", "Doing", "1"},
                             {"Timer", "Do\ring", "1"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(std::string(r.section) + "/" + r.key);
    EXPECT_EQ(ini::WriteProfileString(r.section, r.key, r.value, Path()), 0);
    // The cases share one file, so it is compared after each of them and a failure points to the
    // case that caused it.
    EXPECT_EQ(rules::ReadBytes(file), before);
  }
}

// Covers the three kinds of write: the first creates the file, the next two replace a value, and
// the last adds a section.
TEST_F(IniFileTest, WriteLeavesNoTemporaryFileBehind) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ini::WriteProfileString("Timer", "TimeH", std::to_string(i), Path()), 1);
  }
  ASSERT_EQ(ini::WriteProfileString("ExitButton", "Visible", "0", Path()), 1);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"VSK.INI"});
  EXPECT_EQ(Get("Timer", "TimeH"), "2");
}

// Replacing the path by renaming a new file over it must not happen here. The default "none" shows
// that the read fell back and did not find an empty value.
TEST_F(IniFileTest, PathThatIsAFolderIsNeitherReadNorWritten) {
  fs::create_directory(file);
  EXPECT_EQ(ini::WriteProfileString("Timer", "Doing", "False", Path()), 0);
  EXPECT_EQ(Get("Timer", "Doing", 255, "none"), "none");
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"VSK.INI"});
}

// The engine does not create the parent folder, so a wrong path cannot leave a new folder behind.
TEST_F(IniFileTest, MissingFolderFailsTheWriteAndCreatesNothing) {
  const fs::path inside = folder.path() / "missing" / "VSK.INI";
  const std::u8string s = inside.u8string();
  EXPECT_EQ(ini::WriteProfileString("Timer", "Doing", "False", std::string(s.begin(), s.end())), 0);
  EXPECT_TRUE(FolderEntries().empty());
}

#ifndef _WIN32
// A file-size limit makes the write of the new content fail halfway, as a full disk would.
TEST_F(IniFileTest, WriteThatFailsHalfwayKeepsTheOldContent) {
  const std::string before = "[Timer]\nDoing=False\nTimeH= 7\n";
  rules::WriteBytes(file, before);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which would end the test program. Ignored, it lets the
  // write fail with an error that the engine can handle.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers the soft limit alone; the hard limit stays, so that the old value can be set again
  // without privileges.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later: a failing ASSERT here would leave the test at once, with
  // the limit still in force for the tests after it.
  const std::int32_t result =
      ini::WriteProfileString("Timer", "TimeM", std::string(200, '9'), Path());
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(rules::ReadBytes(file), before);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"VSK.INI"});
  EXPECT_EQ(Get("Timer", "TimeH"), "7");
}

// 0640 differs from the 0644 a new file gets under the usual mask, so the mode must have been
// carried over from the replaced file.
TEST_F(IniFileTest, ReplacedFileKeepsItsPermissions) {
  rules::WriteBytes(file, "[Timer]\nDoing=True\n");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(ini::WriteProfileString("Timer", "Doing", "False", Path()), 1);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask 07777 drops the file type bits, which st_mode holds as well.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, NewFileGetsTheUsualPermissions) {
  // The mask is fixed so that the result does not depend on who runs the test: 0666 without the
  // bits of 022 is 0644. It is a setting of the whole process, so it is put back before anything
  // is asserted.
  const mode_t mask = umask(022);
  const std::int32_t result = ini::WriteProfileString("Timer", "Doing", "False", Path());
  umask(mask);
  ASSERT_EQ(result, 1);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// The rename would replace a read-only file as easily as any; root passes the access check,
// so a file without any write bit counts as read-only too.
TEST_F(IniFileTest, ReadOnlyFileIsNotWritten) {
  const std::string before = "[Timer]\nDoing=True\n";
  // 0555 and 0500 add execute bits, so what counts is the missing write bits and not one
  // particular mode.
  for (const mode_t mode : {0444, 0400, 0555, 0500}) {
    SCOPED_TRACE(mode);
    rules::WriteBytes(file, before);
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    EXPECT_EQ(ini::WriteProfileString("Timer", "Doing", "False", Path()), 0);
    EXPECT_EQ(rules::ReadBytes(file), before);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The engine must not get its way by changing the mode, nor leave the mode changed after
    // refusing.
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"VSK.INI"});
    // Needed for the next round, whose WriteBytes has to open the file for writing, and for the
    // successful write after the loop.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  }
  // Writable again: written.
  EXPECT_EQ(ini::WriteProfileString("Timer", "Doing", "False", Path()), 1);
  EXPECT_EQ(Get("Timer", "Doing"), "False");
}

// A writer killed half way (here by the file-size limit's signal, whose default ends the
// process) leaves its temporary file; the next write removes it.
TEST_F(IniFileTest, TemporaryFileOfAKilledWriteGoesWithTheNextWrite) {
  const std::string before = "[Timer]\nDoing=True\n";
  rules::WriteBytes(file, before);
  // Three rounds show that leftovers do not pile up: if they did, the folder would hold three
  // entries after the second.
  for (int kill = 0; kill < 3; ++kill) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A core limit of 0 because the default action of SIGXFSZ may dump core, and such a file
      // could end up among the entries that are counted.
      rlimit none{0, 0}, small{64, 64};
      setrlimit(RLIMIT_CORE, &none);
      // A child inherits ignored signals, so the default is set here in case the test program was
      // started with SIGXFSZ ignored.
      signal(SIGXFSZ, SIG_DFL);
      setrlimit(RLIMIT_FSIZE, &small);
      ini::WriteProfileString("Timer", "TimeM", std::string(200, '9'), Path());
      _exit(0);  // not reached: the write ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a real kill from a write that merely returned: in that case the child would exit
    // normally with 0 and the rest of the test would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    // Each killed write removed the file of the one before it and left its own.
    const std::vector<std::string> left = FolderEntries();
    // The INI file, still with its old content, and one temporary file.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(rules::ReadBytes(file), before);
  }

  ASSERT_EQ(ini::WriteProfileString("Timer", "Doing", "False", Path()), 1);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"VSK.INI"});
  EXPECT_EQ(Get("Timer", "Doing"), "False");
}

// Only the engine's own abandoned files go: a live writer holds its file locked, and other
// names are not the engine's.
TEST_F(IniFileTest, OnlyAbandonedTemporaryFilesAreRemoved) {
  rules::WriteBytes(file, "[Timer]\nDoing=True\n");
  // The engine's names are ".vsk-" and six letters or digits. These have five or seven characters,
  // an underscore, no leading dot or capital letters in the prefix; .vsk-Live01 does fit and is
  // spared for its lock alone.
  const std::vector<std::string> kept = {".vsk-Live01", ".vsk-12345", ".vsk-1234567",
                                         ".vsk-ab_cde", "vsk-abcdef", ".VSK-abcdef"};
  for (const std::string& name : kept) rules::WriteBytes(folder.path() / name, "x");
  // Both fit the pattern and nobody holds them locked, so they must go, whether half written or
  // still empty.
  rules::WriteBytes(folder.path() / ".vsk-Gone01", "[Timer]\nDoing=");
  rules::WriteBytes(folder.path() / ".vsk-zZ9Aq0", "");
  // A flock lock belongs to this one open file, so the engine is refused it even though it runs in
  // the same process. Read access is enough to take it.
  const int live = open((folder.path() / ".vsk-Live01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  ASSERT_EQ(ini::WriteProfileString("Timer", "Doing", "False", Path()), 1);
  // Closing drops the lock, so it has to wait until the write has looked at the file.
  close(live);
  std::vector<std::string> left = FolderEntries();
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = kept;
  expected.push_back("VSK.INI");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

// A rename onto the link's own path would put a plain file in its place and leave real.ini with
// the old value. The engine therefore has to follow the link and replace its target.
TEST_F(IniFileTest, SymbolicLinkStaysALinkToTheWrittenFile) {
  const fs::path real = folder.path() / "real.ini";
  rules::WriteBytes(real, "[Timer]\nDoing=True\n");
  fs::create_symlink(real, file);
  ASSERT_EQ(ini::WriteProfileString("Timer", "Doing", "False", Path()), 1);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(rules::ReadBytes(real), "[Timer]\nDoing=False\n");
}
#endif

}  // namespace
}  // namespace vaskor
