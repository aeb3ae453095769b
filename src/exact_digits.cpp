// SPDX-License-Identifier: MIT
// Exact digits at any length: the value's decimal expansion in multi-word integers, 19 digits a word.
#include <cstdint>
#include <cstring>

#include "digit_writer.h"
#include "logarithms.h"
#include "paths.h"
#include "range_check.h"
#include "wide_arithmetic.h"
#include "word_expansion.h"

namespace efgcvt {
namespace {

// Every double is m * 2^q with m < 2^53 and -1074 <= q <= 971 (-1126 once subnormals are
// normalised). Whole values reach 2^1024, 309 digits; 17 words of 10^19.
//
// 2^(64 j) for 0 <= j <= 15, in base 10^19 (least significant word first): a whole value
// is m * 2^r * 2^(64 j) with r < 64, that is two words of 10^19 times one entry.
constexpr int kPow2Entries = 16;
constexpr int kPow2Words = 136;  // entry j has j + 1 words

struct Pow2Table {
  std::uint64_t words[kPow2Words];
  int first[kPow2Entries + 1];  // entry j is words[first[j] .. first[j + 1])
};

constexpr Pow2Table make_pow2_table() {
  Pow2Table table{};
  std::uint64_t value[kPow2Entries + 1] = {1};
  int size = 1;
  int at = 0;
  for (int j = 0; j < kPow2Entries; ++j) {
    table.first[j] = at;
    for (int i = 0; i < size; ++i) table.words[at++] = value[i];
    std::uint64_t carry = 0;  // value *= 2^64, word by word from the bottom
    for (int i = 0; i < size; ++i) {
      const QuotientRemainder qr = divide_by_block(value[i], carry);
      value[i] = qr.remainder;
      carry = qr.quotient;
    }
    while (carry != 0) {
      const QuotientRemainder qr = divide_by_block(0, carry);
      value[size++] = qr.remainder;
      carry = qr.quotient;
    }
  }
  table.first[kPow2Entries] = at;
  return table;
}

constexpr Pow2Table kPow2 = make_pow2_table();
static_assert(kPow2.first[kPow2Entries] == kPow2Words, "the table is full");

// 5^(27 j) for 0 <= j <= 12 in binary (least significant word first), and 5^r for r < 27
// (kPow5u64):
// a value below 1 is scaled by 10^k, k <= 341, and its numerator takes a factor
// 5^k = 5^(k mod 27) 5^(27 j). 5^27 < 2^63, so entry j has at most j words (one for j = 0).
constexpr int kPow5Step = 27;
static_assert(kPow5Step == sizeof kPow5u64.values / sizeof kPow5u64.values[0], "5^r for every r below the step");
constexpr int kPow5Entries = 13;
constexpr int kPow5Words = 79;

struct Pow5Table {
  std::uint64_t words[kPow5Words];
  int first[kPow5Entries + 1];
};

constexpr Pow5Table make_pow5_table() {
  Pow5Table table{};
  std::uint64_t value[kPow5Entries] = {1};
  int size = 1;
  int at = 0;
  for (int j = 0; j < kPow5Entries; ++j) {
    table.first[j] = at;
    for (int i = 0; i < size; ++i) table.words[at++] = value[i];
    const std::uint64_t carry = multiply_words(value, size, kPow5u64.values[kPow5Step - 1] * 5);
    if (carry != 0) value[size++] = carry;
  }
  table.first[kPow5Entries] = at;
  return table;
}

constexpr Pow5Table kPow5 = make_pow5_table();
static_assert(kPow5.first[kPow5Entries] == kPow5Words, "the table is full");

// Room for the largest multi-word number below. A whole value's product with entry j
// (j + 1 words, j <= 15 since q <= 971) takes j + 3 words before its top zero words are
// dropped: 18. A fraction's A * 2^shift, the product of three words and an entry of at
// most 12, takes 15.
constexpr int kMaxWords = 18;
static_assert(kMaxWords == 971 / 64 + 3, "the largest whole value");
static_assert(kPow5.first[kPow5Entries] - kPow5.first[kPow5Entries - 1] + 3 <= kMaxWords, "the largest fraction");

// The exact decimal expansion of a positive finite double, read once from the first
// significant digit: a head of 1 to 19 digits, then words of 19 digits each.
class Expansion {
 public:
  explicit Expansion(const Value &v) {
    if (v.q >= 0) {
      start_whole(v);
    } else {
      start_fraction(v);
    }
  }

