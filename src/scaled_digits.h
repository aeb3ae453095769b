// SPDX-License-Identifier: MIT
// The scaled path: up to 18 digits of any double, and fcvt's results of up to 19, from one 64 x 128-bit product.
//
// The method is that of R. Cox, "Floating-point printing and parsing can be simple and
// fast" (2026): scale by a rounded-up power of ten without rounding the product, then
// decide the rounding from the fraction, which bounds how far the product may be off.
// It is inline: it answers most short calls, and the dispatch's first try costs no call.
#ifndef EFGCVT_SCALED_DIGITS_H
#define EFGCVT_SCALED_DIGITS_H

#include <cstdint>

#include "bands.h"
#include "digit_writer.h"
#include "forms.h"
#include "logarithms.h"
#include "near_half.h"
#include "pow10_table.h"
#include "range_check.h"
#include "rounding.h"
#include "value.h"
#include "wide_arithmetic.h"

namespace efgcvt {

namespace scaled {

// Every k that the narrow form asks for has an entry: ecvt's k = n - 1 - d with
// 0 <= n <= 18, and fcvt's k = ndigit with -2 <= d + ndigit <= 17, for -324 <= d <= 307.
constexpr int kMinEstimate = floor_log10_pow2(-1126 + 52);
constexpr int kMaxEstimate = floor_log10_pow2(971 + 52);
static_assert(kMinEstimate == -324 && kMaxEstimate == 307, "the estimates of the smallest and largest doubles");
static_assert(kPow10Min <= -1 - kMaxEstimate && -2 - kMaxEstimate >= kPow10Min, "ecvt and fcvt of the largest");
static_assert(kDecimalThresholdMin == kMinEstimate &&
                  sizeof kDecimalThreshold / sizeof kDecimalThreshold[0] == kMaxEstimate - kMinEstimate + 1,
              "a threshold for every estimate");
static_assert(kPow10Max >= kScaledMaxDigits - 1 - kMinEstimate && kPow10Max >= kScaledMaxReach - kMinEstimate,
              "ecvt and fcvt of the smallest");

// The narrow form. The table holds c = ceil(10^k / 2^e) with 2^127 <= c < 2^128, so c
// exceeds the exact 10^k / 2^e by less than 1, a factor below 1 + 2^-127, and m * c is
// formed exactly. For the exact X = v * 10^k the computed Y therefore has
//     X <= Y < X + X * 2^-127,
// and each caller keeps X below 2 * 10^18 < 2^61 (ecvt: X < 10^n, n <= 18; fcvt:
// X < 2 * 10^(d + ndigit + 1), d + ndigit <= 17), so
//     Y - X < 2^-66.
// Y = integer + fraction / 2^64, the fraction cut to 64 bits, which only lowers Y.
struct Product {
  std::uint64_t integer;
  std::uint64_t fraction;
};

// For 10^-1 <= X < 2 * 10^18, which every caller ensures; kAtLeastOne where 1 <= X < 10^18
// (ecvt's, and fcvt's of 1 to 18 digits).
template <bool kAtLeastOne>
[[gnu::always_inline]] inline Product scale(const Value &v, int k) {
  // Y = m * c / 2^point, and 118 <= point <= 184 (from 2^179 <= m * c < 2^181 and
  // 10^-1 <= Y < 2^61), or 120 <= point <= 180 where 1 <= Y < 10^18 < 2^60. m is
  // first shifted up by lift bits, which m < 2^53 leaves room for up to 10: the point then
  // lies at 128 + shift, in the top word of the 192-bit product, and one shift serves every
  // value. Where 1 <= Y the lift is always 10, so shift = point - 118, with no branch (which
  // at 16 digits went either way); elsewhere it is max(0, 128 - point), since a point past 181
  // lifted by 10 would leave the top word.
  const int point = 127 - v.q - floor_log2_pow10(k);
  EFGCVT_HOLDS(kAtLeastOne ? point >= 120 && point <= 180 : point >= 118 && point <= 184);
  const int lift = kAtLeastOne ? 10 : point < 128 ? 128 - point : 0;
  const std::uint64_t m = v.m << lift;
  const Pow10Entry &c = kPow10[k - kPow10Min];
  const Uint128 low = multiply(m, c.lo);
  const Uint128 high = multiply(m, c.hi);
  const std::uint64_t p1 = high.lo + low.hi;
  const std::uint64_t p2 = high.hi + (p1 < low.hi ? 1 : 0);
  const auto shift = static_cast<unsigned>(point + lift - 128);  // 0 to 56, or 2 to 62
  EFGCVT_HOLDS(shift <= 62);
  return {p2 >> shift, shift_right(p2, p1, shift)};
}

// X = v * 10^places exactly, where 0 <= places <= 19 and 1 <= -q <= 63, as for fcvt's short
// results of most data: m * 10^places < 2^117 is one 64 x 64-bit product, whose bits below bit -q
// are the fraction, all of it (Y = X). One product where the table's power takes two, and no
// carry between them. (Past a word, -q up to 127, by masks that select the words: no faster than
// the table's power.) The two tests joined by & rather than &&, so that no compiler makes two
// branches of them.
inline bool exact_product_takes(const Value &v, int places) {
  const bool has_power = static_cast<unsigned>(places) < sizeof kPow10u64 / sizeof kPow10u64[0];
  const bool in_word = static_cast<unsigned>(-v.q - 1) <= 62;
  return (static_cast<unsigned>(has_power) & static_cast<unsigned>(in_word)) != 0;
}

[[gnu::always_inline]] inline Product exact_product(const Value &v, int places) {
  const Uint128 p = multiply(v.m, kPow10u64[places]);
  const auto point = static_cast<unsigned>(-v.q);
  return {shift_right(p.hi, p.lo, point), p.lo << (64 - point)};
}

// Rounding X to an integer from Y = I + F, with Y - X < 2^-66:
//   fraction < 2^63 (F < 1/2):          X <= Y < I + 1/2, below half;
//   fraction > 2^63 (F >= 1/2 + 2^-64): X > Y - 2^-66 > I + 1/2, above half;
//   fraction = 2^63:                    X may be I + 1/2 exactly, or either side of it.
// The undecided band is that one value. It is needed: every exact tie lands in it, and
// without it (tests/band_check.sh takes it away) the ties with an even last digit round up
// and the tie tests fail. No wider one is: the bound is a quarter of the fraction's last unit.
// (tools/near_ties.py finds the nearest non-ties; some lie above half within the bound, in the
// band, and none below half.) Its digits I are X's, and tail_near_half tells the side of half,
// here: out of line the form holds little across that call. The inline first try hands such a
// value on instead.
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
constexpr std::uint64_t kNarrowBand = narrowed(Band::narrow, 1);  // fractions from kHalf on: that one, or none

// Tested as the one value that the band is (as fraction - kHalf < kNarrowBand g++ made other code),
// and always inline: as an inline call that g++ may weigh, ecvt's narrow form was laid out anew.
[[gnu::always_inline]] inline bool narrow_undecided(std::uint64_t fraction) {
  return kNarrowBand != 0 && fraction == kHalf;
}

// For a fraction that is not 2^63, the undecided one.
inline Tail tail_of(std::uint64_t fraction) {
  return static_cast<Tail>((fraction >> 63) * 2);
}

// The one-word form, ecvt's first try at 1 to kOneWordMaxDigits digits: X from the power's high
// word alone, rounded up, c' = floor(c / 2^64) + 1, one product where the narrow form takes two.
// With T = 10^k / 2^(e + 64) the exact factor, T <= c' < T + 1 + 2^-64 and T > 2^63 - 2^-64 (as
// c >= 2^127), so c' exceeds T by a factor below 1 + 2^-63 (1 + 2^-62), and for X < 10^n
//     X <= Y < X + 10^n * 2^-63 (1 + 2^-62),
// less than 2 * 10^n + 1 units of the fraction's 2^-64 (2 * 10^n * 2^-62 < 1). The point, the lift
// and the shift are the narrow form's, with the power's high word alone. (Past 15 digits
// its band would catch one call in 900 at 16 digits and one in 90 at 17, each then handed on: no
// faster there.)
constexpr int full_high_words() {
  int count = 0;
  for (const Pow10Entry &c : kPow10) count += c.hi == ~std::uint64_t{0} ? 1 : 0;
  return count;
}
static_assert(full_high_words() == 0, "c' = floor(c / 2^64) + 1 is a word for every power");

struct OneWordProduct {
  Product y;
  bool decided;  // whether the fraction settles the rounding
};

// Its rounding, from Y = I + F: F < 1/2 is below half (X <= Y, and the cut to 64 bits lowers Y
// by less than a unit, not past X's own); F at least 1/2 + the band, 2 * 10^n + 1 units, is above
// half; in between it is undecided, as every exact tie is. The band is the bound itself, and
// needed: tools/near_ties.py finds, exactly, the exact ties (with an even last digit, which a
// decided band would round up) and the non-ties below half whose products land highest in it, at
// every n the ties within 2^-0.3 of its top (2^-0.03 from 2 digits on), so that halved
// (tests/band_check.sh, 10^n) it misrounds the tie fixtures at every n and the near-tie ones from
// 3 digits on (with a band of one unit, from 2 digits on).
// Both tests are one: read as a signed number the fraction is negative from 1/2 on, so it is
// decided where it is at least 1/2 + band read so, -2^63 + band, which every fraction below 1/2
// passes, 2 instructions fewer than fraction - 1/2 against the band. A table of those, since made
// from 10^n at each call it cost 4 instructions more. (As one constant for every n, 2^51, the
// bound at 15 digits, it caught one in twenty of ecvt's calls of 6 digits of two-decimal prices,
// whose seventh digit is a 5.)
struct OneWordDecidedFrom {
  std::int64_t values[kOneWordMaxDigits + 1];
};
constexpr OneWordDecidedFrom make_one_word_decided_from() {
  OneWordDecidedFrom from{};
  for (int n = 0; n <= kOneWordMaxDigits; ++n) {
    const std::uint64_t band = narrowed(Band::one_word, 2 * kPow10u64[n] + 1);
    from.values[n] = static_cast<std::int64_t>(band) - static_cast<std::int64_t>(kHalf - 1) - 1;  // band - 2^63
  }
  return from;
}
inline constexpr OneWordDecidedFrom kOneWordDecidedFrom = make_one_word_decided_from();

// (The cast wraps, as C++20 requires and every compiler that builds this does.)
inline bool one_word_decides(std::uint64_t fraction, int n) {
  return static_cast<std::int64_t>(fraction) >= kOneWordDecidedFrom.values[n];
}

[[gnu::always_inline]] inline OneWordProduct scale_one_word(const Value &v, int k, int n) {
  const int point = 127 - v.q - floor_log2_pow10(k);
  EFGCVT_HOLDS(point >= 120 && point <= 180 && n >= 1 && n <= kOneWordMaxDigits);
  const std::uint64_t m = v.m << 10;
  const Uint128 p = multiply(m, kPow10[k - kPow10Min].hi + 1);
  const auto shift = static_cast<unsigned>(point + 10 - 128);
  const std::uint64_t fraction = shift_right(p.hi, p.lo, shift);
  return {{p.hi >> shift, fraction}, one_word_decides(fraction, n)};
}

// Whether v reaches 10^(d+1), for its estimate d of floor(log10(v)): one comparison of order
// keys (the table holds the smallest double at each power).
inline bool reaches_next_power(const Value &v, int d) {
  // ((q + bias) << 52) | (m - 2^52), formed as a sum: m's leading bit is the 2^52 that the
  // shifted exponent is one lower by.
  const std::uint64_t key = (static_cast<std::uint64_t>(v.q + kDecimalThresholdKeyBias - 1) << 52) + v.m;
  return key >= kDecimalThreshold[d - kDecimalThresholdMin];
}

// floor(log10(v)) exactly: the estimate d, or one more where v reaches 10^(d+1).
inline int exact_log10(const Value &v) {
  const int d = estimated_log10(v);
  return d + (reaches_next_power(v, d) ? 1 : 0);
}

// The same through a branch, for the forms whose power of ten it chooses (ecvt's, and the
// head and wide forms'): on a prediction, the product need not wait for the table's read and
// the comparison. Data of a few magnitudes (uniform values, prices) reaches the next power in
// its binade one time in 15 to 30; random bits and data over many powers of ten, one time in
// seven; as a sum, every call would wait for the read.
inline int exact_log10_by_branch(const Value &v) {
  int d = estimated_log10(v);
  if (reaches_next_power(v, d)) {
    keep_as_branch(d);
    ++d;
  }
  return d;
}

// A whole number below 2^64 needs no product: its digits are its own, and those that a
// call asks for past them are zeros. Whole is set when v is one. The test is one branch, and
// a steady one: whether a value lies in the range is as good as random for data that spans 1
// (ecvt and fcvt of measurements), whether it is whole is not. With u = q + 52 from 0 to 63,
// (m << 12) << u holds the bits of m below the point, at the top: those at and above it shift
// out; and m * 2^q is (m << 11) >> (63 - u), with no branch on the sign of q.
inline bool whole_number(const Value &v, std::uint64_t *whole) {
  const auto u = static_cast<unsigned>(v.q + 52);
  const std::uint64_t below_point = (v.m << 12) << (u & 63);
  if ((below_point | (u >> 6)) != 0) return false;  // u >> 6: not 0 for q outside -52 to 11
  *whole = (v.m << 11) >> (63 - u);
  return true;
}

// ecvt's digits from a product of v and a power of ten, for any v.
[[gnu::always_inline]] inline Outcome scaled_ecvt_product(const Value &v, const Request &request, char *buf,
                                                          int *decpt) {
  const int n = request.ndigit;
  const int d = exact_log10_by_branch(v);
  if (n == 0) return finish_number(request, 0, Tail::below_half, d + 1, buf, decpt);
  // X = v * 10^(n-1-d) lies in [10^(n-1), 10^n). (Y's integer part may still be 10^n, for
  // an X a hair below it: X then rounds to 10^n, and so does Y, by the carry.)
  if (n <= kOneWordMaxDigits) {
    // Its own copy of the rounding step, whose writer then knows that n is at most 15.
    const OneWordProduct first = scale_one_word(v, n - 1 - d, n);
    if (!first.decided) return Outcome::undecided;
    return finish_number(request, first.y.integer, tail_of(first.y.fraction), d + 1, buf, decpt);
  }
  const Product y = scale<true>(v, n - 1 - d);
  if (narrow_undecided(y.fraction)) return Outcome::undecided;
  return finish_number(request, y.integer, tail_of(y.fraction), d + 1, buf, decpt);
}

// The inline try, which takes the one-word form where it serves; scaled_settled decides what it
// leaves undecided.
[[gnu::always_inline]] inline Outcome scaled_ecvt(const Value &v, const Request &request, char *buf, int *decpt) {
  const int n = request.ndigit;
  std::uint64_t whole;
  if (whole_number(v, &whole)) {
    // Its bit length is q + 53, from the exponent: counted from its bits instead, the count
    // would wait on the whole number and on a bit scan.
    const int count = digit_count(whole, v.q + 53);
    if (count <= n) {
      // Its digits and then zeros: those of whole * 10^(n - count) < 10^n, written as n digits.
      return finish_number(request, whole * kPow10u64[n - count], Tail::below_half, count, buf, decpt);
    }
    if (n > 0) {
      // More digits than asked (1 to 19 more): the first n, rounded exactly, so no near tie
      // is undecided; a carry out of them is finish_number's.
      return finish_number(request, rounded_by_pow10(whole, count - n), Tail::below_half, count, buf, decpt);
    }
  }
  return scaled_ecvt_product(v, request, buf, decpt);
}

[[gnu::always_inline]] inline Outcome scaled_fcvt(const Value &v, const Request &request, char *buf, int *decpt) {
  const int places = request.ndigit;
  // X = v * 10^places < 2 * 10^(d + places + 1) for the estimate d: below 2 * 10^18 from here on.
  if (static_cast<long long>(estimated_log10(v)) + places > kScaledMaxReach) return Outcome::declined;
  // X lies in [10^(count-1), 10^count), so that the digits' count is known before they are,
  // as ecvt's is: the writer's choice by count is then made early, while the product is
  // still being formed, and where the count varies (fcvt of data that spans many powers of
  // ten) a wrong guess costs little. Whole numbers take this path too: their X is exact, as every
  // power that a whole number's places ask for is (10^0 to 10^17).
  const long long count = static_cast<long long>(exact_log10(v)) + 1 + places;
  if (count >= 1 && count <= kScaledMaxDigits) {
    // (Where the product is exact, a fraction of 2^63 is an exact tie, settled as in the band.)
    const Product y = !exact_product_takes(v, places) ? scale<true>(v, places) : exact_product(v, places);
    if (narrow_undecided(y.fraction)) return Outcome::undecided;
    return finish_count(request, y.integer, tail_of(y.fraction), static_cast<int>(count), buf, decpt);
  }
  if (count < 0) return zero_form(request, buf, decpt);  // below a tenth of the place
  // X in [10^-1, 1), which rounds to 0 or 1, or in [10^18, 2 * 10^18), 19 digits.
  const Product y = scale<false>(v, places);
  if (narrow_undecided(y.fraction)) return Outcome::undecided;
  return finish_number(request, y.integer, tail_of(y.fraction), 0, buf, decpt);
}

// Out of line, the narrow form for any short call, settling a near-tie in place: the calls that
// the inline try hands on, and those into a short buffer or of no digits. One product, from the
// 128-bit power, whose fraction is exact where the power is, and one write; rounded by finish.
[[gnu::always_inline]] inline Outcome scaled_settled(const Value &v, const Request &request, char *buf, int *decpt) {
  const int d = exact_log10(v);
  int count = request.ndigit;  // the digits kept: ecvt's n; fcvt's through its place
  int s = request.ndigit;      // X = v * 10^s
  if (request.function == Function::fcvt) {
    if (static_cast<long long>(estimated_log10(v)) + request.ndigit > kScaledMaxReach) return Outcome::declined;
    if (static_cast<long long>(d) + 1 + request.ndigit < 0) return zero_form(request, buf, decpt);
    count = d + 1 + request.ndigit;  // 0 for X in [10^-1, 1), at most 19
  } else if (count == 0) {
    return finish_kept(request, 0, 0, Tail::below_half, d + 1, buf, decpt);
  } else {
    s = count - 1 - d;  // (for ecvt alone: fcvt's ndigit may be any int)
  }
  const Product y = scale<false>(v, s);
  const Tail tail = narrow_undecided(y.fraction) ? tail_near_half(v.m, v.q, s, near_half_words(count > 0 ? count : 1))
                                                 : tail_of(y.fraction);
  return finish_kept(request, y.integer, count, tail, count - s, buf, decpt);
}

}  // namespace scaled

// The inline try: ecvt of 1 to kScaledMaxDigits digits, from the one-word form to
// kOneWordMaxDigits; fcvt while d + ndigit <= kScaledMaxReach. It hands a near-tie on, undecided.
[[gnu::always_inline]] inline Outcome scaled_digits(const Value &value, const Request &request, char *buf, int *decpt) {
  return request.function == Function::ecvt ? scaled::scaled_ecvt(value, request, buf, decpt)
                                            : scaled::scaled_fcvt(value, request, buf, decpt);
}

// Whether the first try of this request is the one-word form's.
constexpr bool one_word_serves(const Request &request) {
  return request.function == Function::ecvt && request.ndigit <= kOneWordMaxDigits;
}

// The one-word form alone, as a path: ecvt of 1 to kOneWordMaxDigits digits, or declined.
inline Outcome one_word_digits(const Value &value, const Request &request, char *buf, int *decpt) {
  if (!one_word_serves(request) || request.ndigit < 1) return Outcome::declined;
  return scaled::scaled_ecvt(value, request, buf, decpt);
}

}  // namespace efgcvt

#endif  // EFGCVT_SCALED_DIGITS_H
