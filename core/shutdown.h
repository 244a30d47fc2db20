// The shutdown requests: one exit-windows call each, and the mode rule that picks the
// ordinary or the forced shutdown from a section's "Doing" setting. A request the system
// refuses is reported to the caller's handler, which tells the user.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"

namespace vaskor {

inline constexpr std::uint32_t kEwxShutdown = 1;
inline constexpr std::uint32_t kEwxReboot = 2;
inline constexpr std::uint32_t kEwxForce = 4;
inline constexpr std::uint32_t kEwxPowerOff = 8;
inline constexpr std::uint32_t kEwxForceIfHung = 0x10;

using platform::ExitRefusal;
using platform::ExitRefusalHandler;
using platform::ExitRefusalKind;
using platform::SleepKind;

// What a countdown does when it ends: a shutdown in the mode of Timer/Doing, or a sleep.
enum class TimerAction { Shutdown, Sleep, Hibernate };

// What a plan ends in: what 設定 chooses for the countdown when it ends (a plan set from the
// menu), or the kind a command named.
enum class PlanEnd { Setting, Shutdown, Forced, Reboot, Sleep, Hibernate };

// Each returns what ExitWindows returned: nonzero when the system took the request or it is on
// its way.
std::int32_t ShutdownNormal(const ExitRefusalHandler& refused);  // flag word 1
std::int32_t ShutdownForced(const ExitRefusalHandler& refused);  // flag word 5
std::int32_t RebootSystem(const ExitRefusalHandler& refused);    // flag word 2
// Reads section/"Doing" now: exactly "False" asks for the forced shutdown, anything else for
// the ordinary one.
std::int32_t ShutdownByMode(const std::string& section, const ExitRefusalHandler& refused);

// Asks the system to sleep (or, for TimerAction::Hibernate, to hibernate) now; returns what
// RequestSleep returned.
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
