/* SPDX-License-Identifier: MIT */
/* Built without this library, run with it preloaded: the ecvt it calls must then be this library's. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  char *(*const function)(double, int, int *, int *) = ecvt;
  void *address;
  Dl_info where;
  int decpt = 0;
  int sign = 0;
  const char *digits;
  /* Refuse to run against any other ecvt: this probe only ever calls the preloaded one. */
  memcpy(&address, &function, sizeof address); /* ISO C has no cast from function to object pointer */
  if (dladdr(address, &where) == 0 || where.dli_fname == NULL || strstr(where.dli_fname, "libefgcvt") == NULL) {
    printf("ecvt does not come from a preloaded libefgcvt; run with LD_PRELOAD=.../libefgcvt.so\n");
    return 1;
  }
  digits = ecvt(0.1, 25, &decpt, &sign);
  if (strcmp(digits, "1000000000000000055511151") != 0 || decpt != 0) {
    printf("FAIL: ecvt(0.1, 25) gave \"%s\", decpt %d\n", digits, decpt);
    return 1;
  }
  printf("ecvt from %s: \"%s\"\n1 passed, 0 failed\n", where.dli_fname, digits);
  return 0;
}
