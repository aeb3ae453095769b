// SPDX-License-Identifier: MIT
// tail_near_half against exact expansions: the side of one half at the ends of every power it reads, and the tie test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "exact_reference.h"
#include "near_half.h"
#include "paths.h"
#include "random_cases.h"
#include "value.h"

namespace {

using efgcvt::Tail;

// What follows the integer part of R = v * 10^s, from v's exact digits: v = 0.d1 d2 ... * 10^decpt,
// so R's fraction starts at digit decpt + s; the digits end at the last nonzero one.
Tail exact_tail(const reference::Expansion &x, int s) {
  const long long first = x.decpt + s;
  if (first < 0 || first >= static_cast<long long>(x.digits.size())) return Tail::below_half;
  const char digit = x.digits[static_cast<std::size_t>(first)];
  if (digit != '5') return digit < '5' ? Tail::below_half : Tail::above_half;
  return first + 1 < static_cast<long long>(x.digits.size()) ? Tail::above_half : Tail::half;
}

Tail tail_of(double v, int s, int words) {
  const efgcvt::Value value = efgcvt::decompose(v);
  return efgcvt::tail_near_half(value.m, value.q, s, words);
}

std::string describe(double v, int s, int words) {
  char text[96];
  std::snprintf(text, sizeof text, "R = %a * 10^%d from %d words", v, s, words);
  return text;
}

// Each word count that a form retries with, at every s where the power's source changes (the
// 192-, 320- and 384-bit tables from 10^-290 to 10^342, the table of every 27th power beyond, and
// its own steps of 27) and at the ends of both, over R of every integer length that the retry
// serves (R < 2^(64 words - 79)). The values are random, kept where R's fraction lies in [0.4,
// 0.6): then the side of half is the half bit's, as near a tie, unless R lies within the retry's
// bound of half, which no random value does.
// Up to three random v with floor(log10 v) = d whose R = v * 10^s has a fraction in [0.4, 0.6),
// each checked: how many were.
int check_random_sides(std::mt19937_64 &rng, std::uint64_t seed, int d, int s, int words) {
  int kept = 0;
  for (int tries = 0; tries < 40 && kept < 3; ++tries) {
    const double v = std::pow(10.0, d + std::uniform_real_distribution<double>(0.0, 1.0)(rng));
    const reference::Expansion x = reference::expand(v);
    const long long first = x.decpt + s;
    if (first < 0 || first >= static_cast<long long>(x.digits.size())) continue;
    const char digit = x.digits[static_cast<std::size_t>(first)];
    if (digit != '4' && digit != '5') continue;
    ++kept;
    EXPECT_EQ(tail_of(v, s, words), exact_tail(x, s)) << describe(v, s, words) << " (EFGCVT_SEED=" << seed << ")";
  }
  return kept;
}

TEST(NearHalf, TheSideOfHalfAtTheEndsOfEveryPower) {
  const std::uint64_t seed = reference::base_seed();
  std::mt19937_64 rng(seed);
  const int edges[] = {efgcvt::kPow10Min,
                       efgcvt::kPow10Min + 1,
                       -298,
                       -297,
                       -296,
                       -291,
                       -290,
                       -289,
                       -28,
                       -27,
                       -1,
                       0,
                       1,
                       26,
                       27,
                       28,
                       341,
                       342,
                       efgcvt::kPow10Max + 1,
                       344,
                       485,
                       486,
                       487,
                       500,
                       509,
                       510};
  int checked = 0;
  for (int words = 3; words <= efgcvt::kWidestMaxWords + 1; ++words) {
    const int longest = static_cast<int>(std::floor((64 * words - 79) * std::log10(2.0)));  // R's integer digits
    for (const int s : edges) {
      for (int digits = 0; digits <= longest; digits += 1 + longest / 12) {
        const int d = digits - 1 - s;  // floor(log10 v)
        if (d >= -323 && d <= 307) checked += check_random_sides(rng, seed, d, s, words);
      }
    }
  }
  EXPECT_GT(checked, 2000);
}

// R = I + 1/2 exactly: for s >= 0, v = u * 2^-(s+1) with u odd makes 2R = u 5^s; for s < 0,
// v = u 5^t 2^(t-1), t = -s, makes 2R = u. Each is a tie, found by integers alone at any word
// count; the same with 5^t not dividing v's significand, or with one factor of two more or less,
// is not, and lies on the side that the exact expansion gives.
TEST(NearHalf, TiesAreFoundByIntegersAlone) {
  int ties = 0;
  for (const std::uint64_t u : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{12345}, std::uint64_t{1001}}) {
    for (int s = 0; s <= 22; ++s) {
      const double v = std::ldexp(static_cast<double>(u), -(s + 1));
      for (const int words : {3, 4, 6, 11}) {
        EXPECT_EQ(tail_of(v, s, words), Tail::half) << describe(v, s, words);
        ++ties;
      }
      for (const double other : {v * 2, v / 2}) {
        EXPECT_EQ(tail_of(other, s, 3), exact_tail(reference::expand(other), s)) << describe(other, s, 3);
      }
    }
    for (int t = 1; t <= 22; ++t) {
      const double five = std::pow(5.0, t);
      if (static_cast<double>(u) * five >= 0x1p53) continue;
      const double v = std::ldexp(static_cast<double>(u) * five, t - 1);
      EXPECT_EQ(tail_of(v, -t, 3), Tail::half) << describe(v, -t, 3);
      ++ties;
      const double not_multiple = std::ldexp(static_cast<double>(u) * five + 2, t - 1);  // odd, 5^t no factor
      EXPECT_EQ(tail_of(not_multiple, -t, 3), exact_tail(reference::expand(not_multiple), -t))
          << describe(not_multiple, -t, 3);
      EXPECT_NE(tail_of(not_multiple, -t, 3), Tail::half) << describe(not_multiple, -t, 3);
    }
  }
  EXPECT_GT(ties, 300);
}

}  // namespace
