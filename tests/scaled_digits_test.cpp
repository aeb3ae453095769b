// SPDX-License-Identifier: MIT
// The scaled paths on their own: ties and their neighbours at each bound, the tables' ends, the estimates, the digit
// writer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cvt_r.h"
#include "digit_writer.h"
#include "exact_reference.h"
#include "logarithms.h"
#include "paths.h"

namespace {

using efgcvt::Function;
using efgcvt::Outcome;
using efgcvt::Path;

constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

enum class Routine { ecvt, fcvt };

struct Call {
  double value;
  Routine routine;
  int ndigit;
};

std::string describe(const Call &c) {
  return testing::PrintToString(c.routine == Routine::ecvt ? "ecvt " : "fcvt ") + std::to_string(c.ndigit) + " of " +
         testing::PrintToString(c.value);
}

// What the scaled path (or its one-word form) makes of a call, and, when it answers, that its answer
// is exact.
Outcome scaled_matches_reference(const Call &c, Path path = Path::scaled) {
  char buf[323] = {};
  int decpt = 0;
  const Outcome outcome = efgcvt::convert_with(path, c.routine == Routine::ecvt ? Function::ecvt : Function::fcvt,
                                               c.value, c.ndigit, buf, 323, &decpt);
  if (outcome == Outcome::done || outcome == Outcome::cut) {
    const reference::Result want = c.routine == Routine::ecvt ? reference::ecvt_r(c.value, c.ndigit, 323)
                                                              : reference::fcvt_r(c.value, c.ndigit, 323);
    EXPECT_EQ(buf, want.digits) << describe(c);
    EXPECT_EQ(decpt, want.decpt) << describe(c);
  }
  return outcome;
}

// The routines, whichever path answers, against the reference.
void routine_matches_reference(const Call &c) {
  char buf[323];
  int decpt = 0;
  int sign = 0;
  const bool e = c.routine == Routine::ecvt;
  (e ? efgcvt::ecvt_r : efgcvt::fcvt_r)(c.value, c.ndigit, &decpt, &sign, buf, sizeof buf);
  const reference::Result want = (e ? reference::ecvt_r : reference::fcvt_r)(c.value, c.ndigit, sizeof buf);
  EXPECT_EQ(buf, want.digits) << describe(c);
  EXPECT_EQ(decpt, want.decpt) << describe(c);
}

// Exact ties, v * 10^k = D + 1/2, at every scale where a double can be one, each with its
// ecvt digit count and fcvt place:
//  - j / 2^e (j odd, e >= 1) has the expansion j * 5^e / 10^e, whose last digit is 5; one
//    digit fewer, or e - 1 places, is a tie;
//  - j * 5^z * 2^(z-1) = 5j * 10^(z-1): one digit fewer than 5j has, or rounding to a
//    multiple of 10^z, is a tie; with z up to 22 their binary exponents q reach 21, past
//    the integer path's 11, so the exact path decides some of them.
struct Tie {
  double value;
  int ecvt_ndigit;
  int fcvt_ndigit;
};

std::uint64_t power_of_five(int e) {
  std::uint64_t five = 1;
  for (int i = 0; i < e; ++i) five *= 5;
  return five;
}

void binary_fraction_ties(std::vector<Tie> &out) {
  for (int e = 1; e <= 26; ++e) {
    const std::uint64_t five = power_of_five(e);
    for (const std::uint64_t j : {1ULL, 3ULL, 7ULL, 999ULL, 123457ULL, 9007199254740991ULL}) {
      if (j > (std::uint64_t{1} << 53) || five > UINT64_MAX / j) continue;
      const std::uint64_t expansion = j * five;  // the significant digits of j / 2^e
      if (expansion >= efgcvt::kPow10u64[19]) continue;
      const int length = efgcvt::digit_count(expansion);
      if (length < 2) continue;
      out.push_back({std::ldexp(static_cast<double>(j), -e), length - 1, e - 1});
    }
  }
}

void whole_number_ties(std::vector<Tie> &out) {
  for (int z = 1; z <= 22; ++z) {
    const std::uint64_t five = power_of_five(z);
    const std::uint64_t widest = ((std::uint64_t{1} << 53) / five - 1) | 1;  // the largest odd j with j 5^z < 2^53
    for (const std::uint64_t j : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{11}, std::uint64_t{1001}, widest}) {
      if (j > widest) continue;
      const int length = efgcvt::digit_count(5 * j);  // j 5^z 2^(z-1) is 5j followed by z - 1 zeros
      if (length < 2) continue;
      out.push_back({std::ldexp(static_cast<double>(j * five), z - 1), length - 1, -z});
    }
  }
}

