// SPDX-License-Identifier: MIT
// Exact ecvt_r and fcvt_r on top of std::to_chars, which rounds the exact binary value.
#include "cvt_r.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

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

// A positive value's digits: [first, first + count) then implied zeros, with the radix
// point decpt places after first. count 0 stands for zero.
struct Digits {
  const char *first;
  std::size_t count;
  int decpt;
};

int parse_exponent(const char *p, const char *end) {
  const bool negative = *p == '-';
  int exponent = 0;
  for (++p; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  return negative ? -exponent : exponent;
}

// n significant digits of positive finite a, 1 <= n <= kMaxSignificant.
Digits scientific(double a, int n, Scratch &text) {
  const char *end = std::to_chars(text, text + kScratchSize, a, std::chars_format::scientific, n - 1).ptr;
  // "d.ddde+XX" or "de+XX": move the first digit onto the radix character so that the
  // digits run on without a gap.
  char *first = text;
  if (n > 1) {
    text[1] = text[0];
    first = text + 1;
  }
  const auto count = static_cast<std::size_t>(n);
  return {first, count, parse_exponent(first + count + 1, end) + 1};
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

// Positive finite a rounded to a multiple of 10^-places, 0 <= places <= kMaxFraction.
Digits fixed(double a, int places, Scratch &text) {
  char *end = std::to_chars(text, text + kScratchSize, a, std::chars_format::fixed, places).ptr;
  if (text[0] == '0') {  // "0" or "0.000ddd"
    const char *first = places > 0 ? text + 2 : text + 1;
    int decpt = 0;
    while (first < end && *first == '0') {
      ++first;
      --decpt;
    }
    return {first, static_cast<std::size_t>(end - first), decpt};
  }
  const auto integer_digits =
      static_cast<std::size_t>(end - text) - (places > 0 ? static_cast<std::size_t>(places) + 1 : 0);
  char *first = text;
  if (places > 0) {  // close the gap left by the radix character
    std::memmove(text + 1, text, integer_digits);
    first = text + 1;
  }
  return {first, static_cast<std::size_t>(end - first), static_cast<int>(integer_digits)};
}

// Positive finite a rounded to a multiple of 10^-places, for any places.
Digits rounded_at(double a, int places, Scratch &text) {
  if (places >= 0) return fixed(a, std::min(places, kMaxFraction), text);
  const int decpt = exact_decpt(a, text);
  const long long kept = static_cast<long long>(decpt) + places;
  if (kept > 0) return scientific(a, static_cast<int>(kept), text);
  if (kept == 0) {
    // The rounding unit is 10^decpt, just above the first digit: a rounds up to it only
    // when above half of it, since zero is the even neighbour of a tie.
    const Digits d = scientific(a, kMaxSignificant, text);
    const bool above_half = d.first[0] > '5' || (d.first[0] == '5' && std::any_of(d.first + 1, d.first + d.count,
                                                                                  [](char c) { return c != '0'; }));
    if (above_half) {
      text[0] = '1';
      return {text, 1, decpt + 1};
    }
  }
  return {text, 0, 1};
}

// The digits, then zeros up to total characters, then NUL; total <= room of the buffer.
void emit(const Digits &d, std::size_t total, char *buf) {
  std::memcpy(buf, d.first, d.count);
  std::memset(buf + d.count, '0', total - d.count);
  buf[total] = '\0';
}

// n significant digits of a (positive or zero, finite) into buf, which holds n + 1 bytes.
void significant(double a, std::size_t n, int *decpt, char *buf) {
  if (a == 0) {
    emit({buf, 0, 1}, n, buf);
    *decpt = 1;
    return;
  }
  Scratch text;
  if (n == 0) {
    buf[0] = '\0';
    *decpt = exact_decpt(a, text);
    return;
  }
  const Digits d = scientific(a, static_cast<int>(std::min<std::size_t>(n, kMaxSignificant)), text);
  emit(d, n, buf);
  *decpt = d.decpt;
}

// Infinity and NaN: "inf" or "nan", as much of it as fits.
int non_finite(double value, int *decpt, char *buf, std::size_t len) {
  const std::size_t n = std::min<std::size_t>(3, len - 1);
  std::memcpy(buf, std::isnan(value) ? "nan" : "inf", n);
  buf[n] = '\0';
  *decpt = 0;
  return n == 3 ? 0 : -1;
}

}  // namespace

int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  *sign = std::signbit(value) ? 1 : 0;
  if (buf == nullptr || len == 0) {
    *decpt = 0;
    return -1;
  }
  if (!std::isfinite(value)) return non_finite(value, decpt, buf, len);
  const std::size_t room = len - 1;
  const std::size_t wanted = ndigit > 0 ? static_cast<std::size_t>(ndigit) : 0;
  significant(std::fabs(value), std::min(wanted, room), decpt, buf);
  return wanted > room ? -1 : 0;
}

int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  *sign = std::signbit(value) ? 1 : 0;
  if (buf == nullptr || len == 0) {
    *decpt = 0;
    return -1;
  }
  if (!std::isfinite(value)) return non_finite(value, decpt, buf, len);
  const double a = std::fabs(value);
  Scratch text;
  Digits d = a == 0 ? Digits{text, 0, 1} : rounded_at(a, ndigit, text);
  if (d.count == 0) d.decpt = 1;  // zero is written as "0", then one zero per place
  const long long places = std::max(ndigit, 0);
  const long long total = (d.count == 0 ? 1 : d.decpt) + places;
  const std::size_t room = len - 1;
  if (static_cast<unsigned long long>(total) > room) {
    significant(a, room, decpt, buf);
    return -1;
  }
  emit(d, static_cast<std::size_t>(total), buf);
  *decpt = d.decpt;
  return 0;
}

}  // namespace efgcvt
