// SPDX-License-Identifier: MIT
// ecvt and fcvt hand every argument to their digit routine unchanged and return the buffer it returns.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "efgcvt.h"
#include "recording_cvt_r.h"

namespace {

using Front = char *(*)(double, int, int *, int *) noexcept;

struct FrontUnderTest {
  const char *name;
  Front front;
  recording::Call *call;
};

const FrontUnderTest kFronts[] = {{"ecvt", ecvt, &recording::ecvt_call}, {"fcvt", fcvt, &recording::fcvt_call}};

double from_bits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

TEST(PassThrough, ArgumentsReachTheRoutineUnchanged) {
  const std::uint64_t value_bits[] = {
      0x405edd2f1a9fbe77ULL,  // 123.456
      0x8000000000000000ULL,  // -0.0
      0x7ff8000000abcdefULL,  // a NaN with a payload
      0xfff0000000000000ULL,  // -infinity
      0x0000000000000001ULL,  // the smallest subnormal
  };
  const int ndigits[] = {0, -1, INT_MIN, INT_MAX, 400};
  for (const FrontUnderTest &f : kFronts) {
    for (std::uint64_t bits : value_bits) {
      for (int ndigit : ndigits) {
        SCOPED_TRACE(testing::Message() << f.name << " bits 0x" << std::hex << bits << std::dec << " ndigit "
                                        << ndigit);
        int decpt = 0;
        int sign = 0;
        char *const result = f.front(from_bits(bits), ndigit, &decpt, &sign);
        EXPECT_EQ(f.call->value_bits, bits);
        EXPECT_EQ(f.call->ndigit, ndigit);
        EXPECT_EQ(f.call->decpt, &decpt);
        EXPECT_EQ(f.call->sign, &sign);
        EXPECT_EQ(f.call->buf, result);
      }
    }
  }
}

// The stand-in marks the buffer on every call: the front neither clears it before the
// routine sees it nor writes into it after the routine returns.
TEST(PassThrough, FrontWritesNothingIntoItsBuffer) {
  for (const FrontUnderTest &f : kFronts) {
    int decpt = 0;
    int sign = 0;
    (void)f.front(2.5, 1, &decpt, &sign);
    const int first = f.call->calls;
    char marked[recording::kMarkSize];
    recording::mark(marked, first);
    EXPECT_EQ(std::memcmp(f.call->buf, marked, sizeof marked), 0) << f.name << ": changed after the routine returned";
    (void)f.front(-2.5, 7, &decpt, &sign);
    EXPECT_EQ(std::memcmp(f.call->seen, marked, sizeof marked), 0) << f.name << ": changed before the routine ran";
  }
}

}  // namespace
