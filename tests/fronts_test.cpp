// SPDX-License-Identifier: MIT
// ecvt and fcvt over the real engine: their buffers, and the 323-byte limit seen through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "efgcvt.h"

namespace {

TEST(Fronts, EachFunctionReturnsItsOwnBufferEveryTime) {
  int decpt = 0;
  int sign = 0;
  char *const e1 = ecvt(1.25, 3, &decpt, &sign);
  EXPECT_STREQ(e1, "125");
  char *const e2 = ecvt(-9.5, 2, &decpt, &sign);
  EXPECT_EQ(e1, e2);
  EXPECT_STREQ(e1, "95");  // the first pointer now shows the second result

  char *const f1 = fcvt(1.25, 3, &decpt, &sign);
  EXPECT_STREQ(f1, "1250");
  char *const f2 = fcvt(0.5, 1, &decpt, &sign);
  EXPECT_EQ(f1, f2);
  EXPECT_STREQ(f1, "5");

  // Also from a call whose result is cut to the buffer, which the routine reports as failed.
  EXPECT_EQ(ecvt(0.1, 400, &decpt, &sign), e1);
  EXPECT_EQ(fcvt(1e308, 400, &decpt, &sign), f1);
  const auto low = std::min(reinterpret_cast<std::uintptr_t>(e1), reinterpret_cast<std::uintptr_t>(f1));
  const auto high = std::max(reinterpret_cast<std::uintptr_t>(e1), reinterpret_cast<std::uintptr_t>(f1));
  EXPECT_GE(high - low, 323u) << "the two buffers overlap";
}

TEST(Fronts, OneFunctionLeavesTheOthersResultAlone) {
  int decpt = 0;
  int sign = 0;
  const char *const e = ecvt(123.456, 5, &decpt, &sign);
  const char *const f = fcvt(123.456, 2, &decpt, &sign);
  EXPECT_STREQ(e, "12346");
  for (int i = 0; i < 3; ++i) EXPECT_NE(fcvt(0.1, 300, &decpt, &sign), e);
  EXPECT_STREQ(e, "12346");
  for (int i = 0; i < 3; ++i) EXPECT_NE(ecvt(0.1, 322, &decpt, &sign), f);
  EXPECT_EQ(f, "1000000000000000055511151231257827021181583404541015625" + std::string(245, '0'));
}

TEST(Fronts, ConversionsAreExactBeyondSeventeenDigits) {
  int decpt = 0;
  int sign = 0;
  EXPECT_STREQ(ecvt(0.1, 25, &decpt, &sign), "1000000000000000055511151");
  EXPECT_EQ(decpt, 0);
  EXPECT_STREQ(ecvt(123.456, 17, &decpt, &sign), "12345600000000000");
  EXPECT_STREQ(ecvt(1.7976931348623157e308, 17, &decpt, &sign), "17976931348623157");
  EXPECT_EQ(decpt, 309);
}

// 1e308's exact value has 309 digits: with 13 places they fill 322 bytes of the 323;
// with 14 the value comes back rounded to the 322 digits that fit.
TEST(Fronts, FcvtFillsTheBufferThenRoundsToIt) {
  const std::string exact =
      "1000000000000000010979063629440455417404923096773118463368106829031575854049114915371633289784946888990612496697"
      "21172"
      "5156115902837431400883283070091981460460312716645029330271856974896995885590433383844661650011784268976262129451"
      "77628"
      "091195786707458122783970171784415105291802893207873272974885715430223118336";
  ASSERT_EQ(exact.size(), 309u);
  int decpt = 0;
  int sign = 0;
  EXPECT_EQ(fcvt(1e308, 13, &decpt, &sign), exact + std::string(13, '0'));
  EXPECT_EQ(decpt, 309);
  EXPECT_EQ(fcvt(1e308, 14, &decpt, &sign), exact + std::string(13, '0'));
  EXPECT_EQ(decpt, 309);
  EXPECT_EQ(std::string(fcvt(1e308, 400, &decpt, &sign)).size(), 322u);
  EXPECT_EQ(std::string(ecvt(1e308, 400, &decpt, &sign)).size(), 322u);
}

}  // namespace
