/* SPDX-License-Identifier: MIT */
/* The header's version macros are the build's project version, and usable in #if as a program would use them. */
#include <stdio.h>

#include "efgcvt.h"

#if !defined(EFGCVT_VERSION) || EFGCVT_VERSION < 10000
#error "EFGCVT_VERSION is missing or not a number for the preprocessor"
#endif

int main(void) {
  const struct {
    const char *name;
    long header;
    long project;
  } cases[] = {
      {"EFGCVT_VERSION_MAJOR", EFGCVT_VERSION_MAJOR, PROJECT_MAJOR},
      {"EFGCVT_VERSION_MINOR", EFGCVT_VERSION_MINOR, PROJECT_MINOR},
      {"EFGCVT_VERSION_PATCH", EFGCVT_VERSION_PATCH, PROJECT_PATCH},
      {"EFGCVT_VERSION", EFGCVT_VERSION, PROJECT_MAJOR * 10000L + PROJECT_MINOR * 100L + PROJECT_PATCH},
  };
  int failures = 0;
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    if (cases[i].header != cases[i].project) {
      printf("FAIL: %s is %ld, the project's version (CMakeLists.txt) gives %ld\n", cases[i].name, cases[i].header,
             cases[i].project);
      ++failures;
    }
  }
  /* Each part below 100, else the combined number is ambiguous. */
  if (EFGCVT_VERSION_MINOR > 99 || EFGCVT_VERSION_PATCH > 99) {
    printf("FAIL: a minor or patch number above 99 does not fit EFGCVT_VERSION's two digits\n");
    ++failures;
  }
  printf("%d passed, %d failed: efgcvt.h gives version %d.%d.%d (%d)\n",
         (int)(sizeof cases / sizeof cases[0]) + 1 - failures, failures, EFGCVT_VERSION_MAJOR, EFGCVT_VERSION_MINOR,
         EFGCVT_VERSION_PATCH, EFGCVT_VERSION);
  return failures != 0;
}
