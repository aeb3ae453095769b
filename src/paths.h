// SPDX-License-Identifier: MIT
// The digit paths: each gets the digits of a positive finite nonzero value its own way, then calls finish.
#ifndef EFGCVT_PATHS_H
#define EFGCVT_PATHS_H

#include <cstddef>

#include "forms.h"
#include "logarithms.h"
#include "rounding.h"
#include "scaled_digits.h"
#include "value.h"

namespace efgcvt {

// Every path has the form
//     Outcome path(Value value, Request request, char *buf, int *decpt);
// buf holds request.room + 1 bytes, and at least kPathBuffer: a path may write anywhere
// in them, also when it then answers undecided or declined, since fcvt's short digits
// are stored sixteen bytes at once (the dispatch lends a buffer of its own to a caller
// whose buffer is shorter). On done or cut, buf holds the result and *decpt its radix
// position. A new path is declared here, takes its row in kForms (src/forms.h) and its case
// in the dispatch (src/cvt_r.cpp), and ends in finish or finish_number (src/rounding.h).
constexpr std::size_t kPathBuffer = 64;

// The digits that the head and wide forms take first, as many as a word holds.
constexpr int kHeadDigits = 19;

// A call's length, as kForms states its limits.
inline long long length_of(const Value &v, const Request &request) {
  return request.function == Function::ecvt ? request.ndigit
                                            : static_cast<long long>(estimated_log10(v)) + request.ndigit;
}

// scaled and one_word: inline, in src/scaled_digits.h.

// head: ecvt of kScaledMaxDigits + 1 to kHeadMaxDigits digits, the first 19 (as many as a word
// holds) and at most one word of digits more; and fcvt's results of 19 digits, as ecvt's
// (src/wide_digits.cpp).
Outcome head_digits(Value value, Request request, char *buf, int *decpt);
// Whether fcvt of a value of floor(log10 v) = d to ndigit places has the head's 19 digits.
constexpr bool head_takes_fcvt(int d, int ndigit) {
  return static_cast<long long>(d) + 1 + ndigit == kHeadDigits;
}

// wide: 19 to kWideMaxDigits digits from a 192-bit power, for ecvt and fcvt (src/wide_digits.cpp).
Outcome wide_digits(Value value, Request request, char *buf, int *decpt);

// widest: kWideMaxDigits + 1 to kWidestMaxDigits digits from powers of 64 w bits, w from
// widest_words (src/wide_digits.cpp). Past that the exact path takes over: it costs about
// what a form of 10 words does at 187 digits, and less beyond.
int widest_words(long long length);
Outcome widest_digits(Value value, Request request, char *buf, int *decpt);

// Whether the exact path costs less than a widest form at this length (ecvt's digit count,
// fcvt's d + ndigit): for m * 2^q with q near 0 its expansion has few words, while a widest
// form's power has as many at any value. Where the two cost the same, measured with every
// significand at one q: q = -270 and 370 at 120 digits, -430 and 650 at 178; between and
// beyond, the lines through those.
inline bool exact_costs_less(const Value &v, int length) {
  const int beyond = length - 120;
  return v.q > -270 - beyond * 14 / 5 && v.q < 370 + beyond * 23 / 5;
}

// integer: m * 2^q with -60 <= q <= 11, at any length (src/integer_digits.cpp).
constexpr int kIntegerMinExponent = -60;
constexpr int kIntegerMaxExponent = 11;
inline bool integer_path_takes(const Value &v) {  // all normal: subnormals have q < -1073
  return v.q >= kIntegerMinExponent && v.q <= kIntegerMaxExponent;
}
Outcome integer_digits(Value value, Request request, char *buf, int *decpt);
Outcome integer_expansion_digits(Value value, Request request, char *buf, int *decpt);

// exact: any value at any length; done, cut or too_long, never handing on
// (src/exact_digits.cpp).
Outcome exact_digits(Value value, Request request, char *buf, int *decpt);

// Where a scaled form cannot answer, an X a hair below 10^19 within its bound: it hands the call
// to the exact path, as its last act.
inline Outcome hand_to_exact(Value v, Request request, char *buf, int *decpt) {
  took(Path::undecided);
  return exact_digits(v, request, buf, decpt);
}

}  // namespace efgcvt

#endif  // EFGCVT_PATHS_H
