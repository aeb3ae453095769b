/* SPDX-License-Identifier: MIT */
/* Built without this library, run with a libefgcvt preloaded: which library's ecvt its reference, versioned by the
 * platform's C library, binds to. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* With no argument: the ecvt it calls must be the preloaded library's, and give its digits.
   With --not-taken: the preloaded library's ecvt must not have taken the place of the
   platform's, as with a version node of the library's own, which the program's reference,
   linked against the platform's versioned name, does not match. That ecvt is never called. */
int main(int argc, char **argv) {
  char *(*const function)(double, int, int *, int *) = ecvt;
  const int not_taken = argc == 2 && strcmp(argv[1], "--not-taken") == 0;
  const char *preload = getenv("LD_PRELOAD");
  void *address;
  Dl_info where;
  int decpt = 0;
  int sign = 0;
  int ours;
  const char *digits;
  if (preload == NULL || strstr(preload, "libefgcvt") == NULL) {
    printf("no libefgcvt preloaded; run with LD_PRELOAD=.../libefgcvt.so\n");
    return 1;
  }
  memcpy(&address, &function, sizeof address); /* ISO C has no cast from function to object pointer */
  if (dladdr(address, &where) == 0 || where.dli_fname == NULL) {
    printf("dladdr finds no library for ecvt\n");
    return 1;
  }
  ours = strstr(where.dli_fname, "libefgcvt") != NULL;
  if (not_taken) {
    /* Else a library that failed to preload, or defines no ecvt, would pass. */
    void *const preloaded = dlopen(preload, RTLD_NOW | RTLD_NOLOAD);
    if (preloaded == NULL || dlsym(preloaded, "ecvt") == NULL) {
      printf("FAIL: %s is not loaded, or defines no ecvt\n", preload);
      return 1;
    }
    printf("%s: ecvt from %s, with %s preloaded\n%s\n", ours ? "FAIL" : "ok", where.dli_fname, preload,
           ours ? "0 passed, 1 failed" : "1 passed, 0 failed");
    return ours;
  }
  /* Refuse to run against any other ecvt: this probe only ever calls the preloaded one. */
  if (!ours) {
    printf("FAIL: ecvt comes from %s, not the preloaded %s\n", where.dli_fname, preload);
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
