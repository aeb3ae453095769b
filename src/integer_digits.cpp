// SPDX-License-Identifier: MIT
// The integer path: exact digits of m * 2^q, -60 <= q <= 11, by 64-bit integer arithmetic.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "digit_writer.h"
#include "logarithms.h"
#include "paths.h"

namespace efgcvt {
namespace {

// Most values that programs print are m * 2^q with -60 <= q <= 11 (integer_path_takes):
// an integer part below 2^64 and a fraction of at most 60 bits, which times ten still
// fits in 64 bits. Their exact digits come one multiplication each, to any length.
// The digits of such a value, read once from the first significant one.
class IntegerExpansion {
 public:
  explicit IntegerExpansion(const Value &v)
      : shift_(v.q >= 0 ? 0 : -v.q), mask_((std::uint64_t{1} << shift_) - 1), fraction_(v.m & mask_) {
    const std::uint64_t integer = v.q >= 0 ? v.m << v.q : v.m >> -v.q;
    if (integer != 0) {
      const int count = digit_count(integer);
      write_digits(integer, count, integer_);
      integer_end_ = integer_ + count;
      decpt_ = count;
      return;
    }
    for (;;) {  // skip the zeros after the radix character; the fraction is nonzero
      const char digit = fraction_digit();
      if (digit != '0') {
        ahead_ = digit;
        return;
      }
      --decpt_;
    }
  }

  [[nodiscard]] int decpt() const {
    return decpt_;
  }

  // Writes the next count digits at out, zeros once the expansion ends, and tells what
  // follows them.
  Tail take(char *out, std::size_t count) {
    const auto from_integer = std::min(count, static_cast<std::size_t>(integer_end_ - next_));
    std::memcpy(out, next_, from_integer);
    next_ += from_integer;
    out += from_integer;
    count -= from_integer;
    if (count > 0 && ahead_ != 0) {
      *out++ = ahead_;
      ahead_ = '\0';
      --count;
    }
    for (; count > 0 && fraction_ != 0; --count) *out++ = fraction_digit();
    if (count > 0) std::memset(out, '0', count);
    const char digit = next();
    if (digit != '5') return digit < '5' ? Tail::below_half : Tail::above_half;
    return more() ? Tail::above_half : Tail::half;
  }

 private:
  char next() {
    if (next_ < integer_end_) return *next_++;
    if (ahead_ != 0) {
      const char digit = ahead_;
      ahead_ = '\0';
      return digit;
    }
    return fraction_ != 0 ? fraction_digit() : '0';
  }

  // Whether a digit after those read so far is nonzero.
  [[nodiscard]] bool more() const {
    return fraction_ != 0 || ahead_ != 0 || std::any_of(next_, integer_end_, [](char c) { return c != '0'; });
  }

  char fraction_digit() {
    fraction_ *= 10;
    const auto digit = static_cast<char>('0' + (fraction_ >> shift_));
    fraction_ &= mask_;
    return digit;
  }

  int shift_;
  std::uint64_t mask_;
  std::uint64_t fraction_;  // over 2^shift_
  char integer_[20];
  const char *next_ = integer_;
  const char *integer_end_ = integer_;
  int decpt_ = 0;
  char ahead_ = '\0';  // a fraction digit read while skipping zeros
};

}  // namespace

Outcome integer_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  if (!integer_path_takes(v)) return Outcome::declined;
  IntegerExpansion expansion(v);
  return take_and_finish(expansion, request, buf, decpt);
}

}  // namespace efgcvt
