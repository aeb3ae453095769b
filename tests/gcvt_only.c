/* SPDX-License-Identifier: MIT */
/* Calls gcvt alone: linked with libefgcvt.a, it must take none of the digit engine. */
#include <stdio.h>
#include <string.h>

#include "efgcvt.h"

int main(void) {
  char text[32];
  if (strcmp(gcvt(0.1, 17, text), "0.10000000000000001") != 0) {
    printf("FAIL gcvt(0.1, 17): got \"%s\"\n", text);
    return 1;
  }
  printf("1 passed, 0 failed\n");
  return 0;
}
