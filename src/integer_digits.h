// SPDX-License-Identifier: MIT
// The integer path's short fcvt: up to 38 places of m * 2^q, -60 <= q <= 11, as two numbers.
#ifndef EFGCVT_INTEGER_DIGITS_H
#define EFGCVT_INTEGER_DIGITS_H

#include <cstdint>

#include "digit_writer.h"
#include "logarithms.h"
#include "paths.h"
#include "rounding.h"
#include "wide_arithmetic.h"

namespace efgcvt {

// fcvt of such a value to 0 to 38 places: its integer part, and one product of its fraction
// (held over 2^64: at most 60 bits) by 10^p, p the first 19 places or fewer, whose high word
// is those places' digits and whose low word, exactly, what follows them over 2^64; past 19
// places, a second product of that low word gives the rest the same way. Rounded as
// numbers, so that the digits are written once, each part by its own writer: the integer
// part, whose length varies from value to value, without a branch on it up to eight digits.
[[gnu::always_inline]] inline Outcome integer_fcvt(const Value &v, const Request &request, char *buf, int *decpt) {
  const int places = request.ndigit;
  const int first_places = places < kBlockDigits ? places : kBlockDigits;
  const int second_places = places - first_places;
  const int below = v.q < 0 ? -v.q : 0;  // the fraction's bits
  std::uint64_t whole = v.q < 0 ? v.m >> below : v.m << v.q;
  const std::uint64_t fraction = below == 0 ? 0 : v.m << (64 - below);
  Uint128 product = multiply(fraction, kPow10u64[first_places]);
  std::uint64_t first = product.hi;  // below 10^first_places
  std::uint64_t second = 0;          // below 10^second_places
  if (second_places > 0) {
    product = multiply(product.lo, kPow10u64[second_places]);
    second = product.hi;
  }
  const Tail tail = exact_tail(product.lo);
  // The rounding, in the last number kept, and its carry through the ones before it (0.996
  // to 2 places: "100", the carry in the integer part).
  if (second_places > 0) {
    second += rounds_up(tail, second);
    if (second == kPow10u64[second_places]) {
      second = 0;
      ++first;
    }
  } else if (first_places > 0) {
    first += rounds_up(tail, first);
  } else {
    whole += rounds_up(tail, whole);  // no fraction when whole is near 2^64 (q >= 0)
  }
  if (first == kPow10u64[first_places] && first_places > 0) {
    first = 0;
    ++whole;
  }
  int count = 0;
  if (whole != 0) {
    count = write_significant_apart(whole, buf);
    if (first_places > 0) write_digits(first, first_places, buf + count);
    *decpt = count;
    count += first_places;
  } else {
    // Below 1: the places' digits without their leading zeros. None is left at most at 19
    // places, since a value of the range is at least 2^-8.
    if (first == 0) return zero_form(request, buf, decpt);
    count = write_significant_apart(first, buf);
    *decpt = count - first_places;
  }
  if (second_places > 0) write_digits_apart(second, second_places, buf + count);
  const std::size_t size = static_cast<std::size_t>(count) + static_cast<std::size_t>(second_places);
  if (size > request.room) return Outcome::too_long;
  buf[size] = '\0';
  return Outcome::done;
}

}  // namespace efgcvt

#endif  // EFGCVT_INTEGER_DIGITS_H
