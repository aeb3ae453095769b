// SPDX-License-Identifier: MIT
// The integer path's expansion: exact digits of m * 2^q, -60 <= q <= 11, from one word and a one-word fraction.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "digit_writer.h"
#include "integer_digits.h"
#include "logarithms.h"
#include "paths.h"
#include "wide_arithmetic.h"
#include "word_expansion.h"

namespace efgcvt {
namespace {

// Most values that programs print are m * 2^q with -60 <= q <= 11 (integer_path_takes):
// an integer part below 2^64 and a fraction of at most 60 bits. Their exact digits need no
// table: the integer part is one word, and the fraction, held over 2^64, gives 19 digits
// per multiplication by 10^19, the digits in the high word of the product and the rest of
// the fraction, exactly, in the low one. Each product clears 19 more low bits (10^19 =
// 2^19 * 5^19), so a fraction of s bits ends after ceil(s / 19) words.
// The digits of such a value, read once from the first significant one.
class IntegerExpansion {
 public:
  explicit IntegerExpansion(const Value &v) {
    const int shift = v.q >= 0 ? 0 : -v.q;
    head_ = v.q >= 0 ? v.m << v.q : v.m >> shift;
    fraction_ = shift == 0 ? 0 : v.m << (64 - shift);
    if (head_ != 0) {
      decpt_ = digit_count(head_);
      if (head_ >= kBlock) {  // 20 digits: a head of one, and the other 19 as the first word
        const std::uint64_t first = divide_by_pow10<kBlockDigits>(head_);
        low_word_ = head_ - first * kBlock;
        head_ = first;
        has_low_word_ = true;
      }
      head_digits_ = digit_count(head_);
      return;
    }
    // Below 1, and at least 2^52 * 2^-60 = 2^-8: the first 19 digits after the radix
    // character are not all zero.
    head_ = next_word();
    head_digits_ = digit_count(head_);
    decpt_ = head_digits_ - kBlockDigits;
  }

  [[nodiscard]] int decpt() const {
    return decpt_;
  }

  // Writes the first count digits at out, zeros once the expansion ends, and tells what
  // follows them. Past the head, each product takes just the digits still wanted, up to
  // 19, and what remains of the fraction is then exactly what follows them: no division.
  Tail take(char *out, std::size_t count) {
    const auto head_digits = static_cast<std::size_t>(head_digits_);
    if (count < head_digits + (has_low_word_ ? kBlockDigits : 0)) {  // cut within the integer part
      return take_words(*this, head_, head_digits_, out, count);
    }
    write_digits_apart(head_, head_digits_, out);
    out += head_digits;
    count -= head_digits;
    if (has_low_word_) {
      write_digits_apart(next_word(), kBlockDigits, out);
      out += kBlockDigits;
      count -= kBlockDigits;
    }
    // Whole words inline, the one of fewer digits at the end by the call.
    while (count >= kBlockDigits && fraction_ != 0) {
      write_nineteen(next_word(), out);
      out += kBlockDigits;
      count -= kBlockDigits;
    }
    if (count > 0 && fraction_ != 0) {
      const int step = static_cast<int>(count);
      const Uint128 product = multiply(fraction_, kPow10u64[step]);
      fraction_ = product.lo;
      write_digits_apart(product.hi, step, out);
      out += step;
      count = 0;
    }
    write_zeros(out, count);
    return exact_tail(fraction_);
  }

  [[nodiscard]] bool exhausted() const {
    return fraction_ == 0 && (!has_low_word_ || low_word_ == 0);
  }

  std::uint64_t next_word() {
    if (has_low_word_) {
      has_low_word_ = false;
      return low_word_;
    }
    const Uint128 product = multiply(fraction_, kBlock);
    fraction_ = product.lo;
    return product.hi;
  }

 private:
  std::uint64_t head_;
  int head_digits_ = 0;
  std::uint64_t fraction_;  // over 2^64
  std::uint64_t low_word_ = 0;
  bool has_low_word_ = false;
  int decpt_ = 0;
};

}  // namespace

Outcome integer_expansion_digits(Value v, Request request, char *buf, int *decpt) {
  IntegerExpansion expansion(v);
  return take_and_finish(expansion, request, buf, decpt);
}

// fcvt of up to 38 places, which most of its calls are, as numbers; the others from its expansion.
Outcome integer_digits(Value v, Request request, char *buf, int *decpt) {
  if (!integer_path_takes(v)) return Outcome::declined;
  took(Path::integer);
  if (request.function == Function::fcvt && request.ndigit >= 0 && request.ndigit <= 2 * kBlockDigits) {
    return integer_fcvt(v, request, buf, decpt);
  }
  return integer_expansion_digits(v, request, buf, decpt);
}

}  // namespace efgcvt
