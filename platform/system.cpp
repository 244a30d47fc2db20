// The one place that holds the installed system services.
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>

namespace vaskor::platform {
namespace {
System* g_installed = nullptr;
}

System& Sys() {
  if (g_installed == nullptr) {
    std::fputs("vaskor: no system services installed\n", stderr);
    std::abort();
  }
  return *g_installed;
}

void InstallSystem(System* system) { g_installed = system; }

System* InstalledSystem() { return g_installed; }

}  // namespace vaskor::platform
