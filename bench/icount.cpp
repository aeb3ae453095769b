// SPDX-License-Identifier: MIT
// Converts COUNT values of one input set with ecvt or fcvt, cycling through the set's
// seeded values, and prints a checksum of the results. bench/instructions.sh runs it
// under callgrind with COUNT and 2 COUNT conversions: the difference is COUNT calls, with
// the start-up and the making of the inputs cancelled out.
//   efgcvt_icount ecvt|fcvt NDIGIT SET COUNT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "efgcvt.h"
#include "inputs.h"

int main(int argc, char **argv) {
  if (argc != 5) {
    std::fputs("usage: efgcvt_icount ecvt|fcvt NDIGIT SET COUNT\n", stderr);
    return 2;
  }
  const bool is_ecvt = std::strcmp(argv[1], "ecvt") == 0;
  if (!is_ecvt && std::strcmp(argv[1], "fcvt") != 0) {
    std::fprintf(stderr, "efgcvt_icount: no function %s (ecvt or fcvt)\n", argv[1]);
    return 2;
  }
  const int ndigit = static_cast<int>(std::strtol(argv[2], nullptr, 10));
  // Fewer values than the benchmarks walk: under callgrind the making of a million a set takes
  // longer than the conversions counted.
  constexpr std::size_t kCountValues = std::size_t{1} << 16;
  const std::vector<bench::InputSet> sets = bench::input_sets(kCountValues);
  const bench::InputSet *set = bench::find_set(sets, argv[3]);
  if (set == nullptr) {
    std::fprintf(stderr, "efgcvt_icount: no input set %s\n", argv[3]);
    return 2;
  }
  const auto count = static_cast<std::size_t>(std::strtoull(argv[4], nullptr, 10));
  const std::vector<double> &values = set->values;
  unsigned long checksum = 0;
  int decpt = 0;
  int sign = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double v = values[i & (kCountValues - 1)];
    const char *digits = is_ecvt ? ecvt(v, ndigit, &decpt, &sign) : fcvt(v, ndigit, &decpt, &sign);
    checksum += static_cast<unsigned char>(digits[0]) + static_cast<unsigned long>(decpt);
  }
  std::printf("%lu\n", checksum);
  return 0;
}
