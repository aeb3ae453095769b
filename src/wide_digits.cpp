// SPDX-License-Identifier: MIT
// The 320-bit form and the widest ones out of line: their calls are long enough that a call costs little beside them.
#include "wide_digits.h"

namespace efgcvt {

Outcome wider_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  return wide_form::wide_form_digits<5>(v, request, buf, decpt);
}

namespace {

// One function for each width, each called from the choice below as its tail.
template <int kWords>
[[gnu::noinline]] Outcome widest_form(const Value &v, const Request &request, char *buf, int *decpt) {
  return wide_form::wide_form_digits<kWords>(v, request, buf, decpt);
}

template <int kWords>
[[gnu::always_inline]] inline Outcome widest_from(const Value &v, const Request &request, char *buf, int *decpt,
                                                  long long length) {
  if constexpr (kWords < kWidestMaxWords) {
    const bool is_ecvt = request.function == Function::ecvt;
    if (length > (is_ecvt ? wide_form::WideForm<kWords>::kMaxDigits : wide_form::WideForm<kWords>::kMaxReach)) {
      return widest_from<kWords + 1>(v, request, buf, decpt, length);
    }
  }
  return widest_form<kWords>(v, request, buf, decpt);
}

}  // namespace

Outcome widest_digits(const Value &v, const Request &request, char *buf, int *decpt) {
  return widest_from<kWidestMinWords>(v, request, buf, decpt, length_of(v, request));
}

}  // namespace efgcvt
