// SPDX-License-Identifier: MIT
// Exact ecvt_r and fcvt_r: integer arithmetic where it suffices, std::to_chars for the rest.
#include "cvt_r.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace efgcvt {
namespace {

// Every finite double is a multiple of 2^-1074, so its exact decimal expansion ends at
// most 1074 places after the point and has at most 767 significant digits; the largest
// one has 309 digits before the point. Asking to_chars for more digits only adds zeros.
constexpr int kMaxSignificant = 767;
constexpr int kMaxFraction = 1074;
constexpr int kMaxInteger = 309;

// Holds to_chars' text of any positive double: fixed with kMaxFraction places, or
// scientific with kMaxSignificant digits.
constexpr std::size_t kScratchSize = kMaxInteger + 1 + kMaxFraction + 16;
using Scratch = char[kScratchSize];

// Scientific text is at most "d." + n - 1 digits + "e-308": n + 6 characters.
constexpr std::size_t kScientificExtra = 6;

// A positive value's digits: [first, first + count) then implied zeros, with the radix
// point decpt places after first. count 0 stands for zero.
struct Digits {
  const char *first;
  std::size_t count;
  int decpt;
};

// to_chars' exponent: a sign and two or three digits, from p to end.
int parse_exponent(const char *p, const char *end) {
  int exponent = (p[1] - '0') * 10 + (p[2] - '0');
  if (end - p == 4) exponent = exponent * 10 + (p[3] - '0');
  return *p == '-' ? -exponent : exponent;
}

// n significant digits of positive finite a, 1 <= n <= kMaxSignificant, written at out,
// which has room for n + kScientificExtra characters; returns the radix position.
inline int write_scientific(double a, int n, char *out) {
  const auto count = static_cast<std::size_t>(n);
  const char *end = std::to_chars(out, out + count + kScientificExtra, a, std::chars_format::scientific, n - 1).ptr;
  const int decpt = parse_exponent(out + count + (n > 1 ? 2 : 1), end) + 1;
  if (n > 1) std::memmove(out + 1, out + 2, count - 1);  // drop the radix character
  return decpt;
}

Digits scientific(double a, int n, Scratch &text) {
  const int decpt = write_scientific(a, n, text);
  return {text, static_cast<std::size_t>(n), decpt};
}

// The radix position of positive finite a's exact value (123.456 -> 3, 0.01 -> -1).
int exact_decpt(double a, Scratch &text) {
  const Digits d = scientific(a, 17, text);
  // Rounding moves the exponent only where it turns a run of nines into 1000...; doubles
  // as close below a power of ten as 18 nines exist, so those need the exact digits.
  if (d.first[0] == '1' && std::all_of(d.first + 1, d.first + d.count, [](char c) { return c == '0'; })) {
    return scientific(a, kMaxSignificant, text).decpt;
  }
  return d.decpt;
}

// Positive finite a rounded to a multiple of 10^-places (0 <= places <= kMaxFraction),
// its digits moved to the start of out. false when to_chars' text does not fit in size.
inline bool fixed(double a, int places, char *out, std::size_t size, Digits &d) {
  const auto [end, error] = std::to_chars(out, out + size, a, std::chars_format::fixed, places);
  if (error != std::errc()) return false;
  const auto fraction = static_cast<std::size_t>(places);
  if (out[0] != '0') {  // "ddd" or "ddd.fff"
    const auto integer_digits = static_cast<std::size_t>(end - out) - (fraction > 0 ? fraction + 1 : 0);
    std::memmove(out + integer_digits, out + integer_digits + 1, fraction);  // drop the radix character
    d = {out, integer_digits + fraction, static_cast<int>(integer_digits)};
    return true;
  }
  // "0" or "0.000fff": the digits start after the zeros.
  const char *first = fraction > 0 ? out + 2 : end;
  while (first < end && *first == '0') ++first;
  const auto count = static_cast<std::size_t>(end - first);
  std::memmove(out, first, count);
  d = {out, count, count == 0 ? 1 : static_cast<int>(count) - places};
  return true;
}

// Positive finite a rounded to a multiple of 10^-places, for any places.
Digits rounded_at(double a, int places, Scratch &text) {
  Digits d{};
  if (places >= 0) {
    fixed(a, std::min(places, kMaxFraction), text, kScratchSize, d);
    return d;
  }
  const int decpt = exact_decpt(a, text);
  const long long kept = static_cast<long long>(decpt) + places;
  if (kept > 0) return scientific(a, static_cast<int>(kept), text);
  if (kept == 0) {
    // The rounding unit is 10^decpt, just above the first digit: a rounds up to it only
    // when above half of it, since zero is the even neighbour of a tie.
    const Digits exact = scientific(a, kMaxSignificant, text);
    const bool above_half = exact.first[0] > '5' ||
                            (exact.first[0] == '5' &&
                             std::any_of(exact.first + 1, exact.first + exact.count, [](char c) { return c != '0'; }));
    if (above_half) {
      text[0] = '1';
      return {text, 1, decpt + 1};
    }
  }
  return {text, 0, 1};
}

// The digits, then zeros up to total characters, then NUL; total <= room of the buffer.
void emit(const Digits &d, std::size_t total, char *buf) {
  if (d.first != buf) std::memcpy(buf, d.first, d.count);
  if (total > d.count) std::memset(buf + d.count, '0', total - d.count);
  buf[total] = '\0';
}

// n significant digits of a (positive or zero, finite) into buf, which holds len > n bytes.
void significant(double a, std::size_t n, int *decpt, char *buf, std::size_t len) {
  if (a == 0) {
    emit({buf, 0, 1}, n, buf);
    *decpt = 1;
    return;
  }
  if (n == 0) {
    Scratch text;
    buf[0] = '\0';
    *decpt = exact_decpt(a, text);
    return;
  }
  const int wanted = static_cast<int>(std::min<std::size_t>(n, kMaxSignificant));
  if (len - static_cast<std::size_t>(wanted) >= kScientificExtra) {  // to_chars' whole text fits in buf
    *decpt = write_scientific(a, wanted, buf);
    emit({buf, static_cast<std::size_t>(wanted), 0}, n, buf);
    return;
  }
  Scratch text;
  const Digits d = scientific(a, wanted, text);
  emit(d, n, buf);
  *decpt = d.decpt;
}

// Most values that programs print are m * 2^q with -60 <= q <= 11: an integer part below
// 2^64 and a fraction of at most 60 bits, which times ten still fits in 64 bits. Their
// exact digits come one multiplication each, without to_chars.
class ExactDigits {
 public:
  // false when a (positive, finite) is not of that kind.
  bool start(double a) {
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const auto biased = static_cast<int>(bits >> 52);
    const int q = biased - 1075;
    if (biased == 0 || q < -60 || q > 11) return false;
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const std::uint64_t integer = q >= 0 ? m << q : m >> -q;
    shift_ = q >= 0 ? 0 : -q;
    mask_ = (std::uint64_t{1} << shift_) - 1;
    fraction_ = m & mask_;
    if (integer != 0) {
      integer_end_ = std::to_chars(integer_, integer_ + sizeof integer_, integer).ptr;
      decpt_ = static_cast<int>(integer_end_ - integer_);
      return true;
    }
    for (;;) {  // skip the zeros after the radix character; the fraction is nonzero
      const char digit = fraction_digit();
      if (digit != '0') {
        ahead_ = digit;
        return true;
      }
      --decpt_;
    }
  }

