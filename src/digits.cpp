// SPDX-License-Identifier: MIT
// Digit strings from integers, two digits at a time, and the carry of a rounding.
#include "digits.h"

namespace efgcvt {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void write_pair(std::uint32_t pair, char *out) {
  std::memcpy(out, kDigitPairs + std::size_t{2} * pair, 2);
}

// Exactly eight digits of r < 10^8 at out, as two independent halves of four.
inline void write_eight(std::uint32_t r, char *out) {
  const std::uint32_t high = r / 10000;
  const std::uint32_t low = r - high * 10000;
  const std::uint32_t high_pair = high / 100;
  const std::uint32_t low_pair = low / 100;
  write_pair(high_pair, out);
  write_pair(high - high_pair * 100, out + 2);
  write_pair(low_pair, out + 4);
  write_pair(low - low_pair * 100, out + 6);
}

// The count (at most 8) digits of r < 10^count at out. Past four, all eight are written
// and the last count kept, since two independent halves beat a chain of divisions.
inline void write_small(std::uint32_t r, int count, char *out) {
  if (count > 4) {
    char eight[8];
    write_eight(r, eight);
    std::memcpy(out, eight + 8 - count, static_cast<std::size_t>(count));
    return;
  }
  if (count > 2) {
    const std::uint32_t high = r / 100;
    write_pair(r - high * 100, out + count - 2);
    r = high;
    count -= 2;
  }
  if (count == 2) {
    write_pair(r, out);
  } else if (count == 1) {
    *out = static_cast<char>('0' + r);
  }
}

}  // namespace

void write_digits(std::uint64_t r, int count, char *out) {
  // Eight digits at a time in 32-bit arithmetic, which is cheaper than 64-bit division.
  if (count > 16) {
    const std::uint64_t high = r / 10000000000000000;
    const std::uint64_t low = r - high * 10000000000000000;
    write_small(static_cast<std::uint32_t>(high), count - 16, out);
    out += count - 16;
    r = low;
    count = 16;
  }
  if (count > 8) {
    const std::uint64_t high = r / 100000000;
    if (count == 16) {
      write_eight(static_cast<std::uint32_t>(high), out);
    } else {
      write_small(static_cast<std::uint32_t>(high), count - 8, out);
    }
    write_eight(static_cast<std::uint32_t>(r - high * 100000000), out + count - 8);
    return;
  }
  write_small(static_cast<std::uint32_t>(r), count, out);
}

bool increment(char *digits, std::size_t count) {
  std::size_t i = count;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) return true;
  ++digits[i - 1];
  return false;
}

}  // namespace efgcvt
