// The shutdown requests: one exit-windows call each with its flag word and the reserved word
// 0, and the mode rule read from the settings at the moment of the call.
#include "core/shutdown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/settings.h"
#include "platform/headless/fake_system.h"
#include "tests/core/settings_rules.h"

namespace vaskor {
namespace {

// Checks which exit-windows calls the shutdown functions make, using a fake system that records
// them and a settings file in a temporary folder. The constructor ties the two together before a
// test body runs, so a test only has to write the file, make its requests and compare the recorded
// flag words. Across the mode tests the value False gives 5, and the other values, a missing entry
// or a missing file give 1.
class ShutdownTest : public ::testing::Test {
 protected:
  ShutdownTest() {
    sys.SetExecutableDirectory(folder.Utf8());
    sys.SetPathSeparator(static_cast<char>(std::filesystem::path::preferred_separator));
  }
  void SetFile(const std::string& bytes) {
    rules::WriteBytes(folder.path() / kSettingsFileName, bytes);
  }
  // Keeps the order of the calls, so that one comparison covers their number, order and flag
  // words.
  std::vector<std::uint32_t> Flags() const {
    std::vector<std::uint32_t> flags;
    for (const auto& call : sys.exitCalls) flags.push_back(call.flags);
    return flags;
  }

  // Declared before the fake, so it is destroyed after it and the folder outlasts the system that
  // points to it.
  rules::TempFolder folder;
  headless::FakeSystem sys;
};

TEST_F(ShutdownTest, EachRequestIsOneCallWithItsFlagWordAndReservedZero) {
  // A file that asks for the forced mode everywhere must not sway the direct requests.
  SetFile("[ExitButton]\r\nDoing=False\r\n[Timer]\r\nDoing=False\r\n");
  ShutdownNormal({});
  // Counted after each request, since a final total of 3 alone would not show that each request
  // made exactly one call.
  ASSERT_EQ(sys.exitCalls.size(), 1u);
  ShutdownForced({});
  ASSERT_EQ(sys.exitCalls.size(), 2u);
  RebootSystem({});
  ASSERT_EQ(sys.exitCalls.size(), 3u);
  EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{1, 5, 2}));
  for (const auto& call : sys.exitCalls) EXPECT_EQ(call.reserved, 0u);
  EXPECT_TRUE(sys.profileWrites.empty());
}

struct ModeCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::optional<std::string> file;  // nullopt: no settings file at all
  const char* section;
  std::uint32_t flags;
};

// ShutdownTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShutdownByModeTest : public ShutdownTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ShutdownByModeTest, GivesOneRequestWithTheFlagWordOfTheMode) {
  if (GetParam().file) SetFile(*GetParam().file);
  ShutdownByMode(GetParam().section, {});
  ASSERT_EQ(sys.exitCalls.size(), 1u);
  EXPECT_EQ(sys.exitCalls[0].flags, GetParam().flags);
  EXPECT_EQ(sys.exitCalls[0].reserved, 0u);
  EXPECT_TRUE(sys.profileWrites.empty());
}

// The two sections hold opposite values, so a lookup in the wrong one shows: Timer must give 5 and
// ExitButton 1.
const std::string kTimerFalseButtonTrue =
    "[ExitButton]\r\nDoing=True\r\n[Timer]\r\nDoing=False\r\n";

// The value must be False in exactly that case and in full: "false", "0" and "Falsehood" give 1.
// Section and key names match in either case, and blanks around the value do not count, so "
// False " gives 5.
INSTANTIATE_TEST_SUITE_P(
    Modes, ShutdownByModeTest,
    ::testing::Values(
        ModeCase{"NoFileTimer", std::nullopt, "Timer", 1},
        ModeCase{"NoFileExitButton", std::nullopt, "ExitButton", 1},
        ModeCase{"TimerFalse", kTimerFalseButtonTrue, "Timer", 5},
        ModeCase{"ExitButtonTrue", kTimerFalseButtonTrue, "ExitButton", 1},
        ModeCase{"LowerCaseFalse", "[Timer]\r\nDoing=false\r\n", "Timer", 1},
        ModeCase{"UpperCaseFalse", "[Timer]\r\nDoing=FALSE\r\n", "Timer", 1},
        ModeCase{"Zero", "[Timer]\r\nDoing=0\r\n", "Timer", 1},
        ModeCase{"FalseWithMore", "[Timer]\r\nDoing=Falsehood\r\n", "Timer", 1},
        ModeCase{"Empty", "[Timer]\r\nDoing=\r\n", "Timer", 1},
        ModeCase{"FalseAmongBlanks", "[Timer]\r\nDoing =  False \r\n", "Timer", 5},
        ModeCase{"FalseInLowerCaseNames", "[exitbutton]\r\ndoing=False\r\n", "ExitButton", 5},
        ModeCase{"FalseOnlyInTheOtherSection", "[ExitButton]\r\nDoing=False\r\n", "Timer", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The mode flips before each call: False gives 5, True gives 1, False written through the store
// gives 5 again, and the removed file gives 1. A mode remembered from an earlier call would break
// the sequence.
TEST_F(ShutdownTest, ModeIsReadAtEachCall) {
  SetFile("[Timer]\r\nDoing=False\r\n");
  ShutdownByMode("Timer", {});
  SetFile("[Timer]\r\nDoing=True\r\n");
  ShutdownByMode("Timer", {});
  EXPECT_EQ(WriteSetting("Timer", "Doing", "False"), 1);
  ShutdownByMode("Timer", {});
  std::filesystem::remove(folder.path() / kSettingsFileName);
  ShutdownByMode("Timer", {});
  EXPECT_EQ(Flags(), (std::vector<std::uint32_t>{5, 1, 5, 1}));
}

}  // namespace
}  // namespace vaskor