  [[nodiscard]] int decpt() const {
    return decpt_;
  }

  // The next count digits into out, from the first significant one on; zeros once the
  // expansion ends.
  void take(char *out, std::size_t count) {
    const auto from_integer = std::min(count, static_cast<std::size_t>(integer_end_ - next_));
    std::memcpy(out, next_, from_integer);
    next_ += from_integer;
    out += from_integer;
    count -= from_integer;
    if (count > 0 && ahead_ != 0) {
      *out++ = std::exchange(ahead_, '\0');
      --count;
    }
    for (; count > 0 && fraction_ != 0; --count) *out++ = fraction_digit();
    if (count > 0) std::memset(out, '0', count);
  }

  char next() {
    if (next_ < integer_end_) return *next_++;
    if (ahead_ != 0) return std::exchange(ahead_, '\0');
    return fraction_digit();
  }

  // Whether a digit after those taken so far is nonzero.
  [[nodiscard]] bool more() const {
    return fraction_ != 0 || ahead_ != 0 || std::any_of(next_, integer_end_, [](char c) { return c != '0'; });
  }

  // Whether the digits taken so far, ending in last, round up: half to even.
  bool round_up(char last) {
    const char digit = next();
    return digit > '5' || (digit == '5' && (more() || (last - '0') % 2 == 1));
  }

 private:
  char fraction_digit() {
    fraction_ *= 10;
    const auto digit = static_cast<char>('0' + (fraction_ >> shift_));
    fraction_ &= mask_;
    return digit;
  }

  char integer_[20];
  const char *next_ = integer_;
  const char *integer_end_ = integer_;
  std::uint64_t fraction_ = 0;  // over 2^shift_
  std::uint64_t mask_ = 0;
  int shift_ = 0;
  int decpt_ = 0;
  char ahead_ = '\0';  // a fraction digit read while skipping zeros
};

// Adds one unit in the last of count digits; true when that carried out of the first.
bool increment(char *digits, std::size_t count) {
  std::size_t i = count;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) return true;
  ++digits[i - 1];
  return false;
}

// ecvt_r by integer arithmetic, for 1 <= n <= len - 1; false if a is not of that kind.
bool ecvt_exact(double a, std::size_t n, int *decpt, char *buf) {
  ExactDigits digits;
  if (!digits.start(a)) return false;
  digits.take(buf, n);
  int point = digits.decpt();
  if (digits.round_up(buf[n - 1]) && increment(buf, n)) {
    buf[0] = '1';
    ++point;
  }
  buf[n] = '\0';
  *decpt = point;
  return true;
}

