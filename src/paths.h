// SPDX-License-Identifier: MIT
// The digit paths: each gets the digits of a positive finite nonzero value its own way, then calls finish.
#ifndef EFGCVT_PATHS_H
#define EFGCVT_PATHS_H

#include "rounding.h"
#include "scaled_digits.h"
#include "value.h"

namespace efgcvt {

// Every path has this form. buf holds request.room + 1 bytes, and at least kPathBuffer:
// a path may write anywhere in them, also when it then answers undecided or declined,
// since fcvt's short digits are stored sixteen bytes at once (the dispatch lends a buffer
// of its own to a caller whose buffer is shorter). On done or cut, buf holds the result and *decpt its
// radix position.
constexpr std::size_t kPathBuffer = 64;
using DigitPath = Outcome (*)(const Value &value, const Request &request, char *buf, int *decpt);

// The short band's path is inline, in its own header: scaled, ecvt of up to
// kScaledMaxDigits digits and fcvt while d + ndigit <= kScaledMaxReach (src/scaled_digits.h).

// src/scaled_digits.cpp. wide: ecvt of kScaledMaxDigits + 1 to kWideMaxDigits digits.
// Both scaled paths answer undecided near a rounding boundary.
constexpr int kWideMaxDigits = 40;
Outcome wide_digits(const Value &value, const Request &request, char *buf, int *decpt);

// src/integer_digits.cpp. integer: m * 2^q with -60 <= q <= 11, at any length.
Outcome integer_digits(const Value &value, const Request &request, char *buf, int *decpt);

// src/exact_digits.cpp: any value at any length; done, cut or too_long, never handing on.
Outcome exact_digits(const Value &value, const Request &request, char *buf, int *decpt);

}  // namespace efgcvt

#endif  // EFGCVT_PATHS_H
