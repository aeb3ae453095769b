// SPDX-License-Identifier: MIT
// Takes the place of the real digit routines in the pass-through test.
#include "recording_cvt_r.h"

#include <cstring>

#include "cvt_r.h"

namespace recording {

Call ecvt_call;
Call fcvt_call;
int status_to_return = 0;

void mark(char *buf, int n) {
  for (std::size_t i = 0; i + 1 < kMarkSize; ++i)
    buf[i] = static_cast<char>('A' + (static_cast<std::size_t>(n) + i) % 26);
  buf[kMarkSize - 1] = '\0';
}

namespace {

int record(Call &call, double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) {
  ++call.calls;
  std::memcpy(&call.value_bits, &value, sizeof value);
  call.ndigit = ndigit;
  call.decpt = decpt;
  call.sign = sign;
  call.buf = buf;
  call.len = len;
  std::memcpy(call.seen, buf, kMarkSize);
  mark(buf, call.calls);
  return status_to_return;
}

}  // namespace
}  // namespace recording

namespace efgcvt {

int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  return recording::record(recording::ecvt_call, value, ndigit, decpt, sign, buf, len);
}

int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  return recording::record(recording::fcvt_call, value, ndigit, decpt, sign, buf, len);
}

}  // namespace efgcvt
