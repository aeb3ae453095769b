// SPDX-License-Identifier: MIT
// The wide scaled forms: n digits from one product of m by a power of ten of 192 to 640 bits (19 to 187 digits).
#ifndef EFGCVT_WIDE_DIGITS_H
#define EFGCVT_WIDE_DIGITS_H

#include <cstddef>
#include <cstdint>

#include "bands.h"
#include "long_power.h"
#include "near_half.h"
#include "paths.h"

namespace efgcvt::wide_form {

using scaled::kHalf;
using scaled::kMaxEstimate;
using scaled::kMinEstimate;
using scaled::tail_of;

// Array sizes of a form of w words.
constexpr std::size_t size_of(int words) {
  return static_cast<std::size_t>(words);
}

// A wide form of w words holds 10^k to 64 w bits, rounded up, and m times it is formed
// exactly. The 128- and 192-bit powers come from tables of every k, the wider ones from a
// table of every 27th k.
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
  const std::uint64_t low = kPow10Low[k - kPow10WideMin];
  const std::uint64_t less = low != 0 ? 1 : 0;
  return {{low, c.lo - less, c.hi - (c.lo < less ? 1 : 0)}, floor_log2_pow10(k) - 191};
}

// 128 bits for every k: the narrow table's entry itself, for the head path's shorter lengths.
inline WidePower<2> wide_power_128(int k) {
  const Pow10Entry &c = kPow10[k - kPow10Min];
  return {{c.lo, c.hi}, floor_log2_pow10(k) - 127};
}

// The power of a form of w words: from the tables of every k for 2 and 3 words, held whole; from
// every 27th k for more, word by word. Both are read by word_of and exponent_of.
template <int kWords>
auto power_of(int k) {
  if constexpr (kWords == 2) {
    return wide_power_128(k);
  } else {
    static_assert(kWords == 3, "the longer forms make their powers at run time");
    return wide_power_192(k);
  }
}

template <int kWords>
std::uint64_t word_of(const WidePower<kWords> &power, int i) {
  return power.words[i];
}
inline std::uint64_t word_of(LongPower &power, int i) {
  return power.word(i);
}
template <int kWords>
int exponent_of(const WidePower<kWords> &power) {
  return power.exponent;
}
inline int exponent_of(const LongPower &power) {
  return power.exponent();
}

// Every form scales by 10^k, k = 18 - d, for the exact d = floor(log10(v)): X = v * 10^k lies
// in [10^18, 10^19), so that Y's integer part holds 19 digits, as many as a word does, the
// first of the n. (The exact d costs a table load before the power's, repaid by a head of
// one length, whose counts no branch or jump mispredicts.)
static_assert(kPow10WideMin <= 18 - (kMaxEstimate + 1) && kPow10Min <= kPow10WideMin && kPow10Max >= 18 - kMinEstimate,
              "every k = 18 - d has its 192 bits");
static_assert(kPow10LongStep * kPow10LongMin <= 18 - (kMaxEstimate + 1) &&
                  kPow10LongStep * (kPow10LongMax + 1) > 18 - kMinEstimate,
              "and every 27th power below and above it");

// Each form's digits and bound. Its n digits round X_j = X * 10^j, j = n - 19, and X < 10^19,
// so X_j < 10^n. Multiplying Y's exact fraction by 10^j keeps the relative error, so
// Y_j - X_j < 10^n times the power's factor, which is the margin in the top word of the
// form's fraction:
//   top < 2^63:           F < 1/2, below half;
//   top >= 2^63 + margin: F >= 1/2 + the bound, so X_j > I + 1/2, above half;
//   in between:           undecided.
// Every tie that a form meets has an exact power (a tie at n digits has k <= 1.44 n + 1
// and 5^k below 2^(64 w)), so Y_j = X_j there and a tie lands on 2^63 exactly.
//
// The 192-bit form: n <= 52, 10^52 < 2^173, so Y_j - X_j < 2^173 * 2^-191 = 2^-18, 2^46 in the top
// word. The band is needed: tools/near_ties.py finds, exactly, the values below half whose
// products land highest in it, from 40 digits on a unit above half or more (so with a band of one
// unit the near-tie fixtures get wrong digits), and at 52 digits within a factor two of its top,
// 2^45.72 units, so that halved (tests/band_check.sh) it misrounds them. At fewer digits the bound
// is smaller (10^n * 2^-191, below 2^-64 to 38 digits; at 51 they land to 2^42.40): one band for
// every length is wider than each needs, margin, kept so that the check is one constant. It costs
// only time, and little: a value lands in it about once in 2^18.
constexpr std::uint64_t kWideMargin = narrowed(Band::wide, std::uint64_t{1} << 46);

// Y = v * 10^(18 - d), exactly m times the power of a form of w words: its integer part and
// its whole fraction, in w words, least significant first.
template <int kWords>
struct HeadAndFraction {
  std::uint64_t integer;
  std::uint64_t fraction[size_of(kWords)];
};

