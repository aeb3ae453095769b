// SPDX-License-Identifier: MIT
// Which path answered each call: counted only in the tests' builds of the engine.
#ifndef EFGCVT_PATH_COUNTS_H
#define EFGCVT_PATH_COUNTS_H

namespace efgcvt {

enum class Path {
  special,    // zero, infinity, NaN, no digits asked for, or no buffer
  scaled,     // scaled_digits, up to 18 digits
  wide,       // scaled_digits, 19 to 40 digits
  undecided,  // a scaled path met a near-tie and handed on (counted besides the path that answered)
  integer,    // integer_digits
  exact,      // exact_digits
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
