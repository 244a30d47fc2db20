// The reports that every window gives the user: a refused shutdown, a settings file that could
// not be read or written.
#include <string>

#include "core/settings.h"
#include "core/shutdown.h"
#include "program/Program.h"

namespace vaskor {

void ReportExitRefusal(forms::Form& asking, const ExitRefusal& refusal, TimerAction asked) {
  asking.MsgBox(RefusalMessage(refusal, asked), kAppTitle, forms::kMbOk | forms::kMbIconWarning);
}

ExitRefusalHandler RefusalReporter(forms::Form& asking, TimerAction asked) {
  return
      [&asking, asked](const ExitRefusal& refusal) { ReportExitRefusal(asking, refusal, asked); };
}

void ReportSettingsReadFailure(forms::Form& asking, const std::string& why) {
  asking.MsgBox(std::string(kSettingsReadFailed) + "\n\n" + SettingsPath() + "\n\n" + why + "\n\n" +
                    kSettingsDefaultsShown,
                kAppTitle, forms::kMbOk | forms::kMbIconWarning);
}

void ReportSettingsWriteFailure(forms::Form& asking, const char* consequence) {
  std::string text = std::string(kSettingsWriteFailed) + "\n\n" + SettingsPath();
  if (consequence != nullptr) text += std::string("\n\n") + consequence;
  asking.MsgBox(text, kAppTitle, forms::kMbOk | forms::kMbIconWarning);
}

}  // namespace vaskor