std::vector<Tie> ties() {
  std::vector<Tie> out;
  binary_fraction_ties(out);
  whole_number_ties(out);
  return out;
}

// ecvt of a whole number below 2^64 is rounded from its own digits, exactly, ties too; every
// other tie lands on the narrow form's one undecided fraction, 2^63, where the tie test settles
// it rather than an exact path. (The inline first try hands it on instead: the one-word form's
// test below holds that.)
TEST(ScaledDigits, ExactTiesAreSettledByTheTieTest) {
  const std::vector<Tie> cases = ties();
  ASSERT_GT(cases.size(), 100U);
  int whole = 0;
  for (const Tie &t : cases) {
    const Call e{t.value, Routine::ecvt, t.ecvt_ndigit};
    if (t.ecvt_ndigit <= efgcvt::kScaledMaxDigits) {
      const bool own_digits = t.value < 0x1p64 && t.value == std::floor(t.value);
      whole += own_digits ? 1 : 0;
      EXPECT_EQ(scaled_matches_reference(e), Outcome::done) << describe(e);
    }
    routine_matches_reference(e);
    const Call f{t.value, Routine::fcvt, t.fcvt_ndigit};
    EXPECT_NE(scaled_matches_reference(f), Outcome::undecided) << describe(f);
    routine_matches_reference(f);
  }
  EXPECT_GT(whole, 40);
}

// One ulp either side of a tie, X is off D + 1/2 by about X * 2^-53, far outside the
// undecided band of 2^-64: the scaled path answers, and rounds each the right way.
TEST(ScaledDigits, NeighboursOfTiesAreDecided) {
  for (const Tie &t : ties()) {
    for (const double toward : {0.0, HUGE_VAL}) {
      const double value = std::nextafter(t.value, toward);
      const Call e{value, Routine::ecvt, t.ecvt_ndigit};
      if (t.ecvt_ndigit <= efgcvt::kScaledMaxDigits) {
        EXPECT_EQ(scaled_matches_reference(e), Outcome::done) << describe(e);
      }
      const Call f{value, Routine::fcvt, t.fcvt_ndigit};
      const Outcome outcome = scaled_matches_reference(f);
      EXPECT_NE(outcome, Outcome::undecided) << describe(f);
      if (outcome == Outcome::declined) routine_matches_reference(f);
    }
  }
}

// The one-word form, ecvt's first try to 15 digits: its band, 2 * 10^n + 1 units of 2^-64, holds
// every tie, and one ulp either side of a tie, about X * 2^-53 off it, lies far outside. Its ends:
// the table's at 15 digits, and 1 and 15 digits, past which it declines.
TEST(ScaledDigits, OneWordFormHandsOnTiesAndDecidesTheirNeighbours) {
  int ties_taken = 0;
  for (const Tie &t : ties()) {
    if (t.ecvt_ndigit > efgcvt::kOneWordMaxDigits) continue;
    ++ties_taken;
    const bool own_digits = t.value < 0x1p64 && t.value == std::floor(t.value);
    const Call tie{t.value, Routine::ecvt, t.ecvt_ndigit};
    EXPECT_EQ(scaled_matches_reference(tie, Path::one_word), own_digits ? Outcome::done : Outcome::undecided)
        << describe(tie);
    for (const double toward : {0.0, HUGE_VAL}) {
      const Call e{std::nextafter(t.value, toward), Routine::ecvt, t.ecvt_ndigit};
      EXPECT_EQ(scaled_matches_reference(e, Path::one_word), Outcome::done) << describe(e);
    }
  }
  EXPECT_GT(ties_taken, 50);
  const std::vector<Call> answered = {
      {DBL_MAX, Routine::ecvt, 15},
      {DBL_MIN, Routine::ecvt, 15},
      {kMinSubnormal, Routine::ecvt, 15},
      {DBL_MAX, Routine::ecvt, 1},
      {kMinSubnormal, Routine::ecvt, 1},
      {9.9999999999999995, Routine::ecvt, 15},  // a carry: fifteen nines round up to 10^15
      {1e23, Routine::ecvt, 15},
  };
  for (const Call &c : answered) {
    EXPECT_EQ(scaled_matches_reference(c, Path::one_word), Outcome::done) << describe(c);
    routine_matches_reference(c);
  }
  for (const Call &c : {Call{1.5, Routine::ecvt, 16}, Call{1.5, Routine::fcvt, 2}, Call{1.5, Routine::ecvt, 0}}) {
    EXPECT_EQ(scaled_matches_reference(c, Path::one_word), Outcome::declined) << describe(c);
  }
}

