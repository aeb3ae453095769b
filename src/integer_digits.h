// SPDX-License-Identifier: MIT
// The integer path: exact digits of values with a small binary exponent, one multiply each.
#ifndef EFGCVT_INTEGER_DIGITS_H
#define EFGCVT_INTEGER_DIGITS_H

#include <cstddef>
#include <cstdint>

namespace efgcvt {

// Whether the bits of a positive finite nonzero double are m * 2^q with -60 <= q <= 11,
// normal: the values this path takes.
inline bool integer_digits_apply(std::uint64_t bits) {
  const std::uint64_t biased = bits >> 52;  // q + 1075; below 1015 the difference wraps to a huge number
  return biased - (1075 - 60) <= 60 + 11;
}

// For the bits of a positive finite nonzero double; false when integer_digits_apply is
// false, or the fcvt result does not fit in room (buf then holds scratch).

// A whole number below 10^n, 1 <= n <= 19, is its own n significant digits, padded with
// zeros: no scaling and no rounding. false for any other value.
bool whole_ecvt(std::uint64_t bits, int n, int *decpt, char *buf);

// n significant digits, 1 <= n, into buf, which holds n + 1 bytes.
bool integer_ecvt(std::uint64_t bits, std::size_t n, int *decpt, char *buf);

// Rounded to places >= 0 after the radix character.
bool integer_fcvt(std::uint64_t bits, int places, int *decpt, char *buf, std::size_t room);

}  // namespace efgcvt

#endif  // EFGCVT_INTEGER_DIGITS_H
