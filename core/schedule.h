// The countdown schedule: clock values, target rules, tick rules, confirmation values and
// entered-value rules. Every rule is a pure function of its arguments; only ClockNow reads
// the clock (through the system seam).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vaskor {

// Local wall-clock seconds: day number x 86,400 + seconds of the day. Does not wrap at
// midnight.
using ClockValue = std::int64_t;

inline constexpr ClockValue kDaySeconds = 86400;
inline constexpr ClockValue kConfirmationLead = 30;
inline constexpr ClockValue kAdjustmentStep = 60;
inline constexpr const char* kCaptionSuffix = " - 残り時間 - ";

ClockValue ClockNow();
ClockValue DayStart(ClockValue t);

// Target rules.
ClockValue ClockPresetTarget(ClockValue now, int h, int m);
ClockValue MidnightPresetTarget(ClockValue now);
ClockValue DurationPresetTarget(ClockValue now, int minutes);
ClockValue EnteredClockTarget(ClockValue now, std::int16_t h, std::int16_t m);
ClockValue EnteredDurationTarget(ClockValue now, std::int16_t h, std::int16_t m);
ClockValue AdjustTarget(ClockValue target, int step);

// Tick rules.
std::string RemainingTimeText(ClockValue now, ClockValue target);
std::string CaptionText(ClockValue now, ClockValue target);
bool ConfirmationDue(ClockValue now, ClockValue target, bool shown);
bool CountdownExpired(ClockValue now, ClockValue target);

// Confirmation values.
struct TextPoint {
  float x = 0, y = 0;
};
int SecondsFigure(ClockValue now, ClockValue target);
float BarWidth(float innerWidth, int s);
std::string NumberText(int s);
TextPoint NumberPosition(float boxWidth, float boxHeight, float textWidth, float textHeight);

// Entered-value rules.
double NumericValue(std::string_view text);
// The rounded value, or nothing when it does not fit in a signed 16-bit number.
std::optional<std::int16_t> EnteredNumber(std::string_view text);
std::string EntryText(std::string_view text);

}  // namespace vaskor