// The path answers at both ends of its table, at its 18-digit limit and at fcvt's 19-digit
// results, and declines past them.
TEST(ScaledDigits, TableEndsAndTheEighteenDigitLimit) {
  const std::vector<Call> answered = {
      {DBL_MAX, Routine::ecvt, 1},         // 10^-307
      {DBL_MAX, Routine::fcvt, -309},      // 10^-309, the table's first: rounds to zero
      {DBL_MAX, Routine::fcvt, -308},      // "2" and 308 zeros
      {kMinSubnormal, Routine::ecvt, 18},  // 10^341, the narrow path's last
      {kMinSubnormal, Routine::fcvt, 341},
      {kMinSubnormal, Routine::fcvt, 322},       // rounds to zero: 323 characters do not fit, cut to 322
      {1.2e17, Routine::fcvt, 1},                // 19 digits: X = 1.2 * 10^18
      {0x1.fffffffffffffp56, Routine::fcvt, 1},  // the largest with 19: X below 1.5 * 10^18
      {DBL_MIN, Routine::ecvt, 18},
      {DBL_MAX, Routine::ecvt, 18},
      {DBL_TRUE_MIN * 4503599627370495.0, Routine::ecvt, 18},  // the largest subnormal
      {1e23, Routine::ecvt, 18},
      {1e153, Routine::ecvt, 18},  // eighteen nines and a carry
      {9.995, Routine::ecvt, 1},
      {999.96, Routine::ecvt, 3},
      {0.1, Routine::ecvt, 18},
      {123456789012345678.0, Routine::fcvt, 0},  // 18 digits
      {0.05, Routine::fcvt, 0},                  // X = 0.05: far below one half
      {0.5000000000000001, Routine::fcvt, 0},
  };
  for (const Call &c : answered) {
    const Outcome outcome = scaled_matches_reference(c);
    if (c.ndigit == 322) {
      EXPECT_EQ(outcome, Outcome::cut) << describe(c);
    } else {
      EXPECT_EQ(outcome, Outcome::done) << describe(c);
    }
    routine_matches_reference(c);
  }
  // Past the limit the path declines, and the others answer.
  const std::vector<Call> declined = {
      {kMinSubnormal, Routine::fcvt, 342},
      {1e18, Routine::fcvt, 1},
      {DBL_MAX, Routine::fcvt, 0},
  };
  for (const Call &c : declined) {
    EXPECT_EQ(scaled_matches_reference(c), Outcome::declined) << describe(c);
    routine_matches_reference(c);
  }
}

// fcvt's exact product (one 64-bit power, 1 <= -q <= 63, 0 to 19 places) at its ends and one
// step past each, where the table's power takes over: every one answered, and right.
TEST(ScaledDigits, ExactProductAtTheEndsOfItsRange) {
  const std::vector<Call> calls = {
      {0x1.0000000000003p51, Routine::fcvt, 1},    // q = -1: 17 digits
      {0x1.0000000000003p52, Routine::fcvt, 1},    // q = 0, past it
      {0x1.23456789abcdfp-11, Routine::fcvt, 19},  // q = -63, and 10^19, the last power
      {0x1.23456789abcdfp-12, Routine::fcvt, 19},  // q = -64, past it
      {0x1.23456789abcdfp-11, Routine::fcvt, 20},  // 10^20, past the powers
      {1234.5678, Routine::fcvt, 0},
      {0x1.fffffffffffffp-1, Routine::fcvt, 17},  // a carry into a new digit: 18 digits
  };
  for (const Call &c : calls) {
    EXPECT_EQ(scaled_matches_reference(c), Outcome::done) << describe(c);
    routine_matches_reference(c);
  }
}

