// SPDX-License-Identifier: MIT
// Decimal digits of 64-bit integers by multiplications alone, up to sixteen at once.
#ifndef EFGCVT_DIGIT_WRITER_H
#define EFGCVT_DIGIT_WRITER_H

#include <cstdint>
#include <cstring>

#include "logarithms.h"
#include "wide_arithmetic.h"

// The sixteen-digit writer in vectors where every x86-64 processor has them; elsewhere, and in
// the tests' build of the portable forms, in words.
#if defined(__SSE2__) && defined(__x86_64__) && !defined(EFGCVT_PORTABLE_UINT128)
#include <emmintrin.h>
#define EFGCVT_DIGITS_IN_VECTORS 1
#else
#define EFGCVT_DIGITS_IN_VECTORS 0
#endif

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
  if constexpr (kCount == 1) {
    *out = static_cast<char>('0' + r);  // r is the digit, and below the pair: the chain only masked it again
  } else if constexpr (kCount == 2) {
    store_pair(r, out);
  } else if constexpr ((kCount & 1) != 0) {
    const std::uint64_t y = r * kPairScale[kPairs - 1];
    *out = static_cast<char>('0' + (y >> 52));
    write_pairs<kPairs - 1>(y, out + 1);
  } else {
    const std::uint64_t y = r * kPairScale[kPairs - 1];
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
// are), and half of each power, for rounding by it: read beside the multiplier rather than made
// from the power, 3 instructions fewer.
struct PowerOfTenDivisors {
  std::uint64_t multiplier[20];
  std::uint64_t half[20];
  unsigned char shift[20];
};

constexpr PowerOfTenDivisors make_power_of_ten_divisors() {
  PowerOfTenDivisors table{};  // k = 0 is the quotient r itself, chosen below
  for (int k = 1; k <= 19; ++k) {
    const by_pow10::Divisor d = by_pow10::divisor(k);
    table.multiplier[k] = d.multiplier;
    table.shift[k] = static_cast<unsigned char>(d.shift);
    table.half[k] = kPow10u64[k] / 2;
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

// floor(x * c / 2^shift) is floor(x / d) for every x below this bound, when c = ceil(2^shift / d):
// the product then exceeds x / d by x * e / (d * 2^shift), e = c * d - 2^shift, which stays below
// the 1 / d that separates x / d from the next integer (T. Granlund and P. L. Montgomery, as above).
constexpr std::uint64_t quotient_exact_below(std::uint64_t c, int shift, std::uint64_t d) {
  return (std::uint64_t{1} << shift) / (c * d - (std::uint64_t{1} << shift));
}

// The units of every pair p < 100 from the low half of p * 6554, as sixteen_digits takes them.
constexpr bool units_from_low_half() {
  for (std::uint32_t p = 0; p < 100; ++p) {
    if ((((p * 6554) & 0xffff) * 10) >> 16 != p % 10) return false;
  }
  return true;
}

// Sixteen digits, the first in the lowest byte: a vector where there are vectors, else two
// words in memory order (see store_in_order).
#if EFGCVT_DIGITS_IN_VECTORS
using SixteenDigits = __m128i;
#else
struct SixteenDigits {
  std::uint64_t first;
  std::uint64_t last;
};
#endif

// The digits of upper < 10^8 and then of lower < 10^8, leading zeros included.
inline SixteenDigits sixteen_digits(std::uint64_t upper, std::uint64_t lower) {
#if EFGCVT_DIGITS_IN_VECTORS
  // Both halves at once, one in each 64-bit lane, split three times by multiplications: each
  // half into two quarters below 10^4 (32-bit lanes), each quarter into two pairs below 100
  // (16-bit lanes), each pair into two digits (bytes), the first part always in the lower
  // lane, which is the earlier in memory. Every step is exact over its lanes' range. A pair's
  // units come from the low half of the same product as its tens, not from tens * 10: for
  // p = 10t + u < 100, p * 6554 = 65536t + 6554u + 4t, whose low half times 10 over 2^16 is
  // u + (4u + 40t) / 65536, so u: 2 instructions fewer, and no wait for the tens.
  static_assert(quotient_exact_below(3518437209, 45, 10000) >= 100000000, "halves into quarters");
  static_assert(quotient_exact_below(5243, 19, 100) >= 10000, "quarters into pairs");
  static_assert(quotient_exact_below(6554, 16, 10) >= 100, "pairs into digits");
  static_assert(units_from_low_half(), "and their units");
  const __m128i halves = _mm_set_epi64x(static_cast<long long>(lower), static_cast<long long>(upper));
  const __m128i quarter_high = _mm_srli_epi64(_mm_mul_epu32(halves, _mm_set1_epi64x(3518437209)), 45);
  const __m128i quarter_low = _mm_sub_epi64(halves, _mm_mul_epu32(quarter_high, _mm_set1_epi64x(10000)));
  const __m128i quarters = _mm_or_si128(quarter_high, _mm_slli_epi64(quarter_low, 32));
  const __m128i pair_high = _mm_srli_epi16(_mm_mulhi_epu16(quarters, _mm_set1_epi32(5243)), 3);
  const __m128i pair_low = _mm_sub_epi16(quarters, _mm_mullo_epi16(pair_high, _mm_set1_epi32(100)));
  const __m128i pairs = _mm_or_si128(pair_high, _mm_slli_epi32(pair_low, 16));
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));
  const __m128i units = _mm_mulhi_epu16(_mm_mullo_epi16(pairs, _mm_set1_epi16(6554)), _mm_set1_epi16(10));
  return _mm_or_si128(_mm_or_si128(tens, _mm_slli_epi16(units, 8)), _mm_set1_epi8('0'));
#else
  return {eight_digits(static_cast<std::uint32_t>(upper)), eight_digits(static_cast<std::uint32_t>(lower))};
#endif
}

inline std::uint64_t first_eight(const SixteenDigits &digits) {
#if EFGCVT_DIGITS_IN_VECTORS
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits));
#else
  return digits.first;
