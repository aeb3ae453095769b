// SPDX-License-Identifier: MIT
// The 64 x 64 -> 128-bit product, native where the compiler has a 128-bit integer.
#ifndef EFGCVT_WIDE_MULTIPLY_H
#define EFGCVT_WIDE_MULTIPLY_H

#include <cstdint>

// EFGCVT_PORTABLE_UINT128 forces the form in 32-bit halves, so that tests can run it on
// compilers that have the native one.
#if defined(__SIZEOF_INT128__) && !defined(EFGCVT_PORTABLE_UINT128)
#define EFGCVT_NATIVE_UINT128 1
#else
#define EFGCVT_NATIVE_UINT128 0
#endif

namespace efgcvt {

struct Uint128 {
  std::uint64_t hi;
  std::uint64_t lo;
};

constexpr Uint128 multiply(std::uint64_t a, std::uint64_t b) {
#if EFGCVT_NATIVE_UINT128
  __extension__ using native = unsigned __int128;
  const native product = static_cast<native>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  constexpr std::uint64_t kLow = 0xffffffff;
  const std::uint64_t a_lo = a & kLow;
  const std::uint64_t a_hi = a >> 32;
  const std::uint64_t b_lo = b & kLow;
  const std::uint64_t b_hi = b >> 32;
  const std::uint64_t lo_lo = a_lo * b_lo;
  const std::uint64_t hi_lo = a_hi * b_lo;
  const std::uint64_t lo_hi = a_lo * b_hi;
  const std::uint64_t hi_hi = a_hi * b_hi;
  // The middle column is at most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1: it cannot overflow.
  const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & kLow) + lo_hi;
  return {hi_hi + (hi_lo >> 32) + (middle >> 32), (middle << 32) | (lo_lo & kLow)};
#endif
}

}  // namespace efgcvt

#endif  // EFGCVT_WIDE_MULTIPLY_H
