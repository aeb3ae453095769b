// SPDX-License-Identifier: MIT
// What every digit path shares: a double read as bits, and small digit-string helpers.
#ifndef EFGCVT_DIGITS_H
#define EFGCVT_DIGITS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace efgcvt {

// Values are told apart by their bits, never by floating-point comparisons: those raise
// the invalid flag on a NaN (and trap, where that trap is on), and see subnormals as zero
// where the caller runs with denormals-are-zero.
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7ff} << 52;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;

inline std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double from_bits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A positive finite nonzero value (its bits, sign clear) as m * 2^q with 2^52 <= m < 2^53;
// subnormals are shifted up to that form too.
struct Binary {
  std::uint64_t m;
  int q;
};

inline Binary normalized(std::uint64_t bits) {
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & kFractionMask;
  if (biased != 0) return {fraction | (std::uint64_t{1} << 52), biased - 1075};
  const int shift = __builtin_clzll(fraction) - 11;
  return {fraction << shift, -1074 - shift};
}

// 10^0 .. 10^19, all of which fit in 64 bits.
inline constexpr std::uint64_t kPow10u64[20] = {1ULL,
                                                10ULL,
                                                100ULL,
                                                1000ULL,
                                                10000ULL,
                                                100000ULL,
                                                1000000ULL,
                                                10000000ULL,
                                                100000000ULL,
                                                1000000000ULL,
                                                10000000000ULL,
                                                100000000000ULL,
                                                1000000000000ULL,
                                                10000000000000ULL,
                                                100000000000000ULL,
                                                1000000000000000ULL,
                                                10000000000000000ULL,
                                                100000000000000000ULL,
                                                1000000000000000000ULL,
                                                10000000000000000000ULL};

// The number of decimal digits of r > 0.
inline int digit_count(std::uint64_t r) {
  // 1233 / 4096 is just above log10(2): t is floor(log10(r)) or one more.
  const int t = ((64 - __builtin_clzll(r)) * 1233) >> 12;
  return t + 1 - (r < kPow10u64[t] ? 1 : 0);
}

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void write_pair(std::uint32_t pair, char *out) {
  std::memcpy(out, kDigitPairs + std::size_t{2} * pair, 2);
}

// The count (at most 8) digits of r < 10^count at out, from the last.
inline void write_small(std::uint32_t r, int count, char *out) {
  char *end = out + count;
  for (; count >= 2; count -= 2) {
    const std::uint32_t pair = r / 100;
    end -= 2;
    write_pair(r - pair * 100, end);
    r = pair;
  }
  if (count == 1) *--end = static_cast<char>('0' + r);
}

// More than eight digits, eight at a time.
void write_long_digits(std::uint64_t r, int count, char *out);

// The count decimal digits of r, leading zeros included, at out; no NUL. Short ones,
// the most common, inline.
inline void write_digits(std::uint64_t r, int count, char *out) {
  if (count <= 8) {
    write_small(static_cast<std::uint32_t>(r), count, out);
  } else {
    write_long_digits(r, count, out);
  }
}

// Adds one unit in the last of count digits; true when that carried out of the first.
bool increment(char *digits, std::size_t count);

}  // namespace efgcvt

#endif  // EFGCVT_DIGITS_H