template <int kWords>
[[gnu::always_inline]] inline HeadAndFraction<kWords> head_and_fraction(const Value &v, int d) {
  auto c = power_of<kWords>(kHeadDigits - 1 - d);
  // Y = m * c / 2^point_in_product, for the product m * c in [2^(64 w + 51), 2^(64 w + 53)).
  // With Y in [2^59, 2^64) (X in [10^18, 10^19)), point_in_product = log2(m * c / Y) lies in
  // [64 w - 12, 64 w - 7]: below bit 64 w, so the 64 w bits under the point reach past the
  // product's bit 0, and a zero word below the product supplies those low bits. The fraction
  // taken there is therefore Y's whole fraction, not a cut one, and so is each product of it
  // with 10^step: Y_j has no error beyond that of the power.
  const int point_in_product = -(v.q + exponent_of(c));
  EFGCVT_HOLDS(point_in_product >= 64 * kWords - 12 && point_in_product <= 64 * kWords - 7);
  // With the zero word below, the point lies 64 bits higher, in product word w - 1 at bit 52
  // to 57: the integer part is the 64 bits from there, and the fraction's words are those from
  // the same bit of each word below, all by the same shift, which is never 0. Each is formed
  // as the product's words come, in registers.
  const auto shift = static_cast<unsigned>(point_in_product + 64 - 64 * kWords);
  EFGCVT_HOLDS(shift >= 52 && shift <= 57);
  HeadAndFraction<kWords> y;
  std::uint64_t below = 0;  // the zero word, then each word of the product in turn
  WordProducts product(v.m);
  for (int i = 0; i < kWords; ++i) {
    const std::uint64_t word = product.next(word_of(c, i));
    y.fraction[i] = (below >> shift) | (word << (64 - shift));
    below = word;
  }
  y.integer = (below >> shift) | (product.carry() << (64 - shift));
  return y;
}

// The tail after a form's n digits, from the top word of its fraction: tail_of's, or, in the
// form's band [2^63 - cut, 2^63 + margin), where its digits floor(Y_j) are X_j's but the side of
// half is in doubt, tail_near_half's (s = n - 1 - d), settled in place: the call is cold, and the
// routines that hold these forms keep their values across it at no cost to their common path.
[[gnu::always_inline]] inline Tail tail_from_top(const Value &v, std::uint64_t top, std::uint64_t margin,
                                                 std::uint64_t cut, int s, int n) {
  if (top - (kHalf - cut) < margin + cut) return tail_near_half(v.m, v.q, s, near_half_words(n));
  return tail_of(top);
}

// The head path's forms: ecvt of n digits, kHeadDigits <= n <= kHeadMaxDigits, the head and at
// most one word of digits after it, from the 128-bit power up to kHeadNarrowMaxDigits digits
// and the 192-bit one beyond. Its n digits round X_j = X * 10^j, j = n - 19, X_j < 10^n, and
// a power of w words exceeds 10^k by a factor below 1 + 2^(1 - 64 w), so
//     Y_j - X_j < 10^n * 2^(1 - 64 w) = B,
// which is 10^n * 2^(65 - 64 w) units of the top word of Y_j's fraction (for 19 digits, Y's
// own). The form reads that word alone, as if the fraction were cut there, lower by less than
// a unit:
//   top < 2^63:          Y_j < I + (top + 1) / 2^64 <= I + 1/2, below half;
//   top >= 2^63 + band:  X_j > Y_j - B >= I + 1/2 + band - B, above half;
//   in between:          undecided.
// The band at each n is the least power of two, at least one unit, that B does not pass: two
// units at 19 digits, where B < 2^-63.88 passes one; 2^40 at 31 (B < 2^-24.02, as the wide
// form's band, beyond which the narrow power would leave more values undecided than the
// 192-bit one); one unit from 32 to 38 digits, where B < 2^-64.7. Every tie that it meets has an
// exact power (k <= 1.44 n + 1 <= 55, and 5^55 < 2^128), so Y_j = X_j and top = 2^63: the band's
// first unit is needed, since the ties land on it. At 19 digits its second is the proof's alone:
// tools/near_ties.py finds no non-tie within B (the nearest, 6994187472632449 * 2^690, lies
// 2^-63.51 above half), so margin. From 20 digits on non-ties come within B; yet at 20 the tool's
// exact search, of the values below half whose products land highest (from the power's own
// overshoot), finds none a unit above half: margin too. From 21 to 31 digits some land a unit
// above or more, so that with a band of one unit the near-tie fixtures get wrong digits, and at
// 24, 26, 27 and 29 to 31 within a factor two of the band's top (at 31, 2^39.96 units of 2^40),
// so that halved (tests/band_check.sh, 2^(bits - 1)) it misrounds them: needed. From 32 digits
// the one unit is the ties' alone: halved, none, and the tie fixtures get wrong digits.
constexpr std::uint64_t head_band(int words, int n) {
  const int bits = floor_log2_pow10(n) + 66 - 64 * words;  // 2^bits > 10^n * 2^(65 - 64 w)
  return narrowed(words == 2 ? Band::head_narrow : Band::head_wide, bits > 0 ? std::uint64_t{1} << bits : 1);
}
static_assert(head_band(2, kHeadDigits) == narrowed(Band::head_narrow, 2) &&
                  head_band(2, kHeadNarrowMaxDigits) == narrowed(Band::head_narrow, std::uint64_t{1} << 40) &&
                  head_band(3, kHeadNarrowMaxDigits + 1) == narrowed(Band::head_wide, 1) &&
                  head_band(3, kHeadMaxDigits) == narrowed(Band::head_wide, 1),
              "the bands that the head path's comment states");

