// SPDX-License-Identifier: MIT
// ecvt, fcvt and gcvt: the exported fronts over the digit routines and sprintf.
#include "efgcvt.h"

#include <cstdio>

#include "cvt_r.h"

// The library is built with hidden visibility; these three are its whole interface.
#define EFGCVT_EXPORT __attribute__((visibility("default")))

extern "C" {

EFGCVT_EXPORT char *ecvt(double value, int ndigit, int *decpt, int *sign) EFGCVT_NOTHROW {
  static char buf[323];
  (void)efgcvt::ecvt_r(value, ndigit, decpt, sign, buf, sizeof buf);
  return buf;
}

EFGCVT_EXPORT char *fcvt(double value, int ndigit, int *decpt, int *sign) EFGCVT_NOTHROW {
  static char buf[323];
  (void)efgcvt::fcvt_r(value, ndigit, decpt, sign, buf, sizeof buf);
  return buf;
}

EFGCVT_EXPORT char *gcvt(double value, int ndigit, char *buf) EFGCVT_NOTHROW {
  // No length: the caller's buffer must hold the whole text, as the header says.
  (void)std::sprintf(buf, "%.*g", ndigit, value);  // NOLINT(cert-err33-c)
  return buf;
}

}  // extern "C"
