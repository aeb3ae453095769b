// SPDX-License-Identifier: MIT
// The digit routines behind ecvt and fcvt; internal to the library, never exported.
#ifndef EFGCVT_CVT_R_H
#define EFGCVT_CVT_R_H

#include <cstddef>

namespace efgcvt {

// Both write at most len bytes into buf, always NUL-terminated when len > 0, store *decpt
// and *sign, and return 0, or -1 when the full result did not fit (the string is then the
// value rounded to len - 1 significant digits) or buf is null or len is 0.

// ndigit significant digits of value, rounded half to even.
int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept;

// value rounded half to even to a multiple of 10^-ndigit, from its first significant digit.
int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept;

}  // namespace efgcvt

#endif  // EFGCVT_CVT_R_H
