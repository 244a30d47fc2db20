// Tests of the entered-value rules: reading the number of a time-entry text, rounding it to an
// hour or minute count and writing the text that is stored for the box.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/schedule.h"

namespace vaskor {
namespace {

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(ScheduleEntry, NumericValueReadsTheNumberAtTheStart) {
  const std::string manyZeros(400, '0');
  struct Case {
    std::string text;
    double value;
  } const cases[] = {
      {"", 0},
      {"7", 7},
      {"12abc", 12},
      {"1 5", 15},
      {"12:30", 12},
      {"abc", 0},
      {"-3", -3},
      {"+3", 3},
      {" \t\n42", 42},
      {"4\t2", 42},
      {"4\n2", 42},
      {"- 3", -3},
      {"1 . 5", 1.5},
      {"\r42", 0},  // only blanks, tabs and line feeds are skipped
      {"4\r2", 4},
      {"--3", 0},
      {"+-3", 0},
      {"-", 0},
      {".", 0},
      {"-.", 0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"1,5", 1},
      {"0.1", 0.1},
      {"000123", 123},
      {"0.000123e3", 0.123},
      {"12.5e-1x", 1.25},
      // Exponents.
      {"1e3", 1000},
      {"1E3", 1000},
      {"1d3", 1000},
      {"1D-3", 0.001},
      {"1e+3", 1000},
      {"2 e - 2", 0.02},
      {"1e", 1},
      {"1e+", 1},
      {"1e-x", 1},
      {"1ee3", 1},
      {"1e3.5", 1000},
      {"e3", 0},
      {".e3", 0},
      {"0e99999999999999999999", 0},
      // One rounding of all the digits, to the nearest double.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993.00000000000000000001", 9007199254740994.0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"1" + std::string(1000, '1') + "e-991", 1111111111.1111111111111111111},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      // Inputs that a misrounding conversion (libstdc++'s from_chars on i686) gets one off.
      {"27383795e17", 0x1.21efecd1b2ccdp+81},
      {"29324078e19", 0x1.e5204d12e041bp+87},
      {"37672947e17", 0x1.8ee0ba3a619ddp+81},
      {"17092334e22", 0x1.14243c8de9767p+97},
      {"91683223e20", 0x1.d9fdbc3c90dabp+92},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"3e-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157e308", DBL_MAX},
      // Out of the double range: the largest double of the sign, or 0.
      {"1.8e308", DBL_MAX},
      {"1e999", DBL_MAX},
      {"-1e999", -DBL_MAX},
      {"1e99999999999999999999", DBL_MAX},
      {"1" + manyZeros, DBL_MAX},
      {"-1" + manyZeros + ".5", -DBL_MAX},
      {"0." + manyZeros + "1e400", 0.1},
      {"1e-999", 0},
      {"2e-324", 0},
      {"-1e-99999999999999999999", 0},
      {"0." + manyZeros + "1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const double v = NumericValue(c.text);
    EXPECT_EQ(Bits(v), Bits(c.value)) << v;
  }
}

// What a Japanese keyboard types with its input method on: the full-width forms read as their
// ASCII ones, and what is stored is the reading, in ASCII.
TEST(ScheduleEntry, FullWidthFormsReadAsTheirAsciiOnes) {
  struct Case {
    const char* text;
    double value;
    std::optional<std::int16_t> entered;
    const char* stored;
  } const cases[] = {
      {"１８", 18, 18, " 18"},
      {"３０", 30, 30, " 30"},
      {"２０", 20, 20, " 20"},
      {"０１２３４５６７８９", 123456789, std::nullopt, " 123456789"},
      {"1８", 18, 18, " 18"},  // a mix, as a switch of the input method in the middle gives
      {"－３", -3, -3, "-3"},
      {"＋３", 3, 3, " 3"},
      {"\u2212"
       "3",
       -3, -3, "-3"},  // the minus sign
      {"\u2212\u2212"
       "3",
       0, 0, " 0"},
      {"１．５", 1.5, 2, " 1.5"},
      {"．５", 0.5, 0, " 0.5"},
      {"２．５", 2.5, 2, " 2.5"},
      {"１Ｅ３", 1000, 1000, " 1000"},
      {"１ｅ－３", 0.001, 0, " 0.001"},
      {"１Ｄ２", 100, 100, " 100"},
      {"１ｄ＋２", 100, 100, " 100"},
      {"＆Ｈ１０", 16, 16, " 16"},
      {"＆ｈＦＦＦＦ", -1, -1, "-1"},
      {"＆Ｈａｂ", 171, 171, " 171"},
      {"＆Ｈ１Ｇ", 1, 1, " 1"},
      {"＆Ｏ１７", 15, 15, " 15"},
      {"＆ｏ８", 0, 0, " 0"},
      {"\u3000１８\u3000", 18, 18, " 18"},  // the ideographic space is a blank
      {"１\u3000５", 15, 15, " 15"},
      {"１８時", 18, 18, " 18"},
      {"１２：３０", 12, 12, " 12"},
      {"１，５", 1, 1, " 1"},
      {"ａｂｃ", 0, 0, " 0"},
      // Other characters of three bytes end the number as before; broken sequences too.
      {"１\u30005", 15, 15, " 15"},
      {"\u2213"
       "3",
       0, 0, " 0"},
      {"1\xEF\xBC", 1, 1, " 1"},
      {"1\xEF\xBC\x11", 1, 1, " 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumericValue(c.text), c.value);
    EXPECT_EQ(EnteredNumber(c.text), c.entered);
    EXPECT_EQ(EntryText(c.text), c.stored);
  }
}

TEST(ScheduleEntry, NumericValueReadsNoNegativeZero) {
  for (const char* text : {"-0", "-0.0", "-0e5", "-1e-999", "-"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Bits(NumericValue(text)), Bits(0.0));
  }
}

TEST(ScheduleEntry, PrefixedNumbersAreSixteenOrThirtyTwoBitWords) {
  struct Case {
    const char* text;
    double value;
  } const cases[] = {
      {"&H10", 16},
      {"&h1f", 31},
      {"&HfF", 255},
      {" & h 1 0", 16},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&HFFFF", -1},
      {"&H0000FFFF", -1},  // leading zeros do not widen the word
      {"&H10000", 65536},
      {"&H7FFFFFFF", 2147483647},
      {"&H80000000", -2147483648.0},
      {"&HFFFFFFFF", -1},
      {"&H000000000000FFFFFFFF", -1},
      {"&H100000000", DBL_MAX},
      {"&HFFFFFFFFFFFFFFFFFFFFFFFF", DBL_MAX},
      {"&H10000000000000000", DBL_MAX},  // 2^64: no wrap to 0
      {"&H1G", 1},
      {"&H1.5", 1},
      {"&H", 0},
      {"&HG", 0},
      {"&H-1", 0},
      {"&O17", 15},
      {"&o777", 511},
      {"&O177777", -1},
      {"&O100000", -32768},
      {"&O200000", 65536},
      {"&O37777777777", -1},
      {"&O40000000000", DBL_MAX},
      {"&O78", 7},
      {"&O8", 0},
      {"&X1", 0},
      {"&12", 0},
      {"&", 0},
      {"-&H10", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumericValue(c.text), c.value);
  }
}

TEST(ScheduleEntry, EnteredNumberRoundsHalfToEvenIntoSixteenBits) {
  struct Case {
    const char* text;
    std::optional<std::int16_t> value;
  } const cases[] = {
      {"", 0},
      {"2.5", 2},
      {"3.5", 4},
      {"-0.5", 0},
      {"0.5", 0},
      {"1.5", 2},
      {"-1.5", -2},
      {"-2.5", -2},
      {"2.4999999", 2},
      {"2.5000001", 3},
      {"0.49999999999999994", 0},
      {"12abc", 12},
      {"1e4", 10000},
      {"32767", 32767},
      {"32767.4", 32767},
      {"32766.5", 32766},
      {"32767.5", std::nullopt},  // rounds to 32768
      {"32768", std::nullopt},
      {"-32768", -32768},
      {"-32768.5", -32768},
      {"-32768.6", std::nullopt},
      {"-32769", std::nullopt},
      {"65535", std::nullopt},  // no wrap to -1
      {"4503599627370497", std::nullopt},
      {"1e300", std::nullopt},
      {"1e999", std::nullopt},
      {"-1e999", std::nullopt},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H10000", std::nullopt},
      {"&H100000000", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EnteredNumber(c.text), c.value);
  }
}

TEST(ScheduleEntry, EntryTextWritesTheValueUnrounded) {
  struct Case {
    const char* text;
    const char* stored;
  } const cases[] = {
      {"", " 0"},
      {"7", " 7"},
      {"0", " 0"},
      {"-3", "-3"},
      {"-0", " 0"},
      {"007", " 7"},
      {"12abc", " 12"},
      {"1 5", " 15"},
      {"2.5", " 2.5"},
      {"1.5", " 1.5"},
      {"-1.5", "-1.5"},
      {"0.1", " 0.1"},
      {"1e3", " 1000"},
      {"&HFFFF", "-1"},
      {"9007199254740991", " 9007199254740991"},
      {"-9007199254740991", "-9007199254740991"},
      {"1e20", " 1e+20"},
      {"1e-5", " 1e-05"},
      {"1e999", " 1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EntryText(c.text), c.stored);
  }
}

// The values whose texts the round trip is tried on: whole numbers, decimal fractions,
// every magnitude from the subnormals to the largest double, and arbitrary bit patterns.
std::vector<double> RoundTripValues() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                1e15,
                                1e16,
                                1e20,
                                1e21,
                                1e22,
                                1e23,
                                9007199254740991.0,
                                9007199254740992.0,
                                9007199254740994.0,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                DBL_MIN,
                                DBL_MAX,
                                -DBL_MAX,
                                32767.5,
                                -32768.5};
  for (int e = -1074; e <= 1023; e += 7) values.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) values.push_back(std::pow(10.0, e));

