// SPDX-License-Identifier: MIT
// The wide scaled forms: n digits from one product of m by a 192-, 320- or 384-bit power (19 to 110 digits).
#ifndef EFGCVT_WIDE_DIGITS_H
#define EFGCVT_WIDE_DIGITS_H

#include <cstddef>
#include <cstdint>

#include "paths.h"

namespace efgcvt {
namespace wide_form {

using scaled::kHalf;
using scaled::kMaxEstimate;
using scaled::kMinEstimate;
using scaled::tail_of;

// Array sizes of a form of w words.
constexpr std::size_t size_of(int words) {
  return static_cast<std::size_t>(words);
}

// A wide form of w words holds 10^k to 64 w bits, rounded up, and m times it is formed
// exactly.
template <int kWords>
struct WidePower {
  std::uint64_t words[size_of(kWords)];  // least significant first; the top bit of the top word is set
  int exponent;                          // the power is words * 2^exponent
};

// 192 bits for every k: the narrow table's 128 bits and the low word of the same power
// rounded up to 192 bits, whose top 128 bits are the narrow entry or one less. One
// rounding: the power exceeds 10^k by a factor below 1 + 2^-191.
inline WidePower<3> wide_power_192(int k) {
  const Pow10Entry &c = kPow10[k - kPow10Min];
  const std::uint64_t low = kPow10Low[k - kPow10Min];
  const std::uint64_t less = low != 0 ? 1 : 0;
  return {{low, c.lo - less, c.hi - (c.lo < less ? 1 : 0)}, floor_log2_pow10(k) - 191};
}

// 320 bits for every k: the 192-bit power's three words, less 1 where the two more words of
// the same power rounded up to 320 bits are not both 0, and those two words. One rounding:
// the power exceeds 10^k by a factor below 1 + 2^-319.
inline WidePower<5> wide_power_320(int k) {
  const WidePower<3> top = wide_power_192(k);
  const Pow10Entry &low = kPow10WiderLow[k - kPow10Min];
  const std::uint64_t less = (low.hi | low.lo) != 0 ? 1 : 0;
  const std::uint64_t w2 = top.words[0] - less;
  const std::uint64_t borrow2 = top.words[0] < less ? 1 : 0;
  const std::uint64_t w3 = top.words[1] - borrow2;
  const std::uint64_t borrow3 = top.words[1] < borrow2 ? 1 : 0;
  return {{low.lo, low.hi, w2, w3, top.words[2] - borrow3}, top.exponent - 128};
}

// 384 bits for every k: the 320-bit power's five words, less 1 where the one more word of the
// same power rounded up to 384 bits is not 0, and that word. One rounding: the power exceeds
// 10^k by a factor below 1 + 2^-383.
inline WidePower<6> wide_power_384(int k) {
  const WidePower<5> top = wide_power_320(k);
  const std::uint64_t low = kPow10WidestLow[k - kPow10Min];
  WidePower<6> power{{low}, top.exponent - 64};
  std::uint64_t borrow = low != 0 ? 1 : 0;
  for (int i = 0; i < 5; ++i) {
    power.words[i + 1] = top.words[i] - borrow;
    borrow = top.words[i] < borrow ? 1 : 0;
  }
  return power;
}

template <int kWords>
WidePower<kWords> wide_power(int k) {
  if constexpr (kWords == 3) {
    return wide_power_192(k);
  } else if constexpr (kWords == 5) {
    return wide_power_320(k);
  } else {
    static_assert(kWords == 6, "a table for each form");
    return wide_power_384(k);
  }
}

// Both forms scale by 10^k, k = 18 - d, for the exact d = floor(log10(v)): X = v * 10^k lies
// in [10^18, 10^19), so that Y's integer part holds 19 digits, as many as a word does, the
// first of the n. (The exact d costs a table load before the power's, repaid by a head of
// one length, whose counts no branch or jump mispredicts: ecvt of 19 to 40 digits measured 5
// to 20% faster, 51 to 80 about 2% fewer instructions; and 19 digits take no step, 38 one.)
constexpr int kHeadDigits = 19;
static_assert(kPow10Min <= 18 - (kMaxEstimate + 1) && kPow10Max >= 18 - kMinEstimate,
              "every k = 18 - d has its 192 and 320 bits");

// Each form's digits and bound. Its n digits round X_j = X * 10^j, j = n - 19, and X < 10^19,
// so X_j < 10^n. Multiplying Y's exact fraction by 10^j keeps the relative error, so
// Y_j - X_j < 10^n times the power's factor, which is the margin in the top word of the
// form's fraction:
//   top < 2^63:           F < 1/2, below half;
//   top >= 2^63 + margin: F >= 1/2 + the bound, so X_j > I + 1/2, above half;
//   in between:           undecided.
// Every tie that a form meets has an exact power (a tie at n digits has k <= 1.44 n + 1
// and 5^k below 2^(64 w)), so Y_j = X_j there and a tie lands on 2^63 exactly.
template <int kWords>
struct WideForm;

// 192 bits: n <= 50, 10^50 < 2^167, so Y_j - X_j < 2^167 * 2^-191 = 2^-24, 2^40 in the top
// word. The band is needed from 38 digits on: there tools/near_ties.py finds non-ties within
// the bound, and with a band of one unit the near-tie fixtures get wrong digits. At fewer
// digits the bound is smaller (10^n * 2^-191, below 2^-64 to 38 digits): one band for every
// length is wider than each needs, margin, kept so that the check is one constant. It costs
// only time, and little: a value lands in it about once in 2^24.
template <>
struct WideForm<3> {
  [[maybe_unused]] static constexpr int kMinDigits = kScaledMaxDigits + 1;  // ecvt
  [[maybe_unused]] static constexpr int kMaxDigits = kWideMaxDigits;
  static constexpr int kMinReach = kScaledMaxReach + 1;  // fcvt: d + ndigit
  static constexpr int kMaxReach = kWideMaxReach;
  static constexpr std::uint64_t kMargin = std::uint64_t{1} << 40;
};

// 320 bits: 51 <= n <= 80, 10^80 < 2^266, so Y_j - X_j < 2^266 * 2^-319 = 2^-53, 2^11 in the
// top word. The band is needed at 76 to 80 digits, where tools/near_ties.py finds non-ties
// within the bound (1,715 binades at 80 digits), and with a band of one unit the near-tie
// fixtures get wrong digits. Below 76 digits no non-tie comes within it: margin.
template <>
struct WideForm<5> {
  [[maybe_unused]] static constexpr int kMinDigits = kWideMaxDigits + 1;
  [[maybe_unused]] static constexpr int kMaxDigits = kWiderMaxDigits;
  static constexpr int kMinReach = kWideMaxReach + 1;
  static constexpr int kMaxReach = kWiderMaxReach;
  static constexpr std::uint64_t kMargin = std::uint64_t{1} << 11;
};

// 384 bits: 81 <= n <= 110, 10^110 < 2^366, so Y_j - X_j < 2^366 * 2^-383 = 2^-17, 2^47 in the
// top word. The band is needed at 97 to 110 digits, where tools/near_ties.py finds non-ties
// within the bound (3,140 binades at 110 digits), and with a band of one unit the near-tie
// fixtures get wrong digits. Below 97 digits no non-tie comes within it: margin. A value lands
// in it about once in 2^17 calls, which costs an exact path's time, no more. (Past 110 digits
// the bound grows tenfold a digit, to 2^-14 at 111 and 2^-1 at 115: the exact path takes over.)
template <>
struct WideForm<6> {
  [[maybe_unused]] static constexpr int kMinDigits = kWiderMaxDigits + 1;
  [[maybe_unused]] static constexpr int kMaxDigits = kWidestMaxDigits;
  static constexpr int kMinReach = kWiderMaxReach + 1;
  static constexpr int kMaxReach = kWidestMaxReach;
  static constexpr std::uint64_t kMargin = std::uint64_t{1} << 47;
};

template <int kWords>
[[gnu::always_inline]] inline Outcome wide_form_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  using Form = WideForm<kWords>;
  if (request.function == Function::ecvt) {
    EFGCVT_HOLDS(request.ndigit >= Form::kMinDigits && request.ndigit <= Form::kMaxDigits);
  } else {
    const long long reach = estimated_log10(v) + static_cast<long long>(request.ndigit);  // as the dispatch
    if (reach < Form::kMinReach || reach > Form::kMaxReach) return Outcome::declined;
  }
  // Y = v * 10^(18 - d), exactly m times the power.
  const int d = scaled::exact_log10(v);
  const WidePower<kWords> c = wide_power<kWords>(kHeadDigits - 1 - d);
  // Y = m * c / 2^point_in_product, for the product m * c in [2^(64 w + 51), 2^(64 w + 53)).
  // With Y in [2^59, 2^64) (X in [10^18, 10^19)), point_in_product = log2(m * c / Y) lies in
  // [64 w - 12, 64 w - 7]: below bit 64 w, so the 64 w bits under the point reach past the
  // product's bit 0, and a zero word below the product supplies those low bits. The fraction
  // taken there is therefore Y's whole fraction, not a cut one, and so is each product of it
  // with 10^step below: Y_j has no error beyond that of the power.
  const int point_in_product = -(v.q + c.exponent);
  EFGCVT_HOLDS(point_in_product >= 64 * kWords - 12 && point_in_product <= 64 * kWords - 7);
  // With the zero word below, the point lies 64 bits higher, in product word w - 1 at bit 52
  // to 57: the integer part is the 64 bits from there, and the fraction's words are those from
  // the same bit of each word below, all by the same shift, which is never 0. Each is formed
  // as the product's words come, in registers.
  const auto shift = static_cast<unsigned>(point_in_product + 64 - 64 * kWords);
  EFGCVT_HOLDS(shift >= 52 && shift <= 57);
  std::uint64_t fraction[size_of(kWords)];
  std::uint64_t below = 0;  // the zero word, then each word of the product in turn
  WordProducts product(v.m);
  for (int i = 0; i < kWords; ++i) {
    const std::uint64_t word = product.next(c.words[i]);
    fraction[i] = (below >> shift) | (word << (64 - shift));
    below = word;
  }
  const std::uint64_t integer = (below >> shift) | (product.carry() << (64 - shift));
  // Y's integer part reaches 10^19 only for an X a hair below it, within the form's bound:
  // the exact path says how such a value rounds.
  if (integer >= kPow10u64[kHeadDigits]) return Outcome::undecided;
  const int radix_position = d + 1;
  // fcvt's digits through its place, radix_position + ndigit, within the form's digits (so
  // at least the head's), by the reach that it takes.
  const int n = request.function == Function::ecvt ? request.ndigit : radix_position + request.ndigit;
  EFGCVT_HOLDS(n >= kHeadDigits && n <= Form::kMaxDigits);
  if (static_cast<std::size_t>(n) + zeros_after(request) > request.room) return Outcome::too_long;
  if (n == kHeadDigits) {
    // The head alone: rounded as a number, by the one rule, and written once; a carry out of
    // it (rare) is left to the rounding step below, with no passes, which writes the new first
    // digit.
    const std::uint64_t top = fraction[kWords - 1];
    if (top - kHalf < Form::kMargin) return Outcome::undecided;
    const std::uint64_t rounded = integer + rounds_up(tail_of(top), integer);
    if (rounded < kPow10u64[kHeadDigits]) {
      write_nineteen(rounded, buf);
      return complete(request, buf, kHeadDigits, radix_position, decpt);
    }
  }
  // The digits after the head, 19 a pass and the rest in the last: each pass's digits carry
  // out of the fraction times 10^step. All the passes first and the writes after, so that no
  // call between passes pushes the fraction's words out of registers.
  constexpr int kMaxPasses = (Form::kMaxDigits - kHeadDigits + kBlockDigits - 1) / kBlockDigits;
  const int passes = (n - kHeadDigits + kBlockDigits - 1) / kBlockDigits;
  const int last_step = n - kHeadDigits - (passes - 1) * kBlockDigits;  // 1 to 19 when there are passes
  std::uint64_t digit_words[size_of(kMaxPasses)];
  for (int pass = 0; pass < passes; ++pass) {
    const int step = pass + 1 < passes ? kBlockDigits : last_step;
    digit_words[pass] = multiply_words(fraction, kWords, kPow10u64[step]);
  }
  write_nineteen(integer, buf);
  char *out = buf + kHeadDigits;
  for (int pass = 0; pass + 1 < passes; ++pass, out += kBlockDigits) write_nineteen(digit_words[pass], out);
  if (passes > 0) write_digits_apart(digit_words[passes - 1], last_step, out);
  const std::uint64_t top = fraction[kWords - 1];
  if (top - kHalf < Form::kMargin) return Outcome::undecided;
  return finish(request, buf, static_cast<std::size_t>(n), tail_of(top), radix_position, decpt);
}

}  // namespace wide_form

// The 192-bit form, inline: the dispatch's first try for ecvt of 19 to 50 digits, which
// otherwise pays a call, a frame and its arguments in memory.
[[gnu::always_inline]] inline Outcome wide_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  return wide_form::wide_form_digits<3>(v, request, buf, decpt);
}

}  // namespace efgcvt

#endif  // EFGCVT_WIDE_DIGITS_H
