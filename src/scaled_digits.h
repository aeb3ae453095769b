// SPDX-License-Identifier: MIT
// The scaled path: up to 18 digits of any finite double from one 64 x 128-bit product, and up
// to 40 from one 64 x 192-bit product.
#ifndef EFGCVT_SCALED_DIGITS_H
#define EFGCVT_SCALED_DIGITS_H

#include <cstddef>
#include <cstdint>

namespace efgcvt {

enum class Scaled {
  done,       // digits, NUL and *decpt written
  undecided,  // the value lies too close to a rounding boundary: ask an exact path
  declined,   // more digits than this path makes, or more than fit: ask another path
};

constexpr int kScaledMaxDigits = 18;
constexpr int kWideMaxDigits = 40;

// For the bits of a positive finite nonzero double. Each writes into buf only when done,
// but for wide_ecvt, which may leave digits there when it hands on.

// n significant digits, 1 <= n <= kScaledMaxDigits, rounded half to even; buf holds n + 1.
Scaled scaled_ecvt(std::uint64_t bits, int n, int *decpt, char *buf);

// n significant digits, kScaledMaxDigits < n <= kWideMaxDigits, rounded half to even;
// buf holds n + 1.
Scaled wide_ecvt(std::uint64_t bits, int n, int *decpt, char *buf);

// Rounded half to even to places after the radix character, as fcvt gives it; declined
// when the value is too large for this path at that place (the result could pass 18
// digits) or the result takes more than room characters.
Scaled scaled_fcvt(std::uint64_t bits, int places, int *decpt, char *buf, std::size_t room);

// The radix position of the exact value, as ecvt with no digits reports it.
Scaled scaled_decpt(std::uint64_t bits, int *decpt);

// floor(log10(2^x)) for -1080 <= x <= 1030, and floor(log2(10^k)) for -311 <= k <= 343,
// both checked over those ranges by tools/pow10_table.py. The offsets keep the shifted
// numbers positive, where a right shift is a floor in every C++ version.
constexpr int floor_log10_pow2(int x) {
  return ((x * 78913 + (2048 << 18)) >> 18) - 2048;
}
constexpr int floor_log2_pow10(int k) {
  return ((k * 1741647 + (1100 << 19)) >> 19) - 1100;
}

}  // namespace efgcvt

#endif  // EFGCVT_SCALED_DIGITS_H
