// SPDX-License-Identifier: MIT
// The digit routines' contract, case by case, and what they may touch in the buffer.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cvt_r.h"
#include "exact_reference.h"

namespace {

using Routine = int (*)(double, int, int *, int *, char *, std::size_t) noexcept;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");
const double kNegativeNaN = -std::nan("");
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

struct Case {
  double value;
  int ndigit;
  std::string digits;
  int decpt;
  int sign;
  int status = 0;
  std::size_t len = 323;
};

// digits followed by that many zeros
std::string then_zeros(const std::string &digits, int zeros) {
  return digits + std::string(static_cast<std::size_t>(zeros), '0');
}

void expect_cases(Routine routine, const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    std::vector<char> buf(c.len + 1, '#');
    int decpt = 12345;
    int sign = 12345;
    const int status = routine(c.value, c.ndigit, &decpt, &sign, buf.data(), c.len);
    SCOPED_TRACE(testing::Message() << "value " << c.value << " (" << std::hexfloat << c.value << std::defaultfloat
                                    << "), ndigit " << c.ndigit << ", len " << c.len);
    EXPECT_EQ(buf.data(), c.digits);
    EXPECT_EQ(decpt, c.decpt);
    EXPECT_EQ(sign, c.sign);
    EXPECT_EQ(status, c.status);
  }
}

constexpr char kExactTenth[] = "1000000000000000055511151231257827021181583404541015625";
constexpr char kExact1e308[] =
    "100000000000000001097906362944045541740492309677311846336810682903157585404911491537163328978494688899061249669721"
    "172"
    "515611590283743140088328307009198146046031271664502933027185697489699588559043338384466165001178426897626212945177"
    "628"
    "091195786707458122783970171784415105291802893207873272974885715430223118336";

TEST(EcvtR, SignificantDigitsOfTheExactValue) {
  const std::vector<Case> cases = {
      {123.456, 5, "12346", 3, 0},
      {123.456, 17, "12345600000000000", 3, 0},  // 123.4560000000000030695...
      {DBL_MAX, 17, "17976931348623157", 309, 0},
      {0.1, 25, "1000000000000000055511151", 0, 0},
      {0.1, 70, then_zeros(kExactTenth, 15), 0, 0},
      {0.001234, 2, "12", -2, 0},
      {-7.0, 3, "700", 1, 1},
      {kMinSubnormal, 5, "49407", -323, 0},
      {1e23, 17, "99999999999999992", 23, 0},  // the double just below 10^23
  };
  expect_cases(efgcvt::ecvt_r, cases);
}

TEST(EcvtR, CarryAddsADigitToDecpt) {
  const std::vector<Case> cases = {
      {9.995, 1, "1", 2, 0},  // 9.99499999... rounds to 10
      {999.96, 3, "100", 4, 0},
      {1e23, 15, "100000000000000", 24, 0},
      {1e153, 18, "100000000000000000", 154, 0},  // 0.(18 nines)7334... x 10^153
      {999999.0, 3, "100", 7, 0},                 // a whole number, rounded from its own digits
  };
  expect_cases(efgcvt::ecvt_r, cases);
}

TEST(EcvtR, ExactTiesRoundToEven) {
  const std::vector<Case> cases = {
      {0.046875, 4, "4688", -1, 0},  // at the fifth and last digit
      {9.5, 1, "1", 2, 0},           // up, into a new digit
      {0x1p-9, 6, "195312", -2, 0},  // q = -61, below the integer path's range
      {2.5e19, 1, "2", 20, 0},       // 5^20 x 2^18, q = 12: above it
      {0.125, 2, "12", 0, 0},
      {0.375, 2, "38", 0, 0},
      {2.5, 1, "2", 1, 0},
      {-3.5, 1, "4", 1, 1},
      // Whole numbers below 2^64, from their own digits: 125 and 135 at the second, 2.5e18
      // and 3.5e18 (5^19 x 2^17 and 7 x 5^18 x 2^17) at the first, 18 digits dropped, and
      // 1.5e19 (3 x 5^19 x 2^18) at the first, 19 dropped.
      {125.0, 2, "12", 3, 0},
      {135.0, 2, "14", 3, 0},
      {2.5e18, 1, "2", 19, 0},
      {3.5e18, 1, "4", 19, 0},
      {1.5e19, 1, "2", 20, 0},
  };
  expect_cases(efgcvt::ecvt_r, cases);
}

