// SPDX-License-Identifier: MIT
// gcvt: "%.*g" text in the caller's buffer, precision edge cases and the locale's radix character.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <limits>
#include <string>

#include "efgcvt.h"

namespace {

struct GcvtCase {
  double value;
  int ndigit;
  const char *text;
};

TEST(Gcvt, ReturnsTheCallersBuffer) {
  char buf[64];
  EXPECT_EQ(gcvt(1.5, 3, buf), buf);
  EXPECT_EQ(gcvt(-1e300, 17, buf + 1), buf + 1);
}

TEST(Gcvt, WritesGeneralFormatText) {
  const GcvtCase cases[] = {
      {100.0, 5, "100"},         // whole number within the precision: no radix character
      {123.456, 0, "1e+02"},     // precision 0 is one significant digit
      {123.456, -1, "123.456"},  // a negative precision is six
      {1234567.0, -1, "1.23457e+06"},
      {0.0001, 3, "0.0001"},       // exponent -4: still fixed notation
      {0.00001, 3, "1e-05"},       // exponent -5: exponential
      {0.000099996, 4, "0.0001"},  // the exponent after rounding decides
      {12345.0, 5, "12345"},
      {123456.0, 5, "1.2346e+05"},  // exponent equal to the precision
      {99999.5, 5, "1e+05"},
      {0.1, 30, "0.100000000000000005551115123126"},  // thirty digits, not cut to seventeen
      {0.5, 30, "0.5"},                               // trailing zeros of the fraction dropped
      {-1.5, 6, "-1.5"},
      {-0.0, 3, "-0"},
      {-std::numeric_limits<double>::infinity(), 3, "-inf"},
  };
  for (const GcvtCase &c : cases) {
    char buf[64];
    EXPECT_STREQ(gcvt(c.value, c.ndigit, buf), c.text) << "value " << c.value << ", ndigit " << c.ndigit;
  }
}

// The header promises that P + 8 bytes hold the text at precision P: sign, P digits,
// radix character, "e-308" and NUL; the longest fixed form, "-0.0001" and P - 1 more
// digits, is one shorter.
TEST(Gcvt, TextFitsTheDocumentedBuffer) {
  const double values[] = {-1.2345678901234567e-300,
                           -4.9406564584124654e-324,
                           -1.7976931348623157e308,
                           -0.00012345678901234567,
                           -123456789.0,
                           -0.0,
                           -std::numeric_limits<double>::infinity()};
  for (int ndigit = -2; ndigit <= 40; ++ndigit) {
    const std::size_t bound = static_cast<std::size_t>(ndigit > 0 ? ndigit : ndigit == 0 ? 1 : 6) + 8;
    std::size_t longest = 0;
    for (double value : values) {
      char buf[64];
      longest = std::max(longest, std::strlen(gcvt(value, ndigit, buf)) + 1);
    }
    const bool one_digit = ndigit == 0 || ndigit == 1;  // no radix character
    EXPECT_EQ(longest, one_digit ? bound - 1 : bound) << "ndigit " << ndigit;
  }
}

TEST(Gcvt, WritesTheLocalesRadixCharacter) {
  const char *const names[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",      "fr_FR.UTF-8",
                               "fr_FR.utf8",  "nl_NL.UTF-8", "ru_RU.UTF-8"};
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char *found = nullptr;
  for (const char *name : names) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      found = name;
      break;
    }
  }
  if (found == nullptr)
    GTEST_SKIP() << "no locale with a comma radix here; make one with: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
  char buf[64];
  const std::string text = gcvt(1.5, 3, buf);
  const std::string exponential = gcvt(1.25e-7, 3, buf);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "1,5") << "in " << found;
  EXPECT_EQ(exponential, "1,25e-07") << "in " << found;
}

}  // namespace