  std::mt19937_64 random(20261220);
  std::uniform_int_distribution<std::int64_t> whole(-(std::int64_t{1} << 53),
                                                    std::int64_t{1} << 53);
  std::uniform_int_distribution<std::int64_t> small(-100000, 100000);
  std::uniform_int_distribution<int> decimals(1, 12);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-324, 308);
  for (int i = 0; i < 1500; ++i) {
    values.push_back(static_cast<double>(whole(random)));
    values.push_back(static_cast<double>(static_cast<std::int64_t>(random())));
    values.push_back(static_cast<double>(small(random)) / std::pow(10.0, decimals(random)));
    values.push_back(static_cast<double>(small(random)) / 1024.0);
    const double m = mantissa(random) * std::pow(10.0, exponent(random));
    if (std::isfinite(m)) values.push_back(random() % 2 ? m : -m);
    const double pattern = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
    if (std::isfinite(pattern)) values.push_back(pattern);
  }
  return values;
}

// Texts of v as a user or another program might write it; each reads as v.
std::vector<std::string> TextsOf(double v) {
  std::vector<std::string> texts;
  char buffer[400];
  auto add = [&](std::to_chars_result r) { texts.emplace_back(buffer, r.ptr); };
  add(std::to_chars(buffer, buffer + sizeof buffer, v));
  add(std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17));
  add(std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 20));
  if (std::fabs(v) < 1e30) {
    add(std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed));
  }
  // The other exponent letter, upper case, and blanks inside the number.
  std::string spaced;
  for (char c : texts[2]) {
    spaced += c == 'e' ? 'D' : c;
    spaced += ' ';
  }
  texts.push_back(spaced);
  return texts;
}