// The head and the wide forms at their bounds. Exact ties j / 2^e at 19 to 187 digits have
// exact powers (10^k, k <= 270, is exact in 128 bits to 55, in 192 bits to 82, in 320 bits to
// 137 and beyond in each widest form's 64 w bits at the digit counts it takes), so
// Y is the tie itself, in the undecided band: each must be handed on. (The dispatch sends the integer
// path's exponents to the integer path first; the rest of these, 2^-61 and below, reach a
// wide form there too.) One ulp either side, X is off the tie by X * 2^-53 >= 2^6: decided.
Path wide_form_of(int n) {
  return efgcvt::form_for(true, n);
}

std::string wide(double value, int n, Outcome expected) {
  char buf[efgcvt::kWidestMaxDigits + 1] = {};
  int decpt = 0;
  const Outcome outcome = efgcvt::convert_with(wide_form_of(n), Function::ecvt, value, n, buf, sizeof buf, &decpt);
  EXPECT_EQ(outcome, expected) << n << " digits of " << testing::PrintToString(value);
  return outcome == Outcome::done ? std::string(buf) + " " + std::to_string(decpt) : "";
}

std::string reference_ecvt(double value, int n) {
  const reference::Result want = reference::ecvt_r(value, n, efgcvt::kWidestMaxDigits + 1);
  return want.digits + " " + std::to_string(want.decpt);
}

// Ties land in each form's band, where the tie test settles them: the form answers, rounded
// half to even, as it answers their neighbours one ulp either side.
TEST(ScaledDigits, WideTiesAreSettledByTheTieTestAndTheirNeighboursDecided) {
  int ties[2] = {0, 0};
  for (const double j : {1.0, 3.0, 12345.0, 9007199254740991.0}) {
    for (int e = 1; e <= 260; ++e) {
      const double value = std::ldexp(j, -e);
      const int n = static_cast<int>(reference::expand(value).digits.size()) - 1;
      if (n <= efgcvt::kScaledMaxDigits || n > efgcvt::kWidestMaxDigits) continue;
      const Path form = wide_form_of(n);
      ++ties[form == Path::wide || form == Path::head ? 0 : 1];
      EXPECT_EQ(wide(value, n, Outcome::done), reference_ecvt(value, n));
      for (const double toward : {0.0, HUGE_VAL}) {
        const double neighbour = std::nextafter(value, toward);
        EXPECT_EQ(wide(neighbour, n, Outcome::done), reference_ecvt(neighbour, n));
      }
    }
  }
  EXPECT_GT(ties[0], 40);
  EXPECT_GT(ties[1], 160);
}

// Both ends of the wide tables (10^-290 for DBL_MAX, 10^342 for the smallest subnormal),
// and each form's digit limits.
TEST(ScaledDigits, WideTableEndsAndLengthLimits) {
  for (const double value : {DBL_MAX, DBL_MIN, kMinSubnormal, 1e23, 0x1p-61, 0x1p12, 0.1, 5e-300, 7e300}) {
    for (const int n : {19, 20, 25, 38, 39, 40,  41,  45,  50,  51,  52,  53,  60,  71,  72,  76,  79, 80,
                        81, 90, 91, 92, 99, 100, 109, 110, 111, 129, 130, 148, 149, 167, 168, 186, 187}) {
      EXPECT_EQ(wide(value, n, Outcome::done), reference_ecvt(value, n)) << n << " digits of " << value;
    }
  }
}

TEST(ScaledDigits, DecimalExponentEstimateIsExactForEveryBinaryExponent) {
  for (int x = -1074; x <= 1023; ++x) {
    const double power = std::ldexp(1.0, x);
    EXPECT_EQ(efgcvt::floor_log10_pow2(x) + 1, reference::ecvt_r(power, 0, 2).decpt) << "2^" << x;
    int decpt = 0;
    char buf[2];
    if (efgcvt::convert_with(Path::scaled, Function::ecvt, power, 0, buf, sizeof buf, &decpt) == Outcome::done) {
      EXPECT_EQ(decpt, reference::ecvt_r(power, 0, 2).decpt) << "2^" << x;
      EXPECT_STREQ(buf, "");
    }
  }
}

