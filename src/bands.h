// SPDX-License-Identifier: MIT
// The approximate forms' undecided bands by name, and the one knob that narrows one of them for the band check.
#ifndef EFGCVT_BANDS_H
#define EFGCVT_BANDS_H

#include <cstdint>

namespace efgcvt {

// Each band that a form leaves undecided near one half, named as tests/band_check.sh names them:
// the one-word form's, the narrow form's one value, the head path's from its 128-bit power (19 to
// 31 digits) and from its 192-bit one (32 to 38), the 192-bit and widest forms' above half,
// and the cutting forms' below it.
enum class Band : unsigned char { one_word, narrow, head_narrow, head_wide, wide, widest, cut };

// The width of a band as its form reads it. A build of tests/band_check.sh, and no other, defines
// EFGCVT_NARROW_BAND as one band's name: that band then has half its width, rounded down (a band of
// one value has none), so that the check can show that a test fails, or else take
// tools/near_ties.py's word that no double comes that close.
constexpr std::uint64_t narrowed([[maybe_unused]] Band band, std::uint64_t width) {
#if defined(EFGCVT_NARROW_BAND)
  return band == Band::EFGCVT_NARROW_BAND ? width / 2 : width;
#else
  return width;
#endif
}

}  // namespace efgcvt

#endif  // EFGCVT_BANDS_H
