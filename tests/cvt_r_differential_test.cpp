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
#include <string>
#include <vector>

#include "cvt_r.h"
#include "exact_reference.h"
#include "path_counts.h"
#include "random_cases.h"
#include "value.h"

namespace {

using reference::base_seed;
using reference::Generator;

constexpr int kShards = 8;
constexpr int kValuesPerShard = 125000;  // a million in all

class Differential : public testing::TestWithParam<int> {};

#if defined(EFGCVT_COUNT_PATHS)
// The share of a shard's calls that reach each path, in percent (each path counts itself as it
// starts, so a call handed on counts at both): the differential is worth as much as the paths it
// reaches, so a dispatch change that moves calls between paths must show here. Filled from the
// shares this test prints (all eight shards, default seed, g++ 12 and clang 16 alike); refill
// after changing the dispatch. The tolerances, max(1.5 points, 15%), allow for any seed but not
// for one path's calls going to another; undecided, the near-ties that the inline try handed on
// and the values that a form handed to the exact path, only has to stay rare and present.
struct PathShare {
  efgcvt::Path path;
  const char *name;
  double percent;
  double tolerance;
};
constexpr PathShare kPathShares[] = {
    {efgcvt::Path::special, "special", 0.24, 0.1},        // 0.22 to 0.25 over the shards
    {efgcvt::Path::one_word, "one-word", 20.76, 2.0},     // 20.70 to 20.82
    {efgcvt::Path::scaled, "scaled", 42.05, 3.0},         // 41.89 to 42.14
    {efgcvt::Path::head, "head", 6.07, 1.0},              // 6.01 to 6.11
    {efgcvt::Path::wide, "wide", 2.02, 0.5},              // 1.98 to 2.05
    {efgcvt::Path::widest, "widest", 2.48, 0.8},          // 2.42 to 2.54
    {efgcvt::Path::undecided, "undecided", 0.050, 0.03},  // 0.042 to 0.059
    {efgcvt::Path::integer, "integer", 9.68, 1.5},        // 9.59 to 9.78
    {efgcvt::Path::exact, "exact", 16.85, 3.0},           // 16.70 to 17.00
};

const PathShare *row_of(std::size_t path) {
  for (const PathShare &row : kPathShares) {
    if (static_cast<std::size_t>(row.path) == path) return &row;
  }
  return nullptr;
}

// Shares of every call the shard made, an ecvt_r and an fcvt_r for each value: one counted
// under two paths (undecided, besides the path that answered) shows in both.
void expect_path_shares(int shard) {
  constexpr auto kPaths = static_cast<std::size_t>(efgcvt::Path::count);
  constexpr double kCalls = 2.0 * kValuesPerShard;
  double percent[kPaths];
  std::printf("paths over %.0f calls:", kCalls);
  for (std::size_t path = 0; path < kPaths; ++path) {
    percent[path] = 100 * static_cast<double>(efgcvt::path_counts[path]) / kCalls;
    const PathShare *row = row_of(path);
    std::printf(" %s %.3f%%", row != nullptr ? row->name : ("path " + std::to_string(path)).c_str(), percent[path]);
  }
  std::printf("\n");
  for (std::size_t path = 0; path < kPaths; ++path) {
    const PathShare *row = row_of(path);
    if (row == nullptr) {
      ADD_FAILURE() << "path " << path << " has no row in kPathShares";
    } else {
      EXPECT_NEAR(percent[path], row->percent, row->tolerance)
          << "share of the " << row->name << " path, EFGCVT_SEED=" << base_seed() << " (shard " << shard << ")";
    }
  }
}
#endif

struct Got {
  const char *routine;
  const char *digits;
  int decpt;
  int sign;
  int status;
};

// One call into buf, with len; or, where own_buffer is set, through ecvt and fcvt's own
// routines, the same bodies compiled for their own 323-byte buffers, which give no status
// (the reference's stands in for it).
Got convert(bool is_ecvt, bool own_buffer, double value, int ndigit, std::vector<char> &buf, std::size_t len,
            int expected_status) {
  Got got{nullptr, buf.data(), 0, 0, expected_status};
  if (own_buffer) {
    got.routine = is_ecvt ? "ecvt_result" : "fcvt_result";
    got.digits =
        (is_ecvt ? efgcvt::ecvt_result : efgcvt::fcvt_result)(ndigit, &got.decpt, &got.sign, efgcvt::bits_of(value));
  } else {
    got.routine = is_ecvt ? "ecvt_r" : "fcvt_r";
    got.status = (is_ecvt ? efgcvt::ecvt_r : efgcvt::fcvt_r)(value, ndigit, &got.decpt, &got.sign, buf.data(), len);
  }
  return got;
}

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
      const reference::Result want = (routine == 0 ? reference::ecvt_r : reference::fcvt_r)(value, ndigit, len);
      const Got got = convert(routine == 0, len == 323 && (i & 1) != 0, value, ndigit, buf, len, want.status);
      const bool same = (len == 0 || want.digits == got.digits) && got.decpt == want.decpt && got.sign == want.sign &&
                        got.status == want.status;
      if (!same) {
        ++failures;
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        ADD_FAILURE() << got.routine << "(" << std::hexfloat << value << std::defaultfloat << " [bits 0x" << std::hex
                      << bits << std::dec << "], " << ndigit << ", len " << len << ")\n  got  \""
                      << (len == 0 ? "" : got.digits) << "\" decpt " << got.decpt << " sign " << got.sign << " status "
                      << got.status << "\n  want \"" << want.digits << "\" decpt " << want.decpt << " sign "
                      << want.sign << " status " << want.status << "\n  replay with EFGCVT_SEED=" << base_seed()
                      << " (shard " << GetParam() << ")";
      }
    }
  }
#if defined(EFGCVT_COUNT_PATHS)
  if (failures < 10) expect_path_shares(GetParam());  // a run cut short by failures says nothing of them
#endif
}

INSTANTIATE_TEST_SUITE_P(Shards, Differential, testing::Range(0, kShards));

}  // namespace
