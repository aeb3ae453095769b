// SPDX-License-Identifier: MIT
// gcvt: the exported front over sprintf, apart from the digit routines, which it never calls.
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fronts.h"
#include "value.h"

namespace {

// The precision from which "%.*g" writes every double as it writes it at any larger one.
// At precision P the text is the value rounded to P significant digits, exponent X, in the
// exponent form when X < -4 or X >= P, else in the fixed form with P - 1 - X places, with
// trailing zeros (and a radix character left with none after it) removed. Once P reaches
// every digit a double has, rounding changes nothing and X is floor(log10 |value|):
// - X is at most 308 (DBL_MAX is below 10^309), so for P > 308 the form is the exponent
//   one exactly when X < -4, as at any larger P.
// - The exponent form shows P significant digits. A double is m * 2^q with m < 2^53 odd
//   (or zero), and its decimal expansion ends exactly -q places after the radix character
//   when q < 0, since 2^-k has k places. Below 1 its significant digits are those places
//   less the zeros that lead them; a whole number has at most 309 digits. At q = -1074
//   (subnormals) every value is below 2^-1022 < 10^-307, so at least 307 zeros lead and
//   at most 767 digits remain: the largest subnormal, 2^-1022 - 2^-1074, has all 767.
//   Each binade up takes one place away and at most one leading zero, so no double has
//   more. From P = 767 on every digit is shown and the zeros after them removed.
// - The fixed form holds only values of at least 10^-4 > 2^-14 (X >= -4), all normal:
//   their last bit is 2^-66 or above, so 66 places show them exactly, and P - 1 - X places
//   reach that from P = 63 (X = -4); for larger X fewer places are needed. At P = 767
//   there are at least 767 - 1 - 308 = 458.
// So 767 (the least such precision: below it the largest subnormal loses a digit). A larger
// one would only cost sprintf working memory for text that does not change, and sprintf
// may allocate it (here, from about 16,000 digits on) or fail to get it.
constexpr int kGcvtLongestPrecision = 767;

// The bit that makes a NaN quiet: sprintf raises invalid for a signalling one, and a quiet NaN of
// the same sign, which is what any arithmetic would make of it, raises nothing.
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;

#if (defined(__i386__) || defined(__x86_64__)) && LDBL_MANT_DIG == 64
#define EFGCVT_SUBNORMALS_EXTENDED 1
// A subnormal as the x87 unit's 80-bit format holds it, where it is normal, and so sprintf's text
// for it: sprintf reads a subnormal double through a floating-point load or comparison, which
// flags it as a denormal operand, and on 32-bit x86 traps where that exception is unmasked.
[[gnu::noinline]] char *gcvt_subnormal(std::uint64_t bits, int precision, char *buf) {
  // fraction * 2^-1074 is significand / 2^63 * 2^(63 - 1074 - shift), the leading one at bit 63;
  // the format's exponent is biased by 16383, its sign the bit above it.
  const std::uint64_t fraction = bits & efgcvt::kFractionMask;
  const int shift = __builtin_clzll(fraction);
  std::uint64_t significand = fraction << shift;
  auto sign_exponent =
      static_cast<std::uint16_t>((bits >> 48 & 0x8000U) | static_cast<unsigned>(16383 + 63 - 1074 - shift));
  __asm__("" : "+r"(significand), "+r"(sign_exponent));  // as gcvt's bits below
  long double value;
  std::memset(&value, 0, sizeof value);  // the bytes past the format's ten too
  std::memcpy(&value, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char *>(&value) + sizeof significand, &sign_exponent, sizeof sign_exponent);
  (void)std::sprintf(buf, "%.*Lg", precision, value);  // NOLINT(cert-err33-c)
  return buf;
}
#endif

}  // namespace

extern "C" {

EFGCVT_EXPORT char *gcvt(double value, int ndigit, char *buf) EFGCVT_NOTHROW {
  // A negative count means sprintf's default of six, so it goes through as it is.
  const int precision = ndigit > kGcvtLongestPrecision ? kGcvtLongestPrecision : ndigit;
  std::uint64_t bits = efgcvt::bits_of(value);
  const std::uint64_t magnitude = bits & ~efgcvt::kSignBit;
  if (magnitude > efgcvt::kInfinityBits) bits |= kQuietBit;
#if defined(EFGCVT_SUBNORMALS_EXTENDED)
  if (magnitude - 1 < efgcvt::kFractionMask) return gcvt_subnormal(bits, precision, buf);
#endif
#if defined(__i386__)
  // In integer registers, so that the compilers store the bits into sprintf's argument as they
  // are: a double they would copy through the x87 unit, and the library's code holds no x87
  // instruction, as tests/i386/run.sh checks.
  __asm__("" : "+r"(bits));
#endif
  double shown;
  std::memcpy(&shown, &bits, sizeof shown);
  // No length: the caller's buffer must hold the whole text, as the header says.
  (void)std::sprintf(buf, "%.*g", precision, shown);  // NOLINT(cert-err33-c)
  return buf;
}

}  // extern "C"
