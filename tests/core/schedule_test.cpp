// Tests of the countdown schedule's clock, target rules, tick rules and confirmation values.
#include "core/schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/state.h"
#include "platform/headless/fake_system.h"

namespace vaskor {
namespace {

using platform::LocalTime;

// A day number of no importance; the rules only see whole days and seconds within them.
constexpr ClockValue kDay = 20807;

// Sums day and time of day without any range check, so a negative day works too: At(-3, 8, 0, 0)
// is -259200 + 28800 = -230400, eight hours after the midnight that begins day -3. Being
// constexpr, it can fill the case tables and kDay-based constants.
constexpr ClockValue At(ClockValue day, int h, int m, int s) {
  return day * 86400 + h * 3600 + m * 60 + s;
}

// The ends of the clock type. Between them a signed difference overflows, so the rows that use
// them show that the rules compare or measure distance without a plain target - now.
constexpr ClockValue kMin = std::numeric_limits<ClockValue>::min();
constexpr ClockValue kMax = std::numeric_limits<ClockValue>::max();

// Reads both values without setting them first, so it holds as long as nothing run earlier in the
// same process has changed them.
TEST(ScheduleState, StartsEmpty) {
  EXPECT_FALSE(InputAccepted);
  EXPECT_EQ(ApiResult, 0);
}

// --- Clock values ----------------------------------------------------------------------------

TEST(ScheduleClock, DayStartTakesTheRemainderInTheDay) {
  // The rows below zero are the ones to keep: the C++ remainder takes the sign of the dividend, so
  // t - t % 86400 would turn -1 into 0, the midnight after it. The day start must round down
  // instead: -1 gives -86400, -86400 is its own midnight, and -86401 falls to -172800.
  struct Case {
    ClockValue t, start;
  } const cases[] = {
      {0, 0},
      {86399, 0},
      {86400, 86400},
      {At(kDay, 23, 59, 59), At(kDay, 0, 0, 0)},
      {-1, -86400},
      {-86399, -86400},
      {-86400, -86400},
      {-86401, -172800},
      {At(-7, 12, 0, 0), At(-7, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(DayStart(c.t), c.start);
  }
}

TEST(ScheduleClock, ClockNowCountsLocalCalendarSeconds) {
  // Expected values count from 1970-01-01 00:00:00 on the local calendar, with no time zone
  // applied. For 2024-02-29 12:34:56 that is 19782 days, or 1709164800, plus 45296 seconds of the
  // day, which makes 1709210096.
  struct Case {
    LocalTime now;
    ClockValue value;
  } const cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1970, 1, 2, 0, 0, 1}, 86401},
      {{2000, 1, 1, 0, 0, 0}, 946684800},
      {{2024, 1, 1, 0, 0, 0}, 1704067200},
      {{2024, 2, 29, 12, 34, 56}, 1709210096},
      {{2038, 1, 19, 3, 14, 8}, 2147483648},  // past the 32-bit second count
      {{1969, 12, 31, 23, 59, 59}, -1},
      {{1900, 1, 1, 0, 0, 0}, -2208988800},
  };
  // ClockNow takes no argument and still follows this object, so the fake has to exist before the
  // first call and stay in scope until the last.
  headless::FakeSystem fake;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now.year << "-" << c.now.month << "-" << c.now.day);
    fake.SetNow(c.now);
    EXPECT_EQ(ClockNow(), c.value);
  }
}

TEST(ScheduleClock, ClockNowTakesTheSecondAsTheSystemReportsIt) {
  headless::FakeSystem fake;
  fake.SetNow({2026, 12, 20, 12, 0, 59});
  const ClockValue first = ClockNow();
  // The time set is 12:00:59, so the minute adds nothing and 43259 seconds remain after the day
  // start. A clock that dropped or rounded the seconds would fail here.
  EXPECT_EQ(first - DayStart(first), 12 * 3600 + 59);
  // Nothing but the system services' clock is read: without a move it stands still.
  EXPECT_EQ(ClockNow(), first);
  // This step carries from 12:00:59 into the next minute.
  fake.Advance(1);
  EXPECT_EQ(ClockNow(), first + 1);
}

