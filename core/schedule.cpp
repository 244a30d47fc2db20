// The countdown schedule: clock values from the local calendar, the target and tick rules, the
// confirmation values and the reading and writing of entered numbers.
#include "core/schedule.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/decimal.h"
#include "platform/system.h"

namespace vaskor {
namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int y, int m, int d) {
  using namespace std::chrono;
  const sys_days date{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
  return date.time_since_epoch().count();
}

// |a - b| without the overflow that the signed difference would have at the extremes.
std::uint64_t Distance(ClockValue a, ClockValue b) {
  return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
               : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

void AppendTwoDigits(std::string& out, std::uint64_t v) {
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}

// A whole number as the program shows numbers: a blank in front of a value that is not
// negative, the minus sign in front of one that is.
std::string SignedText(std::int64_t v) {
  return v < 0 ? std::to_string(v) : " " + std::to_string(v);
}

// The 32-bit x87 build would otherwise keep float intermediates in extended precision; a
// store through a volatile float rounds each step to single precision, as on SSE. Rounding an
// extended result of one +, -, * or / to single gives the correctly rounded single result.
float Single(float v) {
  volatile float stored = v;
  return stored;
}

}  // namespace

// A Japanese keyboard types "１８" whenever its input method is on; read as no number, it would
// be a target of 0:00.
std::string AsciiForms(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (i + 2 < text.size() && (b0 == 0xEF || b0 == 0xE3 || b0 == 0xE2)) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      // Three-byte UTF-8: 1110xxxx 10yyyyyy 10zzzzzz.
      const unsigned code = (b0 & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
      const bool continued = (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80;
      char ascii = '\0';
      if (continued && code >= 0xFF01 && code <= 0xFF5E) ascii = static_cast<char>(code - 0xFEE0);
      if (continued && code == 0x3000) ascii = ' ';
      if (continued && code == 0x2212) ascii = '-';
      if (ascii != '\0') {
        out += ascii;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

namespace {

// Blanks that the reading of a number steps over wherever they stand.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A cursor over an entered text that never stops on a blank.
class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) { SkipBlanks(); }
  char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
  void Next() {
    ++m_pos;
    SkipBlanks();
  }

 private:
  void SkipBlanks() {
    while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
  }
  std::string_view m_text;
  std::size_t m_pos = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c, int base) {
  int v = -1;
  if (IsDigit(c)) {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

// What a number too large for a double reads as: finite, so that no caller meets an
// infinity, and beyond every range a caller checks.
constexpr double kTooLarge = DBL_MAX;

// The digits after "&H" or "&O". Values up to 0xFFFF are 16-bit words and values up to
// 0xFFFFFFFF 32-bit words, both in two's complement; leading zeros do not widen the word.
double PrefixedValue(Reader& r, int base) {
  std::uint64_t v = 0;
  bool any = false, overflow = false;
  for (int d; (d = DigitValue(r.Peek(), base)) >= 0; r.Next()) {
    any = true;
    if (!overflow) {
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      overflow = v > 0xFFFFFFFFu;
    }
  }
  if (!any) return 0;
  if (overflow) return kTooLarge;
  if (v <= 0xFFFFu) return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Beyond these decimal orders of magnitude the value is out of the double range whatever
// its digits; they also keep the exponent handed to the conversion small.
constexpr std::int64_t kOverflowOrder = 310;
constexpr std::int64_t kUnderflowOrder = -330;
constexpr std::int64_t kExponentCap = 1'000'000'000;

// digits x 10^scale, rounded once to the nearest double (infinity beyond the largest).
double ScaledDigits(const std::string& digits, std::int64_t scale) {
  return NearestDouble(digits, scale);
}

// Unsigned decimal number: digits with at most one point, then an optional exponent.
double DecimalValue(Reader& r) {
  // The digits from the first nonzero one on, point dropped, and how many digits (leading
  // zeros included) stand after the point: value = digits x 10^-fractionDigits.
  std::string digits;
  std::int64_t fractionDigits = 0;
  bool anyDigit = false, point = false;
  for (;; r.Next()) {
    const char c = r.Peek();
    if (IsDigit(c)) {
      anyDigit = true;
      if (c != '0' || !digits.empty()) digits += c;
      if (point) ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0;

  std::int64_t exponent = 0;
  const char e = r.Peek();
  if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
    r.Next();
    bool negative = false;
    if (r.Peek() == '+' || r.Peek() == '-') {
      negative = r.Peek() == '-';
      r.Next();
    }
    for (; IsDigit(r.Peek()); r.Next()) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (r.Peek() - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (digits.empty()) return 0;

  // value = digits x 10^scale, of the order 10^(order - 1) .. 10^order.
  const std::int64_t scale = exponent - fractionDigits;
  const std::int64_t order = static_cast<std::int64_t>(digits.size()) + scale;
  if (order > kOverflowOrder) return kTooLarge;
  if (order < kUnderflowOrder) return 0;
  const double v = ScaledDigits(digits, scale);
  return std::isinf(v) ? kTooLarge : v;
}

// The shortest digits d1 d2 ... dn (n <= 17, no trailing zero) with v = d1.d2...dn x 10^exponent
// that read back as v; of several, the nearest to v. v is finite and above 0.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

bool ReadsBack(const std::string& digits, int exponent, double v) {
  return ScaledDigits(digits, exponent - static_cast<std::int64_t>(digits.size()) + 1) == v;
}

// The digits as one whole number moved by +1 or -1, carries and borrows included; the exponent
// follows when the count of digits changes ("99" + 1 is "100", "10" - 1 is "9").
Decimal Neighbour(const Decimal& d, int delta) {
  Decimal n = d;
  std::string& s = n.digits;
  int i = static_cast<int>(s.size()) - 1;
  if (delta > 0) {
    while (i >= 0 && s[i] == '9') s[i--] = '0';
    if (i < 0) {
      s.insert(s.begin(), '1');
      s.pop_back();
      ++n.exponent;
    } else {
      ++s[i];
    }
  } else {
    while (i >= 0 && s[i] == '0') s[i--] = '9';
    --s[i];
    if (s[0] == '0' && s.size() > 1) {
      s.erase(s.begin());
      s += '9';
      --n.exponent;
    }
  }
  return n;
}

Decimal Shortest(double v) {
  // The C library's formatting is correctly rounded: "%.*e" gives the nearest decimal of each
  // length (the reading back does not trust its strtod). That one fails to read back only next to a
  // power of two, where the gap to the double below is half the gap above; a neighbour of the same
  // length may then still do.
  char buffer[40];
  for (int precision = 0;; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, v);
    Decimal d;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
      if (*p != '.') d.digits += *p;
    }
    d.exponent = std::atoi(p + 1);
    if (precision >= 16 || ReadsBack(d.digits, d.exponent, v)) return d;
    for (int delta : {+1, -1}) {
      const Decimal n = Neighbour(d, delta);
      if (n.digits[0] != '0' && ReadsBack(n.digits, n.exponent, v)) return n;
    }
  }
}

// The shortest text of v in the plain notation: the fixed form where it is not longer than
// the exponent form ("1.5", "0.001", "1e-05", "1e+20", "1.7976931348623157e+308").
std::string ShortestText(double v) {
  Decimal d = Shortest(std::fabs(v));
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;

  std::string scientific = d.digits.substr(0, 1);
  if (n > 1) scientific += "." + d.digits.substr(1);
  scientific += e < 0 ? "e-" : "e+";
  const int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) scientific += '0';
  scientific += std::to_string(magnitude);

  std::string fixed;
  if (e >= n - 1) {
    // A whole number: its exact digits, which are as many as the shortest ones and zeros.
    if (e + 1 <= static_cast<int>(scientific.size())) {
      char whole[32];
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
      fixed = whole;
    } else {
      fixed.assign(static_cast<std::size_t>(e + 1), '0');  // longer: only its length counts
    }
  } else if (e >= 0) {
    fixed = d.digits.substr(0, static_cast<std::size_t>(e + 1)) + "." +
            d.digits.substr(static_cast<std::size_t>(e + 1));
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d.digits;
  }
  const std::string& text = fixed.size() <= scientific.size() ? fixed : scientific;
  return v < 0 ? "-" + text : text;
}

}  // namespace

ClockValue ClockNow() {
  const platform::LocalTime t = platform::Sys().Now();
  return DaysFromCivil(t.year, t.month, t.day) * kDaySeconds +
         static_cast<ClockValue>(t.hour) * 3600 + static_cast<ClockValue>(t.minute) * 60 + t.second;
}

ClockValue DayStart(ClockValue t) {
  ClockValue r = t % kDaySeconds;
  if (r < 0) r += kDaySeconds;
  return t - r;
}

ClockValue ClockPresetTarget(ClockValue now, int h, int m) {
  const ClockValue offset = static_cast<ClockValue>(h) * 3600 + static_cast<ClockValue>(m) * 60;
  const ClockValue today = DayStart(now);
  return now - today < offset ? today + offset : today + kDaySeconds + offset;
}

ClockValue MidnightPresetTarget(ClockValue now) { return DayStart(now) + kDaySeconds; }

ClockValue DurationPresetTarget(ClockValue now, int minutes) {
  return now + static_cast<ClockValue>(minutes) * 60;
}

ClockValue EnteredClockTarget(ClockValue now, std::int16_t h, std::int16_t m) {
  return DayStart(now) + static_cast<ClockValue>(h) * 3600 + static_cast<ClockValue>(m) * 60;
}

ClockValue EnteredDurationTarget(ClockValue now, std::int16_t h, std::int16_t m) {
  return now + static_cast<ClockValue>(h) * 3600 + static_cast<ClockValue>(m) * 60;
}

ClockValue AdjustTarget(ClockValue target, int step) {
  return target + static_cast<ClockValue>(step) * kAdjustmentStep;
}

std::string RemainingTimeText(ClockValue now, ClockValue target) {
  const std::uint64_t d = Distance(now, target);
  std::string text;
  // Whole hours: a countdown of 100 hours reads 100:00:00, not 04:00:00.
  const std::uint64_t hours = d / 3600;
  if (hours < 10) text += '0';
  text += std::to_string(hours);
  text += ':';
  AppendTwoDigits(text, d / 60 % 60);
  text += ':';
  AppendTwoDigits(text, d % 60);
  return text;
}

std::string CaptionText(ClockValue now, ClockValue target) {
  return RemainingTimeText(now, target) + kCaptionSuffix;
}

bool ConfirmationDue(ClockValue now, ClockValue target, bool shown) {
  if (shown) return false;
  // now + lead > target, written so that it cannot overflow.
  return target <= now || Distance(now, target) < static_cast<std::uint64_t>(kConfirmationLead);
}

bool CountdownExpired(ClockValue now, ClockValue target) { return now > target; }

int SecondsFigure(ClockValue now, ClockValue target) {
  return static_cast<int>(Distance(now, target) % 60);
}

float BarWidth(float innerWidth, int s) {
  const float step = Single(innerWidth / static_cast<float>(kConfirmationLead));
  const float count = static_cast<float>(kConfirmationLead - s);
  return Single(step * count);
}

std::string NumberText(int s) { return SignedText(kConfirmationLead - s); }

TextPoint NumberPosition(float boxWidth, float boxHeight, float textWidth, float textHeight) {
  TextPoint p;
  p.x = Single(Single(boxWidth / 2) - Single(textWidth / 2));
  p.y = Single(Single(boxHeight / 2) - Single(textHeight / 2));
  return p;
}

double NumericValue(std::string_view text) {
  const std::string ascii = AsciiForms(text);
  Reader r(ascii);
  if (r.Peek() == '&') {
    r.Next();
    const char c = r.Peek();
    if (c == 'h' || c == 'H' || c == 'o' || c == 'O') {
      const int base = (c == 'h' || c == 'H') ? 16 : 8;
      r.Next();
      return PrefixedValue(r, base);
    }
    return 0;
  }
  bool negative = false;
  if (r.Peek() == '+' || r.Peek() == '-') {
    negative = r.Peek() == '-';
    r.Next();
  }
  const double v = DecimalValue(r);
  // Adding +0 turns a negative zero into +0, so "-0" and "0" read as the same number.
  return (negative ? -v : v) + 0.0;
}

std::optional<std::int16_t> EnteredNumber(std::string_view text) {
  const double v = NumericValue(text);
  if (!std::isfinite(v)) return std::nullopt;
  // Half to even by hand: std::nearbyint would depend on the current rounding mode. The
  // difference v - trunc(v) is exact, so a half is told apart reliably; at a half, v / 2 lies
  // a quarter off a whole number and rounds to the half of the even neighbour.
  double rounded = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5) rounded = 2.0 * std::round(v / 2.0);
  if (rounded < INT16_MIN || rounded > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

std::string EntryText(std::string_view text) {
  const double v = NumericValue(text);
  // Every whole number below 2^53 is exact in a double, so its digits stand as they are.
  constexpr double kExactWhole = 9007199254740992.0;
  if (std::fabs(v) < kExactWhole && v == std::trunc(v)) {
    return SignedText(static_cast<std::int64_t>(v));
  }
  // Otherwise the shortest text that reads back as the same double; its exponent form
  // ("1e+20", "1e-05") is one that NumericValue reads.
  const std::string digits = ShortestText(v);
  return v < 0 ? digits : " " + digits;
}

}  // namespace vaskor