TEST(EcvtR, NoDigitsStillGiveTheUnroundedDecpt) {
  const std::vector<Case> cases = {
      {0.1, 0, "", 0, 0},     {123.456, 0, "", 3, 0},          {9.999, -3, "", 1, 0},
      {1e23, 0, "", 23, 0},   {1e153, INT_MIN, "", 153, 0},  // just below 10^153
      {1000.0, -1, "", 4, 0}, {kMinSubnormal, 0, "", -323, 0},
  };
  expect_cases(efgcvt::ecvt_r, cases);
}

TEST(EcvtR, ZeroInfinityAndNaN) {
  const std::vector<Case> cases = {
      {0.0, 3, "000", 1, 0},
      {-0.0, 3, "000", 1, 1},
      {0.0, 0, "", 1, 0},
      {-0.0, INT_MIN, "", 1, 1},
      {kInf, 5, "inf", 0, 0},
      {-kInf, 5, "inf", 0, 1},
      {kNaN, 5, "nan", 0, 0},
      {kNegativeNaN, 0, "nan", 0, 1},
      // Past the scaled path's 18 digits, where a call goes from the start to the long band's own.
      {-0.0, 30, then_zeros("", 30), 1, 1},
      {-kInf, 19, "inf", 0, 1},
      {kNaN, 41, "nan", 0, 0},
  };
  expect_cases(efgcvt::ecvt_r, cases);
}

TEST(EcvtR, WhatDoesNotFitIsRoundedToTheBuffer) {
  const std::vector<Case> cases = {
      {0.1, 25, "100000000", 0, 0, -1, 10},
      {9.96, 3, "10", 2, 0, -1, 3},
      {123.456, 5, "", 3, 0, -1, 1},
      {0.0, 5, "000", 1, 0, -1, 4},
      {-kInf, 5, "in", 0, 1, -1, 3},
      {kNaN, 1, "", 0, 0, -1, 1},
      {0.1, INT_MAX, then_zeros(kExactTenth, 267), 0, 0, -1, 323},
      {123.456, 3, "123", 3, 0, 0, 4},  // exactly fills the buffer
      {kInf, 3, "inf", 0, 0, 0, 4},
      {0.5, 0, "", 0, 0, 0, 1},
  };
  expect_cases(efgcvt::ecvt_r, cases);
}

TEST(FcvtR, DigitsThroughTheRoundingPlace) {
  const std::vector<Case> cases = {
      {123.456, 2, "12346", 3, 0},
      {0.000123, 5, "12", -3, 0},
      {-0.000123, 7, "1230", -3, 1},
      {0.05, 1, "1", 0, 0},  // 0.05000000000000000277...
      {9.96, 1, "100", 2, 0},
      {0.1, 25, "1000000000000000055511151", 0, 0},
      {1e308, 13, then_zeros(kExact1e308, 13), 309, 0},
      {kMinSubnormal, 340, "49406564584124654", -323, 0},
  };
  expect_cases(efgcvt::fcvt_r, cases);
}

// The digits' count is known before they are, and the writer chosen by it: the carry makes
// one digit more at each of its widths, eight or fewer, nine to sixteen, and 17 and 18.
TEST(FcvtR, CarryAddsADigitAtEveryWriterWidth) {
  const std::vector<Case> cases = {
      {9999999.96, 1, "100000000", 8, 0},
      {0.99999999999999989, 15, "1000000000000000", 1, 0},
      {1e153, -136, then_zeros("1", 153), 154, 0},  // 0.(18 nines)7334... x 10^153
      {1e153, -135, then_zeros("1", 153), 154, 0},
  };
  expect_cases(efgcvt::fcvt_r, cases);
}

TEST(FcvtR, NegativeNdigitRoundsLeftOfPoint) {
  const std::vector<Case> cases = {
      {123.456, -1, "120", 3, 0},
      {150.0, -2, "200", 3, 0},
      {250.0, -2, "200", 3, 0},  // a tie goes to the even multiple
      {-349.0, -2, "300", 3, 1},
      {523.456, -3, "1000", 4, 0},  // rounded at the place above its first digit
      {500.00000000000006, -3, "1000", 4, 0},
      {DBL_MAX, -308, then_zeros("2", 308), 309, 0},
      {1e153, -153, then_zeros("1", 153), 154, 0},
  };
  expect_cases(efgcvt::fcvt_r, cases);
}

