// The program's windows, one of each, and the toolkit they run on. Every window reaches the
// others through this; it is created once by RunProgram (or by a test).
#pragma once

#include <memory>
#include <string>

#include "core/countdown.h"
#include "core/shutdown.h"
#include "core/work_watch.h"
#include "platform/form.h"
#include "platform/forms.h"

namespace vaskor {

class MenuForm;
class EForm;
class TimerFrm;
class CheckForm;
class TimeInput;
class TimerInput;
class PropatyForm;
class frmAbout;
class ProcessInput;
class QuietInput;

class Program {
 public:
  explicit Program(forms::Toolkit& toolkit);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  forms::Toolkit& toolkit;

 private:
  struct Owned;
  std::unique_ptr<Owned> m_owned;  // before the references below, which point into it

 public:
  Countdown& countdown;
  MenuForm& menuForm;
  EForm& eForm;
  TimerFrm& timerFrm;
  CheckForm& checkForm;
  TimeInput& timeInput;
  TimerInput& timerInput;
  PropatyForm& propatyForm;
  frmAbout& about;
  // The watch that a countdown waiting for its work waits on, and the dialogs that arm it.
  WorkWatch& work;
  ProcessInput& processInput;
  QuietInput& quietInput;
};

// The application title: every message box, the About and the settings window's captions.
inline constexpr const char* kAppTitle = "Vaskor";

inline constexpr const char* kSettingsWriteFailed =
    "設定を保存できませんでした。次のファイルに書き込めません。";
// A write that failed after others, whose old values could not all be put back.
inline constexpr const char* kSettingsPartlyWritten =
    "書き込んだ値を元に戻せなかったため、ファイルの一部が変更されている可能性があります。";
inline constexpr const char* kSettingsReadFailed =
    "設定を読み込めませんでした。次のファイルを読み込めません。";
inline constexpr const char* kSettingsDefaultsShown = "この画面には既定の設定を表示しています。";

// Tells the user that the system refused a shutdown request: a warning box owned by the asking
// window (when it is still open) that names the reason.
void ReportExitRefusal(forms::Form& asking, const ExitRefusal& refusal,
                       TimerAction asked = TimerAction::Shutdown);
// The handler for a request made from the asking window (its object lives as long as the
// program), reporting every refusal.
ExitRefusalHandler RefusalReporter(forms::Form& asking, TimerAction asked = TimerAction::Shutdown);

// Tells the user that the settings file could not be read, and why (SettingsReadFailure).
void ReportSettingsReadFailure(forms::Form& asking, const std::string& why);

// Tells the user that a settings file could not be written, and what did not happen for it
// (a line of its own, when given); the window stays open.
void ReportSettingsWriteFailure(forms::Form& asking, const char* consequence = nullptr);

}  // namespace vaskor
