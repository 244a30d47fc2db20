// The shutdown requests: one exit-windows call each, and the mode rule that picks the
// ordinary or the forced shutdown from a section's "Doing" setting.
#pragma once

#include <cstdint>
#include <string>

namespace vaskor {

inline constexpr std::uint32_t kEwxShutdown = 1;
inline constexpr std::uint32_t kEwxReboot = 2;
inline constexpr std::uint32_t kEwxForce = 4;

void ShutdownNormal();   // flag word 1
void ShutdownForced();   // flag word 5
void RebootSystem();     // flag word 2
// Reads section/"Doing" now: exactly "False" asks for the forced shutdown, anything else for
// the ordinary one.
void ShutdownByMode(const std::string& section);

}  // namespace vaskor
