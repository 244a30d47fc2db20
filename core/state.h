// The process-wide state that the windows share; the countdown's own (its target, whether it
// stopped) is the countdown object's (core/countdown.h). Nothing else of the program is global.
#pragma once

#include <cstdint>

namespace vaskor {

extern bool InputAccepted;      // how the last time-entry dialog closed
extern std::int32_t ApiResult;  // receives results of some system calls; never read

}  // namespace vaskor
