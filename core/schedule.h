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
// midnight. Day 0 is 1970-01-01 (proleptic Gregorian), so earlier dates are negative. Values
// that come from ClockNow lie far inside the range in which the target rules cannot overflow;
// the tick rules and confirmation values are defined for every value.
using ClockValue = std::int64_t;

inline constexpr ClockValue kDaySeconds = 86400;
inline constexpr ClockValue kConfirmationLead = 30;
inline constexpr ClockValue kAdjustmentStep = 60;
inline constexpr const char* kCaptionSuffix = " - 残り時間 - ";

// The local time that the installed system services report, already truncated to the second
// by them; the time zone and daylight saving are theirs.
ClockValue ClockNow();
// The midnight that begins t's day; the remainder is taken in 0..86,399, also for negative t.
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

// How far the wall clock may drift from the elapsed one between two ticks before it counts as
// set: the wall clock is read to the whole second, and a tick may come late.
inline constexpr std::int64_t kClockJumpToleranceMs = 2000;

// Confirmation values.
struct TextPoint {
  float x = 0, y = 0;
};
int SecondsFigure(ClockValue now, ClockValue target);
// (innerWidth / 30) x (30 - s), each step rounded to single precision on every build, the
// 32-bit x87 one included.
float BarWidth(float innerWidth, int s);
std::string NumberText(int s);
TextPoint NumberPosition(float boxWidth, float boxHeight, float textWidth, float textHeight);

// Entered-value rules.

// The text with what an input method types in place of ASCII read as ASCII: the full-width
// forms U+FF01..U+FF5E ("１８", "：", "＋"), the ideographic space, and the minus sign U+2212 as
// "-".
std::string AsciiForms(std::string_view text);

// The number at the start of text; 0 when there is none. Blanks, tabs and line feeds are
// skipped wherever they stand ("1 5" is 15); any other character, carriage return included,
// ends the number. Decimal form: an optional sign, digits with at most one point ("5." and
// ".5" count), then an optional exponent: E or D in either case, an optional sign, digits.
// An exponent letter without digits after it leaves the mantissa alone ("1e" and "1e+" are
// 1). The decimal digits are rounded once, to the nearest double, however many there are.
//
// "&H" or "&O" (either case) at the start, with no sign before it, reads hexadecimal or
// octal digits as a whole number; anything else after "&" is no number. The value of the
// digits, leading zeros not counting, chooses the word: up to 0xFFFF it is a signed 16-bit
// word ("&HFFFF" is -1, "&H8000" is -32768, "&O177777" is -1), up to 0xFFFFFFFF a signed
// 32-bit word ("&H10000" is 65536, "&HFFFFFFFF" is -1), above that it is too large.
//
// What an input method types in place of these characters reads as they do: the full-width
// forms ("１８", "－３", "１．５", "＆ＨＦＦ", "ｅ") and the ideographic space; the minus sign
// U+2212 reads as "-".
//
// The result is always finite and never negative zero ("-0" is 0). A number too large for a
// double (decimal beyond about 1.8e308, prefixed beyond 32 bits) reads as the largest double
// of its sign, +/-DBL_MAX, so that every range check downstream refuses it; one too small for
// the smallest subnormal double reads as 0.
double NumericValue(std::string_view text);
// NumericValue rounded to the nearest whole number, a half to the even neighbour (2.5 is 2,
// -0.5 is 0), or nothing when that does not fit in a signed 16-bit number (32767.5 rounds
// to 32768 and gives nothing). Never wraps or clamps.
std::optional<std::int16_t> EnteredNumber(std::string_view text);
// The stored text of an entry: NumericValue(text), not rounded, written so that NumericValue
// reads it back as the same double. Whole values below 2^53 in magnitude are their decimal
// digits after a blank, or after "-" when negative (" 7", " 0", "-3"); any other value is
// the shortest text that reads back exactly, in plain or exponent form, again after a blank
// when not negative (" 1.5", "-0.25", " 1e+20", " 1e-05", " 1.7976931348623157e+308").
std::string EntryText(std::string_view text);

}  // namespace vaskor
