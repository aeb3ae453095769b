// SPDX-License-Identifier: MIT
// Decimal digits of 64-bit integers, eight at a time in one word, no division per digit.
#ifndef EFGCVT_DIGIT_WRITER_H
#define EFGCVT_DIGIT_WRITER_H

#include <cstdint>
#include <cstring>

#include "logarithms.h"
#include "wide_arithmetic.h"

namespace efgcvt {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void store_pair(std::uint64_t pair, char *out) {
  std::memcpy(out, kDigitPairs + 2 * pair, 2);
}

// The two digits of pair < 100 as a number with the first in the lower byte, on either
// byte order, for building words of digits.
inline std::uint64_t pair_bits(std::uint64_t pair) {
  std::uint16_t bits;
  std::memcpy(&bits, kDigitPairs + 2 * pair, 2);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  bits = __builtin_bswap16(bits);
#endif
  return bits;
}

// Digits come from a fixed-point chain. For r < 10^(2p), 1 <= p <= 4, y = r * c with
// c = ceil(2^52 / 10^(2p-2)) holds r / 10^(2p-2) with 52 bits after the point: its
// integer part is the first pair, and each further pair is the integer part of the
// fraction times 100. For p = 4, c overshoots 2^52 / 10^6 by less than 0.63, so y
// overshoots r / 10^6 by less than 10^8 * 0.63 / 2^52 < 1.4e-8, which the three steps of
// 100 take to below 0.014 of the last pair: every integer part is exact, and so for
// p < 4, whose overshoot is smaller still (the tests check every r for p <= 3, and both
// ends of the range for p = 4; all 10^8 were checked when this was written). y < 2^59
// throughout. A short chain of multiplications, where dividing by 100 each time would
// take twice as long.
inline constexpr std::uint64_t kPairScale[4] = {std::uint64_t{1} << 52, 45035996273705, 450359962738, 4503599628};
constexpr std::uint64_t kPairFraction = (std::uint64_t{1} << 52) - 1;

// The pairs after the first of the chain y, at out.
template <int kPairs>
[[gnu::always_inline]] inline void write_pairs(std::uint64_t y, char *out) {
  if constexpr (kPairs > 0) {
    y = (y & kPairFraction) * 100;
    store_pair(y >> 52, out);
    write_pairs<kPairs - 1>(y, out + 2);
  }
}

// The count (1 to 8, even or odd) digits of r < 10^count at out, leading zeros included;
// nothing past them. An odd count starts with a single digit. Each count has its own
// straight-line code: a call site's count rarely changes, so the jump is predicted.
template <int kCount>
[[gnu::always_inline]] inline void write_group_of(std::uint32_t r, char *out) {
  constexpr int kPairs = (kCount + 1) / 2;
  const std::uint64_t y = r * kPairScale[kPairs - 1];
  if constexpr ((kCount & 1) != 0) {
    *out = static_cast<char>('0' + (y >> 52));
    write_pairs<kPairs - 1>(y, out + 1);
  } else {
    store_pair(y >> 52, out);
    write_pairs<kPairs - 1>(y, out + 2);
  }
}

[[gnu::always_inline]] inline void write_group(std::uint32_t r, int count, char *out) {
  switch (count) {
    case 1: return write_group_of<1>(r, out);
    case 2: return write_group_of<2>(r, out);
    case 3: return write_group_of<3>(r, out);
    case 4: return write_group_of<4>(r, out);
    case 5: return write_group_of<5>(r, out);
    case 6: return write_group_of<6>(r, out);
    case 7: return write_group_of<7>(r, out);
    default: return write_group_of<8>(r, out);
  }
}

// The eight digits of r < 10^8 as ASCII in one word, the first digit in the lowest byte.
inline std::uint64_t eight_digits(std::uint32_t r) {
  std::uint64_t y = r * kPairScale[3];
  const std::uint64_t first = pair_bits(y >> 52);
  y = (y & kPairFraction) * 100;
  const std::uint64_t second = pair_bits(y >> 52);
  y = (y & kPairFraction) * 100;
  const std::uint64_t third = pair_bits(y >> 52);
  y = (y & kPairFraction) * 100;
  return first | second << 16 | third << 32 | pair_bits(y >> 52) << 48;
}

// Stores a word so that its lowest byte comes first in memory, on either byte order.
inline void store_in_order(std::uint64_t word, char *out) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  std::memcpy(out, &word, sizeof word);
}

// r / 10^kPower, for write_digits's quotients. Where the processor has a 64 x 64 -> 128-bit
// product the compiler makes this division a multiplication by itself; a 32-bit one would
// call a library routine for it, so there the multiplication is written out. floor(r / 10^k)
// is floor(n / 5^k) for n = floor(r / 2^k) < 2^N, N = 64 - k, and that is floor(n * c / 2^(N+l))
// for every such n when 2^(N+l) <= c * 5^k <= 2^(N+l) + 2^l (T. Granlund and P. L. Montgomery,
// "Division by invariant integers using multiplication" (1994), theorem 4.2): here with l the
// bit length of 5^k and c = ceil(2^(N+l) / 5^k), so that N + l >= 64 and the quotient is the
// product's high word shifted.
namespace by_pow10 {

constexpr int bit_length(std::uint64_t x) {
  int bits = 0;
  for (; x != 0; x >>= 1) ++bits;
  return bits;
}

// floor(2^e / d) for e < 128, by long division one bit at a time; the quotient must fit 64 bits.
constexpr std::uint64_t power_of_two_over(int e, std::uint64_t d) {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = e; bit >= 0; --bit) {
    remainder = (remainder << 1) | (bit == e ? 1 : 0);
    const bool fits = remainder >= d;
    if (fits) remainder -= d;
    if (bit < 64) quotient |= static_cast<std::uint64_t>(fits) << bit;
  }
  return quotient;
}

