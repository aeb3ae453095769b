// SPDX-License-Identifier: MIT
// The wide scaled path: 19 to 40 digits of ecvt or fcvt from one 64 x 192-bit product, as the narrow one gets 18.
#include <cstdint>

#include "paths.h"

namespace efgcvt {
namespace {

using scaled::kHalf;
using scaled::kMaxEstimate;
using scaled::kMinEstimate;
using scaled::tail_of;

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
// on 2^63 exactly. The rest of the band is needed too, at 38 to 40 digits: there
// tools/near_ties.py finds non-ties below half within the bound (within 2^-63 at 40
// digits), and with a band of one unit the near-tie fixtures get wrong digits. Below 38
// digits no non-tie comes within the bound, so there the band is margin.
constexpr std::uint64_t kWideMargin = std::uint64_t{1} << 8;

}  // namespace

Outcome wide_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  const int d = estimated_log10(v);
  if (request.function == Function::ecvt) {
    EFGCVT_HOLDS(request.ndigit > kScaledMaxDigits && request.ndigit <= kWideMaxDigits);
  } else if (d + static_cast<long long>(request.ndigit) <= kScaledMaxReach ||
             d + static_cast<long long>(request.ndigit) > kWideMaxReach) {
    return Outcome::declined;
  }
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
  const int radix_position = d + 1 + (head - 18);
  // fcvt's digits through its place: d + 1 + ndigit or one more, 19 to 40 (so at least the
  // head's), by the reach that it takes.
  const int n = request.function == Function::ecvt ? request.ndigit : radix_position + request.ndigit;
  EFGCVT_HOLDS(n >= head && n <= kWideMaxDigits);
  if (static_cast<std::size_t>(n) + zeros_after(request) > request.room) return Outcome::too_long;
  write_digits(integer, head, buf);
  for (int at = head; at < n;) {
    const int step = n - at < kBlockDigits ? n - at : kBlockDigits;
    const std::uint64_t out = multiply_words(fraction, 3, kPow10u64[step]);  // the digits carry out
    write_digits(out, step, buf + at);
    at += step;
  }
  const std::uint64_t top = fraction[2];
  if (top - kHalf < kWideMargin) return Outcome::undecided;
  return finish(request, buf, static_cast<std::size_t>(n), tail_of(top), radix_position, decpt);
}

}  // namespace efgcvt
