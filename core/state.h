// The process-wide state that the windows share. Nothing else of the program is global.
#pragma once

#include <cstdint>

#include "core/schedule.h"

namespace vaskor {

extern ClockValue TargetTime;   // the countdown's target; set by every target rule
extern bool TimerStopped;       // true from the close of a countdown window to the next open
extern bool InputAccepted;      // how the last time-entry dialog closed
extern std::int32_t ApiResult;  // receives results of some system calls; never read

}  // namespace vaskor
