// SPDX-License-Identifier: MIT
// gcvt: "%.*g" text in the caller's buffer, precision edge cases and the locale's radix character.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>  // environ

#include <algorithm>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // mkdtemp, setenv, unsetenv, as POSIX adds them
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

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

// From this precision on, "%.*g" writes every double as at any larger one (the derivation
// is beside gcvt), so gcvt asks for no more: a large ndigit costs no time or memory.
constexpr int kLongestPrecision = 767;
// The longest text then: sign, 767 digits, a radix character of up to two bytes, "e-308", NUL.
constexpr std::size_t kLongestText = kLongestPrecision + 8 + 1;

// Values with the most digits in each form: the largest subnormal and the next larger
// double (767 significant digits), the smallest subnormal, the largest double, the last
// exponent-form power of ten and the first fixed-form one (63 digits) with the double just
// below it (exponent form: 10^-4 is not reached), the fixed-form value with the most places
// (66), a whole number of 18 digits; and each negated.
std::vector<double> longest_text_values() {
  const double positive[] = {
      0x0.fffffffffffffp-1022, 0x1.0000000000001p-1022, 0x1p-1074,           DBL_MAX, 1e-5, 0.0001,
      0x1.a36e2eb1c432cp-14,   0x1.fffffffffffffp-14,   123456789012345678.0};
  std::vector<double> values;
  for (double value : positive) {
    values.push_back(value);
    values.push_back(-value);
  }
  return values;
}

// snprintf's text at a precision, into a buffer as large as it asks for.
std::string printed(double value, int precision) {
  const int length = std::snprintf(nullptr, 0, "%.*g", precision, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  (void)std::snprintf(text.data(), text.size(), "%.*g", precision, value);
  text.pop_back();
  return text;
}

// gcvt at ndigit of 767 and every larger count, up to INT_MAX, gives snprintf's text at 767,
// byte for byte; snprintf itself gives that text at 16,000 and 100,000, and a shorter one
// at 766 for the values with 767 digits, so 767 is the least precision that holds.
void expect_clamped_precision_is_exact() {
  const int ndigits[] = {kLongestPrecision, kLongestPrecision + 1, 16000, 100000, INT_MAX};
  for (double value : longest_text_values()) {
    const std::string expected = printed(value, kLongestPrecision);
    EXPECT_LE(expected.size() + 1, kLongestText) << std::hexfloat << value;
    EXPECT_EQ(printed(value, 16000), expected) << std::hexfloat << value;
    EXPECT_EQ(printed(value, 100000), expected) << std::hexfloat << value;
    for (int ndigit : ndigits) {
      char buf[kLongestText + 16];
      std::memset(buf, 'x', sizeof buf);
      EXPECT_EQ(std::string(gcvt(value, ndigit, buf)), expected) << std::hexfloat << value << ", ndigit " << ndigit;
    }
  }
  for (double value : {0x0.fffffffffffffp-1022, 0x1.0000000000001p-1022}) {
    EXPECT_EQ(printed(value, kLongestPrecision).size(), printed(value, kLongestPrecision - 1).size() + 1)
        << std::hexfloat << value;
  }
}

TEST(Gcvt, PrecisionPastEveryDigitGivesTheSameText) {
  expect_clamped_precision_is_exact();
}

// A negative count is sprintf's default precision, six, however negative.
TEST(Gcvt, NegativePrecisionIsTheDefault) {
  for (double value : longest_text_values()) {
    for (int ndigit : {-1, -767, -100000, INT_MIN}) {
      char buf[64];
      EXPECT_EQ(std::string(gcvt(value, ndigit, buf)), printed(value, 6)) << value << ", ndigit " << ndigit;
    }
  }
}

// Random doubles of every kind at INT_MAX: the text snprintf writes at 767 and at 2,000.
TEST(Gcvt, RandomValuesAtTheLargestPrecision) {
  const char *seed_text = std::getenv("EFGCVT_SEED");
  const std::uint64_t seed = seed_text != nullptr ? std::strtoull(seed_text, nullptr, 10) : 20261230;
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 3000; ++i) {
    const std::uint64_t bits = rng();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    char buf[kLongestText];
    const std::string text = gcvt(value, INT_MAX, buf);
    ASSERT_EQ(text, printed(value, kLongestPrecision)) << std::hexfloat << value << " (EFGCVT_SEED=" << seed << ")";
    ASSERT_EQ(text, printed(value, 2000)) << std::hexfloat << value << " (EFGCVT_SEED=" << seed << ")";
  }
}