#endif
}

inline std::uint64_t last_eight(const SixteenDigits &digits) {
#if EFGCVT_DIGITS_IN_VECTORS
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(digits, digits)));
#else
  return digits.last;
#endif
}

inline void store_sixteen(const SixteenDigits &digits, char *out) {
#if EFGCVT_DIGITS_IN_VECTORS
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), digits);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
#else
  store_in_order(digits.first, out);
  store_in_order(digits.last, out + 8);
#endif
}

// The sixteen digits of r < 10^16, leading zeros included.
[[gnu::always_inline]] inline SixteenDigits sixteen_digits_of(std::uint64_t r) {
  const std::uint64_t upper = divide_by_pow10<8>(r);
  return sixteen_digits(upper, r - upper * 100000000);
}

// r >= 10^16 as its head, r / 10^16 (1 to 4 digits), and the sixteen digits after it. The
// quotients by 10^16 and 10^8 both come from r, so that neither waits for the other.
struct HeadAndSixteen {
  std::uint64_t head;
  SixteenDigits sixteen;
};

[[gnu::always_inline]] inline HeadAndSixteen split_sixteen(std::uint64_t r) {
  const std::uint64_t head = divide_by_pow10<16>(r);
  const std::uint64_t upper = divide_by_pow10<8>(r);
  return {head, sixteen_digits(upper - head * 100000000, r - upper * 100000000)};
}

// The count decimal digits of r < 10^count, 1 <= count <= 20, leading zeros included, at
// out; no NUL, and nothing past the last digit.
[[gnu::always_inline]] inline void write_digits(std::uint64_t r, int count, char *out) {
  if (count > 16) {
    const HeadAndSixteen split = split_sixteen(r);
    store_sixteen(split.sixteen, out + count - 16);
    write_group(static_cast<std::uint32_t>(split.head), count - 16, out);
  } else if (count > 8) {
    // All sixteen with their leading zeros, the first 16 - count dropped: the first word
    // shifted, and the last word stored where it ends the digits, over the first one's tail.
    // No code is chosen by the count.
    const SixteenDigits digits = sixteen_digits_of(r);
    const auto drop = static_cast<unsigned>(8 * (16 - count));  // bits, 0 to 56
    const std::uint64_t last = last_eight(digits);
    store_in_order(first_eight(digits) >> drop | (last << 1) << (63 - drop), out);
    store_in_order(last, out + count - 8);
  } else {
    write_group(static_cast<std::uint32_t>(r), count, out);
  }
}

// write_digits at the start of a path's buffer, which has room past out + 16: the same
// digits, and bytes past them to out + 16 may be overwritten. Nine to sixteen digits are
// then one vector, shifted whole (a 128-bit shift by 8 to 56 bits, built from the lanes'
// 64-bit shifts) and stored once, with no move of the digits to general registers.
[[gnu::always_inline]] inline void write_digits_with_room(std::uint64_t r, int count, char *out) {
#if EFGCVT_DIGITS_IN_VECTORS
  if (count > 8 && count <= 16) {
    const __m128i digits = sixteen_digits_of(r);
    const int drop = 8 * (16 - count);  // bits; a lane shifted by 64 becomes 0
    const __m128i down = _mm_srl_epi64(digits, _mm_cvtsi32_si128(drop));
    const __m128i across = _mm_srli_si128(_mm_sll_epi64(digits, _mm_cvtsi32_si128(64 - drop)), 8);
    store_sixteen(_mm_or_si128(down, across), out);
    return;
  }
#endif
  write_digits(r, count, out);
}

// 10^(16 - count) for count from 0 to 16, at index count, for the vector's writes below: read so,
// the factor takes no arithmetic on the count (2 instructions fewer).
struct ToSixteenDigits {
  std::uint64_t factor[17];
};
constexpr ToSixteenDigits make_to_sixteen_digits() {
  ToSixteenDigits table{};
  for (int count = 0; count <= 16; ++count) table.factor[count] = kPow10u64[16 - count];
  return table;
}
inline constexpr ToSixteenDigits kToSixteenDigits = make_to_sixteen_digits();

