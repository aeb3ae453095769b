// SPDX-License-Identifier: MIT
// The rounding of a value that a scaled form found too near one half: a tie test, then one product of more words.
#ifndef EFGCVT_NEAR_HALF_H
#define EFGCVT_NEAR_HALF_H

#include <cstdint>

#include "rounding.h"

namespace efgcvt {

// What follows the digits of R = m * 2^q * 10^s past its point, for an R whose fraction a
// form of w words found in its band, within its bound of one half: kept digits floor(R) are
// then the form's own, and only this is in doubt. An exact tie, R = I + 1/2, is found by
// integers alone: 2R = m 5^s 2^(q + s + 1) is odd. Any other R is rounded from one product of
// m by 10^s rounded up to 64 words bits (words = w + 1), which overshoots R by less than
// R * 2^(3 - 64 words): its bit just below the point is R's wherever that overshoot is less
// than R's distance from half. tools/near_ties.py checks that, at every digit count n of each
// form, every double's R < 2 * 10^n lies farther from half, below it, than 2 * 10^n *
// 2^(3 - 64 words), so this decides every double. Out of line, and from the value's bits: the
// forms meet such values rarely.
[[gnu::cold]] Tail tail_near_half(std::uint64_t m, int q, int s, int words);

}  // namespace efgcvt

#endif  // EFGCVT_NEAR_HALF_H
