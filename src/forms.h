// SPDX-License-Identifier: MIT
// The dispatch table: which digit form answers each length of ecvt and fcvt, every limit written once.
#ifndef EFGCVT_FORMS_H
#define EFGCVT_FORMS_H

#include "logarithms.h"
#include "path_counts.h"

namespace efgcvt {

// The widest forms' powers are of 64 w bits, kWidestMinWords <= w <= kWidestMaxWords, each for
// the digit counts n with 10^n < 2^(64 w - 18), where their bound holds (src/wide_digits.cpp).
constexpr int kWidestMinWords = 4;
constexpr int kWidestMaxWords = 10;
constexpr int widest_max_digits(int words) {
  int n = 0;
  while (floor_log2_pow10(n + 1) < 64 * words - 18) ++n;  // 10^(n+1) < 2^(64 w - 18)
  return n;
}

// A call's length: ecvt's digit count, and fcvt's reach d + ndigit, for the estimate d of
// floor(log10(v)), whose result then has d + ndigit + 1 or + 2 digits. Each row is a form and
// the longest of each that it takes, shortest first; a call goes to the first row whose limit
// its length is within, and past the last to the exact path. The one-word form takes no fcvt
// call; the head path takes fcvt's results of 19 digits alone. tools/near_ties.py and the tests
// read these rows.
struct Form {
  Path path;
  int max_digits;  // ecvt
  int max_reach;   // fcvt
};
constexpr int kNoReach = -1000;  // below every fcvt reach
inline constexpr Form kForms[] = {
    {Path::one_word, 15, kNoReach},                           // 64-bit power, inline
    {Path::scaled, 18, 17},                                   // 128-bit power, inline
    {Path::head, 38, 18},                                     // 128- or 192-bit power, as two numbers
    {Path::wide, 52, 50},                                     // 192-bit power
    {Path::widest, widest_max_digits(kWidestMaxWords), 185},  // 320 to 640 bits
};

constexpr const Form &form_row(Path path) {
  for (const Form &form : kForms) {
    if (form.path == path) return form;
  }
  return kForms[0];
}

constexpr int kOneWordMaxDigits = form_row(Path::one_word).max_digits;
constexpr int kScaledMaxDigits = form_row(Path::scaled).max_digits;
constexpr int kScaledMaxReach = form_row(Path::scaled).max_reach;
constexpr int kHeadMaxDigits = form_row(Path::head).max_digits;
constexpr int kHeadMaxReach = form_row(Path::head).max_reach;
constexpr int kWideMaxDigits = form_row(Path::wide).max_digits;
constexpr int kWideMaxReach = form_row(Path::wide).max_reach;
constexpr int kWidestMaxDigits = form_row(Path::widest).max_digits;

// The head path's power: 128 bits to kHeadNarrowMaxDigits, 192 beyond (src/wide_digits.h).
constexpr int kHeadNarrowMaxDigits = 31;

// fcvt's reach d + ndigit gives d + ndigit + 1 or + 2 digits: each form past the head's takes
// the reaches whose results are all within its digits.
constexpr bool reaches_match_digits() {
  for (const Form &form : kForms) {
    if (form.max_digits > kHeadMaxDigits && form.max_reach != form.max_digits - 2) return false;
  }
  return kScaledMaxReach == kScaledMaxDigits - 1 && kHeadMaxReach == kScaledMaxReach + 1;
}
static_assert(reaches_match_digits(), "fcvt's reaches as each form's digits allow");
static_assert(widest_max_digits(kWidestMinWords) > kWideMaxDigits && kWidestMaxDigits == 187,
              "the widest forms start where the 192-bit one ends, and end at 187 digits, as the README states");

// The row for a call of this length.
constexpr Path form_for(bool is_ecvt, long long length) {
  for (const Form &form : kForms) {
    if (length <= (is_ecvt ? form.max_digits : form.max_reach)) return form.path;
  }
  return Path::exact;
}

}  // namespace efgcvt

#endif  // EFGCVT_FORMS_H
