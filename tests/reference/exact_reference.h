// SPDX-License-Identifier: MIT
// An exact reference for the digit routines: snprintf's exact digits, rounded by hand.
#ifndef EFGCVT_TESTS_EXACT_REFERENCE_H
#define EFGCVT_TESTS_EXACT_REFERENCE_H

#include <cstddef>
#include <string>

namespace reference {

// What a digit routine must produce for one call.
struct Result {
  std::string digits;
  int decpt;
  int sign;
  int status;
};

Result ecvt_r(double value, int ndigit, std::size_t len);
Result fcvt_r(double value, int ndigit, std::size_t len);

// A value's exact decimal expansion, worked out once for many calls on it: significant
// digits without trailing zeros (none for zero) and the radix position.
struct Expansion {
  std::string digits;
  long long decpt = 1;
};
Expansion expand(double value);
Result ecvt_r_from(const Expansion &x, double value, int ndigit, std::size_t len);
Result fcvt_r_from(const Expansion &x, double value, int ndigit, std::size_t len);

}  // namespace reference

#endif  // EFGCVT_TESTS_EXACT_REFERENCE_H
