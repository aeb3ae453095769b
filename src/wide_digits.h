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
// exactly. The 192-, 320- and 384-bit powers come from tables of every k, the wider ones from a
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

// 320 bits for every k: the 192-bit power's three words, less 1 where the two more words of
// the same power rounded up to 320 bits are not both 0, and those two words. One rounding:
// the power exceeds 10^k by a factor below 1 + 2^-319.
inline WidePower<5> wide_power_320(int k) {
  const WidePower<3> top = wide_power_192(k);
  const Pow10Entry &low = kPow10WiderLow[k - kPow10WideMin];
  const std::uint64_t less = (low.hi | low.lo) != 0 ? 1 : 0;
  const std::uint64_t w2 = top.words[0] - less;
  const std::uint64_t borrow2 = top.words[0] < less ? 1 : 0;
  const std::uint64_t w3 = top.words[1] - borrow2;
  const std::uint64_t borrow3 = top.words[1] < borrow2 ? 1 : 0;
  return {{low.lo, low.hi, w2, w3, top.words[2] - borrow3}, top.exponent - 128};
}

// 384 bits for every k: the 320-bit power's five words, less 1 where the low word of the same
// power rounded up to 384 bits is not 0, and that word. One rounding: the power exceeds 10^k by a
// factor below 1 + 2^-383. The word is 0 where 10^k is exact in 320 bits, 0 <= k <=
// kPow10WidestExactMax, which the table leaves out (1,104 bytes). (Made from the table of every
// 27th power, as the wider ones are, the power took six products more, and 92 to 110 digits ran
// 8 to 9% slower.)
inline WidePower<6> wide_power_384(int k) {
  const WidePower<5> top = wide_power_320(k);
  const bool above = k > kPow10WidestExactMax;
  const bool exact = k >= 0 && !above;
  // An exact k reads the entry of k + kPow10WidestExactMax + 1 instead, which the table has, and
  // drops it.
  const int index = k - kPow10WideMin - (above ? kPow10WidestExactMax + 1 : 0);
  const std::uint64_t low = exact ? 0 : kPow10WidestLow[index];
  // The borrow of low != 0 through the five words above, written out: as a loop, g++ -O2 kept
  // the words in memory.
  const std::uint64_t borrow1 = low != 0 ? 1 : 0;
  const std::uint64_t borrow2 = top.words[0] < borrow1 ? 1 : 0;
  const std::uint64_t borrow3 = top.words[1] < borrow2 ? 1 : 0;
  const std::uint64_t borrow4 = top.words[2] < borrow3 ? 1 : 0;
  const std::uint64_t borrow5 = top.words[3] < borrow4 ? 1 : 0;
  return {{low, top.words[0] - borrow1, top.words[1] - borrow2, top.words[2] - borrow3, top.words[3] - borrow4,
           top.words[4] - borrow5},
          top.exponent - 64};
}

