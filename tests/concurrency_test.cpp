// SPDX-License-Identifier: MIT
// ecvt and fcvt running at the same time in two threads, and gcvt in several with buffers of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "efgcvt.h"

namespace {

// Checks that conversions give the same results under concurrency as alone. One thread first
// collects the digits, decimal point and sign of ecvt and fcvt for each value and digit count; two
// threads then repeat those calls against the read-only tables while four more compare gcvt with
// snprintf. Mismatches go to atomic counters, read after the joins.
constexpr int kRounds = 5000;

struct Expected {
  double value;
  int ndigit;
  std::string digits;
  int decpt;
  int sign;
};

const double kValues[] = {0.1, -123.456, 9.995, 1e308, 5e-324, -0.0, 1e23, 2.5, 0.000123};
const int kNdigits[] = {-3, 0, 1, 6, 17, 40, 322};

using Front = char *(*)(double, int, int *, int *) noexcept;

std::vector<Expected> expected_results(Front front) {
  std::vector<Expected> results;
  for (double value : kValues) {
    for (int ndigit : kNdigits) {
      int decpt = 0;
      int sign = 0;
      // Copied into a string at once, since ecvt and fcvt may return storage that their next call
      // overwrites.
      const std::string digits = front(value, ndigit, &decpt, &sign);
      results.push_back({value, ndigit, digits, decpt, sign});
    }
  }
  return results;
}

// Runs front over its cases again and again, counting results that differ from the
// ones it gave on its own.
void repeat(Front front, const std::vector<Expected> &cases, std::atomic<int> &mismatches) {
  for (int round = 0; round < kRounds; ++round) {
    for (const Expected &c : cases) {
      int decpt = 0;
      int sign = 0;
      const char *digits = front(c.value, c.ndigit, &decpt, &sign);
      // Compares characters, not addresses, as c.digits is a std::string.
      if (digits != c.digits || decpt != c.decpt || sign != c.sign) ++mismatches;
    }
  }
}

TEST(Concurrency, EcvtAndFcvtRunTogetherWithGcvt) {
  const std::vector<Expected> ecvt_cases = expected_results(ecvt);
  const std::vector<Expected> fcvt_cases = expected_results(fcvt);
  std::atomic<int> ecvt_mismatches{0};
  std::atomic<int> fcvt_mismatches{0};
  std::atomic<int> gcvt_mismatches{0};

  std::vector<std::thread> threads;
  threads.emplace_back(repeat, ecvt, std::cref(ecvt_cases), std::ref(ecvt_mismatches));
  threads.emplace_back(repeat, fcvt, std::cref(fcvt_cases), std::ref(fcvt_mismatches));
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while earlier threads run.
    threads.emplace_back([t, &gcvt_mismatches] {
      char buf[64];
      char want[64];
      for (int round = 0; round < kRounds; ++round) {
        for (double value : kValues) {
          // Cycles through 1 to 30, shifted by thread: in round 29, thread 0 asks for 30 digits
          // and thread 1 for 1. The longest text, with sign, point and a three-digit exponent,
          // fits in 64 bytes.
          const int ndigit = 1 + (round + t) % 30;
          std::snprintf(want, sizeof want, "%.*g", ndigit, value);
          if (std::string(gcvt(value, ndigit, buf)) != want) ++gcvt_mismatches;
        }
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(ecvt_mismatches.load(), 0);
  EXPECT_EQ(fcvt_mismatches.load(), 0);
  EXPECT_EQ(gcvt_mismatches.load(), 0);
}

}  // namespace
