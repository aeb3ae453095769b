// SPDX-License-Identifier: MIT
// Definitions shaped as the library's own fronts, compiled beside a platform's <stdlib.h>.
#ifdef EFGCVT_HEADER_FIRST
#include "efgcvt.h"
#endif
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): the platform's, or the stand-in

#include "efgcvt.h"

namespace {
char digits[2];
}

extern "C" {

char *ecvt(double value, int ndigit, int *decpt, int *sign) EFGCVT_NOTHROW {
  *decpt = ndigit;
  *sign = value < 0 ? 1 : 0;
  return digits;
}

char *fcvt(double value, int ndigit, int *decpt, int *sign) EFGCVT_NOTHROW {
  return ecvt(value, ndigit, decpt, sign);
}

char *gcvt(double value, int ndigit, char *buf) EFGCVT_NOTHROW {
  buf[0] = static_cast<char>(value > ndigit);
  return buf;
}

}  // extern "C"
