// SPDX-License-Identifier: MIT
// The 320- and 384-bit forms out of line: their calls are long enough that a call costs little beside them.
#include "wide_digits.h"

namespace efgcvt {

Outcome wider_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  return wide_form::wide_form_digits<5>(v, request, buf, decpt);
}

Outcome widest_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  return wide_form::wide_form_digits<6>(v, request, buf, decpt);
}

}  // namespace efgcvt
