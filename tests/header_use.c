/* SPDX-License-Identifier: MIT */
/* Uses efgcvt.h beside the platform's <stdlib.h>, in the include order and language the compile line picks. */
#ifdef EFGCVT_HEADER_FIRST
#include "efgcvt.h"
#endif
#if defined(__cplusplus) && defined(EFGCVT_USE_CSTDLIB)
#include <cstdlib>
#else
#include <stdlib.h>
#endif
#include "efgcvt.h"

int main(void) {
  int decpt;
  int sign;
  char text[32];
  const char *e = ecvt(1.5, 2, &decpt, &sign);
  const char *f = fcvt(1.5, 2, &decpt, &sign);
  const char *g = gcvt(1.5, 3, text);
  return e[0] + f[0] + g[0] == 0;
}
