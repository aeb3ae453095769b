// SPDX-License-Identifier: MIT
// fcvt: the exported front over the digit routines, which keep its result buffer.
#include "cvt_r.h"
#include "fronts.h"
#include "value.h"

extern "C" EFGCVT_EXPORT char *fcvt(double value, int ndigit, int *decpt, int *sign) EFGCVT_NOTHROW {
  return efgcvt::fcvt_result(ndigit, decpt, sign, efgcvt::bits_of(value));
}
