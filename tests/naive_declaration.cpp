// SPDX-License-Identifier: MIT
// ecvt declared with no exception specification, then the platform's <stdlib.h>: where the
// platform marks its own declaration non-throwing, the two disagree and this must not
// compile. That is why efgcvt.h includes <stdlib.h> first and follows its macro.
extern "C" char *ecvt(double value, int ndigit, int *decpt, int *sign);

#include <stdlib.h>

int main() {
  int decpt = 0;
  int sign = 0;
  return ecvt(1.5, 2, &decpt, &sign)[0];
}
