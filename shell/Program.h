// The program's windows, one of each, and the toolkit they run on. Every window reaches the
// others through this; it is created once by RunProgram (or by a test).
#pragma once

#include <memory>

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
  MenuForm& menuForm;
  EForm& eForm;
  TimerFrm& timerFrm;
  CheckForm& checkForm;
  TimeInput& timeInput;
  TimerInput& timerInput;
  PropatyForm& propatyForm;
  frmAbout& about;
};

// The application title: every message box, the About and the settings window's captions.
inline constexpr const char* kAppTitle = "Vaskor";

// Start-up: the corner button unless ExitButton/Visible is "0", the hidden main window and its
// tray icon.
void Main(Program& program);

}  // namespace vaskor
