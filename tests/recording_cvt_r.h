// SPDX-License-Identifier: MIT
// A stand-in for the digit routines that records each call and leaves a mark in the buffer it returns.
#ifndef EFGCVT_TESTS_RECORDING_CVT_R_H
#define EFGCVT_TESTS_RECORDING_CVT_R_H

#include <cstddef>
#include <cstdint>

namespace recording {

constexpr std::size_t kMarkSize = 323;

struct Call {
  int calls = 0;
  std::uint64_t value_bits = 0;
  int ndigit = 0;
  int *decpt = nullptr;
  int *sign = nullptr;
  char *buf = nullptr;        // the routine's buffer, which it returns
  char seen[kMarkSize] = {};  // the buffer as the routine found it
};

extern Call ecvt_call;
extern Call fcvt_call;

// The bytes the stand-in writes into a buffer on its n-th call (all nonzero but the last).
void mark(char *buf, int n);

}  // namespace recording

#endif  // EFGCVT_TESTS_RECORDING_CVT_R_H
