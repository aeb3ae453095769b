// SPDX-License-Identifier: MIT
// The digit paths by name, and which one answered each call: counted only in the tests' builds.
#ifndef EFGCVT_PATH_COUNTS_H
#define EFGCVT_PATH_COUNTS_H

namespace efgcvt {

enum class Path {
  special,    // zero, infinity, NaN, or no buffer
  one_word,   // ecvt's first try to 15 digits: whole numbers as their own, others from a 64-bit power
  scaled,     // up to 18 digits from a 128-bit power of ten
  head,       // 19 to 38 digits of ecvt from a 128- or 192-bit power, as two numbers
  wide,       // 19 to 52 digits from a 192-bit power of ten
  widest,     // 53 to 187 digits from powers of ten of 320 to 640 bits
  undecided,  // a try handed a near-tie on (counted besides the path that answered)
  integer,    // exact digits of m * 2^q, -60 <= q <= 11
  exact,      // exact digits of anything, from the whole expansion
  count
};

#if defined(EFGCVT_COUNT_PATHS)
extern unsigned long long path_counts[static_cast<int>(Path::count)];
inline void took(Path path) {
  ++path_counts[static_cast<int>(path)];
}
#else
inline void took(Path /*path*/) {}
#endif

}  // namespace efgcvt

#endif  // EFGCVT_PATH_COUNTS_H
