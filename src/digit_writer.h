// SPDX-License-Identifier: MIT
// Decimal digits of 64-bit integers, eight at a time in one word, no division per digit.
#ifndef EFGCVT_DIGIT_WRITER_H
#define EFGCVT_DIGIT_WRITER_H

#include <cstdint>
#include <cstring>

#include "logarithms.h"

namespace efgcvt {

// The eight digits of r < 10^8 as ASCII in one word, the first digit in the lowest byte.
// r is split in base 10^4, then every lane at once in base 100 and in base 10, each by
// a multiply and a shift: floor(x * 10486 / 2^20) = floor(x / 100) for x < 10^4, and
// floor(x * 103 / 2^10) = floor(x / 10) for x < 100. No lane overflows into the next:
// x * 10486 < 2^27 in lanes of 32 bits, x * 103 < 2^14 in lanes of 16.
inline std::uint64_t eight_digits(std::uint32_t r) {
  const std::uint32_t high = r / 10000;
  std::uint64_t x = high | (std::uint64_t{r - high * 10000} << 32);
  std::uint64_t y = ((x * 10486) >> 20) & 0x0000007f0000007fULL;
  x = y | ((x - y * 100) << 16);
  y = ((x * 103) >> 10) & 0x000f000f000f000fULL;
  x = y | ((x - y * 10) << 8);
  return x + 0x3030303030303030ULL;
}

// Stores a word so that its lowest byte comes first in memory, on either byte order.
inline void store_in_order(std::uint64_t word, char *out) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  std::memcpy(out, &word, sizeof word);
}

// The last count (1 to 8) of the eight digits of r < 10^8, stored as a whole word: the
// bytes after them, up to out + 8, receive zeros.
inline void write_last_of_eight(std::uint32_t r, int count, char *out) {
  store_in_order(eight_digits(r) >> (8 * (8 - count)), out);
}

// The count decimal digits of r < 10^count, 1 <= count <= 20, leading zeros included, at
// out; no NUL. Below eight digits it stores a whole word, so out must have eight bytes
// (zero bytes follow the digits);
// longer ones write nothing past their last digit (the first, partial group is stored
// first, and the full groups after it overwrite its spill).
inline void write_digits(std::uint64_t r, int count, char *out) {
  if (count <= 8) {
    write_last_of_eight(static_cast<std::uint32_t>(r), count, out);
  } else if (count <= 16) {
    const std::uint64_t high = r / 100000000;
    write_last_of_eight(static_cast<std::uint32_t>(high), count - 8, out);
    store_in_order(eight_digits(static_cast<std::uint32_t>(r - high * 100000000)), out + count - 8);
  } else {
    const std::uint64_t high = r / 10000000000000000;
    const std::uint64_t low = r - high * 10000000000000000;
    const std::uint64_t middle = low / 100000000;
    write_last_of_eight(static_cast<std::uint32_t>(high), count - 16, out);
    store_in_order(eight_digits(static_cast<std::uint32_t>(middle)), out + count - 16);
    store_in_order(eight_digits(static_cast<std::uint32_t>(low - middle * 100000000)), out + count - 8);
  }
}

// As write_digits, but nothing past the last digit: for digits that may end the buffer.
inline void write_digits_tight(std::uint64_t r, int count, char *out) {
  if (count >= 8) {
    write_digits(r, count, out);
    return;
  }
  std::uint64_t word = eight_digits(static_cast<std::uint32_t>(r)) >> (8 * (8 - count));
  for (int i = 0; i < count; ++i, word >>= 8) out[i] = static_cast<char>(word & 0xff);
}

// The digits of 0 < r < 10^16 without leading zeros at out, and their count. Always
// stores sixteen bytes, zero bytes after the digits, and does not branch on the count: where
// counts vary from call to call, as fcvt's do, that branch would be mispredicted.
inline int write_significant(std::uint64_t r, char *out) {
  const int count = digit_count(r);
  const std::uint64_t high = r / 100000000;
  const std::uint64_t first = eight_digits(static_cast<std::uint32_t>(high));
  const std::uint64_t second = eight_digits(static_cast<std::uint32_t>(r - high * 100000000));
  // The sixteen digits as one 128-bit little-endian string, shifted down past the
  // leading zeros: shift = 8 * (16 - count), 0 to 120 bits.
  const auto shift = static_cast<unsigned>(8 * (16 - count));
  const std::uint64_t low_when_short = second >> (shift & 63);
  const std::uint64_t low_when_long = ((second << 1) << (63 - (shift & 63))) | (first >> (shift & 63));
  const std::uint64_t high_when_long = second >> (shift & 63);
  const bool is_short = shift >= 64;
  store_in_order(is_short ? low_when_short : low_when_long, out);
  store_in_order(is_short ? 0 : high_when_long, out + 8);
  return count;
}

}  // namespace efgcvt

#endif  // EFGCVT_DIGIT_WRITER_H