struct Divisor {
  std::uint64_t five;  // 5^k
  int length;          // l
  std::uint64_t multiplier;
  int shift;  // N + l - 64, on the product's high word
};

constexpr Divisor divisor(int power) {
  const std::uint64_t five = kPow10u64[power] >> power;
  const int bits = 64 - power;  // N
  const int length = bit_length(five);
  return {five, length, power_of_two_over(bits + length, five) + 1, bits + length - 64};
}

// The condition of the theorem, in 128 bits: c * 5^k - 2^(N+l) lies in [0, 2^l].
constexpr bool exact(const Divisor &d) {
  const Uint128 product = multiply(d.multiplier, d.five);
  return d.shift > 0 && d.shift < 64 && product.hi == std::uint64_t{1} << d.shift &&
         product.lo <= std::uint64_t{1} << d.length;
}
}  // namespace by_pow10

// The multipliers and shifts for 10^1 to 10^19, computed once by the compiler, each checked
// against the theorem's condition (the static analyser then reads them as the constants they
// are).
struct PowerOfTenDivisors {
  std::uint64_t multiplier[20];
  unsigned char shift[20];
};

constexpr PowerOfTenDivisors make_power_of_ten_divisors() {
  PowerOfTenDivisors table{};  // k = 0 is the quotient r itself, chosen below
  for (int k = 1; k <= 19; ++k) {
    const by_pow10::Divisor d = by_pow10::divisor(k);
    table.multiplier[k] = d.multiplier;
    table.shift[k] = static_cast<unsigned char>(d.shift);
  }
  return table;
}

constexpr bool all_exact() {
  for (int k = 1; k <= 19; ++k) {
    if (!by_pow10::exact(by_pow10::divisor(k))) return false;
  }
  return true;
}
static_assert(all_exact(), "the multipliers give every quotient by 10^1 to 10^19 exactly");

// NOLINTNEXTLINE(bugprone-dynamic-static-initializers): constexpr, so never dynamic
inline constexpr PowerOfTenDivisors kPowerOfTenDivisors = make_power_of_ten_divisors();

template <int kPower>
[[gnu::always_inline]] inline std::uint64_t divide_by_pow10(std::uint64_t r) {
  static_assert(kPower >= 1 && kPower <= 19, "a power with a multiplier");
#if EFGCVT_NATIVE_UINT128
  return r / kPow10u64[kPower];
#else
  constexpr std::uint64_t kMultiplier = kPowerOfTenDivisors.multiplier[kPower];
  constexpr unsigned kShift = kPowerOfTenDivisors.shift[kPower];
  return multiply(r >> kPower, kMultiplier).hi >> kShift;
#endif
}

// r / 10^k for a k from 0 to 19 known only at run time, by the same multiplications: no
// hardware divide, and no library routine on a 32-bit processor.
inline std::uint64_t divide_by_pow10(std::uint64_t r, int k) {
  const std::uint64_t quotient = multiply(r >> k, kPowerOfTenDivisors.multiplier[k]).hi >> kPowerOfTenDivisors.shift[k];
  return k == 0 ? r : quotient;
}

// The count decimal digits of r < 10^count, 1 <= count <= 20, leading zeros included, at
// out; no NUL, and nothing past the last digit. Groups of eight, the first one partial.
[[gnu::always_inline]] inline void write_digits(std::uint64_t r, int count, char *out) {
  std::uint64_t head = r;  // the first, partial group
  int head_count = count;
  if (count > 16) {
    // Both quotients from r at once, rather than one from the other's remainder: the
    // groups' chains then start together.
    head = divide_by_pow10<16>(r);
    const std::uint64_t upper = divide_by_pow10<8>(r);
    write_group_of<8>(static_cast<std::uint32_t>(upper - head * 100000000), out + count - 16);
    write_group_of<8>(static_cast<std::uint32_t>(r - upper * 100000000), out + count - 8);
    head_count = count - 16;
  } else if (count > 8) {
    head = divide_by_pow10<8>(r);
    write_group_of<8>(static_cast<std::uint32_t>(r - head * 100000000), out + count - 8);
    head_count = count - 8;
  }
  write_group(static_cast<std::uint32_t>(head), head_count, out);
}

// write_digits as a call, for the paths that write many words of digits: one copy of its
// code rather than one at each place that writes, at the cost of a call per word.
[[gnu::noinline]] inline void write_digits_apart(std::uint64_t r, int count, char *out) {
  write_digits(r, count, out);
}

// The digits of r > 0 without leading zeros at out, and their count. Up to eight digits
// are one word stored whole, with zero bytes after them to out + 8, and no code chosen by
// the count, which varies from call to call for fcvt's digits of most data; longer ones,
// whose count is steadier (fcvt of prices, measurements), by write_digits.
inline int write_significant(std::uint64_t r, char *out) {
  const int count = digit_count(r);
  if (r < 100000000) {
    store_in_order(eight_digits(static_cast<std::uint32_t>(r)) >> (8 * (8 - count)), out);
  } else {
    write_digits(r, count, out);
  }
  return count;
}

}  // namespace efgcvt

#endif  // EFGCVT_DIGIT_WRITER_H
