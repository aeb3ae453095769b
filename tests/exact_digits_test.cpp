// SPDX-License-Identifier: MIT
// The exact paths on their own: every length of the hardest values, ties far out, carries, fcvt's fit rule.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cvt_r.h"
#include "exact_reference.h"

namespace {

using efgcvt::Function;
using efgcvt::Outcome;
using efgcvt::Path;

constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// The extremes of both ends, the longest expansion (767 digits), the widest whole number
// (309 digits), and two that every printer gets asked about.
const std::vector<double> &hard_values() {
  static const std::vector<double> values = {
      kMinSubnormal,
      DBL_MIN,
      DBL_MAX,
      0.1,
      std::ldexp(9007199254740991.0, -1074),  // 2^-1074 (2^53 - 1)
      1e23,
      std::nextafter(DBL_MIN, 0.0),  // the largest subnormal: 767 significant digits
      std::nextafter(1.0, 0.0),
      0x1p-61,
      0x1p12,
  };
  return values;
}

std::string exact_ecvt(double value, std::size_t n, int *decpt) {
  std::vector<char> buf(n + 1, '#');
  const Outcome outcome =
      efgcvt::convert_with(Path::exact, Function::ecvt, value, static_cast<int>(n), buf.data(), buf.size(), decpt);
  EXPECT_EQ(outcome, Outcome::done);
  return buf.data();
}

TEST(ExactDigits, EveryLengthUpTo800OfTheHardestValues) {
  for (const double value : hard_values()) {
    for (int n = 1; n <= 800; ++n) {
      int decpt = 0;
      const std::string got = exact_ecvt(value, static_cast<std::size_t>(n), &decpt);
      const reference::Result want = reference::ecvt_r(value, n, 801);
      ASSERT_EQ(got, want.digits) << value << " to " << n << " digits";
      ASSERT_EQ(decpt, want.decpt) << value << " to " << n << " digits";
    }
    int decpt = 0;
    EXPECT_EQ(exact_ecvt(value, 0, &decpt), "");
    EXPECT_EQ(decpt, reference::expand(value).decpt) << value;
  }
}

TEST(ExactDigits, EveryPlaceOfTheHardestValues) {
  for (const double value : hard_values()) {
    for (int places = -330; places <= 1100; ++places) {
      std::vector<char> buf(1500, '#');
      int decpt = 0;
      const Outcome outcome =
          efgcvt::convert_with(Path::exact, Function::fcvt, value, places, buf.data(), buf.size(), &decpt);
      ASSERT_TRUE(outcome == Outcome::done || outcome == Outcome::cut) << value << " at " << places << " places";
      const int status = outcome == Outcome::done ? 0 : -1;
      const reference::Result want = reference::fcvt_r(value, places, buf.size());
      ASSERT_EQ(buf.data(), want.digits) << value << " at " << places << " places";
      ASSERT_EQ(decpt, want.decpt) << value << " at " << places << " places";
      ASSERT_EQ(status, want.status) << value << " at " << places << " places";
    }
  }
}

// Exact ties j / 2^e (j odd): the expansion j 5^e / 10^e ends in a 5, so one digit fewer
// is a tie, decided half to even here and nowhere else. Found at 19, 40 and 300 digits,
// and the neighbours one ulp either side, which round away from the tie.
TEST(ExactDigits, TiesAt19And40And300Digits) {
  int found[3] = {};
  const int lengths[3] = {19, 40, 300};
  for (const double j : {1.0, 3.0, 12345.0, 9007199254740991.0}) {
    for (int e = 1; e <= 1074; ++e) {
      const double value = std::ldexp(j, -e);
      const std::size_t length = reference::expand(value).digits.size();
      for (int i = 0; i < 3; ++i) {
        if (length != static_cast<std::size_t>(lengths[i]) + 1) continue;
        ++found[i];
        for (const double v : {std::nextafter(value, 0.0), value, std::nextafter(value, 1.0)}) {
          int decpt = 0;
          const reference::Result want = reference::ecvt_r(v, lengths[i], 400);
          EXPECT_EQ(exact_ecvt(v, static_cast<std::size_t>(lengths[i]), &decpt), want.digits) << v;
          EXPECT_EQ(decpt, want.decpt) << v;
        }
      }
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_GT(found[i], 0) << "no tie at " << lengths[i] << " digits";
}

// The rounding carries through every digit and adds one in front: 1 - 2^-53 is fifteen
// nines and more; the largest subnormal has all 767 digits, and rounds at each length.
TEST(ExactDigits, CarryThroughEveryDigit) {
  const double below_one = std::nextafter(1.0, 0.0);
  for (std::size_t n = 1; n <= 15; ++n) {
    int decpt = 0;
    EXPECT_EQ(exact_ecvt(below_one, n, &decpt), "1" + std::string(n - 1, '0')) << n;
    EXPECT_EQ(decpt, 1) << n;
  }
  int decpt = 0;
  EXPECT_EQ(exact_ecvt(below_one, 16, &decpt), "9999999999999999");
  EXPECT_EQ(decpt, 0);
  const double largest_subnormal = std::nextafter(DBL_MIN, 0.0);
  EXPECT_EQ(reference::expand(largest_subnormal).digits.size(), 767U);
  EXPECT_EQ(exact_ecvt(largest_subnormal, 767, &decpt), reference::expand(largest_subnormal).digits);
  EXPECT_EQ(decpt, -307);
}

// fcvt at a negative place: a value that rounds up to the next power of ten keeps its
// zeros down to the radix character. Where those do not fit the exact path says so, and
// fcvt_r gives instead as many significant digits as fit, rounded afresh from the value.
TEST(ExactDigits, FcvtRoundsUpToAPowerOfTenLeftOfThePoint) {
  struct Case {
    double value;
    int places;
    std::size_t len;
    const char *digits;
    int decpt;
    int status;
  };
  const Case cases[] = {
      {0x1.9774bc4p+29, -9, 11, "1000000000", 10, 0},  // 854,497,152 to a multiple of 10^9
      {0x1.9774bc4p+29, -9, 6, "85450", 9, -1},        // ten characters do not fit in five
      {0x1.9774bc4p+29, -9, 1, "", 9, -1},             // no room at all
      {0x1.9774bc4p+29, -10, 11, "0", 1, 0},           // below half of 10^10: zero
      {9996.0, -1, 5, "9996", 4, -1},                  // 10000 does not fit; 9996 at place 0 does
      {9996.0, -1, 6, "10000", 5, 0},
  };
  for (const Case &c : cases) {
    std::vector<char> buf(c.len, '#');
    int decpt = 0;
    if (c.len > 1) {
      const Outcome outcome =
          efgcvt::convert_with(Path::exact, Function::fcvt, c.value, c.places, buf.data(), c.len, &decpt);
      EXPECT_EQ(outcome, c.status == 0 ? Outcome::done : Outcome::too_long) << c.value << " at " << c.places;
    }
    int sign = 0;
    const int status = efgcvt::fcvt_r(c.value, c.places, &decpt, &sign, buf.data(), c.len);
    EXPECT_STREQ(buf.data(), c.digits) << c.value << " at " << c.places << ", len " << c.len;
    EXPECT_EQ(decpt, c.decpt) << c.value << " at " << c.places << ", len " << c.len;
    EXPECT_EQ(status, c.status) << c.value << " at " << c.places << ", len " << c.len;
    const reference::Result want = reference::fcvt_r(c.value, c.places, c.len);
    EXPECT_EQ(buf.data(), want.digits);
  }
}

// The integer path's fcvt of 0 to 38 places, from one or two products of the fraction,
// against the reference: ties at the last place (to even, either way), a carry into the
// integer part and into a new digit, values below 1 (whose leading zeros are dropped) and
// those that round to zero, the range's ends, and buffers too short for the result, which it
// reports as too long. Its expansion takes 39 places and more; values outside the range are
// not its.
TEST(ExactDigits, IntegerPathFcvtToThirtyEightPlacesTiesCarriesAndShortBuffers) {
  const double largest_mantissa = std::ldexp(1.0, 53) - 1;
  const double values[] = {
      0.5,                                // a tie at 0 places, to 0
      2.5,                                // and to 2
      0.125,                              // a tie at 2 places
      9.5,                                // 10 at 0 places
      9.96875,                            // 10.0 at 1 place: the carry makes a new digit
      0.99609375,                         // 1 - 2^-8: 1.00 at 2 places, from below 1
      std::ldexp(1.0, -8),                // q = -60, the range's smallest: zero at 0 to 2 places
      std::ldexp(largest_mantissa, -60),  // every fraction bit used
      std::ldexp(largest_mantissa, 11),   // q = 11, the range's largest, 20 digits
      4503599627370496.5,                 // 2^52 + 1/2: a tie at 0 places, kept even
      0x1.fffffffffffffp-1,               // 1 - 2^-53: ties at 53 places, and 1.0 through 15
      0x1.0000000000001p-8,               // 2^-8 + 2^-60: its last place is the 60th
      0x1.00000000001e2p+0,               // places 20 and 21 are nines, then 57...: the
                                          // second product's carry into the first
      123.456,
      0.1,
      1e15 + 0.375,
  };
  int done = 0;
  for (const double value : values) {
    for (int places = 0; places <= 40; ++places) {
      for (const std::size_t len : {std::size_t{64}, std::size_t{25}, std::size_t{8}, std::size_t{2}}) {
        std::vector<char> buf(len, '#');
        int decpt = 0;
        const Outcome outcome =
            efgcvt::convert_with(Path::integer, Function::fcvt, value, places, buf.data(), len, &decpt);
        const reference::Result want = reference::fcvt_r(value, places, len);
        SCOPED_TRACE(testing::Message() << value << " at " << places << " places, len " << len);
        if (want.status != 0) {  // the result does not fit, or only as zeros cut short
          EXPECT_TRUE(outcome == Outcome::too_long || outcome == Outcome::cut);
          if (outcome == Outcome::too_long) continue;
        } else {
          ASSERT_EQ(outcome, Outcome::done);
          ++done;
        }
        EXPECT_EQ(buf.data(), want.digits);
        EXPECT_EQ(decpt, want.decpt);
      }
    }
  }
  EXPECT_GT(done, 1000);
  char buf[64];
  int decpt = 0;
  EXPECT_EQ(efgcvt::convert_with(Path::integer, Function::fcvt, std::ldexp(1.0, -9), 5, buf, sizeof buf, &decpt),
            Outcome::declined);  // q = -61
}

}  // namespace
