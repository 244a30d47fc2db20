// The designs of the program's windows, for the contract cases that hold every window to a rule.
#pragma once

#include <vector>

#include "countdown/CheckForm.h"
#include "countdown/ProcessInput.h"
#include "countdown/QuietInput.h"
#include "countdown/TimeInput.h"
#include "countdown/TimerFrm.h"
#include "platform/forms.h"
#include "program/Program.h"
#include "settings_about/PropatyForm.h"
#include "settings_about/frmAbout.h"
#include "shell/EForm.h"
#include "shell/MenuForm.h"

namespace vaskor::contract {

inline std::vector<const forms::WindowDesign*> ProgramWindowDesigns(const Program& p) {
  return {&p.menuForm.Design(),    &p.eForm.Design(),     &p.timerFrm.Design(),
          &p.checkForm.Design(),   &p.timeInput.Design(), &p.timerInput.Design(),
          &p.propatyForm.Design(), &p.about.Design(),    &p.processInput.Design(),
          &p.quietInput.Design()};
}

}  // namespace vaskor::contract
