// Decimal digits to the nearest double: exact midpoints, the gaps at the bottom of a binade,
// the ends of the range and very long inputs. Expected values are written as hexadecimal
// literals, so no conversion of the system under test decides them.
#include "core/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace vaskor {
namespace {

struct Case {
  std::string digits;
  std::int64_t scale;
  double nearest;
  const char* why;
};

TEST(Decimal, DigitsRoundOnceToTheNearestDoubleTiesToEven) {
  const double kMin = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      {"1", 0, 1.0, "exact"},
      {"5", -1, 0.5, "exact fraction"},
      {"9007199254740993", 0, 0x1p53, "midpoint above 2^53: to the even one below"},
      {"9007199254740995", 0, 0x1.0000000000002p53, "midpoint: to the even one above"},
      {"100000000000000011102230246251565404236316680908203125", -53, 1.0, "tie above 1"},
      {"100000000000000011102230246251565404236316680908203126", -53, 0x1.0000000000001p0,
       "a hair above the tie"},
      {"100000000000000012490009027033011079765856266021728515625", -57, 0x1.999999999999ap-4,
       "tie above 0.1"},
      {"999999999999999944488848768742172978818416595458984375", -54, 1.0,
       "tie below 1, where the gap is half: to the even 1"},
      {"999999999999999944488848768742172978818416595458984374", -54, 0x1.fffffffffffffp-1,
       "a hair below that tie"},
      // Just below a power of two, where MinGW's strtod lands on the power itself.
      {"2386669033984066", -168, 0x1.fffffffffffffp-508, "below 2^-507"},
      {"5005207737957752", -162, 0x1.fffffffffffffp-487, "below 2^-486"},
      {"27383795", 17, 0x1.21efecd1b2ccdp+81, "one that from_chars misrounds on i686"},
      // The ends of the range.
      {"17976931348623157", 292, 0x1.fffffffffffffp+1023, "the largest double"},
      {"17976931348623159", 292, HUGE_VAL, "above the midpoint past the largest"},
      {"24703282292062327", -340, 0.0, "below half the smallest"},
      {"24703282292062328", -340, kMin, "above half the smallest"},
      {"22250738585072011", -324, 0x0.fffffffffffffp-1022, "the largest subnormal"},
      {"22250738585072014", -324, 0x1p-1022, "the smallest normal"},
      {"1", -400, 0.0, "far below"},
      {"1", 400, HUGE_VAL, "far above"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(NearestDouble(c.digits, c.scale)),
              std::bit_cast<std::uint64_t>(c.nearest))
        << std::hexfloat << NearestDouble(c.digits, c.scale) << " for " << c.digits << "e"
        << c.scale;
  }
}

TEST(Decimal, DigitsFarPastTheDecidingOnesStillTipATie) {
  // The tie above 2^53, then a nonzero digit two thousand places later: above the tie.
  const std::string tie = "9007199254740993";
  const std::string zeros(2000, '0');
  EXPECT_EQ(NearestDouble(tie + zeros, -2000), 0x1p53);
  EXPECT_EQ(NearestDouble(tie + zeros + "1", -2001), 0x1.0000000000001p53);
  // And a long run of nines just below the tie stays below it.
  EXPECT_EQ(NearestDouble("9007199254740992" + std::string(1500, '9'), -1500), 0x1p53);
}

}  // namespace
}  // namespace vaskor
