/* SPDX-License-Identifier: MIT */
/* A C99 program calling all three functions; linked once with each library, it must get this library's. */
#include <stdio.h>
#include <string.h>

#include "efgcvt.h"

static int failures;

static void expect(const char *what, const char *got, const char *want) {
  if (strcmp(got, want) != 0) {
    printf("FAIL %s: got \"%s\", want \"%s\"\n", what, got, want);
    ++failures;
  }
}

static void expect_int(const char *what, int got, int want) {
  if (got != want) {
    printf("FAIL %s: got %d, want %d\n", what, got, want);
    ++failures;
  }
}

int main(void) {
  char text[64];
  int decpt = 0;
  int sign = 0;

  /* Past seventeen digits, only exact conversions agree. */
  expect("ecvt(0.1, 25)", ecvt(0.1, 25, &decpt, &sign), "1000000000000000055511151");
  expect_int("ecvt decpt", decpt, 0);
  expect("fcvt(123.456, -5)", fcvt(123.456, -5, &decpt, &sign), "0");
  expect_int("fcvt decpt", decpt, 1);
  expect("ecvt(9.995, 1)", ecvt(9.995, 1, &decpt, &sign), "1");
  expect_int("ecvt decpt", decpt, 2);
  expect("fcvt(-123.456, 2)", fcvt(-123.456, 2, &decpt, &sign), "12346");
  expect_int("fcvt sign", sign, 1);
  expect("gcvt(0.1, 30)", gcvt(0.1, 30, text), "0.100000000000000005551115123126");
  printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
  return failures != 0;
}
