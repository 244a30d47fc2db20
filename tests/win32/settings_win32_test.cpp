// The rules of the settings file, the same table as for the core's INI engine, run against
// the Windows profile functions through the Win32 system services.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/win32/system_win32.h"
#include "tests/core/settings_rules.h"

namespace vaskor {
namespace {

// The real services, with the program's directory moved to the test's folder.
class RelocatedWin32System : public win32::Win32System {
 public:
  explicit RelocatedWin32System(std::string dir) : m_dir(std::move(dir)) {
    platform::InstallSystem(this);
  }
  ~RelocatedWin32System() override { platform::InstallSystem(nullptr); }
  std::string ExecutableDirectory() override { return m_dir; }

 private:
  std::string m_dir;
};

class SettingsRuleWin32Test : public ::testing::TestWithParam<rules::SettingsRule> {};

TEST_P(SettingsRuleWin32Test, HoldsOnTheWindowsProfileFunctions) {
  rules::TempFolder folder;
  RelocatedWin32System sys(folder.Utf8());
  ASSERT_EQ(AppDirectory(), folder.Utf8() + "\\");
  rules::RunSettingsRule(GetParam(), folder.path());
}

INSTANTIATE_TEST_SUITE_P(Rules, SettingsRuleWin32Test, ::testing::ValuesIn(rules::SettingsRules()),
                         rules::RuleName);

}  // namespace
}  // namespace vaskor
