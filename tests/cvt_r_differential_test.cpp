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
#include "random_cases.h"

namespace {

using reference::base_seed;
using reference::Generator;

constexpr int kShards = 8;
constexpr int kValuesPerShard = 125000;  // a million in all

class Differential : public testing::TestWithParam<int> {};

#if defined(EFGCVT_COUNT_PATHS)
// Which share of the calls each path answered: the differential is worth as much as the
// paths it reaches.
void print_path_shares() {
  using efgcvt::Path;
  const auto count = [](Path p) { return static_cast<double>(efgcvt::path_counts[static_cast<int>(p)]); };
  const double calls =
      count(Path::special) + count(Path::scaled) + count(Path::wide) + count(Path::integer) + count(Path::exact);
  std::printf(
      "paths over %.0f calls: scaled %.1f%%, wide %.1f%%, integer %.1f%%, exact %.1f%%, special values %.1f%%; "
      "the scaled paths handed on %.3f%% as undecided\n",
      calls, 100 * count(Path::scaled) / calls, 100 * count(Path::wide) / calls, 100 * count(Path::integer) / calls,
      100 * count(Path::exact) / calls, 100 * count(Path::special) / calls, 100 * count(Path::undecided) / calls);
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