// The radix position of the doubles either side of every power of ten that a double
// reaches: where the estimate of floor(log10(v)) is one short, the table of thresholds
// alone tells, and the scaled path answers without a product.
TEST(ScaledDigits, RadixPositionAtEveryPowerOfTen) {
  for (int j = -323; j <= 308; ++j) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", j);
    const double nearest = std::strtod(text, nullptr);
    for (const double value : {std::nextafter(nearest, 0.0), nearest, std::nextafter(nearest, HUGE_VAL)}) {
      if (value == 0 || std::isinf(value)) continue;
      const reference::Result want = reference::ecvt_r(value, 0, 2);
      char buf[2];
      int decpt = 0;
      ASSERT_EQ(efgcvt::convert_with(Path::scaled, Function::ecvt, value, 0, buf, sizeof buf, &decpt), Outcome::done);
      EXPECT_EQ(decpt, want.decpt) << text << " " << testing::PrintToString(value);
      EXPECT_EQ(scaled_matches_reference({value, Routine::ecvt, 5}), Outcome::done) << text;
    }
  }
}

// Every length at both ends of its range; both forms of write_digits write nothing past the digits;
// write_digits_with_room zero bytes to sixteen from nine to sixteen digits where they are a
// vector, else nothing past them, and write_count_with_room '0's there instead; write_significant
// the same as write_digits_with_room, and zero bytes to eight below nine digits;
// write_varying_count_with_room '0's to sixteen up to sixteen digits where they are a vector, else
// zero bytes to eight below nine and as write_count_with_room from nine; write_nineteen
// all nineteen of a word and nothing past them.
TEST(DigitWriter, EveryLengthAndWhatItSpills) {
  for (int length = 1; length <= 20; ++length) {
    const std::uint64_t lowest = efgcvt::kPow10u64[length - 1];
    const std::uint64_t highest = length == 20 ? UINT64_MAX : efgcvt::kPow10u64[length] - 1;
    for (const std::uint64_t r : {lowest, lowest + 1, lowest + (highest - lowest) / 2, highest}) {
      EXPECT_EQ(efgcvt::digit_count(r), length) << r;
      const std::string want = std::to_string(r);
      for (const auto write : {efgcvt::write_digits, efgcvt::write_digits_apart}) {
        std::string text(32, '#');
        write(r, length, text.data());
        EXPECT_EQ(text, want + std::string(32 - want.size(), '#'));
      }
      const std::size_t vector_spill = EFGCVT_DIGITS_IN_VECTORS && length > 8 && length <= 16 ? 16 - want.size() : 0;
      {
        std::string roomy(32, '#');
        efgcvt::write_digits_with_room(r, length, roomy.data());
        EXPECT_EQ(roomy, want + std::string(vector_spill, '\0') + std::string(32 - want.size() - vector_spill, '#'));
        std::string counted(32, '#');
        efgcvt::write_count_with_room(r, length, counted.data());
        EXPECT_EQ(counted, want + std::string(vector_spill, '0') + std::string(32 - want.size() - vector_spill, '#'));
      }
      if (length <= 19) {
        std::string varying(32, '#');
        efgcvt::write_varying_count_with_room(r, length, varying.data());
        const bool word = !EFGCVT_DIGITS_IN_VECTORS && length <= 8;
        const std::size_t spill = word                                       ? 8 - want.size()
                                  : EFGCVT_DIGITS_IN_VECTORS && length <= 16 ? 16 - want.size()
                                                                             : 0;
        EXPECT_EQ(varying, want + std::string(spill, word ? '\0' : '0') + std::string(32 - want.size() - spill, '#'));
      }
      {
        std::string significant(32, '#');
        EXPECT_EQ(efgcvt::write_significant(r, significant.data()), length);
        const std::size_t spill = want.size() < 8 ? 8 - want.size() : vector_spill;
        EXPECT_EQ(significant, want + std::string(spill, '\0') + std::string(32 - want.size() - spill, '#'));
      }
    }
  }
  char padded[6] = {};
  efgcvt::write_digits(42, 5, padded);
  EXPECT_STREQ(padded, "00042");
  // An expansion's full words: nineteen digits with their leading zeros, nothing past them.
  for (const std::uint64_t r :
       {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{999}, std::uint64_t{1000}, efgcvt::kPow10u64[16] - 1,
        efgcvt::kPow10u64[16], efgcvt::kPow10u64[18] + 12345, efgcvt::kBlock - 1}) {
    std::string text(24, '#');
    efgcvt::write_nineteen(r, text.data());
    const std::string digits = std::to_string(r);
    EXPECT_EQ(text, std::string(19 - digits.size(), '0') + digits + "#####") << r;
  }
}

