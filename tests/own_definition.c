/* SPDX-License-Identifier: MIT */
/* Linked with libefgcvt.a, a program that defines one of the three names itself (OWN_ECVT, OWN_FCVT or OWN_GCVT) gets its own and the library's other two. */
#include <stdio.h>
#include <string.h>

#include "efgcvt.h"

static char own[] = "the program's own";

#if defined(OWN_ECVT)
char *ecvt(double value, int ndigit, int *decpt, int *sign) {
  (void)value;
  (void)ndigit;
  *decpt = 0;
  *sign = 0;
  return own;
}
#elif defined(OWN_FCVT)
char *fcvt(double value, int ndigit, int *decpt, int *sign) {
  (void)value;
  (void)ndigit;
  *decpt = 0;
  *sign = 0;
  return own;
}
#elif defined(OWN_GCVT)
char *gcvt(double value, int ndigit, char *buf) {
  (void)value;
  (void)ndigit;
  (void)buf;
  return own;
}
#else
#error "name the function the program defines: OWN_ECVT, OWN_FCVT or OWN_GCVT"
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
#if defined(OWN_ECVT)
      {"ecvt(0.1, 25)", ecvt(0.1, 25, &decpt, &sign), 1, ""},
#else
      {"ecvt(0.1, 25)", ecvt(0.1, 25, &decpt, &sign), 0, "1000000000000000055511151"},
#endif
#if defined(OWN_FCVT)
      {"fcvt(0.1, 25)", fcvt(0.1, 25, &decpt, &sign), 1, ""},
#else
      {"fcvt(0.1, 25)", fcvt(0.1, 25, &decpt, &sign), 0, "1000000000000000055511151"},
#endif
#if defined(OWN_GCVT)
      {"gcvt(0.1, 17)", gcvt(0.1, 17, text), 1, ""},
#else
      {"gcvt(0.1, 17)", gcvt(0.1, 17, text), 0, "0.10000000000000001"},
#endif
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
