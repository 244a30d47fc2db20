// Decimal digits to the nearest double (see decimal.h). The C library's strtod gives a first
// guess that is at most a unit off; the guess is then checked against the midpoints to its
// neighbours in exact integer arithmetic and moved until the digits lie between them.
#include "core/decimal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vaskor {
namespace {

// An unsigned integer of any size: 32-bit limbs, the least significant first.
class BigInt {
 public:
  explicit BigInt(std::uint64_t v = 0) {
    for (; v != 0; v >>= 32) m_limbs.push_back(static_cast<std::uint32_t>(v));
  }

  // this = this * factor + addend
  void MulAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : m_limbs) {
      const std::uint64_t v = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) m_limbs.push_back(static_cast<std::uint32_t>(carry));
  }

  void MulPow5(std::int64_t n) {
    constexpr std::uint32_t kPow5_13 = 1220703125;  // the largest power of 5 in 32 bits
    for (; n >= 13; n -= 13) MulAdd(kPow5_13, 0);
    std::uint32_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    MulAdd(rest, 0);
  }

  void ShiftLeft(std::int64_t bits) {
    if (m_limbs.empty() || bits == 0) return;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = static_cast<int>(bits % 32);
    if (part != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : m_limbs) {
        const std::uint32_t next = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) m_limbs.push_back(carry);
    }
    m_limbs.insert(m_limbs.begin(), whole, 0);
  }

  friend int Compare(const BigInt& a, const BigInt& b) {
    if (a.m_limbs.size() != b.m_limbs.size()) return a.m_limbs.size() < b.m_limbs.size() ? -1 : 1;
    for (std::size_t i = a.m_limbs.size(); i-- > 0;) {
      if (a.m_limbs[i] != b.m_limbs[i]) return a.m_limbs[i] < b.m_limbs[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  std::vector<std::uint32_t> m_limbs;  // no leading zero limb
};

BigInt FromDigits(std::string_view digits) {
  BigInt value;
  std::size_t i = 0;
  while (i < digits.size()) {
    std::uint32_t chunk = 0, factor = 1;
    for (int k = 0; k < 9 && i < digits.size(); ++k, ++i) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
      factor *= 10;
    }
    value.MulAdd(factor, chunk);
  }
  return value;
}

// The sign of D x 10^scale - k x 2^power.
int CompareWith(const BigInt& d, std::int64_t scale, std::uint64_t k, std::int64_t power) {
  BigInt left = d, right(k);
  // 10^scale = 5^scale x 2^scale; each factor goes to the side where its exponent is positive.
  if (scale >= 0) {
    left.MulPow5(scale);
  } else {
    right.MulPow5(-scale);
  }
  const std::int64_t twos = scale - power;
  if (twos >= 0) {
    left.ShiftLeft(twos);
  } else {
    right.ShiftLeft(-twos);
  }
  return Compare(left, right);
}

// More significant digits than this never decide a rounding; those beyond only tell whether
// anything follows, which one nonzero digit in their place says as well.
constexpr std::size_t kDecidingDigits = 800;
constexpr int kMinExponent = -1074;  // of the smallest subnormal's unit

}  // namespace

double NearestDouble(std::string_view digits, std::int64_t scale) {
  std::string kept(digits);
  if (kept.size() > kDecidingDigits) {
    const bool more = kept.find_first_not_of('0', kDecidingDigits) != std::string::npos;
    scale += static_cast<std::int64_t>(kept.size() - kDecidingDigits);
    kept.resize(kDecidingDigits);
    if (more) {
      kept += '1';
      --scale;
    }
  }
  const BigInt d = FromDigits(kept);

  const std::string text = kept + "e" + std::to_string(scale);
  double c = std::strtod(text.c_str(), nullptr);
  if (std::isinf(c)) c = DBL_MAX;
  for (;;) {
    // c = m x 2^e exactly, with m below 2^53.
    int binary = 0;
    std::frexp(c, &binary);
    const int e = c == 0 ? kMinExponent : std::max(binary - 53, kMinExponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(c, -e));

    // Above the midpoint to the next double (at it, towards the even one)?
    const int up = CompareWith(d, scale, 2 * m + 1, e - 1);
    if (up > 0 || (up == 0 && (m & 1) != 0)) {
      if (c == DBL_MAX) return HUGE_VAL;
      c = std::nextafter(c, HUGE_VAL);
      continue;
    }
    if (c == 0) return 0;
    // Below the midpoint to the previous one? At the bottom of a binade the gap below is half.
    const bool binadeStart = m == (std::uint64_t{1} << 52) && e > kMinExponent;
    const int down = binadeStart ? CompareWith(d, scale, 4 * m - 1, e - 2)
                                 : CompareWith(d, scale, 2 * m - 1, e - 1);
    if (down < 0 || (down == 0 && (m & 1) != 0)) {
      c = std::nextafter(c, 0.0);
      continue;
    }
    return c;
  }
}

}  // namespace vaskor
