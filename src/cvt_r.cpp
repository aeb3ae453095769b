// SPDX-License-Identifier: MIT
// ecvt_r and fcvt_r: sort out the special values and send each call down its digit path.
//
// Paths, fastest first: scaled_digits (up to 18 digits of any double from one product, and
// up to 40 for ecvt from one wider product), integer_digits (exact digits of m * 2^q,
// -60 <= q <= 11, at any length) and exact_digits (everything, from the whole expansion).
// A path that cannot answer hands the call to the next.
#include "cvt_r.h"

#include <algorithm>
#include <cstring>

#include "digits.h"
#include "exact_digits.h"
#include "integer_digits.h"
#include "path_counts.h"
#include "scaled_digits.h"

namespace efgcvt {

#if defined(EFGCVT_COUNT_PATHS)
unsigned long long path_counts[static_cast<int>(Path::count)];
#endif

namespace {

// Positive finite nonzero: the bits, sign clear, of a subnormal or normal double.
inline bool finite_nonzero(std::uint64_t magnitude) {
  return magnitude - 1 < kInfinityBits - 1;
}

// Infinity and NaN: "inf" or "nan", as much of it as fits.
int non_finite(std::uint64_t magnitude, int *decpt, char *buf, std::size_t len) {
  took(Path::special);
  const std::size_t n = std::min<std::size_t>(3, len - 1);
  std::memcpy(buf, magnitude > kInfinityBits ? "nan" : "inf", n);
  buf[n] = '\0';
  *decpt = 0;
  return n == 3 ? 0 : -1;
}

void zeros(std::size_t n, int *decpt, char *buf) {
  took(Path::special);
  std::memset(buf, '0', n);
  buf[n] = '\0';
  *decpt = 1;
}

// n >= 1 significant digits of a positive finite nonzero value by the exact paths.
void exact_significant(std::uint64_t magnitude, std::size_t n, int *decpt, char *buf) {
  if (integer_digits_apply(magnitude) && integer_ecvt(magnitude, n, decpt, buf)) {
    took(Path::integer);
    return;
  }
  took(Path::exact);
  exact_ecvt(magnitude, n, decpt, buf);
}

// Everything but digits that fit: zero, infinity and NaN, no digits, and too many.
[[gnu::noinline]] int ecvt_rest(std::uint64_t magnitude, std::size_t wanted, int *decpt, char *buf, std::size_t len) {
  if (magnitude >= kInfinityBits) return non_finite(magnitude, decpt, buf, len);
  const std::size_t n = std::min(wanted, len - 1);
  const int status = wanted > n ? -1 : 0;
  if (magnitude == 0) {
    zeros(n, decpt, buf);
  } else if (n == 0) {
    took(Path::special);
    buf[0] = '\0';
    if (scaled_decpt(magnitude, decpt) != Scaled::done) *decpt = exact_decpt(magnitude);
  } else if (n <= static_cast<std::size_t>(kScaledMaxDigits) &&
             scaled_ecvt(magnitude, static_cast<int>(n), decpt, buf) == Scaled::done) {
    took(Path::scaled);
  } else {
    exact_significant(magnitude, n, decpt, buf);
  }
  return status;
}

}  // namespace

int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  const std::uint64_t bits = bits_of(value);
  *sign = static_cast<int>(bits >> 63);
  if (buf == nullptr || len == 0) {
    took(Path::special);
    *decpt = 0;
    return -1;
  }
  const std::uint64_t magnitude = bits & ~kSignBit;
  const std::size_t wanted = ndigit > 0 ? static_cast<std::size_t>(ndigit) : 0;
  // The common case: a nonzero finite value whose digits fit in buf.
  if (finite_nonzero(magnitude) && wanted - 1 < len - 1) {
    if (wanted <= static_cast<std::size_t>(kScaledMaxDigits)) {
      if (whole_ecvt(magnitude, ndigit, decpt, buf)) {
        took(Path::integer);
        return 0;
      }
      if (scaled_ecvt(magnitude, ndigit, decpt, buf) == Scaled::done) {
        took(Path::scaled);
        return 0;
      }
      took(Path::undecided);
    } else if (wanted <= static_cast<std::size_t>(kWideMaxDigits) && !integer_digits_apply(magnitude)) {
      // The integer path is as fast at these lengths, and exact: it goes first where it applies.
      if (wide_ecvt(magnitude, ndigit, decpt, buf) == Scaled::done) {
        took(Path::wide);
        return 0;
      }
      took(Path::undecided);
    }
    exact_significant(magnitude, wanted, decpt, buf);
    return 0;
  }
  return ecvt_rest(magnitude, wanted, decpt, buf, len);
}

int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  const std::uint64_t bits = bits_of(value);
  *sign = static_cast<int>(bits >> 63);
  if (buf == nullptr || len == 0) {
    took(Path::special);
    *decpt = 0;
    return -1;
  }
  const std::uint64_t magnitude = bits & ~kSignBit;
  const std::size_t room = len - 1;
  if (finite_nonzero(magnitude)) {
    const Scaled scaled = scaled_fcvt(magnitude, ndigit, decpt, buf, room);
    if (scaled == Scaled::done) {
      took(Path::scaled);
      return 0;
    }
    if (scaled == Scaled::undecided) took(Path::undecided);
    if (ndigit >= 0 && integer_digits_apply(magnitude) && integer_fcvt(magnitude, ndigit, decpt, buf, room)) {
      took(Path::integer);
      return 0;
    }
    took(Path::exact);
    return exact_fcvt(magnitude, ndigit, decpt, buf, len);
  }
  if (magnitude != 0) return non_finite(magnitude, decpt, buf, len);
  // Zero: "0" and a zero for each place, or as many zeros as fit.
  const std::size_t size = ndigit > 0 ? 1 + static_cast<std::size_t>(ndigit) : 1;
  zeros(std::min(size, room), decpt, buf);
  return size > room ? -1 : 0;
}

}  // namespace efgcvt
