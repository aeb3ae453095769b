// SPDX-License-Identifier: MIT
// Digits from v * 10^k, computed as m times a 128- or 192-bit power of ten rounded up.
//
// The method is that of R. Cox, "Floating-point printing and parsing can be simple and
// fast" (2026): scale by a rounded-up power of ten without rounding the product, then
// decide the rounding from the fraction, which bounds how far the product may be off.
#include "scaled_digits.h"

#include <cstring>

#include "digits.h"
#include "pow10_table.h"
#include "wide_arithmetic.h"

namespace efgcvt {
namespace {

// Y = v * 10^k as computed: integer + fraction / 2^64, the fraction truncated to 64 bits.
//
// The table holds c = ceil(10^k / 2^e) with 2^127 <= c < 2^128, so c exceeds the exact
// 10^k / 2^e by less than 1, that is by a factor below 1 + 2^-127; m * c is formed
// exactly. Hence, for the exact X = v * 10^k,
//     X <= Y < X + X * 2^-127,
// and every caller keeps X below 10^19 < 2^64, so Y - X < 2^-63.
struct Product {
  std::uint64_t integer;
  std::uint64_t fraction;
};

// For 10^-2 <= X < 10^19, which every caller ensures.
inline Product scale(Binary b, int k) {
  const Pow10Entry &c = kPow10[k - kPow10Min];
  const Uint128 low = multiply(b.m, c.lo);
  const Uint128 high = multiply(b.m, c.hi);
  const std::uint64_t p0 = low.lo;
  const std::uint64_t p1 = high.lo + low.hi;
  const std::uint64_t p2 = high.hi + (p1 < low.hi ? 1 : 0);
  // Y = (p2:p1:p0) / 2^(t + 64). With 2^179 <= m * c < 2^181 and 10^-2 <= Y < 2^64,
  // 52 <= t <= 123: the integer part starts in p2 or p1, and the fraction's first 64
  // bits are the 64 below it.
  const int t = -(b.q + floor_log2_pow10(k) - 127) - 64;
  if (t >= 64) {
    const int u = t - 64;
    return {p2 >> u, u == 0 ? p1 : (p1 >> u) | (p2 << (64 - u))};
  }
  return {(p1 >> t) | (p2 << (64 - t)), (p0 >> t) | (p1 << (64 - t))};
}

// Y - X < 2^-63 (see Product). Rounding X to an integer from Y = I + F:
//   F < 1/2:            I - 2^-63 < X < I + 1/2, which rounds to I;
//   F >= 1/2 + 2^-63:   X > I + 1/2, which rounds to I + 1;
//   in between:         X may be I + 1/2 exactly, or either side of it: undecided.
// F >= 1/2 + 2^-63 is fraction >= 2^63 + 2, so the undecided band is fraction 2^63 or
// 2^63 + 1.
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

inline bool near_half(std::uint64_t fraction) {
  return (fraction >> 1) == (kHalf >> 1);
}

// The estimate of floor(log10(v)) from v's binary exponent: v lies in [2^(q+52), 2^(q+53)),
// so floor(log10(2^(q+52))) is floor(log10(v)) or one less.
inline int estimated_log10(Binary b) {
  return floor_log10_pow2(b.q + 52);
}

// The wide form, for 19 to 40 digits. 10^k is 10^(19 i) * 10^b with 0 <= b < 19: the
// table's c = ceil(10^(19 i) / 2^e) to 192 bits, times the exact 10^b, rounded up again to
// 192 bits. Both roundings are up, and each multiplies by less than 1 + 2^-191 (the
// power has 192 bits), so the power exceeds the exact 10^k / 2^e' by a factor below
// 1 + 2^-189, and m times it is formed exactly. Hence, for the exact X = v * 10^k,
//     X <= Y < X + X * 2^-189,
// and wide_ecvt keeps X below 10^41 < 2^137, so Y - X < 2^-52.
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
  const Uint128 p_lo = multiply(c.lo, kPow10u64[b]);
  const Uint128 p_mid = multiply(c.mid, kPow10u64[b]);
  const Uint128 p_hi = multiply(c.hi, kPow10u64[b]);
  const std::uint64_t p0 = p_lo.lo;
  const Uint128 p1 = add(Uint128{0, p_lo.hi}, p_mid.lo);
  const Uint128 p2 = add(add(Uint128{0, p_mid.hi}, p_hi.lo), p1.hi);
  const std::uint64_t p3 = p_hi.hi + p2.hi;
  const int drop = 64 - __builtin_clzll(p3);  // 1 <= drop <= 60
  std::uint64_t words[3] = {(p1.lo << (64 - drop)) | (p0 >> drop), (p2.lo << (64 - drop)) | (p1.lo >> drop),
                            (p3 << (64 - drop)) | (p2.lo >> drop)};
  if ((p0 << (64 - drop)) != 0) {  // round up
    for (std::uint64_t &word : words) {
      if (++word != 0) break;
    }
    if (words[2] == 0) return {{0, 0, std::uint64_t{1} << 63}, exponent + drop + 1};  // 2^192
  }
  return {{words[0], words[1], words[2]}, exponent + drop};
}

// 64 bits of a little-endian multi-word number, from bit position from on.
inline std::uint64_t bits_at(const std::uint64_t *words, int from) {
  const int word = from / 64;
  const int shift = from % 64;
  if (shift == 0) return words[word];
  return (words[word] >> shift) | (words[word + 1] << (64 - shift));
}

// 2^-52 in the top word of a fraction.
constexpr std::uint64_t kWideMargin = std::uint64_t{1} << 12;

}  // namespace

