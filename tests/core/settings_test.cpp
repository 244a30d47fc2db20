// The settings store: the rules of the settings file run against the core's INI engine, and
// the store's own wiring (the settings path, the buffer, the NUL cut, the write result).
#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/fake_system.h"
#include "tests/core/settings_rules.h"

namespace vaskor {
namespace {

// Runs the shared settings rules as separate tests in fresh temporary folders, then checks the
// store through fakes of the system. A fake is never passed to AppDirectory, ReadSetting or
// WriteSetting, so it must exist and be configured before they are called. The rule tests and the
// last test work on a real file, while the recorder tests in between script the answers and
// inspect the arguments.
class SettingsRuleTest : public ::testing::TestWithParam<rules::SettingsRule> {};

TEST_P(SettingsRuleTest, HoldsOnTheIniEngine) {
  rules::TempFolder folder;
  headless::FakeSystem sys;
  sys.SetExecutableDirectory(folder.Utf8());
  // The host's own separator makes the path built by the store name the same file as
  // folder.path(). On Windows it is a wchar_t, and the cast to char loses nothing, since both '\\'
  // and '/' are ASCII.
  sys.SetPathSeparator(static_cast<char>(std::filesystem::path::preferred_separator));
  rules::RunSettingsRule(GetParam(), folder.path());
}

INSTANTIATE_TEST_SUITE_P(Rules, SettingsRuleTest, ::testing::ValuesIn(rules::SettingsRules()),
                         rules::RuleName);

struct AppDirectoryCase {
  const char* reported;
  char separator;
  const char* expected;
};

class AppDirectoryTest : public ::testing::TestWithParam<AppDirectoryCase> {};

TEST_P(AppDirectoryTest, EndsWithExactlyOneSeparator) {
  headless::FakeSystem sys;
  sys.SetExecutableDirectory(GetParam().reported);
  sys.SetPathSeparator(GetParam().separator);
  EXPECT_EQ(AppDirectory(), GetParam().expected);
}

// Root folders already end with the separator and must stay as they are: "C:\\" remains "C:\\",
// while "C:\\Tools" gains one and becomes "C:\\Tools\\".
INSTANTIATE_TEST_SUITE_P(Folders, AppDirectoryTest,
                         ::testing::Values(AppDirectoryCase{"C:\\", '\\', "C:\\"},
                                           AppDirectoryCase{"C:\\Tools", '\\', "C:\\Tools\\"},
                                           AppDirectoryCase{"D:\\a b\\c", '\\', "D:\\a b\\c\\"},
                                           AppDirectoryCase{"/opt/vaskor", '/', "/opt/vaskor/"},
                                           AppDirectoryCase{"/", '/', "/"}));

// Records what the store hands to the profile functions and answers as the test scripts it.
class ProfileRecorder : public headless::FakeSystem {
 public:
  struct Read {
    std::string section, key, defaultValue;
    std::size_t bufferSize;
    std::string path;
  };
  std::vector<Read> reads;
  std::vector<std::string> writePaths;
  // Returned for every read as it stands; the default value passed in is recorded but never
  // substituted for an empty answer.
  std::string answer;
  std::int32_t writeResult = 1;

  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& defaultValue, std::size_t bufferSize,
                               const std::string& path) override {
    reads.push_back({section, key, defaultValue, bufferSize, path});
    return answer;
  }
  std::int32_t WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value, const std::string& path) override {
    writePaths.push_back(path);
    // The base class method is not called, so the inherited list has to be filled here. Each call
    // adds one entry to both lists, which keeps writePaths[i] and profileWrites[i] about the same
    // write.
    profileWrites.push_back({section, key, value, writeResult});
    return writeResult;
  }
};

TEST(SettingsStore, ReadsVskIniBesideTheProgramWithA255ByteBuffer) {
  ProfileRecorder sys;
  sys.SetExecutableDirectory("C:\\");
  sys.SetPathSeparator('\\');
  sys.answer = "True";
  EXPECT_EQ(ReadSetting("ExitButton", "Doing"), "True");
  // A fatal check, because the lines below index reads[0], which must not happen on an empty
  // vector.
  ASSERT_EQ(sys.reads.size(), 1u);
  EXPECT_EQ(sys.reads[0].section, "ExitButton");
  EXPECT_EQ(sys.reads[0].key, "Doing");
  EXPECT_EQ(sys.reads[0].defaultValue, "");
  EXPECT_EQ(sys.reads[0].bufferSize, 255u);
  EXPECT_EQ(sys.reads[0].path, "C:\\VSK.INI");
}

TEST(SettingsStore, ReadStopsAtTheFirstNulAndTrimsNothingElse) {
  ProfileRecorder sys;
  // The length is given because construction from a plain literal would end at the NUL. The 8
  // characters are " 3 ", the NUL and "rest"; only the first three may come back, blanks included.
  sys.answer = std::string(" 3 \0rest", 8);
  EXPECT_EQ(ReadSetting("Timer", "TimeH"), " 3 ");
  sys.answer = std::string("\0x", 2);
  EXPECT_EQ(ReadSetting("Timer", "TimeH"), "");
}

TEST(SettingsStore, WritePassesArgumentsAndResultThrough) {
  ProfileRecorder sys;
  sys.SetExecutableDirectory("D:\\Tools\\Vaskor");
  sys.SetPathSeparator('\\');
  sys.writeResult = 0;
  EXPECT_EQ(WriteSetting("Timer", "TimerH", " 30"), 0);
  // A value other than 0 and 1 shows that the result is handed on unchanged: a store that reduced
  // it to success or failure could not return 7.
  sys.writeResult = 7;
  EXPECT_EQ(WriteSetting("Timer", "TimerM", " 5"), 7);
  ASSERT_EQ(sys.profileWrites.size(), 2u);
  EXPECT_EQ(sys.profileWrites[0].section, "Timer");
  EXPECT_EQ(sys.profileWrites[0].key, "TimerH");
  EXPECT_EQ(sys.profileWrites[0].value, " 30");
  EXPECT_EQ(sys.writePaths[1], "D:\\Tools\\Vaskor\\VSK.INI");
  EXPECT_TRUE(sys.reads.empty());
}

TEST(SettingsStore, AChangeByAnotherWriterIsSeenByTheNextRead) {
  rules::TempFolder folder;
  headless::FakeSystem sys;
  sys.SetExecutableDirectory(folder.Utf8());
  sys.SetPathSeparator(static_cast<char>(std::filesystem::path::preferred_separator));
  const auto file = folder.path() / kSettingsFileName;
  rules::WriteBytes(file, "[Timer]\r\nDoing=False\r\n");
  EXPECT_EQ(ReadSetting("Timer", "Doing"), "False");
  // The file is changed behind the store's back, so a value kept from the first read would still
  // give "False" here. Once the file is removed, the same read must give an empty string.
  rules::WriteBytes(file, "[Timer]\r\nDoing=True\r\n");
  EXPECT_EQ(ReadSetting("Timer", "Doing"), "True");
  std::filesystem::remove(file);
  EXPECT_EQ(ReadSetting("Timer", "Doing"), "");
}

}  // namespace
}  // namespace vaskor
