// SPDX-License-Identifier: MIT
// The exact reference against expansions worked out another way, in exact integers of this
// file's own and a few written out, and its rounding at ties, carries and short buffers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exact_reference.h"
#include "random_cases.h"

namespace {

// A whole number in base 10^9 digits, least significant first: as much arithmetic as
// multiplying by small factors takes.
class Natural {
 public:
  explicit Natural(std::uint64_t n) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(n % kBase));
      n /= kBase;
    } while (n != 0);
  }

  void multiply(std::uint32_t factor, int times) {
    for (int i = 0; i < times; ++i) {
      std::uint64_t carry = 0;
      for (std::uint32_t &limb : limbs_) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;  // below 2^64: factor < 2^32
        limb = static_cast<std::uint32_t>(product % kBase);
        carry = product / kBase;
      }
      if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));  // carry < factor < kBase
    }
  }

  [[nodiscard]] std::string decimal() const {
    std::string text = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      const std::string limb = std::to_string(limbs_[i]);
      text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// A finite double is m x 2^q exactly; for q < 0 its digits are those of m x 5^-q, the radix
// point -q places from their end.
reference::Expansion by_integers(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int q = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    q = biased - 1075;
  }
  if (m == 0) return {};
  Natural n(m);
  if (q >= 0) {
    n.multiply(2, q);
  } else {
    n.multiply(5, -q);
  }
  reference::Expansion x;
  x.digits = n.decimal();
  x.decpt = static_cast<long long>(x.digits.size()) + (q < 0 ? q : 0);
  x.digits.erase(x.digits.find_last_not_of('0') + 1);
  return x;
}

constexpr char kExactTenth[] = "1000000000000000055511151231257827021181583404541015625";

TEST(ExactReference, ExpansionsWrittenOut) {
  const struct {
    double value;
    const char *digits;
    long long decpt;
  } cases[] = {
      {0.1, kExactTenth, 0},
      {-0.1, kExactTenth, 0},
      {0x1p63, "9223372036854775808", 19},
      {1e23, "99999999999999991611392", 23},
      {123.456, "1234560000000000030695446184836328029632568359375", 3},
      {0.046875, "46875", -1},
      {1.0, "1", 1},
      {0.0, "", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.value);
    const reference::Expansion x = reference::expand(c.value);
    EXPECT_EQ(x.digits, c.digits);
    EXPECT_EQ(x.decpt, c.decpt);
    const reference::Expansion y = by_integers(c.value);  // and this file's arithmetic with them
    EXPECT_EQ(y.digits, c.digits);
    EXPECT_EQ(y.decpt, c.decpt);
  }
}

// The longest expansions, which the reference's snprintf precision must cover.
TEST(ExactReference, ExtremesMatchExactIntegers) {
  const struct {
    double value;
    std::size_t size;
    long long decpt;
  } cases[] = {
      {DBL_TRUE_MIN, 751, -323},                      // 5^1074
      {std::nextafter(2 * DBL_MIN, 0.0), 767, -307},  // (2^53 - 1) x 5^1074: the most digits of any double
      {DBL_MAX, 309, 309},                            // 2^1024 - 2^971
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.value);
    const reference::Expansion x = reference::expand(c.value);
    const reference::Expansion y = by_integers(c.value);
    EXPECT_EQ(x.digits, y.digits);
    EXPECT_EQ(x.decpt, y.decpt);
    EXPECT_EQ(y.digits.size(), c.size);
    EXPECT_EQ(y.decpt, c.decpt);
  }
}

TEST(ExactReference, RandomDoublesMatchExactIntegers) {
  reference::Generator gen(reference::base_seed());
  int failures = 0;
  for (int i = 0; i < 2000 && failures < 10; ++i) {
    const double value = gen.value();
    if (!std::isfinite(value)) continue;
    const reference::Expansion x = reference::expand(value);
    const reference::Expansion y = by_integers(value);
    if (x.digits != y.digits || x.decpt != y.decpt) {
      ++failures;
      ADD_FAILURE() << std::hexfloat << value << ": reference " << x.digits << " decpt " << x.decpt
                    << ", exact integers " << y.digits << " decpt " << y.decpt
                    << "\n  replay with EFGCVT_SEED=" << reference::base_seed();
    }
  }
}

TEST(ExactReference, RoundsTiesToEvenCarriesAndFitsTheBuffer) {
  const struct {
    reference::Result want;
    double value;
    std::size_t len;
    int ndigit;
    bool fcvt;
  } cases[] = {
      {{"12", 0, 0, 0}, 0.125, 323, 2, false},        // a tie, down to even
      {{"4688", -1, 0, 0}, 0.046875, 323, 4, false},  // a tie, up to even
      {{"4", 1, 1, 0}, -3.5, 323, 1, false},
      {{"1", 2, 0, 0}, 9.5, 323, 1, false},       // a tie, up into a new digit
      {{"100", 4, 0, 0}, 999.96, 323, 3, false},  // a carry through every digit
      {{"", 1, 0, 0}, 9.999, 323, 0, false},      // no digits: decpt unrounded
      {{"10", 2, 0, -1}, 9.96, 3, 3, false},      // rounded to the two digits that fit
      {{"1", 0, 0, 0}, 0.05, 323, 1, true},       // 0.05000000000000000277...: just past a tie
      {{"0", 1, 0, 0}, 0.5, 323, 0, true},        // a tie, down to zero
      {{"100", 3, 0, 0}, 99.5, 323, 0, true},     // a tie, up through the nines
      {{"200", 3, 0, 0}, 250.0, 323, -2, true},   // a tie left of the point
      {{"1235", 3, 0, -1}, 123.456, 5, 2, true},  // too long: rounded at the finest place that fits
      {{"000", 1, 0, -1}, 1e-300, 4, 5, true},    // zero, too long: as many zeros as fit
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.fcvt ? "fcvt_r(" : "ecvt_r(") << c.value << ", " << c.ndigit << ", len "
                                    << c.len << ")");
    const reference::Result r = (c.fcvt ? reference::fcvt_r : reference::ecvt_r)(c.value, c.ndigit, c.len);
    EXPECT_EQ(r.digits, c.want.digits);
    EXPECT_EQ(r.decpt, c.want.decpt);
    EXPECT_EQ(r.sign, c.want.sign);
    EXPECT_EQ(r.status, c.want.status);
  }
}

}  // namespace