// Steps over a day's end with one second. The value must grow by exactly one although day, month
// or year change, which fails if a month has the wrong length.
TEST(ScheduleClock, CalendarBoundariesAreOneSecondApart) {
  const LocalTime lastSeconds[] = {
      {2026, 1, 31, 23, 59, 59},   // month
      {2026, 12, 31, 23, 59, 59},  // year
      {2024, 2, 28, 23, 59, 59},   // into a leap day
      {2024, 2, 29, 23, 59, 59},   // out of a leap day
      {2023, 2, 28, 23, 59, 59},   // no leap day
      {2100, 2, 28, 23, 59, 59},   // no leap day in a century
      {2000, 2, 28, 23, 59, 59},   // leap day of a fourth century
      {1969, 12, 31, 23, 59, 59},  // into 1970
  };
  headless::FakeSystem fake;
  for (const LocalTime& t : lastSeconds) {
    SCOPED_TRACE(testing::Message() << t.year << "-" << t.month << "-" << t.day);
    fake.SetNow(t);
    const ClockValue before = ClockNow();
    fake.Advance(1);
    const ClockValue after = ClockNow();
    EXPECT_EQ(after, before + 1);
    // The later reading is a midnight and so its own day start, while the earlier one belongs to
    // the day before. In the last row the readings are -1 and 0, and the day starts are -86400 and
    // 0.
    EXPECT_EQ(DayStart(after), after);
    EXPECT_EQ(DayStart(before), after - kDaySeconds);
  }
}

// Takes the length of February as the distance between two midnights, 1 February and 1 March. For
// 2024 that is 29 * 86400 = 2505600 seconds; 1900 has 28 days since a century is a leap year just
// when 400 divides it.
TEST(ScheduleClock, LeapYearsGiveTheirDays) {
  struct Case {
    int year;
    ClockValue februaryDays;
  } const cases[] = {{2023, 28}, {2024, 29}, {1900, 28}, {2000, 29}, {1968, 29}};
  headless::FakeSystem fake;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    fake.SetNow({c.year, 2, 1, 0, 0, 0});
    const ClockValue february = ClockNow();
    fake.SetNow({c.year, 3, 1, 0, 0, 0});
    EXPECT_EQ(ClockNow() - february, c.februaryDays * kDaySeconds);
  }
}

TEST(ScheduleClock, DatesBefore1970AreNegativeWithTheirOwnMidnight) {
  headless::FakeSystem fake;
  fake.SetNow({1969, 7, 20, 20, 17, 40});
  const ClockValue t = ClockNow();
  // 20 July 1969 lies 165 days before 1970: -165 * 86400 = -14256000, and 20:17:40 adds 73060
  // seconds.
  EXPECT_EQ(t, -14182940);
  EXPECT_EQ(DayStart(t), t - (20 * 3600 + 17 * 60 + 40));
  // Sets the clock to the midnight itself, so the day start is checked against a second reading
  // and not just against a sum.
  fake.SetNow({1969, 7, 20, 0, 0, 0});
  EXPECT_EQ(DayStart(t), ClockNow());
}

// --- Target rules ----------------------------------------------------------------------------

