/* SPDX-License-Identifier: MIT */
/* Passes a null decpt, sign or buf (EFGCVT_NULL_ARGUMENT 1 to 4): the header's non-null marks must reject each. */
#ifdef EFGCVT_HEADER_FIRST
#include "efgcvt.h"
#endif
#include <stdlib.h>

#include "efgcvt.h"

int main(void) {
  int decpt = 0;
  int sign = 0;
  char text[32] = "";
  const char *result = text;
#if EFGCVT_NULL_ARGUMENT == 1
  result = ecvt(1.5, 2, (int *)0, &sign);
#elif EFGCVT_NULL_ARGUMENT == 2
  result = ecvt(1.5, 2, &decpt, (int *)0);
#elif EFGCVT_NULL_ARGUMENT == 3
  result = fcvt(1.5, 2, (int *)0, &sign);
#elif EFGCVT_NULL_ARGUMENT == 4
  result = gcvt(1.5, 3, (char *)0);
#endif
  (void)decpt;
  (void)sign;
  return result[0];
}
