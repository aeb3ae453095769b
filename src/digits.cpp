// SPDX-License-Identifier: MIT
// Digit strings from integers, two digits at a time, and the carry of a rounding.
#include "digits.h"

namespace efgcvt {
namespace {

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

}  // namespace

void write_long_digits(std::uint64_t r, int count, char *out) {  // 8 < count <= 20
  // Eight digits at a time in 32-bit arithmetic, which is cheaper than 64-bit division.
  if (count > 16) {
    const std::uint64_t high = r / 10000000000000000;
    const std::uint64_t low = r - high * 10000000000000000;
    write_small(static_cast<std::uint32_t>(high), count - 16, out);
    out += count - 16;
    r = low;
    count = 16;
  }
  // 8 < count <= 16
  const std::uint64_t high = r / 100000000;
  if (count == 16) {
    write_eight(static_cast<std::uint32_t>(high), out);
  } else {
    write_small(static_cast<std::uint32_t>(high), count - 8, out);
  }
  write_eight(static_cast<std::uint32_t>(r - high * 100000000), out + count - 8);
}

bool increment(char *digits, std::size_t count) {
  std::size_t i = count;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) return true;
  ++digits[i - 1];
  return false;
}

}  // namespace efgcvt
