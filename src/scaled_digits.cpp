// SPDX-License-Identifier: MIT
// The scaled paths: digits of v * 10^k, computed as m times a 128- or 192-bit power of ten rounded up.
//
// The method is that of R. Cox, "Floating-point printing and parsing can be simple and
// fast" (2026): scale by a rounded-up power of ten without rounding the product, then
// decide the rounding from the fraction, which bounds how far the product may be off.
#include <cstdint>

#include "digit_writer.h"
#include "logarithms.h"
#include "paths.h"
#include "pow10_table.h"
#include "range_check.h"
#include "wide_arithmetic.h"

namespace efgcvt {
namespace {

// The estimate d of floor(log10(v)): v lies in [2^(q+52), 2^(q+53)), so d =
// floor(log10(2^(q+52))) is floor(log10(v)) or one less, and 10^d <= v < 2 * 10^(d+1).
inline int estimated_log10(const Value &v) {
  return floor_log10_pow2(v.q + 52);
}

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
// The undecided band is that one value, and it is needed: every exact tie lands in it.
// No wider band is: the bound leaves a quarter of the last unit spare.
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

inline Tail tail_of(std::uint64_t fraction) {
  return fraction < kHalf ? Tail::below_half : Tail::above_half;
}

Outcome scaled_ecvt(const Value &v, const Request &request, char *buf, int *decpt) {
  const int n = request.ndigit;
  const int d = estimated_log10(v);
  // With d exact, X = v * 10^(n-1-d) lies in [10^(n-1), 10^n); with d one too small, in
  // [10^n, 2 * 10^n), one digit too many.
  const Product y = scale(v, n - 1 - d);
  std::uint64_t kept = y.integer;
  int point = d + 1;
  Tail tail;
  if (y.integer >= kPow10u64[n]) {
    // Round X / 10 = (I + F) / 10 by the digit dropped and F: a 5 with F < 2^-64
    // (fraction 0) may be an exact tie, or lie a hair above or below one. With no digits
    // asked for, I = 1 with fraction 0 may be X a hair below 1, whose radix position is
    // one less. (I may also be 10^n with X a hair below it; X then rounds to 10^n anyway.)
    const std::uint64_t dropped = y.integer % 10;
    if (y.fraction == 0 && (dropped == 5 || n == 0)) return Outcome::undecided;
    kept = y.integer / 10;
    tail = dropped < 5 ? Tail::below_half : Tail::above_half;
    point = d + 2;
  } else {
    if (y.fraction == kHalf) return Outcome::undecided;
    tail = tail_of(y.fraction);
  }
  if (n > 0) write_digits(kept, n, buf);
  return finish(request, buf, static_cast<std::size_t>(n), tail, point, decpt);
}

Outcome scaled_fcvt(const Value &v, const Request &request, char *buf, int *decpt) {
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
  std::size_t count = 0;
  if (kept >= kPow10u64[16]) {
    count = static_cast<std::size_t>(digit_count(kept));
    write_digits(kept, static_cast<int>(count), buf);
  } else if (kept != 0) {
    count = static_cast<std::size_t>(write_significant(kept, buf));
  }
  if (count > 0 && count + zeros_after(request) > request.room) return Outcome::too_long;
  return finish(request, buf, count, tail, static_cast<int>(count) - places, decpt);
}

// The wide form, 10^k to 192 bits: 10^(19 i) * 10^b with 0 <= b < 19, the table's
// c = ceil(10^(19 i) / 2^e) times the exact 10^b, rounded up again to 192 bits. Each
// rounding is up and multiplies by less than 1 + 2^-191 (each number has 192 bits), so
// the power exceeds the exact one by a factor below 1 + 2^-189, and m times it is formed
// exactly.
struct WidePower {
  std::uint64_t words[3];  // least significant first; the top bit of words[2] is set
  int exponent;            // the power is words * 2^exponent
};

inline WidePower wide_power(int k) {
  const int index = (k - kPow10WideMin) / kPow10WideStep;
  const int b = (k - kPow10WideMin) % kPow10WideStep;
  const Pow10WideEntry &c = kPow10Wide[index];
  const int exponent = floor_log2_pow10(k - b) - 191;
  if (b == 0) return {{c.lo, c.mid, c.hi}, exponent};
  // c * 10^b: four words, the top one nonzero (c >= 2^191, 10^b >= 10), then its top 192 bits.
  std::uint64_t p[4] = {c.lo, c.mid, c.hi};
  p[3] = multiply_words(p, 3, kPow10u64[b]);
  const int drop = 64 - __builtin_clzll(p[3]);  // 1 <= drop <= 60
  std::uint64_t words[3] = {(p[1] << (64 - drop)) | (p[0] >> drop), (p[2] << (64 - drop)) | (p[1] >> drop),
                            (p[3] << (64 - drop)) | (p[2] >> drop)};
  if ((p[0] << (64 - drop)) != 0) {  // round up
    for (std::uint64_t &word : words) {
      if (++word != 0) break;
    }
    if (words[2] == 0) return {{0, 0, std::uint64_t{1} << 63}, exponent + drop + 1};  // 2^192
  }
  return {{words[0], words[1], words[2]}, exponent + drop};
}

static_assert(kPow10WideMin <= 17 - kMaxEstimate && kPow10WideMax + kPow10WideStep - 1 >= 17 - kMinEstimate,
              "every k = 17 - d has its entry");

// 64 bits of a little-endian multi-word number, from bit position from on.
inline std::uint64_t bits_at(const std::uint64_t *words, int from) {
  const int word = from / 64;
  const int shift = from % 64;
  if (shift == 0) return words[word];
  return (words[word] >> shift) | (words[word + 1] << (64 - shift));
}

// The wide form's bound. Its n digits round X_j = X * 10^j, j = n - head, where head (18
// or 19) is the number of digits of Y's integer part: X_j < 10^n (with head 18, X <= Y <
// 10^18; with head 19, X < 2 * 10^18), at most 10^40 < 2^133. Multiplying Y's exact
// fraction by 10^j keeps the relative error, so Y_j - X_j < 2^133 * 2^-189 = 2^-56, which
// is 2^8 in the top word of a 192-bit fraction:
//   top < 2^63:        F < 1/2, below half;
//   top >= 2^63 + 2^8: F >= 1/2 + 2^-56, so X_j > I + 1/2, above half;
//   in between:        undecided.
// Every tie that the wide form meets has an exact power (10^k with 0 <= k <= 82 is an
// integer of at most 192 bits times a power of two), so Y_j = X_j there and a tie lands
// on 2^63 exactly; tools/near_ties.py shows how close the nearest non-ties come.
constexpr std::uint64_t kWideMargin = std::uint64_t{1} << 8;

}  // namespace

Outcome scaled_digits(const Value &value, const Request &request, char *buf, int *decpt) {
  return request.function == Function::ecvt ? scaled_ecvt(value, request, buf, decpt)
                                            : scaled_fcvt(value, request, buf, decpt);
}

Outcome wide_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  if (request.function != Function::ecvt) return Outcome::declined;
  const int n = request.ndigit;
  EFGCVT_HOLDS(n > kScaledMaxDigits && n <= kWideMaxDigits);
  const int d = estimated_log10(v);
  // Y = v * 10^(17-d), exactly m times the power. X = v * 10^(17-d) lies in [10^17, 2 * 10^18),
  // so Y's integer part has 18 or 19 digits, the first of the n.
  const WidePower c = wide_power(17 - d);
  // y: a zero word, then the 256-bit m * c, in [2^243, 2^245) in its own bit positions.
  std::uint64_t y[5] = {0, c.words[0], c.words[1], c.words[2]};
  y[4] = multiply_words(y + 1, 3, v.m);
  // Y = m * c / 2^point_in_product. With Y in [2^56, 2^61), point_in_product =
  // log2(m * c / Y) lies in [183, 188]: below bit 192, so the 192 bits under the point
  // reach past the product's bit 0, and the zero word supplies those low bits. The
  // fraction taken there is therefore Y's whole fraction, not a cut one, and so is each
  // product of it with 10^step below: Y_j has no error beyond that of the power.
  const int point_in_product = -(v.q + c.exponent);
  EFGCVT_HOLDS(point_in_product >= 183 && point_in_product <= 188);
  const int point = point_in_product + 64;  // the same position in y
  const std::uint64_t integer = bits_at(y, point);
  std::uint64_t fraction[3] = {bits_at(y, point - 192), bits_at(y, point - 128), bits_at(y, point - 64)};
  const int head = digit_count(integer);
  write_digits(integer, head, buf);
  for (int at = head; at < n;) {
    const int step = n - at < kBlockDigits ? n - at : kBlockDigits;
    const std::uint64_t out = multiply_words(fraction, 3, kPow10u64[step]);  // the digits carry out
    write_digits(out, step, buf + at);
    at += step;
  }
  const std::uint64_t top = fraction[2];
  if (top - kHalf < kWideMargin) return Outcome::undecided;
  return finish(request, buf, static_cast<std::size_t>(n), tail_of(top), d + 1 + (head - 18), decpt);
}

}  // namespace efgcvt
