// SPDX-License-Identifier: MIT
// The two-word helpers at the edges of their ranges, where a wrapped sum or a missed block shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "wide_arithmetic.h"

namespace efgcvt {
namespace {

constexpr std::uint64_t kTwo54 = std::uint64_t{1} << 54;
constexpr std::uint64_t kWrapAt = 0 - kBlock;  // 2^64 - 10^19: the carry that makes 10^19 wrap

// A whole-value column's remainder (below 10^19) plus the carry from below (below
// 10^19 + 2^54 + 2): the sum passes 2^64 for large pairs, and reaches two blocks only then.
TEST(WideArithmetic, AddBelowTwoBlocksAtEveryBoundary) {
  const struct {
    std::uint64_t remainder, carry, blocks, rest;
  } cases[] = {
      {0, 0, 0, 0},
      {kBlock - 1, 0, 0, kBlock - 1},
      {kBlock - 1, 1, 1, 0},                         // exactly one block
      {kWrapAt - 1, kBlock, 1, kWrapAt - 1},         // just below 2^64
      {kWrapAt, kBlock, 1, kWrapAt},                 // 2^64 exactly: the word sum wraps to 0
      {kBlock - 1, kBlock, 1, kBlock - 1},           // 2 * 10^19 - 1, wrapped
      {kBlock - 1, kBlock + 1, 2, 0},                // 2 * 10^19 exactly
      {kBlock - 1, kBlock + kTwo54 + 1, 2, kTwo54},  // the largest sum
      {0, kBlock + kTwo54 + 1, 1, kTwo54 + 1},       // a carry above a block on its own
  };
  for (const auto &c : cases) {
    const QuotientRemainder got = add_below_two_blocks(c.remainder, c.carry);
    EXPECT_EQ(got.quotient, c.blocks) << c.remainder << " + " << c.carry;
    EXPECT_EQ(got.remainder, c.rest) << c.remainder << " + " << c.carry;
  }
}

#if defined(__SIZEOF_INT128__)
// Every pair in the ranges above, sampled, against the sum in the compiler's 128-bit type.
TEST(WideArithmetic, AddBelowTwoBlocksAgreesWithWideSums) {
  std::uint64_t seed = 20261230;
  if (const char *given = std::getenv("EFGCVT_SEED")) seed = std::strtoull(given, nullptr, 10);
  std::mt19937_64 rng(seed);
  __extension__ using native = unsigned __int128;
  for (int i = 0; i < 1000000; ++i) {
    const std::uint64_t remainder = rng() % kBlock;
    const std::uint64_t carry = rng() % (kBlock + kTwo54 + 2);
    const native sum = static_cast<native>(remainder) + carry;
    const QuotientRemainder got = add_below_two_blocks(remainder, carry);
    ASSERT_EQ(got.quotient, static_cast<std::uint64_t>(sum / kBlock))
        << remainder << " + " << carry << ", seed " << seed;
    ASSERT_EQ(got.remainder, static_cast<std::uint64_t>(sum % kBlock))
        << remainder << " + " << carry << ", seed " << seed;
  }
}
#endif

// Sums that carry between the words: the largest column of a whole value's product, and one
// just below 2^128.
TEST(WideArithmetic, SumOfProductsCarriesBetweenWords) {
  const struct {
    std::uint64_t a, b, c, d, hi, lo;
  } cases[] = {
      {kBlock - 1, kBlock - 1, kBlock - 1, kTwo54, 0x4b5dfe711ba93e78, 0xf3bbdc36ec300001},
      {0xffffffffffffffff, 0xffffffffffffffff, 1, 0xfffffffffffffffe, 0xfffffffffffffffe, 0xffffffffffffffff},
  };
  for (const auto &c : cases) {
    const Uint128 got = sum_of_products(c.a, c.b, c.c, c.d);
    EXPECT_EQ(got.hi, c.hi);
    EXPECT_EQ(got.lo, c.lo);
  }
}

}  // namespace
}  // namespace efgcvt
