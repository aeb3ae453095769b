/* efgcvt.h - ecvt, fcvt and gcvt: exact floating-point-to-text conversions for C. */
/* SPDX-License-Identifier: MIT */
#ifndef EFGCVT_H
#define EFGCVT_H

/* The library's version, for a program's #if: EFGCVT_VERSION is major * 10000 + minor * 100 +
   patch, 10000 for 1.0.0. The shared library's SONAME, libefgcvt.so.MAJOR, changes with the
   major number alone. tests/version_macros.c holds these to the build's project version. */
#define EFGCVT_VERSION_MAJOR 1
#define EFGCVT_VERSION_MINOR 0
#define EFGCVT_VERSION_PATCH 0
#define EFGCVT_VERSION (EFGCVT_VERSION_MAJOR * 10000 + EFGCVT_VERSION_MINOR * 100 + EFGCVT_VERSION_PATCH)

/* The platform's <stdlib.h> may declare these three names too, and in C++ every
   declaration of a function must agree on its exception specification. Platforms differ:
   some mark their declarations non-throwing through a macro of their own, __THROW
   (noexcept(true), or throw() before C++11), others give none. So <stdlib.h> comes first,
   whichever order a program includes the two in, and these follow its macro where it
   defines one and go without where it does not. */
#include <stdlib.h> /* NOLINT(modernize-deprecated-headers): also a C header */

#if defined(__cplusplus) && defined(__THROW)
#define EFGCVT_NOTHROW __THROW
#else
#define EFGCVT_NOTHROW
#endif

/* decpt and sign must point to an int, and buf to a buffer (below): a null pointer is
   undefined behaviour. Compilers that know the attribute warn where a null one is passed.
   A later declaration may add an attribute to an earlier one, so this goes with the
   platform's declarations of these names too, in either include order. */
#if defined(__has_attribute)
#if __has_attribute(__nonnull__)
#define EFGCVT_NONNULL_3 __attribute__((__nonnull__(3)))
#define EFGCVT_NONNULL_3_4 __attribute__((__nonnull__(3, 4)))
#endif
#endif
#ifndef EFGCVT_NONNULL_3
#define EFGCVT_NONNULL_3
#define EFGCVT_NONNULL_3_4
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The first ndigit significant digits of value's exact binary value, rounded half to
   even, with neither sign nor radix character; *decpt receives the radix position
   counted from the start of the digits, *sign 1 when value's sign bit is set, else 0.
     ecvt(123.456, 5)  -> "12346", decpt 3     ecvt(0.001234, 2) -> "12", decpt -2
     ecvt(9.995, 1)    -> "1",     decpt 2     ecvt(-0.0, 3)     -> "000", decpt 1, sign 1
     ecvt(0.1, 0)      -> "",      decpt 0     ecvt(-INFINITY, 3) -> "inf", decpt 0, sign 1
   Infinity and NaN give "inf" and "nan" whatever ndigit is: ecvt(INFINITY, 0) -> "inf".
   The digits live in a 323-byte buffer of ecvt's own, overwritten by its next call:
   more than 322 digits come back as the value rounded to 322. */
char *ecvt(double value, int ndigit, int *decpt, int *sign) EFGCVT_NOTHROW EFGCVT_NONNULL_3_4;

/* Like ecvt, but value rounded half to even to ndigit places after the radix character
   (ndigit < 0: to a multiple of 10^-ndigit), from its first significant digit.
     fcvt(123.456, 2)  -> "12346", decpt 3     fcvt(0.000123, 5) -> "12", decpt -3
     fcvt(123.456, -1) -> "120",   decpt 3     fcvt(0.04, 1)     -> "00", decpt 1
     fcvt(1e308, 13)   -> all 309 integer digits and 13 zeros, decpt 309
   A result that rounds to zero is 1 + max(ndigit, 0) zeros, decpt 1: fcvt(0, -3) -> "0".
   The digits live in a second 323-byte buffer, fcvt's own. A result that would need
   more than 322 characters comes back as ecvt(value, 322) gives it, with its decpt
   (fcvt(1e308, 14) -> 322 significant digits, decpt 309), or, when it is zero, as 322
   zeros, decpt 1 (fcvt(0x1p-1074, 322) -> 322 zeros, though at 324 places it is "5"). */
char *fcvt(double value, int ndigit, int *decpt, int *sign) EFGCVT_NOTHROW EFGCVT_NONNULL_3_4;

/* value written into buf as sprintf's "%.*g" writes it with precision ndigit (0 counts as
   1, a negative count as 6), with the current locale's radix character; returns buf.
     gcvt(100, 5, buf) -> "100"   gcvt(0.00001, 3, buf) -> "1e-05"   gcvt(-1.5, 6, buf) -> "-1.5"
   buf must hold P + 8 bytes for that precision P (sign, radix, "e-308", NUL), plus the
   extra bytes of a radix character that is wider than one byte. From 767 on, every digit
   of any double is shown and the text no longer changes: a larger ndigit gives the text
   of 767 (at most 775 bytes), with no more work, and gcvt never allocates. */
char *gcvt(double value, int ndigit, char *buf) EFGCVT_NOTHROW EFGCVT_NONNULL_3;

/* ecvt and fcvt give the same digits, and raise no floating-point flag, whatever the
   caller's rounding mode, traps and denormals-are-zero or flush-to-zero modes are.
   ecvt's and fcvt's buffers are shared by every caller in the process: calls of the same
   function must not overlap (threads, signal handlers); ecvt and fcvt may run at the
   same time, and gcvt keeps no state. */

#ifdef __cplusplus
}
#endif

#endif /* EFGCVT_H */
