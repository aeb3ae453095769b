// SPDX-License-Identifier: MIT
// A double read once, by its bits: its sign, its class and, when finite and nonzero, m * 2^q.
#ifndef EFGCVT_VALUE_H
#define EFGCVT_VALUE_H

#include <cstdint>
#include <cstring>

#include "logarithms.h"

namespace efgcvt {

// Values are told apart by their bits, never by floating-point comparisons: those raise
// the invalid flag on a NaN (and trap, where that trap is on), and see subnormals as zero
// where the caller runs with denormals-are-zero.
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7ff} << 52;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;

// By reference, as decompose below: clang without optimization loads a double parameter into the x87
// unit on entry, on 32-bit x86, where that load raises invalid for a signalling NaN.
inline std::uint64_t bits_of(const double &value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

enum class Class : unsigned char { zero, finite, infinite, nan };

// A positive finite nonzero value is m * 2^q with 2^52 <= m < 2^53: subnormals are
// shifted up to that form too, so q runs from -1126 to 971. Sixteen bytes, so that it
// travels in two registers.
struct Value {
  std::uint64_t m;
  std::int32_t q;
  unsigned char sign;
  Class kind;
};

inline void decompose_into(std::uint64_t bits, Value &value) {
  const std::uint64_t magnitude = bits & ~kSignBit;
  const auto biased = static_cast<int>(magnitude >> 52);
  const std::uint64_t fraction = magnitude & kFractionMask;
  std::uint64_t m = 0;
  std::int32_t q = 0;
  Class kind = Class::finite;
  if (magnitude - 1 >= kInfinityBits - 1) {  // zero wraps around to the top
    kind = magnitude == 0 ? Class::zero : fraction == 0 ? Class::infinite : Class::nan;
  } else if (__builtin_expect(static_cast<long>(biased != 0), 1) != 0) {
    // Marked as expected: else g++ laid subnormals out in fcvt's line, and normal values two jumps off.
    m = fraction | (std::uint64_t{1} << 52);
    q = biased - 1075;
  } else {
    const int shift = __builtin_clzll(fraction) - 11;
    m = fraction << shift;
    q = -1074 - shift;
  }
  value = {m, q, static_cast<unsigned char>(bits >> 63), kind};
}

inline Value decompose(std::uint64_t bits) {
  Value value{};
  decompose_into(bits, value);
  return value;
}

inline Value decompose(const double &v) {
  return decompose(bits_of(v));
}

// The estimate d of floor(log10(v)): v lies in [2^(q+52), 2^(q+53)), so d =
// floor(log10(2^(q+52))) is floor(log10(v)) or one less, and 10^d <= v < 2 * 10^(d+1).
inline int estimated_log10(const Value &v) {
  return floor_log10_pow2(v.q + 52);
}

}  // namespace efgcvt

#endif  // EFGCVT_VALUE_H