TEST(ScheduleTargets, ClockPresetIsTodayBeforeItsTimeAndTomorrowFromIt) {
  // A preset reached to the second already counts as gone: at 12:00:00 the 12:00 preset means
  // tomorrow, at 11:59:59 it is one second away. The target is thereby later than now, by one
  // second at least and a full day at most, also for days before 1970.
  struct Case {
    ClockValue now;
    int h, m;
    ClockValue target;
  } const cases[] = {
      {At(kDay, 11, 59, 59), 12, 0, At(kDay, 12, 0, 0)},
      {At(kDay, 12, 0, 0), 12, 0, At(kDay + 1, 12, 0, 0)},
      {At(kDay, 12, 0, 1), 12, 0, At(kDay + 1, 12, 0, 0)},
      {At(kDay, 23, 30, 0), 23, 0, At(kDay + 1, 23, 0, 0)},
      {At(kDay, 0, 0, 0), 7, 55, At(kDay, 7, 55, 0)},
      {At(kDay, 7, 54, 59), 7, 55, At(kDay, 7, 55, 0)},
      {At(kDay, 7, 55, 0), 7, 55, At(kDay + 1, 7, 55, 0)},
      {At(kDay, 16, 0, 0), 17, 0, At(kDay, 17, 0, 0)},
      {At(-3, 8, 0, 0), 9, 0, At(-3, 9, 0, 0)},
      {At(-3, 10, 0, 0), 9, 0, At(-2, 9, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now << " preset " << c.h << ":" << c.m);
    EXPECT_EQ(ClockPresetTarget(c.now, c.h, c.m), c.target);
  }
}

// At 00:00:00 the midnight just reached does not count, so the target is 86400 seconds away and
// not zero. The last row starts at -3600 and lands on 0, across the start of 1970.
TEST(ScheduleTargets, MidnightPresetIsTheComingMidnight) {
  struct Case {
    ClockValue now, target;
  } const cases[] = {
      {At(kDay, 23, 59, 59), At(kDay + 1, 0, 0, 0)},
      {At(kDay, 0, 0, 0), At(kDay + 1, 0, 0, 0)},  // a full day ahead
      {At(kDay, 12, 0, 0), At(kDay + 1, 0, 0, 0)},
      {At(-1, 23, 0, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(MidnightPresetTarget(c.now), c.target);
  }
}

// The duration starts from the current second, not from the full minute: 12:00:17 plus 3 minutes
// is 12:03:17. Crossing midnight needs no special case, as 22:00 plus 180 minutes is simply 10800
// seconds more.
TEST(ScheduleTargets, DurationPresetAddsMinutes) {
  struct Case {
    ClockValue now;
    int minutes;
    ClockValue target;
  } const cases[] = {
      {At(kDay, 22, 0, 0), 180, At(kDay + 1, 1, 0, 0)},
      {At(kDay, 12, 0, 0), 30, At(kDay, 12, 30, 0)},
      {At(kDay, 12, 0, 17), 3, At(kDay, 12, 3, 17)},
      {At(kDay, 23, 30, 0), 60, At(kDay + 1, 0, 30, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(DurationPresetTarget(c.now, c.minutes), c.target);
  }
}

TEST(ScheduleTargets, EnteredClockTimeCountsFromTodaysMidnightWithoutRollOver) {
  // Unlike a preset, an entered time that has passed stays on today and gives a target in the
  // past. Hours and minutes are summed without a range check: 7:90 becomes 8:30, 25:00 becomes
  // 01:00 tomorrow, and -1:00 becomes 23:00 yesterday. The 16-bit extremes check that the products
  // are formed in a wider type, since 32767 * 3600 is 117961200.
  struct Case {
    ClockValue now;
    std::int16_t h, m;
    ClockValue target;
  } const cases[] = {
      {At(kDay, 9, 15, 0), 9, 15, At(kDay, 9, 15, 0)},   // the current minute: now
      {At(kDay, 9, 15, 40), 9, 15, At(kDay, 9, 15, 0)},  // later in it: past
      {At(kDay, 9, 0, 0), 7, 0, At(kDay, 7, 0, 0)},      // two hours past
      {At(kDay, 12, 0, 0), 25, 0, At(kDay + 1, 1, 0, 0)},
      {At(kDay, 6, 0, 0), 7, 90, At(kDay, 8, 30, 0)},
      {At(kDay, 6, 0, 0), -1, 0, At(kDay - 1, 23, 0, 0)},
      {At(kDay, 6, 0, 0), 0, -30, At(kDay - 1, 23, 30, 0)},
      {At(kDay, 6, 0, 0), 32767, 32767, At(kDay, 0, 0, 0) + 32767 * 3600 + 32767 * 60},
      {At(kDay, 6, 0, 0), -32768, -32768, At(kDay, 0, 0, 0) - 32768 * 3600 - 32768 * 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m);
    EXPECT_EQ(EnteredClockTarget(c.now, c.h, c.m), c.target);
  }
}

TEST(ScheduleTargets, EnteredDurationAddsHoursAndMinutes) {
  const ClockValue now = At(kDay, 10, 20, 30);
  // Counts from now with its 30 seconds kept, not from midnight. Hours and minutes carry their own
  // signs, so 1 and -90 give 3600 - 5400 = -1800, half an hour before now.
  struct Case {
    std::int16_t h, m;
    ClockValue target;
  } const cases[] = {
      {0, 0, now},          {25, 0, now + 25 * 3600},
      {0, 90, now + 5400},  {-1, -30, now - 5400},
      {1, -90, now - 1800}, {32767, 32767, now + 32767 * 3600 + 32767 * 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m);
    EXPECT_EQ(EnteredDurationTarget(now, c.h, c.m), c.target);
  }
}

TEST(ScheduleTargets, AdjustmentMovesOneMinuteWithoutBound) {
  const ClockValue target = At(kDay, 12, 0, 0);
  EXPECT_EQ(AdjustTarget(target, +1), target + 60);
  EXPECT_EQ(AdjustTarget(target, -1), target - 60);
  // Two steps back from 30 give 30 - 60 - 60 = -90: neither zero nor the current time stops the
  // adjustment.
  EXPECT_EQ(AdjustTarget(AdjustTarget(30, -1), -1), -90);
}

// --- Tick rules ------------------------------------------------------------------------------

TEST(ScheduleTick, RemainingTimeTextShowsWholeHoursAndServesBothSides) {
  // The text shows the distance without a sign, so five seconds before and after the target look
  // alike. Hours are not split into days and widen past two digits. The last row spans 2^64 - 1
  // seconds, which no signed 64-bit value holds; the distance has to be taken unsigned to give
  // 5124095576030431 hours and 15 seconds.
  struct Case {
    ClockValue now, target;
    const char* text;
  } const cases[] = {
      {At(kDay, 12, 0, 0), At(kDay, 12, 30, 0), "00:30:00"},
      {At(kDay, 23, 30, 0), At(kDay + 1, 23, 0, 0), "23:30:00"},
      {At(kDay, 8, 0, 0), At(kDay + 1, 9, 5, 0), "25:05:00"},
      {At(kDay, 0, 0, 0), At(kDay + 1, 0, 0, 0), "24:00:00"},
      {At(kDay, 0, 0, 0), At(kDay, 0, 0, 0) + 100 * 3600 - 1, "99:59:59"},
      {At(kDay, 0, 0, 0), At(kDay, 0, 0, 0) + 100 * 3600, "100:00:00"},
      {At(kDay, 0, 0, 0), At(kDay, 0, 0, 0) + 32767LL * 3600 + 32767 * 60, "33313:07:00"},
      {At(kDay, 12, 30, 5), At(kDay, 12, 30, 0), "00:00:05"},
      {At(kDay, 9, 0, 0), At(kDay, 7, 0, 0), "02:00:00"},
      {At(kDay, 9, 0, 0), At(kDay, 9, 0, 0) + 25 * 3600, "25:00:00"},
      {0, 86399, "23:59:59"},
      {-5, 3, "00:00:08"},
      {kMax, kMax - 3661, "01:01:01"},
      {kMin, kMin + 3661, "01:01:01"},
      {kMin, kMax, "5124095576030431:00:15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RemainingTimeText(c.now, c.target), c.text);
  }
}

TEST(ScheduleTick, CaptionIsTheRemainingTimeAndTheSuffix) {
  EXPECT_EQ(CaptionText(At(kDay, 12, 0, 0), At(kDay, 12, 30, 0)), "00:30:00 - 残り時間 - ");
  // One second past the target reads the same as one second before it; the caption does not tell
  // the sides apart.
  EXPECT_EQ(CaptionText(At(kDay, 12, 0, 1), At(kDay, 12, 0, 0)), "00:00:01 - 残り時間 - ");
}

// With left as target - now, confirmation is due below 30 and expiry comes below 0. So 30 is not
// yet due, 29 is, and a countdown at exactly 0 is due but not expired.
TEST(ScheduleTick, ConfirmationAndExpiryBoundariesAreStrict) {
  const ClockValue now = At(kDay, 12, 0, 0);
  struct Case {
    ClockValue left;  // target - now
    bool due, expired;
  } const cases[] = {
      {3600, false, false}, {31, false, false}, {30, false, false}, {29, true, false},
      {1, true, false},     {0, true, false},   {-1, true, true},   {-86400, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    EXPECT_EQ(ConfirmationDue(now, now + c.left, false), c.due);
    // With the last argument true the answer is no in each row, even for a target a day past.
    EXPECT_FALSE(ConfirmationDue(now, now + c.left, true));
    EXPECT_EQ(CountdownExpired(now, now + c.left), c.expired);
  }
}

TEST(ScheduleTick, RulesHoldAtTheEndsOfTheClockRange) {
  // In wrapped 64-bit arithmetic kMax - kMin is -1, which would make the farthest future target
  // look one second past. The rows with kMin as now and kMax as target would catch that.
  EXPECT_TRUE(ConfirmationDue(kMax, kMax, false));
  EXPECT_TRUE(ConfirmationDue(kMax, kMax - 1, false));
  EXPECT_TRUE(ConfirmationDue(kMax, kMin, false));
  EXPECT_FALSE(ConfirmationDue(kMin, kMax, false));
  EXPECT_FALSE(ConfirmationDue(kMax - 30, kMax, false));
  EXPECT_TRUE(ConfirmationDue(kMax - 29, kMax, false));
  EXPECT_TRUE(CountdownExpired(kMax, kMin));
  EXPECT_FALSE(CountdownExpired(kMin, kMax));
  // Both calls have 61 seconds between their values, one on each side of the target, and 61 leaves
  // 1 after the full minute.
  EXPECT_EQ(SecondsFigure(kMin, kMin + 61), 1);
  EXPECT_EQ(SecondsFigure(kMax, kMax - 61), 1);
}

// A countdown across the turn of the year, read through the clock as the countdown window
// reads it: a preset at 23:30 for 23:00 runs almost a day and expires at 23:00:01 next day.
TEST(ScheduleTick, CountdownCrossesMidnightAndExpiresAfterItsTarget) {
  headless::FakeSystem fake;
  fake.SetNow({2026, 12, 31, 23, 30, 0});
  // At 23:30 the 23:00 preset has passed, so the target is on 1 January, 84600 seconds or 23:30:00
  // ahead.
  const ClockValue target = ClockPresetTarget(ClockNow(), 23, 0);
  EXPECT_EQ(RemainingTimeText(ClockNow(), target), "23:30:00");

  // Moves 84570 of the 84600 seconds, so the loop begins with 30 left, the last second at which
  // confirmation is not due.
  fake.Advance(23 * 3600 + 29 * 60 + 30);  // 2027-01-01 23:00:00 less 30 s
  // Runs second by second through both borders: confirmation turns due at 29 and expiry comes at
  // -1, not at 0. The clock moves at the end of a pass, after the checks for that second.
  for (int left = 30; left >= -2; --left) {
    SCOPED_TRACE(left);
    const ClockValue now = ClockNow();
    EXPECT_EQ(target - now, left);
    EXPECT_EQ(ConfirmationDue(now, target, false), left <= 29);
    EXPECT_EQ(CountdownExpired(now, target), left < 0);
    fake.Advance(1);
  }
  // Sets the expiry moment by its calendar date, which ties the target to 2027-01-01 23:00:00
  // independently of the steps made above.
  fake.SetNow({2027, 1, 1, 23, 0, 1});
  EXPECT_EQ(ClockNow(), target + 1);
}

TEST(ScheduleTick, AdjustingBackWithLessThanAMinuteLeftExpires) {
  const ClockValue now = At(kDay, 12, 0, 0);
  // 40 seconds left less a minute puts the target 20 seconds before now; one second later the
  // distance is 21.
  const ClockValue target = AdjustTarget(now + 40, -1);
  EXPECT_TRUE(CountdownExpired(now + 1, target));
  EXPECT_EQ(RemainingTimeText(now + 1, target), "00:00:21");
}

// --- Confirmation values ---------------------------------------------------------------------

TEST(ScheduleConfirmation, ValuesFollowTheTimeLeft) {
  // 4500 twips: a thirtieth of it is exact, so every width is exact.
  const float w = 4500;
  const ClockValue target = At(kDay, 12, 0, 0);
  // The seconds figure is what remains of the distance after full minutes, so 80 gives 20, 60
  // gives 0, and -1 gives 1. Bar and number both follow from 30 - s: at 29 one thirtieth of 4500
  // is 150, at 0 the bar is full, and at 59 both turn negative, -29 * 150 = -4350.
  struct Case {
    ClockValue left;
    int s;
    float bar;
    const char* number;
  } const cases[] = {
      {29, 29, 150, " 1"},  {15, 15, 2250, " 15"}, {1, 1, 4350, " 29"},    {0, 0, 4500, " 30"},
      {-1, 1, 4350, " 29"}, {80, 20, 1500, " 10"}, {59, 59, -4350, "-29"}, {60, 0, 4500, " 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    const int s = SecondsFigure(target - c.left, target);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(BarWidth(w, s), c.bar);
    EXPECT_EQ(NumberText(s), c.number);
  }
}

// The number is 30 - s. A leading space stands where the minus would be, and zero takes the space
// as well.
TEST(ScheduleConfirmation, NumberTextSignsTheCountUp) {
  struct Case {
    int s;
    const char* text;
  } const cases[] = {{29, " 1"}, {0, " 30"}, {30, " 0"}, {31, "-1"}, {59, "-29"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(NumberText(c.s), c.text);
  }
}

// Widths where single precision shows: the thirtieth is rounded to a float first, and the
// product again. Rounding the exact (or the double, or x87-extended) product once gives a
// different float in each of these cases.
TEST(ScheduleConfirmation, BarWidthIsSinglePrecisionInTwoSteps) {
  struct Case {
    float w;
    int s;
    float width;
    float exactlyRounded;
  } const cases[] = {
      {16, 1, 0x1.eeeefp+3f, 0x1.eeeeeep+3f},
      {16, 5, 0x1.aaaaacp+3f, 0x1.aaaaaap+3f},
      {4441, 2, 0x1.030efp+12f, 0x1.030eeep+12f},
      {4441, 3, 0x1.f39ccep+11f, 0x1.f39cccp+11f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " at " << c.s);
    EXPECT_EQ(BarWidth(c.w, c.s), c.width);
    // Checks the table, not the code: a row whose two values were equal could not tell the two
    // ways of rounding apart.
    EXPECT_NE(c.width, c.exactlyRounded);
  }
  // At 29 the factor is 1, so just the rounding of the thirtieth shows; at 59 the factor is -29.
  EXPECT_EQ(BarWidth(100, 29), 0x1.aaaaaap+1f);  // 100/30 as a float
  EXPECT_EQ(BarWidth(100, 59), -0x1.82aaaap+6f);
}

TEST(ScheduleConfirmation, NumberStandsInTheMiddleOfTheBox) {
  // Half of the box less the text on both axes. Halves are kept, (101 - 30) / 2 = 35.5, and text
  // wider than its box starts left of it, (100 - 300) / 2 = -100, with no clamping to zero.
  struct Case {
    float bw, bh, tw, th, x, y;
  } const cases[] = {
      {4500, 600, 300, 200, 2100, 200},
      {101, 51, 30, 20, 35.5f, 15.5f},
      {100, 100, 300, 50, -100, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bw << "x" << c.bh);
    const TextPoint p = NumberPosition(c.bw, c.bh, c.tw, c.th);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

}  // namespace
}  // namespace vaskor
