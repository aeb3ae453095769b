/* SPDX-License-Identifier: MIT */
/* A C program built out of tree against the installed library, found through pkg-config. */
#include <efgcvt.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  char text[32];
  int decpt = 0;
  int sign = 0;
  int failures = 0;
  failures += strcmp(ecvt(0.1, 25, &decpt, &sign), "1000000000000000055511151") != 0 || decpt != 0;
  failures += strcmp(fcvt(-123.456, -1, &decpt, &sign), "120") != 0 || decpt != 3 || sign != 1;
  failures += strcmp(gcvt(0.00001, 3, text), "1e-05") != 0;
  printf("%d passed, %d failed\n", 3 - failures, failures);
  return failures != 0;
}
