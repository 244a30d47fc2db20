// Decimal digits to the nearest double, exactly: the reading of entered numbers must not
// depend on a C library's conversion, and MinGW's strtod misses by one unit next to powers of
// two (2386669033984066e-168 is just below 2^-507, not 2^-507 itself).
#pragma once

#include <cstdint>
#include <string_view>

namespace vaskor {

// digits (decimal, no sign, at least one nonzero digit) x 10^scale, rounded once to the nearest
// double, ties to even; +infinity beyond the largest double, 0 below half the smallest.
double NearestDouble(std::string_view digits, std::int64_t scale);

}  // namespace vaskor