// The power of a form of w words: from a table of every k for 2, 3, 5 and 6 words, held whole;
// from every 27th k for more, word by word. Both are read by word_of and exponent_of.
template <int kWords>
auto power_of(int k) {
  if constexpr (kWords == 2) {
    return wide_power_128(k);
  } else if constexpr (kWords == 3) {
    return wide_power_192(k);
  } else if constexpr (kWords == 5) {
    return wide_power_320(k);
  } else if constexpr (kWords == 6) {
    return wide_power_384(k);
  } else {
    return LongPower(k, kWords);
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
// one length, whose counts no branch or jump mispredicts: ecvt of 19 to 40 digits measured 5
// to 20% faster, 51 to 80 about 2% fewer instructions; and 19 digits take no step, 38 one.)
constexpr int kHeadDigits = 19;
static_assert(kPow10WideMin <= 18 - (kMaxEstimate + 1) && kPow10Min <= kPow10WideMin && kPow10Max >= 18 - kMinEstimate,
              "every k = 18 - d has its 192, 320 and 384 bits");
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
template <int kWords>
struct WideForm;

// 192 bits: n <= 52, 10^52 < 2^173, so Y_j - X_j < 2^173 * 2^-191 = 2^-18, 2^46 in the top
// word. The band is needed: tools/near_ties.py finds, exactly, the values below half whose
// products land highest in it, from 40 digits on a unit above half or more (so with a band of one
// unit the near-tie fixtures get wrong digits), and at 52 digits within a factor two of its top,
// 2^45.72 units, so that halved (tests/band_check.sh) it misrounds them. At fewer digits the bound
// is smaller (10^n * 2^-191, below 2^-64 to 38 digits; at 51 they land to 2^42.40): one band for
// every length is wider than each needs, margin, kept so that the check is one constant. It costs
// only time, and little: a value lands in it about once in 2^18. (To 52 digits rather than 50:
// the 320-bit form at 51 and 52 took 30% longer than this one.)
template <>
struct WideForm<3> {
  [[maybe_unused]] static constexpr int kMinDigits = kScaledMaxDigits + 1;  // ecvt
  [[maybe_unused]] static constexpr int kMaxDigits = kWideMaxDigits;
  static constexpr int kMinReach = kScaledMaxReach + 1;  // fcvt: d + ndigit
  static constexpr int kMaxReach = kWideMaxReach;
  static constexpr std::uint64_t kMargin = narrowed(Band::wide, std::uint64_t{1} << 46);
  static constexpr std::uint64_t kBelow = 0;  // its passes keep every word
};

// The forms of five words and more cut their fraction as their digits come: a pass with L passes
// to go, its own included, has at most 19 L digits still to come from the fraction and multiplies
// only its top L + 1 words (all w of them while L + 1 >= w). The words cut off lower the fraction
// by less than 2^(-64 (L + 1)), and so X_j's scale by less than 10^(19 L) 2^(-64 (L + 1)) <
// 0.5421^L units of the last fraction's top word (10^19 / 2^64 < 0.5421). Over the passes that is
// less than the sum over L >= 1 of 0.5421^L < 1.19 units: the value that the passes carry lies in
// (Y_j - 1.19 units, Y_j]. Reading the top word alone lowers it by less than one unit more, so
//   top < 2^63 - kCutBand:  X_j <= Y_j < I + (top + 2.19) / 2^64 < I + 1/2, below half;
//   top >= 2^63 + margin:   above half, as without the cut (the cut only lowers what is read);
//   in between:             undecided.
// A tie loses nothing: X_j = I + 1/2 makes X a multiple of 2^(-j - 1), whose fraction's bits end
// j + 1 <= 19 L + 1 places below the point, above the cut, and each pass ends them 19 places
// higher; so ties still land on 2^63 exactly. tools/near_ties.py works out each digit count's own
// cut (below 1.18 units, at 171 digits), checks it against the band, and works out every
// non-tie above half within it as the passes do: there is one, 6417645529331754 * 2^903 at 114
// digits, 2^-64.06 above half, which the passes leave on 2^63 exactly, in the band above half.
// So no double would be read below half without this band: margin, which the proof keeps and
// which costs nothing (with the band halved, or at 0, the tests pass). (The 192-bit form cuts nothing: its
// passes are short, and there the cut measured 3 to 8% slower at 40 to 50 digits.)
constexpr std::uint64_t kCutBand = narrowed(Band::cut, 2);

// 320 bits: 53 <= n <= 91, 10^91 < 2^303, so Y_j - X_j < 2^303 * 2^-319 = 2^-16, 2^48 in the
// top word. From 76 digits on tools/near_ties.py finds non-ties within the bound (1,715 binades
// at 80 digits); from 79 on, those whose products land highest lie a unit above half or more, so
// that with a band of one unit the near-tie fixtures get wrong digits; at 91, within a factor two
// of the band's top, 2^47.24 units, so that halved (tests/band_check.sh) it misrounds them:
// needed. Below 76 digits no non-tie comes within it: margin. (Its band reaches 91 digits, not
// 80: from 81 to 91 its one word fewer costs less than the widest forms' power does.)
template <>
struct WideForm<5> {
  [[maybe_unused]] static constexpr int kMinDigits = kWideMaxDigits + 1;
  [[maybe_unused]] static constexpr int kMaxDigits = kWiderMaxDigits;
  static constexpr int kMinReach = kWideMaxReach + 1;
  static constexpr int kMaxReach = kWiderMaxReach;
  static constexpr std::uint64_t kMargin = narrowed(Band::wider, std::uint64_t{1} << 48);
  static constexpr std::uint64_t kBelow = kCutBand;
};

// The widest forms: w words, kWidestMinWords <= w <= kWidestMaxWords, each for the digit counts
// up to widest_max_digits(w), where 10^n < 2^(64 w - 18): Y_j - X_j < 2^(64 w - 18) *
// 2^(3 - 64 w) = 2^-15, 2^49 in the top word. A value lands in the band about once in 2^15
// calls, which costs tail_near_half's product, no more. The band is needed in the top twenty or
// so digit counts of each w (from 97 digits for six words), where tools/near_ties.py finds
// non-ties within the bound, and with a band of one unit the near-tie fixtures get wrong
// digits. Its upper half is margin: the powers overshoot by less than the bound says (made by
// at most two roundings of one unit each in the last of 64 w bits), and the tool's exact search
// finds no double landing there (the highest, at 187 digits, 2^46.77 units), so that halved
// (tests/band_check.sh) it passes the tests. Kept as the proof gives it, for every w alike.
// NOLINTBEGIN(bugprone-dynamic-static-initializers): constant expressions, which the check
// cannot see through a call in a template.
template <int kWords>
struct WideForm {
  static_assert(kWords >= kWidestMinWords && kWords <= kWidestMaxWords, "a widest form");
  [[maybe_unused]] static constexpr int kMinDigits =
      kWords == kWidestMinWords ? kWiderMaxDigits + 1 : widest_max_digits(kWords - 1) + 1;
  [[maybe_unused]] static constexpr int kMaxDigits = widest_max_digits(kWords);
  static constexpr int kMinReach = kMinDigits - 2;
  static constexpr int kMaxReach = kMaxDigits - 2;
  static constexpr std::uint64_t kMargin = narrowed(Band::widest, std::uint64_t{1} << 49);
  static constexpr std::uint64_t kBelow = kCutBand;
};
// NOLINTEND(bugprone-dynamic-static-initializers)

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
// form's band [2^63 - below, 2^63 + band), where its digits floor(Y_j) are X_j's but the side of
// half is in doubt, tail_near_half's (s = n - 1 - d), settled in place: the call is cold, and the
// routines that hold these forms keep their values across it at no cost to their common path.
[[gnu::always_inline]] inline Tail tail_from_top(const Value &v, std::uint64_t top, std::uint64_t band,
                                                 std::uint64_t below, int s, int n) {
  if (top - (kHalf - below) < band + below) return tail_near_half(v.m, v.q, s, near_half_words(n));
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

// kHandsOn: the tries that hand a value in the band on, undecided (fcvt's, inline in its routine,
// and ecvt_head's), so that their code holds nothing for a call; the others settle it in place.
template <int kWords, bool kHandsOn>
[[gnu::always_inline]] inline Outcome head_form(const Value &v, const Request &request, int n, int d, char *buf,
                                                int *decpt) {
  HeadAndFraction<kWords> y = head_and_fraction<kWords>(v, d);
  // 10^19 only for an X a hair below it, within the bound: the exact path says how it rounds.
  if (y.integer >= kPow10u64[kHeadDigits]) return Outcome::undecided;
  if (kWords == 2 && n == kHeadDigits) {  // the head alone
    const std::uint64_t top = y.fraction[kWords - 1];
    if (top - kHalf < head_band(kWords, kHeadDigits)) {
      if (kHandsOn) return Outcome::undecided;
      const Tail tail = tail_near_half(v.m, v.q, n - 1 - d, near_half_words(n));
      if (request.function == Function::fcvt) return finish_count(request, y.integer, tail, n, buf, decpt);
      return finish_number(request, y.integer, tail, d + 1, buf, decpt);
    }
    if (request.function == Function::fcvt) return finish_count(request, y.integer, tail_of(top), n, buf, decpt);
    return finish_number(request, y.integer, tail_of(top), d + 1, buf, decpt);
  }
  // One word of digits more: what carries out of the fraction times 10^step.
  const int step = n - kHeadDigits;
  const std::uint64_t rest = multiply_words(y.fraction, kWords, kPow10u64[step]);
  const std::uint64_t top = y.fraction[kWords - 1];
  if (top - kHalf < head_band(kWords, n)) {
    if (kHandsOn) return Outcome::undecided;
    const Tail tail = tail_near_half(v.m, v.q, n - 1 - d, near_half_words(n));
    return finish_head_and_rest(request, y.integer, rest, step, tail, d + 1, buf, decpt);
  }
  return finish_head_and_rest(request, y.integer, rest, step, tail_of(top), d + 1, buf, decpt);
}

// The passes of a form that cuts its fraction, the one with kLeft passes to go and those after
// it: each pass of 19 digits written as it is made (so that its word of digits holds no register
// through the passes after it), the last one's last_step digits returned.
template <int kWords, int kLeft>
[[gnu::always_inline]] inline std::uint64_t cutting_passes(std::uint64_t *fraction, int passes, int last_step,
                                                           char *out) {
  if constexpr (kLeft > 1) {
    if (kLeft <= passes) {
      constexpr int kKeep = kLeft + 1 < kWords ? kLeft + 1 : kWords;
      write_nineteen(multiply_words(fraction + (kWords - kKeep), kKeep, kPow10u64[kBlockDigits]), out);
      out += kBlockDigits;
    }
    return cutting_passes<kWords, kLeft - 1>(fraction, passes, last_step, out);
  } else {
    return multiply_words(fraction + (kWords - 2), 2, kPow10u64[last_step]);
  }
}

// The head's digits and those of the passes after it, at buf: n digits in all.
template <int kWords, int kMaxPasses>
[[gnu::always_inline]] inline void write_digits_of_passes(std::uint64_t *fraction, std::uint64_t integer, int n,
                                                          int passes, int last_step, char *buf) {
  if constexpr (WideForm<kWords>::kBelow != 0) {
    // Fewer words a pass, and each pass's digits written as they come: 92 to 187 digits 9 to 13%
    // fewer instructions and 6 to 9% less time; 53 to 91 about as fast as without the cut.
    write_nineteen(integer, buf);
    const std::uint64_t last = cutting_passes<kWords, kMaxPasses>(fraction, passes, last_step, buf + kHeadDigits);
    write_digits_apart(last, last_step, buf + n - last_step);
  } else {
    // All the passes first and the writes after, so that no call between passes pushes the
    // fraction's words out of registers.
    std::uint64_t digit_words[size_of(kMaxPasses)];
    for (int pass = 0; pass < passes; ++pass) {
      const int step = pass + 1 < passes ? kBlockDigits : last_step;
      digit_words[pass] = multiply_words(fraction, kWords, kPow10u64[step]);
    }
    write_nineteen(integer, buf);
    char *out = buf + kHeadDigits;
    for (int pass = 0; pass + 1 < passes; ++pass, out += kBlockDigits) write_nineteen(digit_words[pass], out);
    // (There are always passes here, from 39 digits on; but without the test g++ 12 makes the
    // code 5 to 10% slower.)
    if (passes > 0) write_digits_apart(digit_words[passes - 1], last_step, out);
  }
}

template <int kWords>
[[gnu::always_inline]] inline Outcome wide_form_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  using Form = WideForm<kWords>;
  if (request.function == Function::ecvt) {
    EFGCVT_HOLDS(request.ndigit >= Form::kMinDigits && request.ndigit <= Form::kMaxDigits);
  } else {
    const long long reach = estimated_log10(v) + static_cast<long long>(request.ndigit);  // as the dispatch
    if (reach < Form::kMinReach || reach > Form::kMaxReach) return Outcome::declined;
  }
  const int d = scaled::exact_log10_by_branch(v);
  HeadAndFraction<kWords> y = head_and_fraction<kWords>(v, d);
  std::uint64_t *fraction = y.fraction;
  const std::uint64_t integer = y.integer;
  // Y's integer part reaches 10^19 only for an X a hair below it, within the form's bound:
  // the exact path says how such a value rounds.
  if (integer >= kPow10u64[kHeadDigits]) return Outcome::undecided;
  const int radix_position = d + 1;
  // fcvt's digits through its place, radix_position + ndigit, within the form's digits (so
  // at least the head's), by the reach that it takes.
  const int n = request.function == Function::ecvt ? request.ndigit : radix_position + request.ndigit;
  EFGCVT_HOLDS(n >= kHeadDigits && n <= Form::kMaxDigits);
  if (static_cast<std::size_t>(n) + zeros_after(request) > request.room) return Outcome::too_long;
  // Only the 192-bit form's lengths start at the head's, and reach one pass.
  if (kWords == 3 && n == kHeadDigits) {
    // The head alone: rounded as a number, by the one rule, and written once.
    const Tail tail = tail_from_top(v, fraction[kWords - 1], Form::kMargin, 0, n - radix_position, n);
    return finish_number(request, integer, tail, radix_position, buf, decpt);
  }
  if (kWords == 3 && n <= kHeadDigits + kBlockDigits) {
    // One pass: the digits after the head carry out of the fraction times 10^step. (No
    // array of words and no count of passes: 20 to 38 digits measured 8 to 10% faster.)
    const int step = n - kHeadDigits;
    write_digits_apart(multiply_words(fraction, kWords, kPow10u64[step]), step, buf + kHeadDigits);
    write_nineteen(integer, buf);
    const Tail tail = tail_from_top(v, fraction[kWords - 1], Form::kMargin, 0, n - radix_position, n);
    return finish(request, buf, static_cast<std::size_t>(n), tail, radix_position, decpt);
  }
  // The digits after the head, 19 a pass and the rest in the last: each pass's digits carry
  // out of the fraction times 10^step.
  constexpr int kMaxPasses = (Form::kMaxDigits - kHeadDigits + kBlockDigits - 1) / kBlockDigits;
  const int passes = (n - kHeadDigits + kBlockDigits - 1) / kBlockDigits;
  const int last_step = n - kHeadDigits - (passes - 1) * kBlockDigits;  // 1 to 19 when there are passes
  write_digits_of_passes<kWords, kMaxPasses>(fraction, integer, n, passes, last_step, buf);
  const Tail tail = tail_from_top(v, fraction[kWords - 1], Form::kMargin, Form::kBelow, n - radix_position, n);
  return finish(request, buf, static_cast<std::size_t>(n), tail, radix_position, decpt);
}

}  // namespace wide_form

// The head path: ecvt of kScaledMaxDigits + 1 to kHeadMaxDigits digits, and fcvt's results of
// 19 digits where d + ndigit = kScaledMaxReach + 1, the head alone: their X = v * 10^ndigit is
// v * 10^(18 - d), ecvt's X at 19 digits, so the same form and band decide them. Inline, in
// the routines of those calls, which give it no others; yet its checks stay, as what it
// declines tells the compiler the range of the digit count (without them 32 to 38 digits ran 5
// to 8% slower).
template <bool kHandsOn = false>
[[gnu::always_inline]] inline Outcome head_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  if (request.function == Function::fcvt) {
    const int d = scaled::exact_log10(v);
    if (static_cast<long long>(d) + 1 + request.ndigit != wide_form::kHeadDigits) return Outcome::declined;
    return wide_form::head_form<2, kHandsOn>(v, request, wide_form::kHeadDigits, d, buf, decpt);
  }
  const int n = request.ndigit;
  if (n <= kScaledMaxDigits || n > kHeadMaxDigits) return Outcome::declined;
  const int d = scaled::exact_log10_by_branch(v);
  if (n <= kHeadNarrowMaxDigits) return wide_form::head_form<2, kHandsOn>(v, request, n, d, buf, decpt);
  return wide_form::head_form<3, kHandsOn>(v, request, n, d, buf, decpt);
}

// The 192-bit form, inline: the dispatch's first try for fcvt's results of 19 to 52 digits and
// ecvt's of 39 to 52 (and of 19 to 38 that the head path hands on), which otherwise pays a
// call, a frame and its arguments in memory.
[[gnu::always_inline]] inline Outcome wide_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  return wide_form::wide_form_digits<3>(v, request, buf, decpt);
}

}  // namespace efgcvt

#endif  // EFGCVT_WIDE_DIGITS_H
