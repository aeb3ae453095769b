// SPDX-License-Identifier: MIT
// The tie test and the longer product that settle a value which a scaled form left undecided.
#include "near_half.h"

#include "long_power.h"
#include "paths.h"
#include "range_check.h"
#include "wide_arithmetic.h"
#include "wide_digits.h"

namespace efgcvt {

// s runs from fcvt's least places at the narrow form, kPow10Min, to ecvt's longest form's digits
// less one less the least floor(log10 v), and the long table makes every power between.
static_assert(kPow10LongStep * kPow10LongMin <= kPow10Min &&
                  kPow10LongStep * (kPow10LongMax + 1) > kWidestMaxDigits - 1 - scaled::kMinEstimate,
              "a power for every retry");

namespace {

// Whether 5^t divides m, with no division (which some processors make a library call): dividing
// a multiple of 5 by it exactly is multiplying by 5's inverse modulo 2^64, and that product is at
// most (2^64 - 1) / 5 just where 5 divides. m < 2^53 < 5^23 stops the loop within 23 steps.
bool divisible_by_pow5(std::uint64_t m, int t) {
  constexpr std::uint64_t kInverseOfFive = 0xcccccccccccccccdULL;
  static_assert(kInverseOfFive * 5 == 1, "5's inverse modulo 2^64");
  for (; t > 0; --t) {
    m *= kInverseOfFive;
    if (m > ~std::uint64_t{0} / 5) return false;
  }
  return true;
}

// 2R = m 5^s 2^(q + s + 1) is an odd integer just where m has exactly -(q + s + 1) factors of
// two and, for s < 0, 5^-s divides m.
bool is_tie(std::uint64_t m, int q, int s) {
  const int twos = q + s + 1;
  if (twos > 0 || __builtin_ctzll(m) != -twos) return false;
  return s >= 0 || divisible_by_pow5(m, -s);
}

// Word `top` of m * power, top >= 1: no word above it is needed, and each below carries into it,
// so only the power's words up to that one are made. The first two come before the loop, which
// near_half_words leaves one or two more steps: a loop from the first word, g++ -O2 kept as one.
using wide_form::exponent_of;
using wide_form::word_of;

template <class Power>
std::uint64_t product_word(std::uint64_t m, Power &power, int words, int top) {
  WordProducts product(m);
  (void)product.next(word_of(power, 0));
  std::uint64_t word = product.next(word_of(power, 1));
  for (int i = 2; i <= top; ++i) word = i < words ? product.next(word_of(power, i)) : product.carry();
  return word;
}

// R's half bit is the bit just below the point of m * power. With m * power in
// [2^(64 words + 51), 2^(64 words + 53)) and 10^-1 <= R < 2^(64 words - 79), the point lies 130
// to 64 words + 56 bits up: the half bit's word is the product's top one at most, and one of the
// two or three below it where words is near_half_words(n) and R at least 10^(n - 1).
template <class Power>
Tail tail_from_power(std::uint64_t m, int q, Power &&power, int words) {
  const int half_bit = -(q + exponent_of(power)) - 1;
  EFGCVT_HOLDS(half_bit >= 128 && half_bit / 64 <= words);
  const std::uint64_t word = product_word(m, power, words, half_bit / 64);
  return ((word >> (half_bit % 64)) & 1) != 0 ? Tail::above_half : Tail::below_half;
}

}  // namespace

Tail tail_near_half(std::uint64_t m, int q, int s, int words) {
  if (is_tie(m, q, s)) return Tail::half;
  // Three words from the 192-bit table, one rounding and no products; more from every 27th power.
  if (words <= 3 && s >= kPow10WideMin && s <= kPow10Max) return tail_from_power(m, q, wide_form::wide_power_192(s), 3);
  return tail_from_power(m, q, LongPower(s, words), words);
}

}  // namespace efgcvt