// Locales of the test's own: localedef builds them from the system's locale sources into
// a temporary directory, and setlocale finds them there through LOCPATH, so nothing on the
// machine changes. Where localedef or the sources are missing, the tests skip and say so.
// Runs localedef with these arguments, no shell between, its output discarded; false when
// it cannot be started.
bool localedef(std::vector<std::string> args) {
  std::vector<char *> argv = {const_cast<char *>("localedef")};
  for (std::string &arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid;
}

class LocaleRadix : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "efgcvt-locales-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) directory() = pattern;
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!directory().empty()) std::filesystem::remove_all(directory(), ignored);
  }

  void TearDown() override {
    std::setlocale(LC_NUMERIC, saved_.c_str());
    unsetenv("LOCPATH");
  }

  // Sets LC_NUMERIC to source's locale in UTF-8, made here; false, with the reason in
  // why, when it cannot be made.
  bool use(const char *source, std::string &why) {
    const std::string sources = "/usr/share/i18n";
    if (directory().empty()) return (why = "no temporary directory"), false;
    if (!std::filesystem::exists(sources + "/locales/" + source) ||
        (!std::filesystem::exists(sources + "/charmaps/UTF-8.gz") &&
         !std::filesystem::exists(sources + "/charmaps/UTF-8"))) {
      return (why = "no locale sources for " + std::string(source) + " in " + sources + " (apt-get install locales)"),
             false;
    }
    const std::string name = std::string(source) + ".UTF-8";
    const std::string target = directory() + "/" + name;
    // -c: some sources draw warnings that are no concern of LC_NUMERIC's.
    if (!std::filesystem::exists(target) && !localedef({"-c", "-i", source, "-f", "UTF-8", target})) {
      return (why = "localedef not found (apt-get install locales)"), false;
    }
    setenv("LOCPATH", directory().c_str(), 1);
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, name.c_str()) == nullptr) {
      return (why = "localedef did not make " + name + " in " + directory()), false;
    }
    return true;
  }

 private:
  static std::string &directory() {
    static std::string path;
    return path;
  }
  std::string saved_ = "C";
};

TEST_F(LocaleRadix, CommaRadixCharacter) {
  std::string why;
  if (!use("de_DE", why)) GTEST_SKIP() << why;
  char buf[64];
  EXPECT_STREQ(gcvt(1.5, 3, buf), "1,5");
  EXPECT_STREQ(gcvt(1.25e-7, 3, buf), "1,25e-07");
  EXPECT_STREQ(gcvt(100, 5, buf), "100");  // no radix character, none of the locale's
}

// The same texts with the locale's comma.
TEST_F(LocaleRadix, PrecisionPastEveryDigitWithCommaRadix) {
  std::string why;
  if (!use("de_DE", why)) GTEST_SKIP() << why;
  char buf[32];
  ASSERT_STREQ(gcvt(1.5, 3, buf), "1,5");
  expect_clamped_precision_is_exact();
}

// ps_AF writes U+066B ARABIC DECIMAL SEPARATOR, two bytes in UTF-8: the text grows by one
// byte, which the documented bound of P + 8 bytes plus k - 1 for a k-byte radix covers.
TEST_F(LocaleRadix, RadixCharacterOfTwoBytes) {
  std::string why;
  if (!use("ps_AF", why)) GTEST_SKIP() << why;
  char buf[64];
  EXPECT_STREQ(gcvt(1.5, 3, buf),
               "1\xd9\xab"
               "5");
  for (const int precision : {2, 6, 17}) {
    const std::size_t bound = static_cast<std::size_t>(precision) + 8 + 1;
    EXPECT_EQ(std::strlen(gcvt(-2.2250738585072014e-308, precision, buf)) + 1, bound) << precision;
  }
}

}  // namespace