// write_digits's quotients by 10^8 and 10^16, written as multiplications where there is no
// 128-bit integer (the portable build runs that form here): at each side of the first and last
// thousand multiples and of every power of two, and at the top of the range.
TEST(DigitWriter, QuotientsByPowersOfTenAtTheEdgesOfTheirMultiples) {
  std::vector<std::uint64_t> values = {UINT64_MAX, UINT64_MAX - 1};
  for (int bit = 0; bit < 64; ++bit) {
    const std::uint64_t power = std::uint64_t{1} << bit;
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  for (const std::uint64_t divisor : {efgcvt::kPow10u64[8], efgcvt::kPow10u64[16]}) {
    const std::uint64_t last = UINT64_MAX / divisor;
    for (std::uint64_t j = 1; j <= 1000; ++j) {
      for (const std::uint64_t multiple : {j * divisor, (last - j + 1) * divisor}) {
        values.insert(values.end(), {multiple - 1, multiple, multiple + 1});
      }
    }
  }
  for (const std::uint64_t r : values) {
    EXPECT_EQ(efgcvt::divide_by_pow10<8>(r), r / 100000000) << r;
    EXPECT_EQ(efgcvt::divide_by_pow10<16>(r), r / 10000000000000000) << r;
  }
}

// The same for the quotients by 10^k with k chosen at run time, as an expansion's last word
// is cut: every k from 0 to 19, at the edges of its multiples and of the 64-bit range.
TEST(DigitWriter, QuotientsByARunTimePowerOfTenAtTheEdgesOfTheirMultiples) {
  for (int k = 0; k <= 19; ++k) {
    const std::uint64_t divisor = efgcvt::kPow10u64[k];
    std::vector<std::uint64_t> values = {0, 1, UINT64_MAX, UINT64_MAX - 1};
    const std::uint64_t last = UINT64_MAX / divisor;
    for (std::uint64_t j = 1; j <= 300 && j <= last; ++j) {
      for (const std::uint64_t multiple : {j * divisor, (last - j + 1) * divisor}) {
        values.insert(values.end(), {multiple - 1, multiple, multiple + 1});
      }
    }
    for (const std::uint64_t r : values) EXPECT_EQ(efgcvt::divide_by_pow10(r, k), r / divisor) << r << " / 10^" << k;
  }
}

// The sixteen-digit writer splits each half into quarters, each quarter into pairs and each
// pair into digits: every quarter value in every position, and both sides of every multiple of
// 10^4 in each half, where the first split is closest to its error.
TEST(DigitWriter, SixteenDigitsAtEveryQuarterAndEverySplitEdge) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> halves;
  for (std::uint64_t quarter = 0; quarter < 10000; ++quarter) {
    const std::uint64_t both = quarter * 10001;
    halves.emplace_back(both, 99999999 - both);
    const std::uint64_t edge = quarter * 10000;
    halves.emplace_back(edge, edge + 9999);
    halves.emplace_back(edge + 9999, edge);
  }
  char text[17] = {};
  char want[24];
  for (const auto &[upper, lower] : halves) {
    efgcvt::store_sixteen(efgcvt::sixteen_digits(upper, lower), text);
    std::snprintf(want, sizeof want, "%08llu%08llu", static_cast<unsigned long long>(upper),
                  static_cast<unsigned long long>(lower));
    ASSERT_EQ(std::string(text, 16), want);
  }
}

// The fixed-point chain behind every digit: each pair exact for every r below 10^6, and
// for the two ends of the eight-digit range, where its error is largest.
TEST(DigitWriter, PairChainIsExactOverItsRange) {
  char text[9] = {};
  char want[16];
  for (std::uint32_t r = 0; r < 1000000; ++r) {
    efgcvt::write_group(r, 6, text);
    std::snprintf(want, sizeof want, "%06u", r);
    ASSERT_EQ(std::string(text, 6), want) << r;
  }
  for (std::uint32_t from : {0U, 99000000U}) {
    for (std::uint32_t r = from; r < from + 1000000; ++r) {
      efgcvt::write_group(r, 8, text);
      std::snprintf(want, sizeof want, "%08u", r);
      ASSERT_EQ(std::string(text, 8), want) << r;
    }
  }
}

}  // namespace
