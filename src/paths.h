// SPDX-License-Identifier: MIT
// The digit paths: each gets the digits of a positive finite nonzero value its own way, then calls finish.
#ifndef EFGCVT_PATHS_H
#define EFGCVT_PATHS_H

#include <cstddef>

#include "logarithms.h"
#include "rounding.h"
#include "scaled_digits.h"
#include "value.h"

namespace efgcvt {

// Every path has the form
//     Outcome path(const Value &value, const Request &request, char *buf, int *decpt);
// buf holds request.room + 1 bytes, and at least kPathBuffer: a path may write anywhere
// in them, also when it then answers undecided or declined, since fcvt's short digits
// are stored sixteen bytes at once (the dispatch lends a buffer of its own to a caller
// whose buffer is shorter). On done or cut, buf holds the result and *decpt its radix
// position. A new path is declared here, takes its place in the dispatch table in
// src/cvt_r.cpp, and ends in finish or finish_number (src/rounding.h).
constexpr std::size_t kPathBuffer = 64;

// A call's length, which the forms' limits below are stated in: ecvt's digit count, and
// fcvt's reach d + ndigit, for the estimate d of floor(log10(v)).
inline long long length_of(const Value &v, const Request &request) {
  return request.function == Function::ecvt ? request.ndigit
                                            : static_cast<long long>(estimated_log10(v)) + request.ndigit;
}

// scaled: ecvt of up to kScaledMaxDigits digits, fcvt while d + ndigit <= kScaledMaxReach.
// Inline, in src/scaled_digits.h, since it answers most short calls.

// one_word: ecvt of 1 to kOneWordMaxDigits digits, the scaled path with one product where it
// takes two, its first try there; what it leaves undecided goes to the scaled path. Inline, in
// src/scaled_digits.h.

// head: ecvt of kScaledMaxDigits + 1 to kHeadMaxDigits digits, the first 19 (as many as a word
// holds) and at most one word of digits more, from the scaled path's 128-bit power up to
// kHeadNarrowMaxDigits and the 192-bit one beyond, each digit rounded as numbers; and fcvt's
// results of 19 digits, as ecvt's. Inline, in src/wide_digits.h, for ecvt's call of those
// lengths and fcvt's whose d + ndigit is kScaledMaxReach + 1, which try it first.
constexpr int kHeadMaxDigits = 38;
constexpr int kHeadNarrowMaxDigits = 31;

// wide: ecvt of kScaledMaxDigits + 1 to kWideMaxDigits digits (after the head path, to
// kHeadMaxDigits), and fcvt while kScaledMaxReach < d + ndigit <= kWideMaxReach, whose results
// have 19 to 52 digits. Inline, in src/wide_digits.h, since it answers most calls of those
// lengths. The head and wide paths, as the scaled one, answer undecided near a rounding
// boundary.
constexpr int kWideMaxDigits = 52;
constexpr int kWideMaxReach = kWideMaxDigits - 2;

// wider: the same from a 320-bit power, for ecvt of kWideMaxDigits + 1 to kWiderMaxDigits
// digits and fcvt while kWideMaxReach < d + ndigit <= kWiderMaxReach (src/wide_digits.cpp).
constexpr int kWiderMaxDigits = 91;
constexpr int kWiderMaxReach = kWiderMaxDigits - 2;
Outcome wider_digits(const Value &value, const Request &request, char *buf, int *decpt);

// widest: the same from powers of 64 w bits, kWidestMinWords <= w <= kWidestMaxWords (six words
// from a table of every k, more from one of every 27th), each
// for the digit counts n with 10^n < 2^(64 w - 18), where its bound holds: ecvt of
// kWiderMaxDigits + 1 to kWidestMaxDigits digits and fcvt while kWiderMaxReach < d + ndigit <=
// kWidestMaxReach (src/wide_digits.cpp). Past that the exact path takes over: it costs about
// what a form of 10 words does at 187 digits, and less beyond.
constexpr int kWidestMinWords = 6;
constexpr int kWidestMaxWords = 10;
constexpr int widest_max_digits(int words) {
  int n = 0;
  while (floor_log2_pow10(n + 1) < 64 * words - 18) ++n;  // 10^(n+1) < 2^(64 w - 18)
  return n;
}
constexpr int kWidestMaxDigits = widest_max_digits(kWidestMaxWords);
constexpr int kWidestMaxReach = kWidestMaxDigits - 2;
static_assert(widest_max_digits(kWidestMinWords) == 110 && kWidestMaxDigits == 187, "as the README states");
Outcome widest_digits(const Value &value, const Request &request, char *buf, int *decpt);

// Whether the exact path costs less than a widest form at this length (ecvt's digit count,
// fcvt's d + ndigit): for m * 2^q with q near 0 its expansion has few words, while a widest
// form's power has as many at any value. Where the two cost the same, measured with every
// significand at one q: q = -270 and 370 at 120 digits, -430 and 650 at 178; between and
// beyond, the lines through those.
inline bool exact_costs_less(const Value &v, int length) {
  const int beyond = length - 120;
  return v.q > -270 - beyond * 14 / 5 && v.q < 370 + beyond * 23 / 5;
}

// integer: m * 2^q with -60 <= q <= 11, at any length. Inline, in src/integer_digits.h, for
// fcvt of up to 38 places, which most of its calls are; the others read its expansion, out of
// line (src/integer_digits.cpp).
constexpr int kIntegerMinExponent = -60;
constexpr int kIntegerMaxExponent = 11;
inline bool integer_path_takes(const Value &v) {  // all normal: subnormals have q < -1073
  return v.q >= kIntegerMinExponent && v.q <= kIntegerMaxExponent;
}
Outcome integer_expansion_digits(const Value &value, const Request &request, char *buf, int *decpt);

// exact: any value at any length; done, cut or too_long, never handing on
// (src/exact_digits.cpp).
Outcome exact_digits(const Value &value, const Request &request, char *buf, int *decpt);

}  // namespace efgcvt

#endif  // EFGCVT_PATHS_H
