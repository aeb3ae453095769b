// SPDX-License-Identifier: MIT
// The rounding of a value that a scaled form found too near one half: a tie test, then one product of more words.
#ifndef EFGCVT_NEAR_HALF_H
#define EFGCVT_NEAR_HALF_H

#include <cstdint>

#include "logarithms.h"
#include "rounding.h"

namespace efgcvt {

// What follows the digits floor(R) of R = m * 2^q * 10^s past its point, for an R that a form
// found within its bound of one half, so that only the side of half is in doubt (s = n - 1 - d
// for n digits and d = floor(log10 v); for fcvt s is ndigit). An exact tie, R = I + 1/2, is found
// by integers alone: 2R = m 5^s 2^(q + s + 1) is odd. Any other R is rounded from one product of m
// by 10^s rounded up to 64 words bits, which overshoots R by less than R * 2^(3 - 64 words): its
// bit just below the point is R's wherever that overshoot is less than R's distance from half.
Tail tail_near_half(std::uint64_t m, int q, int s, int words);

// The words for n digits: the fewest with 2^(64 words) >= 2^77 * 10^n, and at least 3, one more
// than the narrow form's, so that for R < 2 * 10^n the product overshoots R by less than
// 2 * 10^n * 2^(3 - 64 words) < 2^-72. tools/near_ties.py checks that every double's R at each n
// of every path, if not a tie, lies farther than that from half, below it, so this decides every
// double. One word more than each form's at its longest lengths, and at others as few as that.
constexpr int near_half_words(int n) {
  const int words = (floor_log2_pow10(n) + 77 + 63) / 64;
  return words > 3 ? words : 3;
}
static_assert(near_half_words(18) == 3 && near_half_words(31) == 3 && near_half_words(52) == 4 &&
                  near_half_words(71) == 5 && near_half_words(90) == 6 && near_half_words(110) == 7 &&
                  near_half_words(187) == 11,
              "one word more than the narrow form's, the head's to 31 digits, the wide form's, the four-word one's and "
              "the widest ones' at their longest lengths");

}  // namespace efgcvt

#endif  // EFGCVT_NEAR_HALF_H
