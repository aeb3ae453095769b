// SPDX-License-Identifier: MIT
// The digit paths: each gets the digits of a positive finite nonzero value its own way, then calls finish.
#ifndef EFGCVT_PATHS_H
#define EFGCVT_PATHS_H

#include "rounding.h"
#include "value.h"

namespace efgcvt {

// Every path has this form. buf holds request.room + 1 bytes, and at least kPathBuffer:
// a path may write anywhere in them, also when it then answers undecided or declined,
// since the digit writers store whole words (the dispatch lends a buffer of its own to a
// caller whose buffer is shorter). On done or cut, buf holds the result and *decpt its
// radix position.
constexpr std::size_t kPathBuffer = 64;
using DigitPath = Outcome (*)(const Value &value, const Request &request, char *buf, int *decpt);

// src/scaled_digits.cpp. scaled: ecvt of up to kScaledMaxDigits digits, fcvt while the
// result has at most 19 (kScaledMaxReach below). wide: ecvt of kScaledMaxDigits + 1 to
// kWideMaxDigits digits. Both answer undecided near a rounding boundary.
constexpr int kScaledMaxDigits = 18;
constexpr int kScaledMaxReach = 17;  // fcvt: d + ndigit, for the estimate d of floor(log10(v))
constexpr int kWideMaxDigits = 40;
Outcome scaled_digits(const Value &value, const Request &request, char *buf, int *decpt);
Outcome wide_digits(const Value &value, const Request &request, char *buf, int *decpt);

// src/integer_digits.cpp. whole: ecvt of a whole number below 10^ndigit, ndigit <= 19.
// integer: m * 2^q with -60 <= q <= 11, at any length.
Outcome whole_digits(const Value &value, const Request &request, char *buf, int *decpt);
Outcome integer_digits(const Value &value, const Request &request, char *buf, int *decpt);

// src/exact_digits.cpp: any value at any length; done, cut or too_long, never handing on.
Outcome exact_digits(const Value &value, const Request &request, char *buf, int *decpt);

}  // namespace efgcvt

#endif  // EFGCVT_PATHS_H
