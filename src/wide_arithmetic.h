// SPDX-License-Identifier: MIT
// Two-word arithmetic: the 64 x 64 -> 128-bit product (native where the compiler has a
// 128-bit integer), sums, and division by 10^19 through its reciprocal.
#ifndef EFGCVT_WIDE_ARITHMETIC_H
#define EFGCVT_WIDE_ARITHMETIC_H

#include <cstdint>

#include "logarithms.h"

// EFGCVT_PORTABLE_UINT128 forces the form in 32-bit halves, so that tests can run it on
// compilers that have the native one.
#if defined(__SIZEOF_INT128__) && !defined(EFGCVT_PORTABLE_UINT128)
#define EFGCVT_NATIVE_UINT128 1
#else
#define EFGCVT_NATIVE_UINT128 0
#endif

namespace efgcvt {

struct Uint128 {
  std::uint64_t hi;
  std::uint64_t lo;
};

constexpr Uint128 multiply(std::uint64_t a, std::uint64_t b) {
#if EFGCVT_NATIVE_UINT128
  __extension__ using native = unsigned __int128;
  const native product = static_cast<native>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  constexpr std::uint64_t kLow = 0xffffffff;
  const std::uint64_t a_lo = a & kLow;
  const std::uint64_t a_hi = a >> 32;
  const std::uint64_t b_lo = b & kLow;
  const std::uint64_t b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo;
  const std::uint64_t hi_lo = a_hi * b_lo;
  const std::uint64_t lo_hi = a_lo * b_hi;
  const std::uint64_t hi_hi = a_hi * b_hi;
  // The middle column is at most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: it cannot overflow.
  const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & kLow) + lo_hi;
  return {hi_hi + (hi_lo >> 32) + (middle >> 32), (middle << 32) | (lo_lo & kLow)};
#endif
}

// Decimal digits travel in words of 19: 10^19 is the largest power of ten below 2^64.
constexpr std::uint64_t kBlock = kPow10u64[19];
constexpr int kBlockDigits = 19;

// floor((2^128 - 1) / d) - 2^64 for d >= 2^63, by long division one bit at a time.
constexpr std::uint64_t reciprocal(std::uint64_t d) {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const bool overflow = (remainder >> 63) != 0;
    remainder = (remainder << 1) | 1;
    const bool fits = overflow || remainder >= d;
    if (fits) remainder -= d;
    if (bit < 64) quotient |= static_cast<std::uint64_t>(fits) << bit;
  }
  return quotient;
}

constexpr std::uint64_t kBlockReciprocal = reciprocal(kBlock);

struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// (high * 2^64 + low) / 10^19 for high < 10^19, by a multiplication with the reciprocal
// instead of a hardware divide: N. Möller and T. Granlund, "Improved division by invariant
// integers" (2011), algorithm 4. 10^19 >= 2^63 is already normalised, as it requires.
constexpr QuotientRemainder divide_by_block(std::uint64_t high, std::uint64_t low) {
  const Uint128 estimate = multiply(kBlockReciprocal, high);
  const std::uint64_t q0 = estimate.lo + low;
  std::uint64_t q1 = estimate.hi + high + (q0 < low ? 1 : 0) + 1;
  std::uint64_t r = low - q1 * kBlock;
  // The first correction goes either way about as often: masks, not a branch. The second is rare.
  const std::uint64_t over = 0 - static_cast<std::uint64_t>(r > q0 ? 1 : 0);
  q1 += over;
  r += over & kBlock;
  if (r >= kBlock) {
    ++q1;
    r -= kBlock;
  }
  return {q1, r};
}

// remainder + carry for remainder < 10^19 and carry < 10^19 + 2^54 + 2, a sum below
// 2 * 10^19 + 2^54 + 2 that may pass 2^64: as blocks of 10^19 (at most 2) and what is
// left. Without a branch: whether the sum passes a block varies from column to column, and
// a branch on it mispredicts.
constexpr QuotientRemainder add_below_two_blocks(std::uint64_t remainder, std::uint64_t carry) {
  // The true sum is 2^64 more when the word sum wraps: it is then at least 2^64 > 10^19 (and
  // the word sum below 10^19), and at least 2 * 10^19 when the word sum reaches
  // 2 * 10^19 - 2^64.
  constexpr std::uint64_t kTwoBlocksPastWord = kBlock - (0 - kBlock);  // 2 * 10^19 - 2^64
  const std::uint64_t sum = remainder + carry;
  const std::uint64_t wrapped = sum < remainder ? 1 : 0;
  const std::uint64_t blocks = (wrapped | static_cast<std::uint64_t>(sum >= kBlock)) +
                               (wrapped & static_cast<std::uint64_t>(sum >= kTwoBlocksPastWord));
  return {blocks, sum - blocks * kBlock};
}