// A value in the band is settled in place, by a cold call. The head, and the one word of digits
// more that follows it where n > 19 (what carries out of the fraction times 10^step), are written
// and rounded by finish_kept's writer and finish.
template <int kWords>
[[gnu::always_inline]] inline Outcome head_form(const Value &v, const Request &request, int n, int d, char *buf,
                                                int *decpt) {
  HeadAndFraction<kWords> y = head_and_fraction<kWords>(v, d);
  // 10^19 only for an X a hair below it, within the bound: the exact path says how it rounds.
  if (y.integer >= kPow10u64[kHeadDigits]) return hand_to_exact(v, request, buf, decpt);
  const int step = n - kHeadDigits;
  const std::uint64_t rest = step > 0 ? multiply_words(y.fraction, kWords, kPow10u64[step]) : 0;
  const std::uint64_t top = y.fraction[kWords - 1];
  const Tail tail =
      top - kHalf < head_band(kWords, n) ? tail_near_half(v.m, v.q, n - 1 - d, near_half_words(n)) : tail_of(top);
  // fcvt's results of 19 digits: count - ndigit is their radix position, d + 1.
  if (step == 0) return finish_kept(request, y.integer, kHeadDigits, tail, d + 1, buf, decpt);
  write_digits_apart(y.integer, kHeadDigits, buf);
  write_digits_apart(rest, step, buf + kHeadDigits);
  return finish(request, buf, static_cast<std::size_t>(n), tail, d + 1, decpt);
}

// fcvt's results of 19 digits one place past the short band's reach, the head alone from the
// 128-bit power, inline in fcvt's routine beside the scaled path's try: a value in the band, or a
// result of 20 digits, is left to the dispatch.
inline Outcome head_fcvt_try(const Value &v, const Request &request, char *buf, int *decpt) {
  const int d = scaled::exact_log10(v);
  if (!head_takes_fcvt(d, request.ndigit)) return Outcome::declined;
  const HeadAndFraction<2> y = head_and_fraction<2>(v, d);
  const std::uint64_t top = y.fraction[1];
  if (y.integer >= kPow10u64[kHeadDigits] || top - kHalf < head_band(2, kHeadDigits)) return Outcome::undecided;
  took(Path::head);
  return finish_kept(request, y.integer, kHeadDigits, tail_of(top), d + 1, buf, decpt);
}

// The 192-bit form: fcvt's results of 19 to 52 digits and ecvt's of 39 to 52, and of 19 to 38
// that the head path hands on (an X a hair below 10^19, which this form hands on too).
[[gnu::always_inline]] inline Outcome wide_form_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  const int d = scaled::exact_log10_by_branch(v);
  HeadAndFraction<3> y = head_and_fraction<3>(v, d);
  std::uint64_t *fraction = y.fraction;
  const std::uint64_t integer = y.integer;
  // Y's integer part reaches 10^19 only for an X a hair below it, within the form's bound:
  // the exact path says how such a value rounds.
  if (integer >= kPow10u64[kHeadDigits]) return hand_to_exact(v, request, buf, decpt);
  const int radix_position = d + 1;
  // fcvt's digits through its place, radix_position + ndigit: at least the head's, by its reach.
  const int n = request.function == Function::ecvt ? request.ndigit : radix_position + request.ndigit;
  if (n < kHeadDigits || n > kWideMaxDigits) return Outcome::declined;
  if (result_too_long(request, n)) return Outcome::too_long;
  if (n == kHeadDigits) {
    const Tail tail = tail_from_top(v, fraction[2], kWideMargin, 0, n - radix_position, n);
    return finish_kept(request, integer, n, tail, radix_position, buf, decpt);
  }
  // The digits after the head, 19 a pass and the rest in the last, each carried out of the fraction
  // times 10^step; all the passes first and the writes after, so that no call between them pushes
  // the fraction's words out of registers.
  const int after = n - kHeadDigits;
  const int last_step = after > kBlockDigits ? after - kBlockDigits : after;
  std::uint64_t first_pass = multiply_words(fraction, 3, kPow10u64[after > kBlockDigits ? kBlockDigits : after]);
  std::uint64_t last_pass = after > kBlockDigits ? multiply_words(fraction, 3, kPow10u64[last_step]) : 0;
  write_nineteen(integer, buf);
  if (after > kBlockDigits) {
    write_nineteen(first_pass, buf + kHeadDigits);
    first_pass = last_pass;
  }
  write_digits_apart(first_pass, last_step, buf + n - last_step);
  const Tail tail = tail_from_top(v, fraction[2], kWideMargin, 0, n - radix_position, n);
  return finish(request, buf, static_cast<std::size_t>(n), tail, radix_position, decpt);
}

}  // namespace efgcvt::wide_form

#endif  // EFGCVT_WIDE_DIGITS_H