TEST(ScheduleEntry, EntryTextReadsBackAsTheSameNumber) {
  int checked = 0, failures = 0;
  auto fail = [&](const std::string& text, const std::string& what) {
    if (++failures <= 10) ADD_FAILURE() << "text \"" << text << "\": " << what;
  };
  for (const double v : RoundTripValues()) {
    const double expected = v + 0.0;  // the reading has no negative zero
    for (const std::string& text : TextsOf(v)) {
      ++checked;
      const double read = NumericValue(text);
      if (Bits(read) != Bits(expected)) fail(text, "reads as " + std::to_string(read));
      const std::string stored = EntryText(text);
      if (Bits(NumericValue(stored)) != Bits(expected)) fail(text, "stored as " + stored);
      if (stored.empty() || stored[0] != (expected < 0 ? '-' : ' ')) {
        fail(text, "stored without its sign place: \"" + stored + "\"");
      }
      if (EntryText(stored) != stored) fail(text, "restored differently: " + stored);
      // The text a file already holds keeps its form: the shortest one, fixed where that is
      // not longer, as the standard library's plain to_chars writes it.
      if (expected != std::trunc(expected) || std::fabs(expected) >= 9007199254740992.0) {
        char shortest[40];
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, expected).ptr;
        const std::string want = (expected < 0 ? "" : " ") + std::string(shortest, end);
        if (stored != want) fail(text, "stored as " + stored + ", not as " + want);
      }
      if (expected == std::trunc(expected) && std::fabs(expected) < 9007199254740992.0 &&
          stored.find_first_not_of("0123456789", 1) != std::string::npos) {
        fail(text, "whole value not stored as digits: " + stored);
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(checked, 30000);
}

}  // namespace
}  // namespace vaskor
