// SPDX-License-Identifier: MIT
// Seeded random doubles, digit counts and lengths, for the differential test and the soak.
#ifndef EFGCVT_TESTS_RANDOM_CASES_H
#define EFGCVT_TESTS_RANDOM_CASES_H

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace reference {

// The seed of a run: EFGCVT_SEED where it is set, else a fixed one, so that every run can be replayed.
inline std::uint64_t base_seed() {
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

  std::mt19937_64 rng_;

 public:
  int pick(int n) {
    return static_cast<int>(rng_() % static_cast<std::uint64_t>(n));
  }
};

}  // namespace reference

#endif  // EFGCVT_TESTS_RANDOM_CASES_H