  // The radix position: 123.456 -> 3, 0.01 -> -1.
  [[nodiscard]] int decpt() const {
    return decpt_;
  }

  // Writes the first n >= 0 digits at out, with zeros past the end of the expansion, and
  // tells what follows them.
  Tail take(char *out, std::size_t n) {
    return take_words(*this, head_, head_digits_, out, n);
  }

  // Whether every digit after those read is zero.
  [[nodiscard]] bool exhausted() const {
    return fraction_ ? low_ == size_ : next_ < low_;
  }

  std::uint64_t next_word() {
    if (!fraction_) return next_ >= low_ ? words_[next_--] : 0;
    const std::uint64_t carry = multiply_words_in_pairs(words_ + low_, size_ - low_, kBlock);
    // Times 10^19 = 2^19 * 5^19 clears 19 more low bits: the fraction's lowest word moves up.
    while (low_ < size_ && words_[low_] == 0) ++low_;
    return carry;
  }

 private:
  // Whole: m * 2^q, q >= 0, is (m * 2^r) * 2^(64 j); m * 2^r < 2^117 is two words of
  // 10^19, each column of the product below 10^38 + 10^19 * 2^54 < 10^19 * 2^64, as
  // divide_by_block needs, and its quotient below 10^19 + 2^54.
  void start_whole(const Value &b) {
    fraction_ = false;
    const int j = b.q / 64;
    const int r = b.q % 64;
    const std::uint64_t high = r == 0 ? 0 : b.m >> (64 - r);
    const QuotientRemainder w = divide_by_block(high, b.m << r);
    const std::uint64_t *entry = kPow2.words + kPow2.first[j];
    const int entry_size = kPow2.first[j + 1] - kPow2.first[j];
    // Column i is entry[i] * w.remainder + entry[i - 1] * w.quotient plus the carry from
    // below; the first and the last have one product each. Each column between is divided
    // on its own, so that the divisions do not wait for each other, and the carry then joins
    // its remainder (the carry added before the division puts all of them in one chain).
    Uint128 column = multiply(entry[0], w.remainder);
    QuotientRemainder qr = divide_by_block(column.hi, column.lo);
    words_[0] = qr.remainder;
    std::uint64_t carry = qr.quotient;
    for (int i = 1; i < entry_size; ++i) {
      column = sum_of_products(entry[i], w.remainder, entry[i - 1], w.quotient);
      qr = divide_by_block(column.hi, column.lo);
      const QuotientRemainder joined = add_below_two_blocks(qr.remainder, carry);
      words_[i] = joined.remainder;
      carry = qr.quotient + joined.quotient;
    }
    column = add(multiply(entry[entry_size - 1], w.quotient), carry);
    qr = divide_by_block(column.hi, column.lo);
    words_[entry_size] = qr.remainder;
    words_[entry_size + 1] = qr.quotient;
    int size = entry_size + 2;
    while (size > 1 && words_[size - 1] == 0) --size;  // N >= 2^52: some word is not zero
    low_ = 0;
    while (low_ < size - 1 && words_[low_] == 0) ++low_;
    next_ = size - 1;
    head_ = next_word();
    head_digits_ = digit_count(head_);
    decpt_ = head_digits_ + kBlockDigits * (size - 1);
  }

