// SPDX-License-Identifier: MIT
// Integer logarithms and powers of ten and five in 64 bits, shared by every digit path.
#ifndef EFGCVT_LOGARITHMS_H
#define EFGCVT_LOGARITHMS_H

#include <cstdint>

namespace efgcvt {

// floor(log10(2^x)) and floor(log2(10^k)) in integer arithmetic, exact over the ranges
// below, which cover every binary exponent of a double (x = q + 52 with -1126 <= q <= 971)
// and every power of ten in the tables or made from them. tools/pow10_table.py reads these four constants
// and checks both estimates over them. The offsets keep the shifted numbers positive,
// where a right shift is a floor in every C++ version.
constexpr int kLog10Pow2Min = -1080;
constexpr int kLog10Pow2Max = 1030;
constexpr int kLog2Pow10Min = -330;
constexpr int kLog2Pow10Max = 512;

constexpr int floor_log10_pow2(int x) {
  return ((x * 78913 + (2048 << 18)) >> 18) - 2048;
}
constexpr int floor_log2_pow10(int k) {
  return ((k * 1741647 + (1100 << 19)) >> 19) - 1100;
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

// 5^0 .. 5^26, all below 2^61: the factor that takes a table's every 27th power of ten (or
// five) to any other.
struct Pow5u64 {
  std::uint64_t values[27];
};
constexpr Pow5u64 make_pow5u64() {
  Pow5u64 table{};
  std::uint64_t p = 1;
  for (std::uint64_t &value : table.values) {
    value = p;
    p *= 5;
  }
  return table;
}
inline constexpr Pow5u64 kPow5u64 = make_pow5u64();

// The number of decimal digits of r > 0 whose bit length is bits: from a bit length that is
// known early, the count need not wait for r's own bits to be counted.
inline int digit_count(std::uint64_t r, int bits) {
  // 1233 / 4096 is just above log10(2): t is floor(log10(r)) or one more.
  const int t = (bits * 1233) >> 12;
  return t + 1 - (r < kPow10u64[t] ? 1 : 0);
}

// The number of decimal digits of r > 0.
inline int digit_count(std::uint64_t r) {
  return digit_count(r, 64 - __builtin_clzll(r));
}

}  // namespace efgcvt

#endif  // EFGCVT_LOGARITHMS_H