#if EFGCVT_DIGITS_IN_VECTORS
// The count digits of r < 10^count, 1 <= count <= 16, as the first of the sixteen of
// r * 10^(16 - count), stored whole: '0's follow them to out + 16.
[[gnu::always_inline]] inline void write_first_of_sixteen(std::uint64_t r, int count, char *out) {
  store_sixteen(sixteen_digits_of(r * kToSixteenDigits.factor[count]), out);
}
#endif

// write_digits_with_room for a count known long before r, as ecvt's is: nine to sixteen digits
// are those of r * 10^(16 - count), made and stored whole, which is fewer instructions than
// the shift. (Where the count comes from r itself, as write_significant's does, the product
// waits for it, and the shift, which does not, is faster.)
[[gnu::always_inline]] inline void write_count_with_room(std::uint64_t r, int count, char *out) {
#if EFGCVT_DIGITS_IN_VECTORS
  if (count > 8 && count <= 16) {
    write_first_of_sixteen(r, count, out);
    return;
  }
#endif
  write_digits(r, count, out);
}

// The count digits of r, 17 <= count <= 20, with its head written with no code chosen by the
// count: four digits with leading zeros, those before the count's dropped, in one word whose
// tail the sixteen then overwrite. (The head is below 1845, as r < 2^64, and
// (head * 5243) >> 19 is head / 100 below 43690, as for the vector's pairs.)
[[gnu::always_inline]] inline void write_seventeen_to_twenty(std::uint64_t r, int count, char *out) {
  const HeadAndSixteen split = split_sixteen(r);
  const std::uint64_t hundreds = (split.head * 5243) >> 19;
  const std::uint64_t four = pair_bits(hundreds) | pair_bits(split.head - hundreds * 100) << 16;
  store_in_order(four >> (8 * (20 - count)), out);
  store_sixteen(split.sixteen, out + count - 16);
}

// write_count_with_room for a count known early that varies from call to call, as fcvt's does
// with the value's magnitude. With vectors, 1 to 16 digits are the same code, the sixteen digits
// of r * 10^(16 - count): a choice of code by the count would go either way where data spans many
// powers of ten (fcvt(x, 2) of 1e-6 to 1e15 mispredicted 0.4 times a call between the word below
// and the vector); results of up to eight digits of a steady count pay for it, the vector's chain
// being longer than the word's. Without vectors, up to eight digits are one word stored whole, with zero bytes after
// them to out + 8, and 9 to 16 as write_count_with_room writes them. 17 to 19 with the head's word.
[[gnu::always_inline]] inline void write_varying_count_with_room(std::uint64_t r, int count, char *out) {
  if (count > 16) {
    write_seventeen_to_twenty(r, count, out);
#if EFGCVT_DIGITS_IN_VECTORS
  } else {
    write_first_of_sixteen(r, count, out);
#else
  } else if (count > 8) {
    write_count_with_room(r, count, out);
  } else {
    store_in_order(eight_digits(static_cast<std::uint32_t>(r)) >> (8 * (8 - count)), out);
#endif
  }
}

// write_digits as a call, for the paths that write many words of digits: one copy of its
// code rather than one at each place that writes, at the cost of a call per word. Their
// counts vary (an expansion's head, its last word).
[[gnu::noinline]] inline void write_digits_apart(std::uint64_t r, int count, char *out) {
  if (count <= 16) return write_digits(r, count, out);
  write_seventeen_to_twenty(r, count, out);
}

// The nineteen digits of a word r < 10^19, leading zeros included, at out, inline: the words
// after an expansion's head, which a long result writes one after another.
[[gnu::always_inline]] inline void write_nineteen(std::uint64_t r, char *out) {
  write_seventeen_to_twenty(r, 19, out);
}

// The digits of r > 0 without leading zeros at out, and their count. Up to eight digits
// are one word stored whole, with zero bytes after them to out + 8, and no code chosen by
// the count, which varies from call to call for fcvt's digits of most data; longer ones,
// whose count is steadier (fcvt of prices, measurements), by write_digits_with_room: out
// is a path's buffer. Inline, for the scaled path's fcvt, where a call costs the short band
// a tenth of its instructions.
[[gnu::always_inline]] inline int write_significant(std::uint64_t r, char *out) {
  const int count = digit_count(r);
  if (r < 100000000) {
    store_in_order(eight_digits(static_cast<std::uint32_t>(r)) >> (8 * (8 - count)), out);
  } else {
    write_digits_with_room(r, count, out);
  }
  return count;
}

// write_significant as a call, for the integer path's two writes: one copy of its code.
[[gnu::noinline]] inline int write_significant_apart(std::uint64_t r, char *out) {
  return write_significant(r, out);
}

}  // namespace efgcvt

#endif  // EFGCVT_DIGIT_WRITER_H
