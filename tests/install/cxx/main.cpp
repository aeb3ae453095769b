// SPDX-License-Identifier: MIT
// A C++ program built out of tree against the installed library, found with find_package.
#include <efgcvt.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char *what) {
  if (!ok) {
    std::cout << "FAIL: " << what << "\n";
    ++failures;
  }
}

}  // namespace

int main() {
  char text[32];
  int decpt = 0;
  int sign = 0;
  check(std::string(ecvt(9.995, 1, &decpt, &sign)) == "1" && decpt == 2, "ecvt(9.995, 1)");
  check(std::string(fcvt(1e308, 14, &decpt, &sign)).size() == 322 && decpt == 309, "fcvt(1e308, 14)");
  check(std::string(gcvt(0.1, 30, text)) == "0.100000000000000005551115123126", "gcvt(0.1, 30)");
  std::cout << 3 - failures << " passed, " << failures << " failed\n";
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
