// SPDX-License-Identifier: MIT
// ecvt: the exported front over the digit routines, which keep its result buffer.
#include "cvt_r.h"
#include "fronts.h"
#include "value.h"

extern "C" EFGCVT_EXPORT char *ecvt(double value, int ndigit, int *decpt, int *sign) EFGCVT_NOTHROW {
  return efgcvt::ecvt_result(ndigit, decpt, sign, efgcvt::bits_of(value));
}
