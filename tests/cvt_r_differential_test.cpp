// SPDX-License-Identifier: MIT
// A million random doubles and digit counts through the digit routines, against the exact reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "cvt_r.h"
#include "exact_reference.h"
#include "path_counts.h"

namespace {

constexpr int kShards = 8;
constexpr int kValuesPerShard = 125000;  // a million in all

std::uint64_t base_seed() {
  const char *text = std::getenv("EFGCVT_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 0) : 20261230;
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  // Bit patterns (so subnormals, infinities and NaNs appear), decimal-looking values,
  // exact binary fractions (which make exact ties), and neighbours of powers of ten.
  double value() {
    switch (pick(10)) {
      case 0:
      case 1:
      case 2: return from_bits(rng_());
      case 3: return from_bits(rng_() & 0x800fffffffffffffULL);  // subnormal or zero
      case 4:
      case 5: {
        char text[64];
        std::snprintf(text, sizeof text, "%llue%d",
                      static_cast<unsigned long long>(rng_() % 10000000000000000ULL) >> pick(50), pick(30) - 20);
        return std::strtod(text, nullptr);
      }
      case 6: {
        const auto price = static_cast<double>(pick(10000000));
        return price / 100.0;
      }
      case 7: return std::ldexp(static_cast<double>(rng_() >> pick(64)), -pick(70));
      case 8: {
        double v = std::pow(10.0, pick(617) - 308);
        for (int steps = pick(5) - 2; steps != 0; steps += steps > 0 ? -1 : 1)
          v = std::nextafter(v, steps > 0 ? HUGE_VAL : 0.0);
        return v;
      }
      default: return from_bits(rng_() & 0x7fefffffffffffffULL) * (pick(2) == 0 ? 1.0 : -1.0);
    }
  }

  int ecvt_ndigit() {
    switch (pick(8)) {
      case 0: return pick(41);
      case 1: return pick(450);
      case 2: return -pick(1000);
      case 3: return pick(2) == 0 ? INT_MIN : INT_MAX;
      default: return 1 + pick(20);
    }
  }

  int fcvt_ndigit() {
    switch (pick(8)) {
      case 0: return pick(1200);
      case 1: return -pick(330);
      case 2: return pick(2) == 0 ? INT_MIN : INT_MAX;
      default: return pick(61) - 20;
    }
  }

  std::size_t len() {
    switch (pick(8)) {
      case 0: return static_cast<std::size_t>(pick(401));
      case 1: return 2000;
      default: return 323;
    }
  }

 private:
  static double from_bits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  int pick(int n) {
    return static_cast<int>(rng_() % static_cast<std::uint64_t>(n));
  }

  std::mt19937_64 rng_;
};

class Differential : public testing::TestWithParam<int> {};

#if defined(EFGCVT_COUNT_PATHS)
// Which share of the calls each path answered: the differential is worth as much as the
// paths it reaches.
void print_path_shares() {
  using efgcvt::Path;
  const auto count = [](Path p) { return static_cast<double>(efgcvt::path_counts[static_cast<int>(p)]); };
  const double calls = count(Path::special) + count(Path::scaled) + count(Path::integer) + count(Path::exact);
  std::printf(
      "paths over %.0f calls: scaled %.1f%%, integer %.1f%%, exact %.1f%%, special values %.1f%%; "
      "the scaled path handed on %.3f%% as undecided\n",
      calls, 100 * count(Path::scaled) / calls, 100 * count(Path::integer) / calls, 100 * count(Path::exact) / calls,
      100 * count(Path::special) / calls, 100 * count(Path::undecided) / calls);
}
#endif

TEST_P(Differential, MatchesExactReference) {
  const std::uint64_t seed = base_seed() + static_cast<std::uint64_t>(GetParam());
  Generator gen(seed);
  std::vector<char> buf(2000);
#if defined(EFGCVT_COUNT_PATHS)
  std::fill(std::begin(efgcvt::path_counts), std::end(efgcvt::path_counts), 0);
#endif
  int failures = 0;
  for (int i = 0; i < kValuesPerShard && failures < 10; ++i) {
    const double value = gen.value();
    for (int routine = 0; routine < 2; ++routine) {
      const int ndigit = routine == 0 ? gen.ecvt_ndigit() : gen.fcvt_ndigit();
      const std::size_t len = gen.len();
      int decpt = 0;
      int sign = 0;
      const int status =
          (routine == 0 ? efgcvt::ecvt_r : efgcvt::fcvt_r)(value, ndigit, &decpt, &sign, buf.data(), len);
      const reference::Result want = (routine == 0 ? reference::ecvt_r : reference::fcvt_r)(value, ndigit, len);
      const bool same =
          (len == 0 || want.digits == buf.data()) && decpt == want.decpt && sign == want.sign && status == want.status;
      if (!same) {
        ++failures;
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        ADD_FAILURE() << (routine == 0 ? "ecvt_r" : "fcvt_r") << "(" << std::hexfloat << value << std::defaultfloat
                      << " [bits 0x" << std::hex << bits << std::dec << "], " << ndigit << ", len " << len
                      << ")\n  got  \"" << (len == 0 ? "" : buf.data()) << "\" decpt " << decpt << " sign " << sign
                      << " status " << status << "\n  want \"" << want.digits << "\" decpt " << want.decpt << " sign "
                      << want.sign << " status " << want.status << "\n  replay with EFGCVT_SEED=" << base_seed()
                      << " (shard " << GetParam() << ")";
      }
    }
  }
#if defined(EFGCVT_COUNT_PATHS)
  print_path_shares();
#endif
}

INSTANTIATE_TEST_SUITE_P(Shards, Differential, testing::Range(0, kShards));

}  // namespace
