// The one place that holds the installed work services.
#include "platform/work.h"

namespace vaskor::platform {
namespace {
Work* g_work = nullptr;
}

Work* InstalledWork() { return g_work; }
void InstallWork(Work* work) { g_work = work; }

}  // namespace vaskor::platform
