// SPDX-License-Identifier: MIT
// Fuzzes ecvt, fcvt and gcvt: their buffers, their terminating NULs, and that each leaves the other's result alone.
#include <cstring>
#include <vector>

#include "efgcvt.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kResultSize = 323;
constexpr int kMaxGcvtDigits = 1000;

std::size_t length_within(const char *result, std::size_t size) {
  const void *nul = std::memchr(result, '\0', size);
  return nul == nullptr ? size : static_cast<std::size_t>(static_cast<const char *>(nul) - result);
}

}  // namespace

// Input: the value's 8 bytes, ndigit's 4, one byte saying which of ecvt and fcvt runs first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static char *ecvt_buffer = nullptr;
  static char *fcvt_buffer = nullptr;
  FuzzInput input(data, size);
  const auto value = input.take<double>();
  const auto ndigit = input.take<int>();
  const bool ecvt_first = (input.take<std::uint8_t>() & 1) != 0;
  char what[64];
  std::snprintf(what, sizeof what, "?cvt(%a, %d)", value, ndigit);

  int decpt = 0;
  int sign = 0;
  char saved[kResultSize];
  for (int turn = 0; turn < 2; ++turn) {
    const bool is_ecvt = (turn == 0) == ecvt_first;
    char *&own = is_ecvt ? ecvt_buffer : fcvt_buffer;
    const char *const other = is_ecvt ? fcvt_buffer : ecvt_buffer;
    if (other != nullptr) std::memcpy(saved, other, kResultSize);
    char *const result = is_ecvt ? ecvt(value, ndigit, &decpt, &sign) : fcvt(value, ndigit, &decpt, &sign);
    if (own == nullptr) own = result;
    what[0] = is_ecvt ? 'e' : 'f';
    FUZZ_CHECK(result == own, what);  // the same buffer on every call
    FUZZ_CHECK(length_within(result, kResultSize) < kResultSize, what);
    if (other != nullptr) FUZZ_CHECK(std::memcmp(saved, other, kResultSize) == 0, what);
  }
  FUZZ_CHECK(ecvt_buffer != fcvt_buffer, what);

  // gcvt into a buffer of exactly the size the header promises is enough, guarded.
  if (ndigit <= kMaxGcvtDigits) {
    const int precision = ndigit > 0 ? ndigit : ndigit == 0 ? 1 : 6;
    const auto needed = static_cast<std::size_t>(precision) + 8;
    std::vector<char> buf(needed + 16, '\x5a');
    what[0] = 'g';
    FUZZ_CHECK(gcvt(value, ndigit, buf.data()) == buf.data(), what);
    FUZZ_CHECK(length_within(buf.data(), needed) < needed, what);
    for (std::size_t i = needed; i < buf.size(); ++i) FUZZ_CHECK(buf[i] == '\x5a', what);
  }
  return 0;
}
