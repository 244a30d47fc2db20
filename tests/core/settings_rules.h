// The rules of the settings file as one table of cases, run through ReadSetting/WriteSetting
// against every implementation of the profile functions the program uses: the core's INI
// engine natively, and the Windows functions under Wine. Both must agree wherever the program
// relies on them: values read and written, other entries keeping theirs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"

namespace vaskor::rules {

// One action together with the result it must have. A write or delete must report a non-zero
// value, kWriteFails must report zero, and a read must give exactly text. Fields a kind does not
// use stay empty.
struct SettingsStep {
  enum Kind { kWrite, kWriteFails, kRead, kFileLines, kDelete };
  Kind kind;
  std::string section, key, text;  // text: the value written, or the value a read must give
  // kFileLines: the file's non-blank lines, as EntryLines gives them.
  std::vector<std::string> lines;
};

// The builders fill SettingsStep by position, so a change to the order of its fields must be
// carried through all of them.
inline SettingsStep Write(std::string section, std::string key, std::string value) {
  return {SettingsStep::kWrite, std::move(section), std::move(key), std::move(value), {}};
}
inline SettingsStep WriteFails(std::string section, std::string key, std::string value) {
  return {SettingsStep::kWriteFails, std::move(section), std::move(key), std::move(value), {}};
}
// Expects success even where the key or its section does not exist; the rule for absent keys
// depends on that.
inline SettingsStep Delete(std::string section, std::string key) {
  return {SettingsStep::kDelete, std::move(section), std::move(key), {}, {}};
}
inline SettingsStep Read(std::string section, std::string key, std::string expected) {
  return {SettingsStep::kRead, std::move(section), std::move(key), std::move(expected), {}};
}
// Lines are compared in order and in the trimmed form of EntryLines, so they must be given as
// "TimerH=30" even when " 30" was written.
inline SettingsStep FileLines(std::vector<std::string> lines) {
  return {SettingsStep::kFileLines, {}, {}, {}, std::move(lines)};
}

// A starting state and the steps run on it, in order; each step sees what the earlier ones left in
// the file.
struct SettingsRule {
  enum Start { kNoFile, kFile, kDirectory };  // kDirectory: "VSK.INI" is a folder
  // Only the pointer is kept, so the text must outlive the rule, as a string literal does. It is
  // also used as part of the test's name.
  const char* name;
  // The contents in file count only for kFile; with the other two starts they are ignored.
  Start start;
  std::string file;  // the bytes of "VSK.INI" for kFile
  std::vector<SettingsStep> steps;
};

// GoogleTest finds this function through the namespace of SettingsRule, so it has to stay in that
// namespace. Without it a failing parameter would be printed as raw bytes.
inline void PrintTo(const SettingsRule& rule, std::ostream* os) { *os << rule.name; }

// Covers the seven entries the table works with, all expected to hold the same text; with "" it
// states that none of them has a value.
inline std::vector<SettingsStep> ReadsOfEveryKey(const std::string& expected) {
  return {Read("ExitButton", "Visible", expected), Read("ExitButton", "Doing", expected),
          Read("Timer", "Doing", expected),        Read("Timer", "TimerH", expected),
          Read("Timer", "TimerM", expected),       Read("Timer", "TimeH", expected),
          Read("Timer", "TimeM", expected)};
}

// Appends b after a. The order matters: in the first rule the reads must run while there is still
// no file, before the write that creates it.
inline std::vector<SettingsStep> Join(std::vector<SettingsStep> a,
                                      const std::vector<SettingsStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The bytes of a file saved as "Unicode" (UTF-16LE with its byte-order mark).
inline std::string Utf16LeFile(const std::u16string& text) {
  // The byte-order mark goes in as two separate bytes, low byte first, like the code units after
  // it.
  std::string bytes = "\xFF\xFE";
  // Works on code units, so a character outside the basic plane would be written as its two
  // surrogates. U+8A2D becomes 2D 8A, and "T" becomes 54 00; the zero bytes are kept because they
  // are appended one char at a time.
  for (char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// The table is built on the first call and shared after that, so it does not depend on the order
// in which static objects of different source files are set up. The reference stays valid until
// the program ends.
inline const std::vector<SettingsRule>& SettingsRules() {
  // Values are written with a leading blank in many rules and must read back without it: " 30"
  // gives "30". Where a section is repeated only the first one is searched, so a key that stands
  // in the second reads as empty. A value of 300 characters reads as its first 254, and the entry
  // after it must still be found.
  static const std::vector<SettingsRule> rules = {
      {"NoFileReadsEmptyAndFirstWriteCreatesIt", SettingsRule::kNoFile, "",
       Join(ReadsOfEveryKey(""),
            {Write("Timer", "TimerH", " 30"), FileLines({"[Timer]", "TimerH=30"}),
             Read("Timer", "TimerH", "30"), Read("Timer", "TimerM", ""),
             Read("ExitButton", "Visible", "")})},
      {"LeadingBlankReadsAsBareDigits",
       SettingsRule::kNoFile,
       "",
       {Write("Timer", "TimeH", " 7"), Write("Timer", "TimeM", " 0"),
        Write("Timer", "TimerM", " 45"), Write("Timer", "TimerH", "-3"),
        Read("Timer", "TimeH", "7"), Read("Timer", "TimeM", "0"), Read("Timer", "TimerM", "45"),
        Read("Timer", "TimerH", "-3")}},
      {"BlanksAndTabsAroundValueAreTrimmed",
       SettingsRule::kFile,
       "[Timer]\r\nTimeH =  12 \t\r\nTimeM=\t5\r\n",
       {Read("Timer", "TimeH", "12"), Read("Timer", "TimeM", "5")}},
      {"MissingSectionKeyOrValueReadEmpty",
       SettingsRule::kFile,
       "[ExitButton]\r\nVisible=\r\nDoing=True\r\n",
       {Read("ExitButton", "Visible", ""), Read("ExitButton", "Doing", "True"),
        Read("Timer", "Doing", ""), Read("Timer", "TimeH", "")}},
      {"ValuesKeepTheirLetterCase",
       SettingsRule::kNoFile,
       "",
       {Write("Timer", "Doing", "false"), Read("Timer", "Doing", "false"),
        Write("Timer", "Doing", "FALSE"), Read("Timer", "Doing", "FALSE"),
        Write("ExitButton", "Doing", "True"), Read("ExitButton", "Doing", "True")}},
      {"DoubleZeroIsNotZero",
       SettingsRule::kNoFile,
       "",
       {Write("ExitButton", "Visible", "00"), Read("ExitButton", "Visible", "00"),
        Write("ExitButton", "Visible", "0"), Read("ExitButton", "Visible", "0")}},
      {"HeaderTypedInLowerCaseIsFound",
       SettingsRule::kFile,
       "[timer]\r\ndoing=False\r\n",
       {Read("Timer", "Doing", "False"), Write("Timer", "TimerH", " 5"),
        Read("Timer", "TimerH", "5"), Read("Timer", "Doing", "False"),
        FileLines({"[timer]", "doing=False", "TimerH=5"})}},
      {"NamesMatchWhateverTheirCase",
       SettingsRule::kFile,
       "[EXITBUTTON]\r\nVISIBLE=0\r\n",
       {Read("ExitButton", "Visible", "0"), Read("exitbutton", "visible", "0"),
        Write("ExitButton", "Visible", "1"), Read("ExitButton", "Visible", "1"),
        FileLines({"[EXITBUTTON]", "VISIBLE=1"})}},
      {"LongValueReadsAsItsFirst254Bytes",
       SettingsRule::kFile,
       "[Timer]\r\nTimeH=" + std::string(300, '1') + "\r\nTimeM=2\r\n",
       {Read("Timer", "TimeH", std::string(254, '1')), Read("Timer", "TimeM", "2")}},
      {"WritingAKeyTwiceLeavesOneEntry",
       SettingsRule::kNoFile,
       "",
       {Write("Timer", "TimerM", " 10"), Write("Timer", "TimerM", " 20"),
        Read("Timer", "TimerM", "20"), FileLines({"[Timer]", "TimerM=20"})}},
      {"OtherEntriesKeepTheirValues",
       SettingsRule::kFile,
       "[ExitButton]\r\nVisible=0\r\n[Timer]\r\nDoing=True\r\nTimerH= 1\r\nTimerM= 2\r\n"
       "TimeH= 3\r\nTimeM= 4\r\n",
       {Write("Timer", "Doing", "False"), Write("ExitButton", "Doing", "True"),
        Read("ExitButton", "Visible", "0"), Read("ExitButton", "Doing", "True"),
        Read("Timer", "Doing", "False"), Read("Timer", "TimerH", "1"), Read("Timer", "TimerM", "2"),
        Read("Timer", "TimeH", "3"), Read("Timer", "TimeM", "4"),
        FileLines({"[ExitButton]", "Visible=0", "Doing=True", "[Timer]", "Doing=False", "TimerH=1",
                   "TimerM=2", "TimeH=3", "TimeM=4"})}},
      {"SettingsWindowConfirmedUnchanged",
       SettingsRule::kNoFile,
       "",
       {Write("ExitButton", "Visible", "1"), Write("ExitButton", "Doing", "True"),
        Write("Timer", "Doing", "False"), Read("ExitButton", "Visible", "1"),
        Read("ExitButton", "Doing", "True"), Read("Timer", "Doing", "False"),
        FileLines({"[ExitButton]", "Visible=1", "Doing=True", "[Timer]", "Doing=False"})}},
      {"OuterQuotesAreRemovedUnbalancedOnesKept",
       SettingsRule::kFile,
       "[Timer]\r\nTimeH=\"7\"\r\nTimeM='8'\r\nTimerH=\"9'\r\nTimerM=\"6\r\n",
       {Read("Timer", "TimeH", "7"), Read("Timer", "TimeM", "8"), Read("Timer", "TimerH", "\"9'"),
        Read("Timer", "TimerM", "\"6")}},
      {"FirstOfRepeatedKeysAndSectionsWins",
       SettingsRule::kFile,
       "[Timer]\r\nDoing=False\r\nDoing=True\r\n[ExitButton]\r\nVisible=0\r\n[Timer]\r\n"
       "TimeH=3\r\n",
       {Read("Timer", "Doing", "False"), Read("Timer", "TimeH", ""),
        Write("Timer", "Doing", "True"), Read("Timer", "Doing", "True"),
        Read("ExitButton", "Visible", "0")}},
      {"UnicodeFileIsReadAndWritten",
       SettingsRule::kFile,
       Utf16LeFile(u"; 設定\r\n[Timer]\r\nDoing=False\r\nTimeH=7\r\n"),
       {Read("Timer", "Doing", "False"), Write("Timer", "TimeM", " 5"),
        Write("Timer", "Doing", "True"), Read("Timer", "TimeM", "5"),
        Read("Timer", "Doing", "True"), Read("Timer", "TimeH", "7")}},
      {"LoneCarriageReturnEndsALine",
       SettingsRule::kFile,
       "[Timer]\rDoing=False\rTimeH=7\r",
       {Read("Timer", "Doing", "False"), Read("Timer", "TimeH", "7"), Write("Timer", "TimeH", " 8"),
        Read("Timer", "TimeH", "8"), Read("Timer", "Doing", "False")}},
      // What a failed OK relies on to put the file back as it was.
      {"DeletedKeyGoesAndTheOthersStay",
       SettingsRule::kFile,
       "[ExitButton]\r\nVisible=0\r\n[Timer]\r\nDoing=True\r\nTimeH=3\r\nTimeM=4\r\n",
       {Delete("Timer", "TimeH"), Read("Timer", "TimeH", ""), Read("Timer", "TimeM", "4"),
        Delete("timer", "DOING"), Read("Timer", "Doing", ""),
        FileLines({"[ExitButton]", "Visible=0", "[Timer]", "TimeM=4"})}},
      {"DeletingTheLastKeyOfASectionRemovesTheSection",
       SettingsRule::kFile,
       "[ExitButton]\r\nVisible=0\r\n",
       {Write("Timer", "TimeH", " 13"), Delete("Timer", "TimeH"), Read("Timer", "TimeH", ""),
        FileLines({"[ExitButton]", "Visible=0"}), Delete("ExitButton", "Visible"), FileLines({})}},
      {"DeletingAnAbsentKeyChangesNothing",
       SettingsRule::kFile,
       "[Timer]\r\nTimeH=3\r\n",
       {Delete("Timer", "TimeM"), Delete("ExitButton", "Visible"), Read("Timer", "TimeH", "3"),
        FileLines({"[Timer]", "TimeH=3"})}},
      {"FailedWriteReportsZeroAndChangesNothing",
       SettingsRule::kDirectory,
       "",
       {WriteFails("Timer", "Doing", "False"), Read("Timer", "Doing", "")}},
  };
  return rules;
}

// GoogleTest calls this to name each case. It requires names that are unique and made of letters,
// digits and underscores, so each rule's name must follow that.
inline std::string RuleName(const ::testing::TestParamInfo<SettingsRule>& info) {
  return info.param.name;
}

// A fresh folder that plays the program's directory, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the folder already exists, and then another number is
    // tried. An existing folder is never taken over, which matters because the destructor deletes
    // the whole tree. Other errors throw and so end the loop.
    do {
      m_path = base / ("vaskor-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
  }
  ~TempFolder() {
    // With an error code remove_all reports a failed removal instead of throwing; an exception
    // leaving a destructor would end the test program. A folder that cannot be removed is left
    // behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // A copy would delete the same folder a second time, perhaps while the other object still uses
  // it. Declaring these also leaves the class without move operations.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  // The folder as a UTF-8 text, as the system would report it (no trailing separator).
  std::string Utf8() const {
    // In C++20 u8string gives char8_t, which does not convert to std::string, so the bytes are
    // copied one by one. The path's own narrow form need not be UTF-8 on Windows.
    const std::u8string s = m_path.u8string();
    return std::string(s.begin(), s.end());
  }

 private:
  std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
  // Binary mode keeps "\r\n" as it is on Windows. A file that cannot be opened gives an empty
  // string, so for a kFileLines step an absent file and an empty one look the same.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  // Without binary mode Windows would turn each "\n" of the rule's text into "\r\n" and damage
  // both the line ends and UTF-16 contents. The stream closes on return, so the bytes are in place
  // before the first step runs.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::vector<std::string> NonBlankLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Ends after a last line without "\n" too: end is then the size of the text, and start passes
  // it.
  while (start < bytes.size()) {
    auto end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    // Takes off one "\r" in front of the "\n". A "\r" elsewhere does not split a line, so a file
    // with only those comes back as one line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The file's non-blank lines without their line ends, trimmed and with the blanks around the
// first "=" removed: the profile functions may or may not store a value's leading blank.
inline std::vector<std::string> EntryLines(const std::string& bytes) {
  std::vector<std::string> lines;
  // Each line is taken by value because it is rewritten below.
  for (std::string line : NonBlankLines(bytes)) {
    const auto trimmed = [](std::string s) {
      const auto first = s.find_first_not_of(" \t");
      // A text of blanks alone has no first character to keep; past this check the last one exists
      // too, so the length is at least 1.
      if (first == std::string::npos) return std::string();
      return s.substr(first, s.find_last_not_of(" \t") - first + 1);
    };
    // Only the first "=" divides name and value; later ones belong to the value. "TimeH =  12 "
    // becomes "TimeH=12", while a header has no "=" and is only trimmed.
    const auto equals = line.find('=');
    if (equals != std::string::npos) {
      line = trimmed(line.substr(0, equals)) + "=" + trimmed(line.substr(equals + 1));
    }
    lines.push_back(trimmed(line));
  }
  return lines;
}

// Sets up "VSK.INI" in folder as the rule starts, then runs its steps through the installed
// system's profile functions.
inline void RunSettingsRule(const SettingsRule& rule, const std::filesystem::path& folder) {
  // The steps pass no path to ReadSetting and WriteSetting, so the installed system must already
  // report this same folder as the program's directory. The folder must also be fresh: for kNoFile
  // nothing is removed here.
  const auto file = folder / kSettingsFileName;
  if (rule.start == SettingsRule::kFile) WriteBytes(file, rule.file);
  if (rule.start == SettingsRule::kDirectory) std::filesystem::create_directory(file);
  // The checks do not stop the loop, so later steps still run after a failure. As they build on
  // the same file, the first failing step is the one to look at.
  for (std::size_t i = 0; i < rule.steps.size(); ++i) {
    const SettingsStep& step = rule.steps[i];
    // Steps are counted from 1 over the joined list: in the first rule the seven reads come first,
    // so its write is step 8. For kFileLines section and key are empty.
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.section + "/" + step.key);
    switch (step.kind) {
      case SettingsStep::kWrite:
        EXPECT_NE(WriteSetting(step.section, step.key, step.text), 0);
        break;
      case SettingsStep::kWriteFails:
        EXPECT_EQ(WriteSetting(step.section, step.key, step.text), 0);
        break;
      case SettingsStep::kDelete:
        EXPECT_NE(DeleteSetting(step.section, step.key), 0);
        break;
      case SettingsStep::kRead:
        EXPECT_EQ(ReadSetting(step.section, step.key), step.text);
        break;
      case SettingsStep::kFileLines:
        // Reads the file anew from disk, so a write must have reached it by the time WriteSetting
        // returns; a value held only in memory would fail here.
        EXPECT_EQ(EntryLines(ReadBytes(file)), step.lines);
        break;
    }
  }
}

}  // namespace vaskor::rules