TEST(FcvtR, RoundingToZeroGivesTheZeroForm) {
  const std::vector<Case> cases = {
      {0.04, 1, "00", 1, 0},
      {0.1, 0, "0", 1, 0},
      {0.5, 0, "0", 1, 0},  // a tie goes to the even multiple, zero
      {50.0, -2, "0", 1, 0},
      {500.0, -3, "0", 1, 0},
      {123.456, -3, "0", 1, 0},
      {123.456, -5, "0", 1, 0},
      {-2.5, INT_MIN, "0", 1, 1},
      {kMinSubnormal, 5, "000000", 1, 0},
      // Up to eight characters are one word of zeros, where the buffer holds it.
      {1e-300, 7, "00000000", 1, 0},
      {1e-300, 8, "000000000", 1, 0},
      {1e-300, 7, "00000000", 1, 0, 0, 9},  // exactly fills the buffer
      {1e-300, 7, "0000000", 1, 0, -1, 8},  // one too many: cut
      {0.0, 7, "00000000", 1, 0, 0, 9},
  };
  expect_cases(efgcvt::fcvt_r, cases);
}

TEST(FcvtR, ExactTiesRoundToEven) {
  const std::vector<Case> cases = {
      {1.5, 0, "2", 1, 0},
      {2.5, 0, "2", 1, 0},
      {0.125, 2, "12", 0, 0},
      {0.375, 2, "38", 0, 0},
      {0.046875, 5, "4688", -1, 0},               // at the fifth and last digit
      {0x1p-9, 8, "195312", -2, 0},               // q = -61, below the integer path's range
      {2.5e19, -19, then_zeros("2", 19), 20, 0},  // q = 12, above it
  };
  expect_cases(efgcvt::fcvt_r, cases);
}

TEST(FcvtR, ZeroInfinityAndNaN) {
  const std::vector<Case> cases = {
      {0.0, 3, "0000", 1, 0}, {-0.0, 0, "0", 1, 1},     {0.0, -4, "0", 1, 0},
      {kInf, 2, "inf", 0, 0}, {-kInf, -2, "inf", 0, 1}, {kNegativeNaN, 2, "nan", 0, 1},
  };
  expect_cases(efgcvt::fcvt_r, cases);
}

TEST(FcvtR, WhatDoesNotFitIsRoundedToTheBuffer) {
  const std::vector<Case> cases = {
      {123.456, 2, "1235", 3, 0, -1, 5},
      {123.456, 1, "1235", 3, 0, 0, 5},  // exactly fills the buffer
      {0.0, 5, "000", 1, 0, -1, 4},
      {1e-300, 5, "000", 1, 0, -1, 4},                            // the zero form cut to what fits
      {kMinSubnormal, 322, then_zeros("0", 321), 1, 0, -1, 323},  // its zero form is one too long: cut
      {kMinSubnormal, 324, "5", -323, 0, 0, 323},                 // though a finer place fits
      {kMinSubnormal, 321, then_zeros("0", 321), 1, 0, 0, 323},
      {0.5, 400, then_zeros("5", 321), 0, 0, -1, 323},  // not zero: 322 significant digits
      {1.0, INT_MAX, then_zeros("1", 321), 1, 0, -1, 323},
      {1e308, 14, then_zeros(kExact1e308, 13), 309, 0, -1, 323},
      {123.456, 2, "", 3, 0, -1, 1},
      // A zero result at len 1, where not even one zero fits: ecvt's for no digits, at the
      // value's own first digit, not the zero form's decpt 1.
      {1e-300, 5, "", -299, 0, -1, 1},
      {0.004, 1, "", -2, 0, -1, 1},
      {0.0, 5, "", 1, 0, -1, 1},
  };
  expect_cases(efgcvt::fcvt_r, cases);
}

TEST(CvtR, NoBufferStoresSignAndZeroDecpt) {
  for (Routine routine : {efgcvt::ecvt_r, efgcvt::fcvt_r}) {
    int decpt = 7;
    int sign = 7;
    EXPECT_EQ(routine(-1.5, 3, &decpt, &sign, nullptr, 323), -1);
    EXPECT_EQ(decpt, 0);
    EXPECT_EQ(sign, 1);
    char byte = '#';
    decpt = 7;
    EXPECT_EQ(routine(2.5, 3, &decpt, &sign, &byte, 0), -1);
    EXPECT_EQ(byte, '#');
    EXPECT_EQ(decpt, 0);
    EXPECT_EQ(sign, 0);
  }
}

