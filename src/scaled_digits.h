// SPDX-License-Identifier: MIT
// The narrow scaled path: up to 18 digits of any double, and fcvt's results of up to 19, from one 64 x 128-bit product.
//
// The method is that of R. Cox, "Floating-point printing and parsing can be simple and
// fast" (2026): scale by a rounded-up power of ten without rounding the product, then
// decide the rounding from the fraction, which bounds how far the product may be off.
// It is inline: it answers most short calls, and the dispatch's first try costs no call.
#ifndef EFGCVT_SCALED_DIGITS_H
#define EFGCVT_SCALED_DIGITS_H

#include <cstdint>

#include "digit_writer.h"
#include "logarithms.h"
#include "pow10_table.h"
#include "range_check.h"
#include "rounding.h"
#include "value.h"
#include "wide_arithmetic.h"

namespace efgcvt {

constexpr int kScaledMaxDigits = 18;
constexpr int kScaledMaxReach = 17;  // fcvt: d + ndigit, for the estimate d of floor(log10(v))

namespace scaled {

// Every k that the narrow form asks for has an entry: ecvt's k = n - 1 - d with
// 0 <= n <= 18, and fcvt's k = ndigit with -2 <= d + ndigit <= 17, for -324 <= d <= 307.
constexpr int kMinEstimate = floor_log10_pow2(-1126 + 52);
constexpr int kMaxEstimate = floor_log10_pow2(971 + 52);
static_assert(kMinEstimate == -324 && kMaxEstimate == 307, "the estimates of the smallest and largest doubles");
static_assert(kPow10Min <= -1 - kMaxEstimate && -2 - kMaxEstimate >= kPow10Min, "ecvt and fcvt of the largest");
static_assert(kPow10Max >= kScaledMaxDigits - 1 - kMinEstimate && kPow10Max >= kScaledMaxReach - kMinEstimate,
              "ecvt and fcvt of the smallest");

// The narrow form. The table holds c = ceil(10^k / 2^e) with 2^127 <= c < 2^128, so c
// exceeds the exact 10^k / 2^e by less than 1, a factor below 1 + 2^-127, and m * c is
// formed exactly. For the exact X = v * 10^k the computed Y therefore has
//     X <= Y < X + X * 2^-127,
// and each caller keeps X below 2 * 10^18 < 2^61 (ecvt: X < 2 * 10^n, n <= 18; fcvt:
// X < 2 * 10^(d + ndigit + 1), d + ndigit <= 17), so
//     Y - X < 2^-66.
// Y = integer + fraction / 2^64, the fraction cut to 64 bits, which only lowers Y.
struct Product {
  std::uint64_t integer;
  std::uint64_t fraction;
};

// For 10^-2 <= X < 2 * 10^18, which every caller ensures.
inline Product scale(const Value &v, int k) {
  const Pow10Entry &c = kPow10[k - kPow10Min];
  const Uint128 low = multiply(v.m, c.lo);
  const Uint128 high = multiply(v.m, c.hi);
  const std::uint64_t p0 = low.lo;
  const std::uint64_t p1 = high.lo + low.hi;
  const std::uint64_t p2 = high.hi + (p1 < low.hi ? 1 : 0);
  // Y = (p2:p1:p0) / 2^point. With 2^179 <= m * c < 2^181 and 10^-2 <= Y < 2^61,
  // 118 <= point <= 187: the integer part starts in p1 or p2, and the fraction's 64 bits
  // lie within the product.
  const int point = 127 - v.q - floor_log2_pow10(k);
  EFGCVT_HOLDS(point >= 118 && point <= 187);
  if (point >= 128) {
    const int shift = point - 128;
    return {p2 >> shift, shift == 0 ? p1 : (p1 >> shift) | (p2 << (64 - shift))};
  }
  const int shift = point - 64;
  return {(p1 >> shift) | (p2 << (64 - shift)), (p0 >> shift) | (p1 << (64 - shift))};
}

// Rounding X to an integer from Y = I + F, with Y - X < 2^-66:
//   fraction < 2^63 (F < 1/2):          X <= Y < I + 1/2, below half;
//   fraction > 2^63 (F >= 1/2 + 2^-64): X > Y - 2^-66 > I + 1/2, above half;
//   fraction = 2^63:                    X may be I + 1/2 exactly, or either side of it.
// The undecided band is that one value. It is needed: every exact tie lands in it, and
// without it the tie tests fail. No wider one is: the bound is a quarter of the
// fraction's last unit. (tools/near_ties.py finds the nearest non-ties; some lie above half
// within the bound, in the band, and go to an exact path, and none below half.)
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

// For a fraction that is not 2^63, the undecided one.
inline Tail tail_of(std::uint64_t fraction) {
  return static_cast<Tail>((fraction >> 63) * 2);
}

[[gnu::always_inline]] inline Outcome scaled_ecvt(const Value &v, const Request &request, char *buf, int *decpt) {
  const int n = request.ndigit;
  const int d = estimated_log10(v);
  // With d exact, X = v * 10^(n-1-d) lies in [10^(n-1), 10^n); with d one too small, in
  // [10^n, 2 * 10^n), one digit too many, and the digits round X / 10 instead.
  const Product y = scale(v, n - 1 - d);
  const bool over = y.integer >= kPow10u64[n];
  // Rounding X / 10 = (I + F) / 10 goes by the digit dropped and F: a 5 with F < 2^-64
  // (fraction 0) may be an exact tie, or lie a hair above or below one. With no digits
  // asked for, I = 1 with fraction 0 may be X a hair below 1, whose radix position is
  // one less. (I may also be 10^n with X a hair below it; X then rounds to 10^n anyway.)
  // Which of the two cases holds is as good as random, so both are worked out and one
  // chosen without a branch.
  const std::uint64_t tenth = y.integer / 10;
  const std::uint64_t dropped = y.integer - tenth * 10;
  const bool undecided =
      over ? y.fraction == 0 && (dropped == 5 || n == 0) : y.fraction == kHalf;
  if (undecided) return Outcome::undecided;
  const std::uint64_t kept = over ? tenth : y.integer;
  const Tail tail = over ? static_cast<Tail>((dropped >= 5 ? 1 : 0) * 2) : tail_of(y.fraction);
  return finish_number(request, kept, tail, d + 1 + (over ? 1 : 0), buf, decpt);
}

[[gnu::always_inline]] inline Outcome scaled_fcvt(const Value &v, const Request &request, char *buf, int *decpt) {
  const int places = request.ndigit;
  const long long reach = static_cast<long long>(estimated_log10(v)) + places;
  // X = v * 10^places < 2 * 10^(reach + 1): below 2 * 10^18 from here on, and below 1/2,
  // which rounds to zero, when reach <= -3.
  if (reach > kScaledMaxReach) return Outcome::declined;
  std::uint64_t kept = 0;
  Tail tail = Tail::below_half;
  if (reach >= -2) {
    const Product y = scale(v, places);
    if (y.fraction == kHalf) return Outcome::undecided;
    kept = y.integer;
    tail = tail_of(y.fraction);
  }
  return finish_number(request, kept, tail, 0, buf, decpt);
}

}  // namespace scaled

// ecvt of up to kScaledMaxDigits digits; fcvt while d + ndigit <= kScaledMaxReach.
[[gnu::always_inline]] inline Outcome scaled_digits(const Value &value, const Request &request, char *buf, int *decpt) {
  return request.function == Function::ecvt ? scaled::scaled_ecvt(value, request, buf, decpt)
                                            : scaled::scaled_fcvt(value, request, buf, decpt);
}

}  // namespace efgcvt

#endif  // EFGCVT_SCALED_DIGITS_H
