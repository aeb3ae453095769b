// SPDX-License-Identifier: MIT
// The digit routines behind ecvt and fcvt; internal to the library, never exported.
#ifndef EFGCVT_CVT_R_H
#define EFGCVT_CVT_R_H

#include <cstddef>
#include <cstdint>

#include "path_counts.h"
#include "rounding.h"

namespace efgcvt {

// Both write at most len bytes into buf, NUL-terminated, and store *sign and *decpt. They
// return 0, or -1 when buf is null or len is 0 (nothing written, decpt 0) or the whole
// result needs more than len - 1 characters. Then ecvt gives len - 1 significant digits;
// fcvt gives what ecvt gives for len - 1 digits, or len - 1 zeros with decpt 1 when its
// result is zero and len is at least 2. At len 1 no zero fits, so a zero result too is
// ecvt's for no digits: "", with decpt the position of the value's own first digit
// (1 for a zero value). "inf" and "nan" are cut to len - 1 characters.

// ndigit significant digits of value, rounded half to even.
int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept;

// value rounded half to even to a multiple of 10^-ndigit, from its first significant digit.
int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept;

// ecvt and fcvt themselves: ecvt_r or fcvt_r into a 323-byte buffer of the routine's own, one
// for each, whose address they return. They take the value as bits_of reads it, once, in the
// fronts: a double passed on would be copied through the x87 unit on 32-bit x86, which raises
// invalid for a signalling NaN. Last, so that the fronts pass the other three where they came.
char *ecvt_result(int ndigit, int *decpt, int *sign, std::uint64_t bits) noexcept;
char *fcvt_result(int ndigit, int *decpt, int *sign, std::uint64_t bits) noexcept;

#if defined(EFGCVT_PATH_ENTRY)
// One digit path alone, for the tests' builds of the engine: what it makes of a finite
// nonzero value and a call of ecvt_r or fcvt_r with buf and len (at least 2), as the
// dispatch would ask it.
Outcome convert_with(Path path, Function function, double value, int ndigit, char *buf, std::size_t len, int *decpt);
#endif

}  // namespace efgcvt

#endif  // EFGCVT_CVT_R_H
