// SPDX-License-Identifier: MIT
// ecvt_r and fcvt_r: the special values, and the dispatch table that sends each call down its digit paths.
#include "cvt_r.h"

#include <cstring>

#include "logarithms.h"
#include "paths.h"
#include "value.h"

namespace efgcvt {

#if defined(EFGCVT_COUNT_PATHS)
unsigned long long path_counts[static_cast<int>(Path::count)];
#endif

namespace {

// The dispatch. Each route lists the paths that a call tries in turn; one that declines
// the value or length, or is undecided near a rounding boundary, hands the call on, and
// the exact path answers everything. d is the estimate of floor(log10(v)).
//
//   route        the call                 paths, in turn                bound on Y - X
//   ecvt_short   0 to 18 digits           whole, scaled, integer, exact scaled: 2^-66
//   ecvt_middle  19 to 40 digits          integer, wide, exact          wide: 2^-56
//   ecvt_long    41 digits and more       integer, exact
//   fcvt_short   d + ndigit <= 17         scaled, integer, exact        scaled: 2^-66
//                (at most 19 digits)
//   fcvt_long    any other place          integer, exact
//
// The integer path goes first in the middle and long routes because it is exact and as
// fast there; in the short ones it cannot beat one multiplication.
enum Route { ecvt_short, ecvt_middle, ecvt_long, fcvt_short, fcvt_long };

constexpr int kMaxPaths = 4;
struct Paths {
  int count;
  Path path[kMaxPaths];
};

constexpr Paths kRoutes[] = {
    {4, {Path::whole, Path::scaled, Path::integer, Path::exact}},
    {3, {Path::integer, Path::wide, Path::exact}},
    {2, {Path::integer, Path::exact}},
    {3, {Path::scaled, Path::integer, Path::exact}},
    {2, {Path::integer, Path::exact}},
};

Route route_of(const Value &v, const Request &request) {
  if (request.function == Function::ecvt) {
    if (request.ndigit <= kScaledMaxDigits) return ecvt_short;
    return request.ndigit <= kWideMaxDigits ? ecvt_middle : ecvt_long;
  }
  const long long reach = static_cast<long long>(floor_log10_pow2(v.q + 52)) + request.ndigit;
  return reach <= kScaledMaxReach ? fcvt_short : fcvt_long;
}

DigitPath path_function(Path path) {
  switch (path) {
    case Path::whole:
      return whole_digits;
    case Path::scaled:
      return scaled_digits;
    case Path::wide:
      return wide_digits;
    case Path::integer:
      return integer_digits;
    default:
      return exact_digits;
  }
}

// Runs the route into a buffer of at least kPathBuffer bytes.
Outcome follow(const Paths &route, const Value &v, const Request &request, char *buf, int *decpt) {
  for (int i = 0;; ++i) {
    const Path path = route.path[i];
    const Outcome outcome = path_function(path)(v, request, buf, decpt);
    if (outcome == Outcome::undecided) took(Path::undecided);
    if (outcome != Outcome::undecided && outcome != Outcome::declined) {
      took(path);
      return outcome;
    }
  }
}

// A positive finite nonzero value's digits into buf, through a buffer of the dispatch's
// own when the caller's is too short for the paths' whole-word writes.
Outcome convert(const Value &v, const Request &request, char *buf, int *decpt) {
  const Paths &route = kRoutes[route_of(v, request)];
  if (request.room + 1 >= kPathBuffer) return follow(route, v, request, buf, decpt);
  char scratch[kPathBuffer];
  const Outcome outcome = follow(route, v, request, scratch, decpt);
  if (outcome == Outcome::done || outcome == Outcome::cut) std::memcpy(buf, scratch, std::strlen(scratch) + 1);
  return outcome;
}

// Infinity and NaN: "inf" or "nan", as much of it as fits.
int non_finite(const Value &v, int *decpt, char *buf, std::size_t room) {
  took(Path::special);
  const std::size_t n = room < 3 ? room : 3;
  std::memcpy(buf, v.kind == Class::nan ? "nan" : "inf", n);
  buf[n] = '\0';
  *decpt = 0;
  return n == 3 ? 0 : -1;
}

// ecvt's digits: ndigit significant ones, or the first room of them when more do not fit.
int significant(const Value &v, std::size_t wanted, int *decpt, char *buf, std::size_t room) {
  const std::size_t n = wanted < room ? wanted : room;
  const int status = wanted > room ? -1 : 0;
  if (v.kind == Class::zero) {
    took(Path::special);
    std::memset(buf, '0', n);
    buf[n] = '\0';
    *decpt = 1;
  } else {
    convert(v, {Function::ecvt, static_cast<int>(n), room}, buf, decpt);
  }
  return status;
}

}  // namespace

int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  const Value v = decompose(value);
  *sign = v.sign;
  if (buf == nullptr || len == 0) {
    took(Path::special);
    *decpt = 0;
    return -1;
  }
  if (v.kind == Class::infinite || v.kind == Class::nan) return non_finite(v, decpt, buf, len - 1);
  return significant(v, ndigit > 0 ? static_cast<std::size_t>(ndigit) : 0, decpt, buf, len - 1);
}

int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  const Value v = decompose(value);
  *sign = v.sign;
  if (buf == nullptr || len == 0) {
    took(Path::special);
    *decpt = 0;
    return -1;
  }
  const Request request{Function::fcvt, ndigit, len - 1};
  Outcome outcome;
  if (v.kind == Class::finite) {
    outcome = convert(v, request, buf, decpt);
  } else if (v.kind == Class::zero) {
    took(Path::special);
    outcome = finish(request, buf, 0, Tail::below_half, 1, decpt);  // the zero form
  } else {
    return non_finite(v, decpt, buf, len - 1);
  }
  if (outcome == Outcome::done) return 0;
  // Too long: the value rounded instead to as many significant digits as fit (a zero
  // result has already become as many zeros as fit, cut).
  if (outcome == Outcome::too_long) significant(v, len - 1, decpt, buf, len - 1);
  return -1;
}

Outcome convert_with(Path path, Function function, double value, int ndigit, char *buf, std::size_t len,
                     int *decpt) {
  const Value v = decompose(value);
  const std::size_t room = len - 1;
  int n = ndigit;
  if (function == Function::ecvt) n = n < 0 ? 0 : static_cast<std::size_t>(n) > room ? static_cast<int>(room) : n;
  const Request request{function, n, room};
  char scratch[kPathBuffer];
  const bool lend = len < kPathBuffer;
  const Outcome outcome = path_function(path)(v, request, lend ? scratch : buf, decpt);
  if (lend && (outcome == Outcome::done || outcome == Outcome::cut)) {
    std::memcpy(buf, scratch, std::strlen(scratch) + 1);
  }
  return outcome;
}

}  // namespace efgcvt