  // Below 2^53 with a fraction: v * 10^k = A / 2^s exactly, with A = m * 5^k and
  // s = -(q + k) > 0. A value below 1 (q < -52) takes k = 17 - d > 0, d the estimate of
  // floor(log10(v)), which brings it to [10^17, 2 * 10^18), since 10^d <= v < 2 * 10^(d+1):
  // its integer part is the first 18 or 19 digits, with no product for them, and s is still
  // at least 35. Others take k = 0: v itself, at least 1. The fraction A mod 2^s is
  // shifted up to fill whole words; each further word of digits is what carries out of it
  // times 10^19.
  void start_fraction(const Value &b) {
    fraction_ = true;
    int k = 0;
    if (b.q < -52) k = kBlockDigits - 2 - floor_log10_pow2(b.q + 52);
    const int s = -(b.q + k);
    size_ = (s + 63) / 64;
    const auto shift = static_cast<unsigned>(64 * size_ - s);  // 0 to 63
    // A << shift = (m * 5^(k mod 27) << shift) * 5^(27 j): three words times one entry, the
    // shift made on the three rather than on the product's many. m * 5^(k mod 27) < 2^114.
    const Uint128 small = multiply(b.m, kPow5u64.values[k % kPow5Step]);
    const std::uint64_t lifted[3] = {small.lo << shift, (small.hi << shift) | ((small.lo >> 1) >> (63 - shift)),
                                     (small.hi >> 1) >> (63 - shift)};
    const std::uint64_t *entry = kPow5.words + kPow5.first[k / kPow5Step];
    const int entry_size = kPow5.first[k / kPow5Step + 1] - kPow5.first[k / kPow5Step];
    // Row i adds entry[i] times the three into words i to i + 2 and sets word i + 3, after which
    // word i is final: the three words still open are held in registers from row to row, and
    // each row stores one. Each sum stays below 2^128: (2^64 - 1)^2 plus two words. words_ =
    // A << shift: the fraction in words_[0 .. size_), the integer part, below 2^61, in words_[size_].
    std::uint64_t open[3] = {0, 0, 0};
    for (int i = 0; i < entry_size; ++i) {
      const Uint128 p0 = add(multiply(entry[i], lifted[0]), open[0]);
      const Uint128 p1 = add(add(multiply(entry[i], lifted[1]), open[1]), p0.hi);
      const Uint128 p2 = add(add(multiply(entry[i], lifted[2]), open[2]), p1.hi);
      words_[i] = p0.lo;
      open[0] = p1.lo;
      open[1] = p2.lo;
      open[2] = p2.hi;
    }
    words_[entry_size] = open[0];
    words_[entry_size + 1] = open[1];
    words_[entry_size + 2] = open[2];
    EFGCVT_HOLDS(size_ + 1 <= entry_size + 3 && entry_size + 3 <= kMaxWords);
    const std::uint64_t integer = words_[size_];
    low_ = 0;
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): the rows wrote past size_
    while (low_ < size_ && words_[low_] == 0) ++low_;
    EFGCVT_HOLDS(integer != 0);
    head_ = integer;
    head_digits_ = digit_count(integer);
    decpt_ = head_digits_ - k;
  }

  // Whole values: words_[0 .. next_] in base 10^19, still to be read from next_ down;
  // words_[low_] is the lowest nonzero one. Fractions: words_[low_ .. size_) over
  // 2^(64 size_), nonzero from low_ on.
  std::uint64_t words_[kMaxWords];
  int size_ = 0;
  int low_ = 0;
  int next_ = 0;
  bool fraction_ = false;
  std::uint64_t head_ = 0;
  int head_digits_ = 0;
  int decpt_ = 0;
};

}  // namespace

Outcome exact_digits(Value value, Request request, char *buf, int *decpt) {
  took(Path::exact);
  Expansion expansion(value);
  return take_and_finish(expansion, request, buf, decpt);
}

}  // namespace efgcvt