// fcvt_r by integer arithmetic, for 0 <= places; false if a is not of that kind or the
// result does not fit in room characters.
bool fcvt_exact(double a, int places, int *decpt, char *buf, std::size_t room) {
  ExactDigits digits;
  if (!digits.start(a)) return false;
  int point = digits.decpt();
  const long long kept = static_cast<long long>(point) + places;
  if (kept <= 0) {
    // The rounding unit 10^-places lies above the first digit: a rounds up to it only
    // when kept is 0 and a is above half of it.
    const char first = digits.next();
    const bool up = kept == 0 && (first > '5' || (first == '5' && digits.more()));
    const std::size_t count = up ? 1 : 1 + static_cast<std::size_t>(places);
    if (count > room) return false;
    std::memset(buf, '0', count);
    buf[0] = up ? '1' : '0';
    buf[count] = '\0';
    *decpt = up ? point + 1 : 1;
    return true;
  }
  auto count = static_cast<std::size_t>(kept);
  if (count > room) return false;
  digits.take(buf, count);
  if (digits.round_up(buf[count - 1]) && increment(buf, count)) {
    if (count + 1 > room) return false;
    buf[0] = '1';
    buf[count++] = '0';  // a new leading digit, so one more down to the same place
    ++point;
  }
  buf[count] = '\0';
  *decpt = point;
  return true;
}

// Infinity and NaN: "inf" or "nan", as much of it as fits.
int non_finite(double value, int *decpt, char *buf, std::size_t len) {
  const std::size_t n = std::min<std::size_t>(3, len - 1);
  std::memcpy(buf, std::isnan(value) ? "nan" : "inf", n);
  buf[n] = '\0';
  *decpt = 0;
  return n == 3 ? 0 : -1;
}

// Everything but the common case: zero, infinity and NaN, no digits, and results whose
// to_chars text does not fit in buf. Kept out of line so that the common case stays short.
[[gnu::noinline]] int ecvt_general(double value, std::size_t wanted, int *decpt, char *buf, std::size_t len) {
  if (!std::isfinite(value)) return non_finite(value, decpt, buf, len);
  const std::size_t room = len - 1;
  significant(std::fabs(value), std::min(wanted, room), decpt, buf, len);
  return wanted > room ? -1 : 0;
}

[[gnu::noinline]] int fcvt_general(double value, int ndigit, int *decpt, char *buf, std::size_t len) {
  if (!std::isfinite(value)) return non_finite(value, decpt, buf, len);
  const double a = std::fabs(value);
  Scratch text;
  const Digits d = a == 0 ? Digits{text, 0, 1} : rounded_at(a, ndigit, text);
  const long long total = static_cast<long long>(d.count == 0 ? 1 : d.decpt) + std::max(ndigit, 0);
  const std::size_t room = len - 1;
  if (static_cast<unsigned long long>(total) > room) {
    significant(a, room, decpt, buf, len);
    return -1;
  }
  emit(d, static_cast<std::size_t>(total), buf);
  *decpt = d.decpt;
  return 0;
}

}  // namespace

int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  *sign = std::signbit(value) ? 1 : 0;
  if (buf == nullptr || len == 0) {
    *decpt = 0;
    return -1;
  }
  const double a = std::fabs(value);
  const std::size_t wanted = ndigit > 0 ? static_cast<std::size_t>(ndigit) : 0;
  // The common cases: a nonzero finite value whose digits fit in buf, worked out by
  // integer arithmetic where that is exact, else by to_chars when its text fits.
  if (a > 0 && a <= DBL_MAX && wanted - 1 < len - 1) {
    if (ecvt_exact(a, wanted, decpt, buf)) return 0;
    if (wanted <= static_cast<std::size_t>(kMaxSignificant) && len >= wanted + kScientificExtra) {
      *decpt = write_scientific(a, ndigit, buf);
      buf[wanted] = '\0';
      return 0;
    }
  }
  return ecvt_general(value, wanted, decpt, buf, len);
}

int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  *sign = std::signbit(value) ? 1 : 0;
  if (buf == nullptr || len == 0) {
    *decpt = 0;
    return -1;
  }
  const double a = std::fabs(value);
  // The common cases: a nonzero finite value, places after the radix character, and
  // digits that fit in buf, worked out by integer arithmetic where that is exact, else by
  // to_chars when its text fits with its radix character (for whole numbers, with room
  // for the NUL); then so do the digits, and the zero form, one zero per place after a "0".
  if (a > 0 && a <= DBL_MAX && ndigit >= 0) {
    if (fcvt_exact(a, ndigit, decpt, buf, len - 1)) return 0;
    Digits d{};
    if (ndigit <= kMaxFraction && fixed(a, ndigit, buf, ndigit > 0 ? len : len - 1, d)) {
      emit(d, d.count == 0 ? 1 + static_cast<std::size_t>(ndigit) : d.count, buf);
      *decpt = d.decpt;
      return 0;
    }
  }
  return fcvt_general(value, ndigit, decpt, buf, len);
}

}  // namespace efgcvt
