// SPDX-License-Identifier: MIT
// The integer path: exact digits of values with a small binary exponent, one multiply each.
#ifndef EFGCVT_INTEGER_DIGITS_H
#define EFGCVT_INTEGER_DIGITS_H

#include <cstddef>
#include <cstdint>

namespace efgcvt {

// For the bits of a positive finite nonzero double; false when the value is not m * 2^q
// with -60 <= q <= 11, or the fcvt result does not fit in room (buf then holds scratch).

// n significant digits, 1 <= n, into buf, which holds n + 1 bytes.
bool integer_ecvt(std::uint64_t bits, std::size_t n, int *decpt, char *buf);

// Rounded to places >= 0 after the radix character.
bool integer_fcvt(std::uint64_t bits, int places, int *decpt, char *buf, std::size_t room);

}  // namespace efgcvt

#endif  // EFGCVT_INTEGER_DIGITS_H
