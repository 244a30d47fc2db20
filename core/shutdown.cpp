// The shutdown requests and the mode rule. Each request is a single exit-windows call whose
// result nobody examines; the mode is read from the settings at the moment of the call.
#include "core/shutdown.h"

#include "core/settings.h"
#include "platform/system.h"

namespace vaskor {

void ShutdownNormal() { platform::Sys().ExitWindows(kEwxShutdown, 0); }

void ShutdownForced() { platform::Sys().ExitWindows(kEwxShutdown | kEwxForce, 0); }

void RebootSystem() { platform::Sys().ExitWindows(kEwxReboot, 0); }

void ShutdownByMode(const std::string& section) {
  // Exact and case-sensitive: "false" and the empty text of a missing setting are ordinary.
  if (ReadSetting(section, "Doing") == "False") {
    ShutdownForced();
  } else {
    ShutdownNormal();
  }
}

}  // namespace vaskor
