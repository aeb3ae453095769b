/* SPDX-License-Identifier: MIT */
/* Defines one of the three names itself (OWN_ECVT, OWN_FCVT or OWN_GCVT): linked, it gets its own and the library's
 * other two. */
#include <stdio.h>
#include <string.h>

#include "efgcvt.h"

static char own[] = "the program's own";

#if !defined(OWN_ECVT) && !defined(OWN_FCVT) && !defined(OWN_GCVT)
#define OWN_ECVT /* as a lint reads the file; tests/link_programs.sh names each in turn */
#endif

#if defined(OWN_ECVT)
enum { own_ecvt = 1, own_fcvt = 0, own_gcvt = 0 };
char *ecvt(double value, int ndigit, int *decpt, int *sign) {
  (void)value;
  (void)ndigit;
  *decpt = 0;
  *sign = 0;
  return own;
}
#elif defined(OWN_FCVT)
enum { own_ecvt = 0, own_fcvt = 1, own_gcvt = 0 };
char *fcvt(double value, int ndigit, int *decpt, int *sign) {
  (void)value;
  (void)ndigit;
  *decpt = 0;
  *sign = 0;
  return own;
}
#else
enum { own_ecvt = 0, own_fcvt = 0, own_gcvt = 1 };
char *gcvt(double value, int ndigit, char *buf) {
  (void)value;
  (void)ndigit;
  (void)buf;
  return own;
}
#endif

int main(void) {
  char text[32];
  int decpt = 0;
  int sign = 0;
  const struct {
    const char *call;
    const char *got;
    int own;
    const char *library; /* the library's text for the call */
  } cases[] = {
      {"ecvt(0.1, 25)", ecvt(0.1, 25, &decpt, &sign), own_ecvt, "1000000000000000055511151"},
      {"fcvt(0.1, 25)", fcvt(0.1, 25, &decpt, &sign), own_fcvt, "1000000000000000055511151"},
      {"gcvt(0.1, 17)", gcvt(0.1, 17, text), own_gcvt, "0.10000000000000001"},
  };
  int failures = 0;
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const char *want = cases[i].own ? own : cases[i].library;
    if (strcmp(cases[i].got, want) != 0) {
      printf("FAIL %s: got \"%s\", want \"%s\"\n", cases[i].call, cases[i].got, want);
      ++failures;
    }
  }
  printf("%d passed, %d failed\n", (int)(sizeof cases / sizeof cases[0]) - failures, failures);
  return failures != 0;
}
