// The shutdown requests: one request of its kind each, and the mode rule that picks the
// read from the settings at the moment of the call.
#include "core/shutdown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/settings.h"
#include "platform/headless/fake_system.h"
#include "tests/core/settings_rules.h"

namespace vaskor {
namespace {

using platform::PowerRequest;
constexpr PowerRequest kOrdinary = PowerRequest::Shutdown;
constexpr PowerRequest kForced = PowerRequest::ForcedShutdown;
constexpr PowerRequest kRestart = PowerRequest::Restart;

// Gives each test its own folder and fake system, so settings and recorded calls do not carry over
// from one test to the next.
class ShutdownTest : public ::testing::Test {
 protected:
  ShutdownTest() {
    // Makes the temporary folder the executable's directory, which is where the settings file is
    // looked for; SetFile writes to the same place.
    sys.SetExecutableDirectory(folder.Utf8());
    // The cast is needed where the native path character is wchar_t, as on Windows.
    sys.SetPathSeparator(static_cast<char>(std::filesystem::path::preferred_separator));
  }
  void SetFile(const std::string& bytes) {
    rules::WriteBytes(folder.path() / kSettingsFileName, bytes);
  }
  // Reduces the recorded calls to their kinds in call order, so a whole sequence can be compared
  // at once.
  std::vector<PowerRequest> Requests() const {
    std::vector<PowerRequest> requests;
    for (const auto& call : sys.exitCalls) requests.push_back(call.request);
    return requests;
  }

  rules::TempFolder folder;
  headless::FakeSystem sys;
};

TEST_F(ShutdownTest, EachRequestIsOneCallOfItsKind) {
  // A file that asks for the forced mode everywhere must not sway the direct requests.
  SetFile("[ExitButton]\r\nDoing=False\r\n[Timer]\r\nDoing=False\r\n");
  ShutdownNormal({});
  // Counting after each call shows which request made none or two; a total at the end could hide
  // one behind the other.
  ASSERT_EQ(sys.exitCalls.size(), 1u);
  ShutdownForced({});
  ASSERT_EQ(sys.exitCalls.size(), 2u);
  RebootSystem({});
  ASSERT_EQ(sys.exitCalls.size(), 3u);
  EXPECT_EQ(Requests(), (std::vector<PowerRequest>{kOrdinary, kForced, kRestart}));
  EXPECT_TRUE(sys.profileWrites.empty());
}

struct ModeCase {
  const char* name;
  // Without a file the key is absent, which is a different case from a file that holds the key
  // with an empty value.
  std::optional<std::string> file;  // nullopt: no settings file at all
  const char* section;
  PowerRequest request;
};

class ShutdownByModeTest : public ShutdownTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ShutdownByModeTest, GivesOneRequestOfTheMode) {
  if (GetParam().file) SetFile(*GetParam().file);
  ShutdownByMode(GetParam().section, {});
  // An ASSERT, because the next line reads the first element and must not run on an empty list.
  ASSERT_EQ(sys.exitCalls.size(), 1u);
  EXPECT_EQ(sys.exitCalls[0].request, GetParam().request);
  EXPECT_TRUE(sys.profileWrites.empty());
}

// The sections hold opposite values, so reading the wrong one gives the wrong request in both rows
// that use it.
const std::string kTimerFalseButtonTrue =
    "[ExitButton]\r\nDoing=True\r\n[Timer]\r\nDoing=False\r\n";

// Just the exact value False gives the forced request; false, FALSE, 0, Falsehood, an empty value
// or a missing key give the ordinary one. Blanks around the value are dropped, and section and key
// names match in either case although the value does not. The closing lambda supplies the test
// names, which GoogleTest requires to be unique.
INSTANTIATE_TEST_SUITE_P(
    Modes, ShutdownByModeTest,
    ::testing::Values(
        ModeCase{"NoFileTimer", std::nullopt, "Timer", kOrdinary},
        ModeCase{"NoFileExitButton", std::nullopt, "ExitButton", kOrdinary},
        ModeCase{"TimerFalse", kTimerFalseButtonTrue, "Timer", kForced},
        ModeCase{"ExitButtonTrue", kTimerFalseButtonTrue, "ExitButton", kOrdinary},
        ModeCase{"LowerCaseFalse", "[Timer]\r\nDoing=false\r\n", "Timer", kOrdinary},
        ModeCase{"UpperCaseFalse", "[Timer]\r\nDoing=FALSE\r\n", "Timer", kOrdinary},
        ModeCase{"Zero", "[Timer]\r\nDoing=0\r\n", "Timer", kOrdinary},
        ModeCase{"FalseWithMore", "[Timer]\r\nDoing=Falsehood\r\n", "Timer", kOrdinary},
        ModeCase{"Empty", "[Timer]\r\nDoing=\r\n", "Timer", kOrdinary},
        ModeCase{"FalseAmongBlanks", "[Timer]\r\nDoing =  False \r\n", "Timer", kForced},
        ModeCase{"FalseInLowerCaseNames", "[exitbutton]\r\ndoing=False\r\n", "ExitButton", kForced},
        ModeCase{"FalseOnlyInTheOtherSection", "[ExitButton]\r\nDoing=False\r\n", "Timer", kOrdinary}),
    [](const auto& info) { return std::string(info.param.name); });

// Changes the setting between calls in one process, so a value kept from an earlier call would
// show. The third change goes through WriteSetting instead of the test's own file writing, and
// removing the file brings the ordinary request back.
TEST_F(ShutdownTest, ModeIsReadAtEachCall) {
  SetFile("[Timer]\r\nDoing=False\r\n");
  ShutdownByMode("Timer", {});
  SetFile("[Timer]\r\nDoing=True\r\n");
  ShutdownByMode("Timer", {});
  EXPECT_EQ(WriteSetting("Timer", "Doing", "False"), 1);
  ShutdownByMode("Timer", {});
  std::filesystem::remove(folder.path() / kSettingsFileName);
  ShutdownByMode("Timer", {});
  EXPECT_EQ(Requests(), (std::vector<PowerRequest>{kForced, kOrdinary, kForced, kOrdinary}));
}

}  // namespace
}  // namespace vaskor
