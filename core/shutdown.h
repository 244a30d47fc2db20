// The shutdown requests: one exit-windows call each, and the mode rule that picks the
// ordinary or the forced shutdown from a section's "Doing" setting. A request the system
// refuses is reported to the caller's handler, which tells the user.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"

namespace vaskor {

using platform::ExitRefusal;
using platform::ExitRefusalHandler;
using platform::ExitRefusalKind;
using platform::PowerRequest;
using platform::SleepKind;

// What a countdown does when it ends: a shutdown in the mode of Timer/Doing, or a sleep.
enum class TimerAction { Shutdown, Sleep, Hibernate };

// What a plan ends in: what 設定 chooses for the countdown when it ends (a plan set from the
// menu), or the kind a command named.
enum class PlanEnd { Setting, Shutdown, Forced, Reboot, Sleep, Hibernate };

// Each returns what RequestPower returned: nonzero when the system took the request or it is on
// its way.
std::int32_t ShutdownNormal(const ExitRefusalHandler& refused);
std::int32_t ShutdownForced(const ExitRefusalHandler& refused);
std::int32_t RebootSystem(const ExitRefusalHandler& refused);
// Reads section/"Doing" now: exactly "False" asks for the forced shutdown, anything else for
// the ordinary one.
std::int32_t ShutdownByMode(const std::string& section, const ExitRefusalHandler& refused);

// Asks the system to sleep (or, for TimerAction::Hibernate, to hibernate) now; returns what
// RequestPower returned.
std::int32_t SleepSystem(TimerAction action, const ExitRefusalHandler& refused);
// Reads Timer/Action now: exactly "Sleep" or "Hibernate" (case-sensitive); anything else,
// or no key, is the shutdown of Timer/Doing, so that a file written by a program that knows
// no Action still shuts down.
TimerAction TimerActionSetting();
// The Timer/Action text for a choice: empty for the shutdown (the key is removed then).
const char* TimerActionText(TimerAction action);

// What the user is told of a refusal: what failed (a shutdown or restart, unless asked is a
// sleep), then why, in Japanese.
std::string RefusalMessage(const ExitRefusal& refusal, TimerAction asked = TimerAction::Shutdown);

}  // namespace vaskor
