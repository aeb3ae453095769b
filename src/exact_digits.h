// SPDX-License-Identifier: MIT
// The exact path: digits of any double at any length, from its whole decimal expansion.
#ifndef EFGCVT_EXACT_DIGITS_H
#define EFGCVT_EXACT_DIGITS_H

#include <cstddef>
#include <cstdint>

namespace efgcvt {

// For the bits of a positive finite nonzero double.

// n >= 1 significant digits into buf, which holds n + 1 bytes; past the 767 that a
// double can have, zeros.
void exact_ecvt(std::uint64_t bits, std::size_t n, int *decpt, char *buf);

// The radix position of the exact value (123.456 -> 3, 0.01 -> -1).
int exact_decpt(std::uint64_t bits);

// fcvt's digits into buf of len >= 1 bytes; returns 0, or -1 when they do not fit, with
// the value rounded instead at the finest place whose result fits.
int exact_fcvt(std::uint64_t bits, int places, int *decpt, char *buf, std::size_t len);

}  // namespace efgcvt

#endif  // EFGCVT_EXACT_DIGITS_H
