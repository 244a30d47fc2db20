// Start-up of the resident program: Main, and the entry that a backend's main calls.
#pragma once

#include "platform/forms.h"

namespace vaskor {

// Creates the program's windows over the toolkit, runs Main, then the toolkit's message loop
// until no window is left. The system services must be installed before.
int RunProgram(forms::Toolkit& toolkit);

}  // namespace vaskor