// Values of the form m * 2^q with -60 <= q <= 11 take an integer-arithmetic path of their
// own; these sit on both sides of that range's edges, with digit counts that end inside,
// at and past their exact expansions.
TEST(CvtR, IntegerArithmeticRangeEdgesMatchTheReference) {
  const double largest_mantissa = std::ldexp(1.0, 53) - 1;
  const double values[] = {
      std::ldexp(1.0, -8),                       // q = -60, the smallest such value
      std::nextafter(std::ldexp(1.0, -8), 0.0),  // q = -61
      std::ldexp(largest_mantissa, -60),         // q = -60, the longest expansion: 58 digits
      std::ldexp(largest_mantissa, 11),          // q = 11, the largest such value
      std::ldexp(1.0, 64),                       // q = 12
      9007199254740991.0,                        // 2^53 - 1, the largest odd whole double
      0.99999999999999989,                       // a carry into a new digit
      999.99999999999989,
      0.046875,  // 3 x 2^-6, five digits; its ties, ecvt 4 and fcvt 5, are in the tie tables
  };
  // fcvt's negative places round within the integer part: at the place above a 20-digit
  // integer's first digit (-20) nothing of it is kept, and a short buffer sends the call to
  // the integer path.
  const int ndigits[] = {-21, -20, -19, -1, 0, 1, 2, 3, 6, 17, 25, 60, 100, 322};
  for (double value : values) {
    for (int ndigit : ndigits) {
      for (std::size_t len : {std::size_t{323}, std::size_t{8}}) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << value << std::defaultfloat << ", ndigit " << ndigit
                                        << ", len " << len);
        std::vector<char> buf(len);
        int decpt = 0;
        int sign = 0;
        const reference::Result e = reference::ecvt_r(value, ndigit, len);
        EXPECT_EQ(efgcvt::ecvt_r(value, ndigit, &decpt, &sign, buf.data(), len), e.status);
        EXPECT_EQ(buf.data(), e.digits);
        EXPECT_EQ(decpt, e.decpt);
        const reference::Result f = reference::fcvt_r(value, ndigit, len);
        EXPECT_EQ(efgcvt::fcvt_r(value, ndigit, &decpt, &sign, buf.data(), len), f.status);
        EXPECT_EQ(buf.data(), f.digits);
        EXPECT_EQ(decpt, f.decpt);
      }
    }
  }
}

// Every length from 0 to 12, and the fronts' 323, into a larger guarded array: nothing
// at or past len is written, and what is written is the reference's string.
TEST(CvtR, NothingIsWrittenPastLen) {
  const double values[] = {0.1, 123.456, 9.995, 1e308, DBL_MAX, kMinSubnormal, 0.0, -0.0, kInf, kNaN};
  const int ndigits[] = {INT_MIN, -400, -5, 0, 1, 3, 17, 400, 1100, INT_MAX};
  std::vector<std::size_t> lens(13);
  for (std::size_t i = 0; i < lens.size(); ++i) lens[i] = i;
  lens.push_back(323);
  constexpr char kSentinel = '\x5a';
  const struct {
    const char *name;
    Routine routine;
    reference::Result (*expected)(double, int, std::size_t);
  } routines[] = {{"ecvt_r", efgcvt::ecvt_r, reference::ecvt_r}, {"fcvt_r", efgcvt::fcvt_r, reference::fcvt_r}};
  for (const auto &r : routines) {
    for (double value : values) {
      for (int ndigit : ndigits) {
        for (std::size_t len : lens) {
          SCOPED_TRACE(testing::Message() << r.name << " value " << value << " ndigit " << ndigit << " len " << len);
          std::vector<char> guarded(len + 64, kSentinel);
          int decpt = 0;
          int sign = 0;
          const int status = r.routine(value, ndigit, &decpt, &sign, guarded.data(), len);
          for (std::size_t i = len; i < guarded.size(); ++i) ASSERT_EQ(guarded[i], kSentinel) << "byte " << i;
          if (len == 0) continue;
          ASSERT_NE(std::memchr(guarded.data(), '\0', len), nullptr);
          const reference::Result expected = r.expected(value, ndigit, len);
          EXPECT_EQ(guarded.data(), expected.digits);
          EXPECT_EQ(decpt, expected.decpt);
          EXPECT_EQ(status, expected.status);
        }
      }
    }
  }
}

}  // namespace