Scaled scaled_ecvt(std::uint64_t bits, int n, int *decpt, char *buf) {
  const Binary b = normalized(bits);
  const int d = estimated_log10(b);
  // With d exact, X = v * 10^(n-1-d) lies in [10^(n-1), 10^n); with d one too small, in
  // [10^n, 10^(n+1)), one digit too many. Either way X < 10^19.
  const Product y = scale(b, n - 1 - d);
  const std::uint64_t limit = kPow10u64[n];
  std::uint64_t r;
  int point;
  if (y.integer >= limit) {
    // Drop the extra digit, rounding X / 10 = (I + F) / 10 from the digit dropped and F:
    // a 5 with F < 2^-63 (fraction 0 or 1) may be an exact tie, or lie below or above one.
    // (I may also be 10^n with X a hair below it; X then rounds to 10^n either way.)
    const std::uint64_t dropped = y.integer % 10;
    if (dropped == 5 && y.fraction < 2) return Scaled::undecided;
    r = y.integer / 10 + (dropped >= 5 ? 1 : 0);
    point = d + 2;
  } else {
    if (near_half(y.fraction)) return Scaled::undecided;
    r = y.integer + (y.fraction >= kHalf ? 1 : 0);
    point = d + 1;
  }
  if (r == limit) {  // 9.995 to 1 digit: the carry makes a new first digit
    r /= 10;
    ++point;
  }
  write_digits(r, n, buf);
  buf[n] = '\0';
  *decpt = point;
  return Scaled::done;
}

Scaled scaled_fcvt(std::uint64_t bits, int places, int *decpt, char *buf, std::size_t room) {
  const Binary b = normalized(bits);
  const int d = estimated_log10(b);
  // v < 10^(d+2), so X = v * 10^places < 10^(d+2+places): below 1/10 when d + places <= -3,
  // which rounds to zero, and below 10^19 when d + places <= 17.
  const long long reach = static_cast<long long>(d) + places;
  if (reach > kScaledMaxDigits - 1) return Scaled::declined;
  std::uint64_t r = 0;
  if (reach >= -2) {
    const Product y = scale(b, places);
    if (near_half(y.fraction)) return Scaled::undecided;
    r = y.integer + (y.fraction >= kHalf ? 1 : 0);
  }
  const std::size_t zeros_after = places < 0 ? static_cast<std::size_t>(-static_cast<long long>(places)) : 0;
  if (r == 0) {  // the zero form: "0" and a zero for each place
    const std::size_t size = places > 0 ? 1 + static_cast<std::size_t>(places) : 1;
    if (size > room) return Scaled::declined;
    std::memset(buf, '0', size);
    buf[size] = '\0';
    *decpt = 1;
    return Scaled::done;
  }
  const int count = digit_count(r);
  const std::size_t size = static_cast<std::size_t>(count) + zeros_after;
  if (size > room) return Scaled::declined;
  write_digits(r, count, buf);
  std::memset(buf + count, '0', zeros_after);
  buf[size] = '\0';
  *decpt = count - places;
  return Scaled::done;
}

Scaled scaled_decpt(std::uint64_t bits, int *decpt) {
  const Binary b = normalized(bits);
  const int d = estimated_log10(b);
  // X = v * 10^-d lies in [1, 20): floor(log10(v)) is d + 1 exactly when X >= 10, which
  // Y >= 10 + 2^-63 proves and Y < 10 disproves.
  const Product y = scale(b, -d);
  if (y.integer == 10 && y.fraction < 2) return Scaled::undecided;
  *decpt = d + (y.integer >= 10 ? 2 : 1);
  return Scaled::done;
}

Scaled wide_ecvt(std::uint64_t bits, int n, int *decpt, char *buf) {
  const Binary b = normalized(bits);
  const int d = estimated_log10(b);
  // Y = v * 10^(17-d), exactly m times the power: X = v * 10^(17-d) lies in [10^17, 10^18)
  // with d exact and in [10^18, 10^19) with d one too small, so its integer part has 18 or
  // 19 digits, the first of the n, and its fraction times 10^(n - 18 or 19) the others.
  // That fraction is kept whole, so Y times 10^j is exact too, and bounded as Y is (see
  // WidePower): it is X * 10^j < 10^41.
  const WidePower c = wide_power(17 - d);
  std::uint64_t y[5] = {0, c.words[0], c.words[1], c.words[2]};  // a zero word, then m * c
  y[4] = multiply_words(y + 1, 3, b.m);
  // Y = m * c * 2^(q + exponent): with 2^243 <= m * c < 2^245 and 2^56 < Y < 2^64, the
  // point lies at 179 <= t <= 188 bits, t + 64 in y; the fraction is the 192 bits below it.
  const int t = -(b.q + c.exponent) + 64;
  const std::uint64_t integer = bits_at(y, t);
  std::uint64_t fraction[3] = {bits_at(y, t - 192), bits_at(y, t - 128), bits_at(y, t - 64)};
  const int head = digit_count(integer);
  write_digits(integer, head, buf);
  for (int at = head; at < n;) {
    const int step = n - at < kBlockDigits ? n - at : kBlockDigits;
    const std::uint64_t out = multiply_words(fraction, 3, kPow10u64[step]);  // the digits carry out
    write_digits(out, step, buf + at);
    at += step;
  }
  // Y * 10^j - X * 10^j < 2^-52: X * 10^j rounds up for sure from a fraction of at least
  // 1/2 + 2^-52, whose top word is 2^63 + 2^12.
  const std::uint64_t top = fraction[2];
  if (top - kHalf < kWideMargin) return Scaled::undecided;
  int point = d + 1 + (head - 18);
  if (top >= kHalf && increment(buf, static_cast<std::size_t>(n))) {
    buf[0] = '1';
    ++point;
  }
  buf[n] = '\0';
  *decpt = point;
  return Scaled::done;
}

}  // namespace efgcvt
