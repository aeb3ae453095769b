// SPDX-License-Identifier: MIT
// The integer path: exact digits of m * 2^q, -60 <= q <= 11; fcvt of up to 19 places inline.
#ifndef EFGCVT_INTEGER_DIGITS_H
#define EFGCVT_INTEGER_DIGITS_H

#include <cstdint>

#include "digit_writer.h"
#include "logarithms.h"
#include "paths.h"
#include "rounding.h"
#include "wide_arithmetic.h"

namespace efgcvt {

// fcvt of such a value to 0 to 19 places: its integer part, and one product of its fraction
// (held over 2^64: at most 60 bits) by 10^places, whose high word is the places' digits and
// whose low word, exactly, what follows them over 2^64. Rounded as numbers, so that the
// digits are written once, each part by its own writer: the integer part, whose length
// varies from value to value, without a branch on it up to eight digits.
[[gnu::always_inline]] inline Outcome integer_fcvt(const Value &v, const Request &request, char *buf, int *decpt) {
  const int places = request.ndigit;
  const int below = v.q < 0 ? -v.q : 0;  // the fraction's bits
  std::uint64_t whole = v.q < 0 ? v.m >> below : v.m << v.q;
  const std::uint64_t fraction = below == 0 ? 0 : v.m << (64 - below);
  const Uint128 product = multiply(fraction, kPow10u64[places]);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  const auto tail = static_cast<Tail>((product.lo >> 63) * 2 - (product.lo == kHalf ? 1 : 0));
  std::uint64_t digits = product.hi;  // below 10^places
  if (places == 0) {
    whole += rounds_up(tail, whole);  // no fraction when whole is near 2^64 (q >= 0)
  } else {
    digits += rounds_up(tail, digits);
    if (digits == kPow10u64[places]) {  // 0.996 to 2 places: "100", the carry in the integer part
      digits = 0;
      ++whole;
    }
  }
  if (whole == 0) {  // below 1: the places' digits without their leading zeros
    if (digits == 0) return zero_form(request, buf, decpt);
    const int count = write_significant(digits, buf);
    if (static_cast<std::size_t>(count) > request.room) return Outcome::too_long;
    buf[count] = '\0';
    *decpt = count - places;
    return Outcome::done;
  }
  const int count = write_significant(whole, buf);
  const auto size = static_cast<std::size_t>(count + places);
  if (size > request.room) return Outcome::too_long;
  if (places > 0) write_digits(digits, places, buf + count);
  buf[size] = '\0';
  *decpt = count;
  return Outcome::done;
}

[[gnu::always_inline]] inline Outcome integer_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  if (!integer_path_takes(v)) return Outcome::declined;
  if (request.function == Function::fcvt && request.ndigit >= 0 && request.ndigit <= kBlockDigits) {
    return integer_fcvt(v, request, buf, decpt);
  }
  return integer_expansion_digits(v, request, buf, decpt);
}

}  // namespace efgcvt

#endif  // EFGCVT_INTEGER_DIGITS_H
