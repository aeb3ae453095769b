// SPDX-License-Identifier: MIT
// Fuzzes the digit routines: bounds, form and exact digits against the reference, for any value, ndigit and length.
#include <climits>
#include <cmath>
#include <string>

#include "cvt_r.h"
#include "exact_reference.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kMaxLen = 400;
constexpr std::size_t kGuard = 64;
constexpr char kSentinel = '\x5a';

}  // namespace

// Input: the value's 8 bytes, ndigit's 4, the length's 2 (taken modulo 401), one byte
// choosing the routine.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzInput input(data, size);
  const auto value = input.take<double>();
  const auto ndigit = input.take<int>();
  const std::size_t len = input.take<std::uint16_t>() % (kMaxLen + 1);
  const bool fixed = (input.take<std::uint8_t>() & 1) != 0;

  char guarded[kMaxLen + kGuard];
  std::memset(guarded, kSentinel, sizeof guarded);
  int decpt = INT_MIN;  // no routine ever stores this
  int sign = INT_MIN;
  char what[96];
  std::snprintf(what, sizeof what, "%s(%a, %d, len %zu)", fixed ? "fcvt_r" : "ecvt_r", value, ndigit, len);

  const int status = (fixed ? efgcvt::fcvt_r : efgcvt::ecvt_r)(value, ndigit, &decpt, &sign, guarded, len);
  for (std::size_t i = len; i < sizeof guarded; ++i) FUZZ_CHECK(guarded[i] == kSentinel, what);
  FUZZ_CHECK(decpt != INT_MIN && sign == (std::signbit(value) ? 1 : 0), what);

  const reference::Result want = (fixed ? reference::fcvt_r : reference::ecvt_r)(value, ndigit, len);
  FUZZ_CHECK(status == want.status, what);
  FUZZ_CHECK(decpt == want.decpt, what);
  if (len == 0) return 0;
  const void *const nul = std::memchr(guarded, '\0', len);
  FUZZ_CHECK(nul != nullptr, what);
  const std::string got(guarded);
  if (std::isfinite(value)) {
    FUZZ_CHECK(got.find_first_not_of("0123456789") == std::string::npos, what);
  } else {
    FUZZ_CHECK(std::string(std::isnan(value) ? "nan" : "inf").compare(0, got.size(), got) == 0, what);
  }
  if (got != want.digits) std::fprintf(stderr, "got \"%s\"\nwant \"%s\"\n", got.c_str(), want.digits.c_str());
  FUZZ_CHECK(got == want.digits, what);
  return 0;
}
