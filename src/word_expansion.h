// SPDX-License-Identifier: MIT
// Reading an exact decimal expansion that comes as a head of 1 to 19 digits, then words of 19.
#ifndef EFGCVT_WORD_EXPANSION_H
#define EFGCVT_WORD_EXPANSION_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "digit_writer.h"
#include "range_check.h"
#include "rounding.h"
#include "wide_arithmetic.h"

namespace efgcvt {

// The first n >= 0 digits of an expansion at out, with zeros past its end, and what follows
// them. The expansion starts with head, of head_digits digits (no leading zero), and
// words.next_word() gives each further 19 digits; words.exhausted() tells whether every
// digit after those given is zero.
template <class Words>
Tail take_words(Words &words, std::uint64_t head, int head_digits, char *out, std::size_t n) {
  EFGCVT_HOLDS(head_digits >= 1 && head_digits <= kBlockDigits);
  std::uint64_t word = head;
  int count = head_digits;
  for (;;) {
    if (static_cast<std::size_t>(count) >= n) {
      const int drop = count - static_cast<int>(n);
      const std::uint64_t unit = kPow10u64[drop];
      const std::uint64_t kept = divide_by_pow10(word, drop);
      if (count > drop) write_digits_apart(kept, count - drop, out);
      std::uint64_t rest = word - kept * unit;
      std::uint64_t half = unit / 2;
      if (drop == 0) {
        if (words.exhausted()) return Tail::below_half;
        rest = words.next_word();
        half = kBlock / 2;
      }
      if (rest == half) return words.exhausted() ? Tail::half : Tail::above_half;
      return tail_against(rest, half);
    }
    if (count == kBlockDigits) {
      write_nineteen(word, out);  // every word after the head
    } else {
      write_digits_apart(word, count, out);
    }
    out += count;
    n -= static_cast<std::size_t>(count);
    if (words.exhausted()) {
      write_zeros(out, n);
      return Tail::below_half;
    }
    word = words.next_word();
    count = kBlockDigits;
  }
}

}  // namespace efgcvt

#endif  // EFGCVT_WORD_EXPANSION_H
