// SPDX-License-Identifier: MIT
// Any power of ten to 64 w bits, rounded up, made from a table of every 27th one, a word at a time.
#ifndef EFGCVT_LONG_POWER_H
#define EFGCVT_LONG_POWER_H

#include <cstdint>

#include "logarithms.h"
#include "pow10_table.h"
#include "range_check.h"
#include "wide_arithmetic.h"

namespace efgcvt {

static_assert(kPow10LongStep <= 27, "5^b in a word for every b below the step");

// 64 w bits of 10^k for any k, from every 27th power (a table of 31 entries, where one of
// every k would take 5 KB a word): 10^k = 10^(27 a) * 5^b * 2^b with 0 <= b < 27. The top w
// words of 10^(27 a)'s entry, rounded up, times 5^b, and the top 64 w bits of that product,
// rounded up again. Each rounding adds less than one unit in the last of 64 w bits, whose top
// bit is set: the power exceeds 10^k by a factor below (1 + 2^(1 - 64 w))^2 < 1 + 2^(3 - 64 w).
// Where 5^k is below 2^(64 w), 10^k to 64 w bits is exact and so is each step.
// tools/pow10_table.py works out every power as this code does, for 3 <= w <= kPow10LongWords
// and kPow10Min <= k <= kPow10Max, and checks the bound, the top bit and that the second
// rounding never carries. The words come one at a time, low first, for the product with m, so
// that the power is never held whole. The widest forms give w as a constant, which the
// compiler folds in; the retries of undecided values give it at run time.
class LongPower {
 public:
  LongPower(int k, int words)
      : LongPower(k, (k + kPow10LongStep * -kPow10LongMin) / kPow10LongStep + kPow10LongMin, words, Step{}) {
  }  // a = floor(k / 27)

  // Word i of the power; called for i = 0, 1, ... in turn, each word of the product with 5^b
  // made as it is needed.
  std::uint64_t word(int i) {
    const std::uint64_t above = i + 1 < words_ ? products_.next(entry_[i + 1]) : products_.carry();
    std::uint64_t word = shift_right(above, below_, shift_);
    if (i == 0) word += ((below_ << 1) << (63 - shift_)) != 0 ? 1 : 0;  // the bits shifted out
    below_ = above;
    return word;
  }

  // The power is its words * 2^exponent().
  [[nodiscard]] int exponent() const {
    return exponent_;
  }

 private:
  struct Step {};

  // 10^k = 10^(27 a) * 5^b * 2^b, b = k - 27 a.
  LongPower(int k, int a, int words, Step /*tag*/)
      : entry_(kPow10Long[a - kPow10LongMin].words + (kPow10LongWords - words)),
        products_(kPow5u64.values[k - kPow10LongStep * a],
                  kPow5u64.values[k - kPow10LongStep * a] & inexact_mask(a, words)),
        // The product's bits over 64 w: log2 of 10^k over 10^(27 a) 2^b, in whole bits.
        shift_(static_cast<unsigned>(floor_log2_pow10(k) - floor_log2_pow10(kPow10LongStep * a) -
                                     (k - kPow10LongStep * a))),
        exponent_(floor_log2_pow10(k) - (64 * words - 1)),
        words_(words) {
    EFGCVT_HOLDS(words >= 3 && words <= kPow10LongWords);
    below_ = products_.next(entry_[0]);
  }

  // All ones where the words below the top w are not all 0, without a branch (a varies from
  // call to call): 10^(27 a) is exact in them just where 5^(27 a) is below 2^(64 w), that is
  // floor(log2(10^(27 a))) - 27 a < 64 w.
  static std::uint64_t inexact_mask(int a, int words) {
    if (words == kPow10LongWords) return 0;  // no words below: the entry is rounded up already
    const unsigned negative = static_cast<unsigned>(a) >> 31;
    const unsigned long_five = floor_log2_pow10(kPow10LongStep * a) - kPow10LongStep * a >= 64 * words ? 1U : 0U;
    return 0 - static_cast<std::uint64_t>(negative | long_five);
  }

  const std::uint64_t *entry_;
  WordProducts products_;
  unsigned shift_;
  std::uint64_t below_ = 0;
  int exponent_;
  int words_;
};

}  // namespace efgcvt

#endif  // EFGCVT_LONG_POWER_H