// The low 64 bits of (high:low) >> shift, 0 <= shift < 64: one double shift. On x86-64 it is
// written as that instruction, which shifts by 0 as well: g++ makes the 128-bit shift three
// shifts, a test and a conditional move even when told that the shift is below 64. Run time
// only, for the scaled path's product.
inline std::uint64_t shift_right(std::uint64_t high, std::uint64_t low, unsigned shift) {
#if defined(__x86_64__) && EFGCVT_NATIVE_UINT128
  __asm__("shrdq %%cl, %1, %0" : "+r"(low) : "r"(high), "c"(shift) : "cc");
  return low;
#elif EFGCVT_NATIVE_UINT128
  __extension__ using native = unsigned __int128;
  if (shift >= 64) __builtin_unreachable();
  return static_cast<std::uint64_t>(((static_cast<native>(high) << 64) | low) >> shift);
#else
  return ((high << 1) << (63 - shift)) | (low >> shift);
#endif
}

// a + b for 128-bit a and 64-bit b.
constexpr Uint128 add(Uint128 a, std::uint64_t b) {
  const std::uint64_t lo = a.lo + b;
  return {a.hi + (lo < b ? 1 : 0), lo};
}

constexpr Uint128 add(Uint128 a, Uint128 b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < b.lo ? 1 : 0), lo};
}

// a * b + c * d, for operands whose sum the caller knows to be below 2^128. In the native
// type where there is one: the two-word struct that multiply returns makes g++ pass the sum
// through the stack.
constexpr Uint128 sum_of_products(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
#if EFGCVT_NATIVE_UINT128
  __extension__ using native = unsigned __int128;
  const native sum = static_cast<native>(a) * b + static_cast<native>(c) * d;
  return {static_cast<std::uint64_t>(sum >> 64), static_cast<std::uint64_t>(sum)};
#else
  return add(multiply(a, b), multiply(c, d));
#endif
}

// A number of many words times one factor, a word at a time from the bottom: each call of
// next gives the product's next word, and carry what is left above them. The carry is held in
// the native 128-bit type where there is one, which the compiler keeps in a register pair (a
// two-word struct carried from step to step may go through the stack).
class WordProducts {
 public:
  explicit constexpr WordProducts(std::uint64_t factor) : factor_(factor) {}
  // With carry added to the first product.
  constexpr WordProducts(std::uint64_t factor, std::uint64_t carry) : factor_(factor) {
#if EFGCVT_NATIVE_UINT128
    carry_ = static_cast<Native>(carry) << 64;
#else
    carry_.hi = carry;
#endif
  }

  constexpr std::uint64_t next(std::uint64_t word) {
#if EFGCVT_NATIVE_UINT128
    carry_ = static_cast<Native>(word) * factor_ + (carry_ >> 64);
    return static_cast<std::uint64_t>(carry_);
#else
    carry_ = add(multiply(word, factor_), carry_.hi);
    return carry_.lo;
#endif
  }

  [[nodiscard]] constexpr std::uint64_t carry() const {
#if EFGCVT_NATIVE_UINT128
    return static_cast<std::uint64_t>(carry_ >> 64);
#else
    return carry_.hi;
#endif
  }

 private:
  std::uint64_t factor_;
#if EFGCVT_NATIVE_UINT128
  __extension__ using Native = unsigned __int128;
  Native carry_ = 0;
#else
  Uint128 carry_{0, 0};
#endif
};

// The count words at words (least significant first) times factor, in place; returns the
// word that carries out of the top.
constexpr std::uint64_t multiply_words(std::uint64_t *words, int count, std::uint64_t factor) {
  WordProducts products(factor);
  for (int i = 0; i < count; ++i) words[i] = products.next(words[i]);
  return products.carry();
}

// The same, two words a step, for the exact path's passes over a fraction of up to 18 words: the
// loop's own instructions halved, which makes clang's code faster and g++'s no slower. (Not in the
// widest forms, whose counts the compilers know to be at most 10: there g++ -O3 peeled it into
// slower code.)
constexpr std::uint64_t multiply_words_in_pairs(std::uint64_t *words, int count, std::uint64_t factor) {
  WordProducts products(factor);
  int i = 0;
  if ((count & 1) != 0) words[i++] = products.next(words[0]);
  for (; i < count; i += 2) {
    words[i] = products.next(words[i]);
    words[i + 1] = products.next(words[i + 1]);
  }
  return products.carry();
}

}  // namespace efgcvt

#endif  // EFGCVT_WIDE_ARITHMETIC_H
