// SPDX-License-Identifier: MIT
// Digit strings from integers, two digits at a time, and the carry of a rounding.
#include "digits.h"

namespace efgcvt {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The count (at most 8) digits of r < 10^count, ending just before end.
inline char *write_small(std::uint32_t r, int count, char *end) {
  for (; count >= 2; count -= 2) {
    const std::uint32_t pair = r % 100;
    r /= 100;
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * pair, 2);
  }
  if (count == 1) *--end = static_cast<char>('0' + r);
  return end;
}

}  // namespace

void write_digits(std::uint64_t r, int count, char *out) {
  char *end = out + count;
  // Eight digits at a time in 32-bit arithmetic, which is cheaper than 64-bit division.
  while (count > 8) {
    const std::uint64_t high = r / 100000000;
    end = write_small(static_cast<std::uint32_t>(r - high * 100000000), 8, end);
    r = high;
    count -= 8;
  }
  write_small(static_cast<std::uint32_t>(r), count, end);
}

bool increment(char *digits, std::size_t count) {
  std::size_t i = count;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) return true;
  ++digits[i - 1];
  return false;
}

}  // namespace efgcvt
