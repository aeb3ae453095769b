// SPDX-License-Identifier: MIT
// Decimal digits of 64-bit integers, eight at a time in one word, no division per digit.
#ifndef EFGCVT_DIGIT_WRITER_H
#define EFGCVT_DIGIT_WRITER_H

#include <cstdint>
#include <cstring>

#include "logarithms.h"

namespace efgcvt {

// The two digits of each pair below 100 as ASCII, the first in the lower byte: a value,
// so that words built from it hold their digits in order on either byte order.
struct DigitPairs {
  std::uint16_t pair[100];
};

constexpr DigitPairs make_digit_pairs() {
  DigitPairs table{};
  for (int i = 0; i < 100; ++i) table.pair[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  return table;
}

inline constexpr DigitPairs kDigitPairs = make_digit_pairs();

inline std::uint64_t digit_pair(std::uint64_t pair) {
  return kDigitPairs.pair[pair];
}

// The 2p digits of r < 10^(2p), 1 <= p <= 4, as ASCII in one word, the first digit in
// the lowest byte. y = r * c with c = ceil(2^52 / 10^(2p-2)) holds r / 10^(2p-2) in fixed
// point, 52 bits after the point: its integer part is the first pair, and each further
// pair is the integer part of the fraction times 100. For p = 4, c overshoots 2^52 / 10^6
// by less than 0.63, so y overshoots r / 10^6 by less than 10^8 * 0.63 / 2^52 < 1.4e-8,
// which the three steps of 100 take to below 0.014 of the last pair: every integer part
// is exact, and so for p < 4, whose overshoot is smaller still (the tests check every
// r for p <= 3, and both ends of the range for p = 4). y < 2^59 throughout. A short chain
// of multiplications, where dividing by 100 each time would take twice as long.
inline constexpr std::uint64_t kPairScale[4] = {std::uint64_t{1} << 52, 45035996273705, 450359962738, 4503599628};

inline std::uint64_t pairs_of(std::uint32_t r, int p) {
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 52) - 1;
  std::uint64_t y = r * kPairScale[p - 1];
  std::uint64_t word = digit_pair(y >> 52);
  for (int i = 1; i < p; ++i) {
    y = (y & kMask) * 100;
    word |= digit_pair(y >> 52) << (16 * i);
  }
  return word;
}

inline std::uint64_t eight_digits(std::uint32_t r) {
  return pairs_of(r, 4);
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
[[gnu::always_inline]] inline void write_digits(std::uint64_t r, int count, char *out) {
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
