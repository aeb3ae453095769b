// SPDX-License-Identifier: MIT
// Takes the place of the real digit routines in the pass-through test.
#include "recording_cvt_r.h"

#include <cstring>

#include "cvt_r.h"

namespace recording {

// Both replacement routines go through record, which logs the arguments in that routine's own Call
// and refills its own static buffer, so ecvt and fcvt state never mix.
Call ecvt_call;
Call fcvt_call;

// Starts n letters past 'A', so n = 1 gives "BCD..." and consecutive calls leave different text;
// the pattern repeats after 26.
void mark(char *buf, int n) {
  for (std::size_t i = 0; i + 1 < kMarkSize; ++i)
    buf[i] = static_cast<char>('A' + (static_cast<std::size_t>(n) + i) % 26);
  buf[kMarkSize - 1] = '\0';
}

namespace {

char ecvt_buffer[kMarkSize];
char fcvt_buffer[kMarkSize];

char *record(Call &call, std::uint64_t bits, int ndigit, int *decpt, int *sign, char *buf) {
  ++call.calls;
  call.value_bits = bits;
  call.ndigit = ndigit;
  // Only the pointers are kept; nothing is written through them.
  call.decpt = decpt;
  call.sign = sign;
  call.buf = buf;
  // Must precede mark, which overwrites the previous call's text and any change made to it since.
  std::memcpy(call.seen, buf, kMarkSize);
  mark(buf, call.calls);
  return buf;
}

}  // namespace
}  // namespace recording

namespace efgcvt {

char *ecvt_result(int ndigit, int *decpt, int *sign, std::uint64_t bits) noexcept {
  return recording::record(recording::ecvt_call, bits, ndigit, decpt, sign, recording::ecvt_buffer);
}

char *fcvt_result(int ndigit, int *decpt, int *sign, std::uint64_t bits) noexcept {
  return recording::record(recording::fcvt_call, bits, ndigit, decpt, sign, recording::fcvt_buffer);
}

}  // namespace efgcvt
