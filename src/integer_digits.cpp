// SPDX-License-Identifier: MIT
// Exact digits of m * 2^q, -60 <= q <= 11, by 64-bit integer arithmetic.
#include "integer_digits.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "digits.h"

namespace efgcvt {
namespace {

// Most values that programs print are m * 2^q with -60 <= q <= 11: an integer part below
// 2^64 and a fraction of at most 60 bits, which times ten still fits in 64 bits. Their
// exact digits come one multiplication each, to any length.
class ExactDigits {
 public:
  // false when the value is not of that kind.
  bool start(std::uint64_t bits) {
    if (!integer_digits_apply(bits)) return false;
    const int q = static_cast<int>(bits >> 52) - 1075;
    const std::uint64_t m = (bits & kFractionMask) | (std::uint64_t{1} << 52);
    const std::uint64_t integer = q >= 0 ? m << q : m >> -q;
    shift_ = q >= 0 ? 0 : -q;
    mask_ = (std::uint64_t{1} << shift_) - 1;
    fraction_ = m & mask_;
    if (integer != 0) {
      // Integer parts here are mostly short: their digits in pairs, from the last one back
      // from the end of integer_, in one pass.
      char *first = integer_ + sizeof integer_;
      std::uint64_t rest = integer;
      for (; rest >= 100; rest /= 100) {
        first -= 2;
        write_pair(static_cast<std::uint32_t>(rest % 100), first);
      }
      if (rest >= 10) {
        first -= 2;
        write_pair(static_cast<std::uint32_t>(rest), first);
      } else {
        *--first = static_cast<char>('0' + rest);
      }
      next_ = first;
      integer_end_ = integer_ + sizeof integer_;
      decpt_ = static_cast<int>(integer_end_ - first);
      return true;
    }
    for (;;) {  // skip the zeros after the radix character; the fraction is nonzero
      const char digit = fraction_digit();
      if (digit != '0') {
        ahead_ = digit;
        return true;
      }
      --decpt_;
    }
  }

  [[nodiscard]] int decpt() const {
    return decpt_;
  }

  // The next count digits into out, from the first significant one on; zeros once the
  // expansion ends.
  void take(char *out, std::size_t count) {
    const auto from_integer = std::min(count, static_cast<std::size_t>(integer_end_ - next_));
    std::memcpy(out, next_, from_integer);
    next_ += from_integer;
    out += from_integer;
    count -= from_integer;
    if (count > 0 && ahead_ != 0) {
      *out++ = std::exchange(ahead_, '\0');
      --count;
    }
    for (; count > 0 && fraction_ != 0; --count) *out++ = fraction_digit();
    if (count > 0) std::memset(out, '0', count);
  }

  char next() {
    if (next_ < integer_end_) return *next_++;
    if (ahead_ != 0) return std::exchange(ahead_, '\0');
    return fraction_digit();
  }

  // Whether a digit after those taken so far is nonzero.
  [[nodiscard]] bool more() const {
    return fraction_ != 0 || ahead_ != 0 || std::any_of(next_, integer_end_, [](char c) { return c != '0'; });
  }

  // Whether the digits taken so far, ending in last, round up: half to even.
  bool round_up(char last) {
    const char digit = next();
    return digit > '5' || (digit == '5' && (more() || (last - '0') % 2 == 1));
  }

 private:
  char fraction_digit() {
    fraction_ *= 10;
    const auto digit = static_cast<char>('0' + (fraction_ >> shift_));
    fraction_ &= mask_;
    return digit;
  }

  char integer_[20];
  const char *next_ = integer_;
  const char *integer_end_ = integer_;
  std::uint64_t fraction_ = 0;  // over 2^shift_
  std::uint64_t mask_ = 0;
  int shift_ = 0;
  int decpt_ = 0;
  char ahead_ = '\0';  // a fraction digit read while skipping zeros
};

}  // namespace

bool whole_ecvt(std::uint64_t bits, int n, int *decpt, char *buf) {
  const Binary b = normalized(bits);
  if (b.q < -52 || b.q > 11) return false;  // below 1 or not below 2^64
  const std::uint64_t whole = b.q >= 0 ? b.m << b.q : b.m >> -b.q;
  if (b.q < 0 && (whole << -b.q) != b.m) return false;  // a fraction
  if (whole >= kPow10u64[n]) return false;
  const int count = digit_count(whole);
  write_digits(whole, count, buf);
  std::memset(buf + count, '0', static_cast<std::size_t>(n - count));
  buf[n] = '\0';
  *decpt = count;
  return true;
}

bool integer_ecvt(std::uint64_t bits, std::size_t n, int *decpt, char *buf) {
  ExactDigits digits;
  if (!digits.start(bits)) return false;
  digits.take(buf, n);
  int point = digits.decpt();
  if (digits.round_up(buf[n - 1]) && increment(buf, n)) {
    buf[0] = '1';
    ++point;
  }
  buf[n] = '\0';
  *decpt = point;
  return true;
}

bool integer_fcvt(std::uint64_t bits, int places, int *decpt, char *buf, std::size_t room) {
  ExactDigits digits;
  if (!digits.start(bits)) return false;
  int point = digits.decpt();
  const long long kept = static_cast<long long>(point) + places;
  if (kept <= 0) {
    // The rounding unit 10^-places lies above the first digit: the value rounds up to it
    // only when kept is 0 and the value is above half of it.
    const char first = digits.next();
    const bool up = kept == 0 && (first > '5' || (first == '5' && digits.more()));
    const std::size_t count = up ? 1 : 1 + static_cast<std::size_t>(places);
    if (count > room) return false;
    std::memset(buf, '0', count);
    buf[0] = up ? '1' : '0';
    buf[count] = '\0';
    *decpt = up ? point + 1 : 1;
    return true;
  }
  auto count = static_cast<std::size_t>(kept);
  if (count > room) return false;
  digits.take(buf, count);
  if (digits.round_up(buf[count - 1]) && increment(buf, count)) {
    if (count + 1 > room) return false;
    buf[0] = '1';
    buf[count++] = '0';  // a new leading digit, so one more down to the same place
    ++point;
  }
  buf[count] = '\0';
  *decpt = point;
  return true;
}

}  // namespace efgcvt
