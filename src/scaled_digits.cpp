// SPDX-License-Identifier: MIT
// Digits from v * 10^k, computed as m times a 128-bit power of ten rounded up.
//
// The method is that of R. Cox, "Floating-point printing and parsing can be simple and
// fast" (2026): scale by a rounded-up power of ten without rounding the product, then
// decide the rounding from the fraction, which bounds how far the product may be off.
#include "scaled_digits.h"

#include "digits.h"
#include "pow10_table.h"
#include "wide_multiply.h"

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

}  // namespace efgcvt
