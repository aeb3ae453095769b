// SPDX-License-Identifier: MIT
// Exact digits at any length: std::to_chars' correctly rounded text, reshaped for ecvt and fcvt.
#include "exact_digits.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "digits.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace efgcvt {
namespace {

// to_chars reads a subnormal as zero where the caller runs with denormals-are-zero. So
// for subnormals it runs in the default floating-point environment, and the caller's,
// flags included, comes back after. Normal values need no such care: to_chars computes
// their digits in integers, raising no flag and heeding no rounding mode, as the tests
// of every environment check.
class DefaultFloatingPoint {
 public:
#if defined(__x86_64__) || defined(_M_X64)
  // On x86-64 doubles live in SSE registers, all set by MXCSR: 0x1f80 masks every
  // exception, rounds to nearest and clears denormals-are-zero and flush-to-zero.
  DefaultFloatingPoint() : saved_(_mm_getcsr()) {
    _mm_setcsr(0x1f80);
  }
  ~DefaultFloatingPoint() {
    _mm_setcsr(saved_);
  }

 private:
  unsigned saved_;
#else
  // Elsewhere: no traps and round to nearest; a flush-to-zero mode, where a processor
  // has one, is not reachable through <cfenv>.
  DefaultFloatingPoint() {
    (void)std::feholdexcept(&saved_);
    (void)std::fesetround(FE_TONEAREST);
  }
  ~DefaultFloatingPoint() {
    (void)std::fesetenv(&saved_);
  }

 private:
  std::fenv_t saved_;
#endif

 public:
  DefaultFloatingPoint(const DefaultFloatingPoint &) = delete;
  DefaultFloatingPoint &operator=(const DefaultFloatingPoint &) = delete;
  DefaultFloatingPoint(DefaultFloatingPoint &&) = delete;
  DefaultFloatingPoint &operator=(DefaultFloatingPoint &&) = delete;
};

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
int write_scientific(double a, int n, char *out) {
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

int exact_decpt_of(double a, Scratch &text) {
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
bool fixed(double a, int places, char *out, std::size_t size, Digits &d) {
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
  const int decpt = exact_decpt_of(a, text);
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

// n significant digits of positive finite a into buf, which holds len > n bytes.
void significant(double a, std::size_t n, int *decpt, char *buf, std::size_t len) {
  if (n == 0) {
    Scratch text;
    buf[0] = '\0';
    *decpt = exact_decpt_of(a, text);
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

// fcvt's digits of positive finite a: 0, or -1 with the finest place that fits.
int fcvt_digits(double a, int places, int *decpt, char *buf, std::size_t len) {
  // The common case: to_chars' text fits in buf with its radix character (for whole
  // numbers, with room for the NUL); then so do the digits, and the zero form.
  Digits d{};
  if (places >= 0 && places <= kMaxFraction && fixed(a, places, buf, places > 0 ? len : len - 1, d)) {
    emit(d, d.count == 0 ? 1 + static_cast<std::size_t>(places) : d.count, buf);
    *decpt = d.decpt;
    return 0;
  }
  Scratch text;
  d = rounded_at(a, places, text);
  const long long total = static_cast<long long>(d.count == 0 ? 1 : d.decpt) + std::max(places, 0);
  const std::size_t room = len - 1;
  if (static_cast<unsigned long long>(total) <= room) {
    emit(d, static_cast<std::size_t>(total), buf);
    *decpt = d.decpt;
    return 0;
  }
  // Too long: round at the finest place whose result fits. A result that rounds to zero
  // rounds to zero at every coarser place too, and its zero form fills the buffer with
  // room zeros (at room - 1 places); any other takes room significant digits.
  if (d.count == 0 && room > 0) {
    emit({buf, 0, 1}, room, buf);
    *decpt = 1;
    return -1;
  }
  significant(a, room, decpt, buf, len);
  return -1;
}

// Runs work on the value, in the default floating-point environment when it is subnormal.
template <typename Work>
auto with_subnormal_care(std::uint64_t bits, Work work) {
  if ((bits >> 52) != 0) return work(from_bits(bits));
  const DefaultFloatingPoint environment;
  return work(from_bits(bits));
}

}  // namespace

void exact_ecvt(std::uint64_t bits, std::size_t n, int *decpt, char *buf, std::size_t len) {
  // The common case, kept short: a normal value whose to_chars text fits in buf.
  if ((bits >> 52) != 0 && n <= static_cast<std::size_t>(kMaxSignificant) && len - n >= kScientificExtra) {
    *decpt = write_scientific(from_bits(bits), static_cast<int>(n), buf);
    buf[n] = '\0';
    return;
  }
  with_subnormal_care(bits, [&](double a) { significant(a, n, decpt, buf, len); });
}

int exact_decpt(std::uint64_t bits) {
  return with_subnormal_care(bits, [](double a) {
    Scratch text;
    return exact_decpt_of(a, text);
  });
}

int exact_fcvt(std::uint64_t bits, int places, int *decpt, char *buf, std::size_t len) {
  return with_subnormal_care(bits, [&](double a) { return fcvt_digits(a, places, decpt, buf, len); });
}

}  // namespace efgcvt
