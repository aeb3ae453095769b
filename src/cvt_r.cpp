// SPDX-License-Identifier: MIT
// ecvt_r and fcvt_r: the special values, and the dispatch table that sends each call down its digit paths.
#include "cvt_r.h"

#include <cstring>

#include "paths.h"
#include "value.h"

namespace efgcvt {

#if defined(EFGCVT_COUNT_PATHS)
unsigned long long path_counts[static_cast<int>(Path::count)];
#endif

namespace {

// The dispatch. Each route lists the paths that a call tries in turn; one that declines
// the value or length, or is undecided near a rounding boundary, hands the call on, and
// the exact path answers everything. d is the estimate of floor(log10(v)); "integer
// range" is m * 2^q with -60 <= q <= 11, where the integer path is exact and as fast as
// any other at these lengths (it cannot beat one multiplication in the short ones).
//
//   the call                                   route          paths, in turn          bound on Y - X
//   ecvt, 0 to 18 digits                       ScaledFirst    scaled, integer, exact  scaled: 2^-66
//   fcvt, d + ndigit <= 17 (up to 19 digits)   ScaledFirst
//   ecvt, 19 to 40 digits, outside the         WideFirst      wide, exact             wide: 2^-58
//     integer range
//   fcvt, d + ndigit from 18 to 38 (19 to 40   WideFirst
//     digits), outside the integer range
//   ecvt, 41 to 80 digits, outside the         WiderFirst     wider, exact            wider: 2^-51
//     integer range
//   fcvt, d + ndigit from 39 to 78 (40 to 80   WiderFirst
//     digits), outside the integer range
//   any other call                             IntegerFirst   integer, exact
template <Path... paths>
struct Route;

using ScaledFirst = Route<Path::scaled, Path::integer, Path::exact>;
using WideFirst = Route<Path::wide, Path::exact>;
using WiderFirst = Route<Path::wider, Path::exact>;
using IntegerFirst = Route<Path::integer, Path::exact>;

template <Path path>
[[gnu::always_inline]] inline Outcome run(const Value &v, const Request &request, char *buf, int *decpt) {
  if constexpr (path == Path::scaled) return scaled_digits(v, request, buf, decpt);
  if constexpr (path == Path::wide) return wide_digits(v, request, buf, decpt);
  if constexpr (path == Path::wider) return wider_digits(v, request, buf, decpt);
  if constexpr (path == Path::integer) return integer_digits(v, request, buf, decpt);
  if constexpr (path == Path::exact) return exact_digits(v, request, buf, decpt);
}

template <Path first, Path... rest>
struct Route<first, rest...> {
  // Into a buffer of at least kPathBuffer bytes. The first path's try is inlined into the
  // caller, where the short band's calls end.
  [[gnu::always_inline]] static Outcome follow(const Value &v, const Request &request, char *buf, int *decpt) {
    const Outcome outcome = run<first>(v, request, buf, decpt);
    if constexpr (sizeof...(rest) > 0) {
      if (outcome == Outcome::undecided) took(Path::undecided);
      if (outcome == Outcome::undecided || outcome == Outcome::declined) {
        return Route<rest...>::hand_on(v, request, buf, decpt);
      }
    }
    // A result too long to fit is asked again, and counted there.
    if (outcome != Outcome::too_long) took(first);
    return outcome;
  }

  // The rest of the route, out of line. It takes the value and the request as copies so
  // that the inlined first try keeps them in registers.
  [[gnu::noinline]] static Outcome hand_on(Value v, Request request, char *buf, int *decpt) {
    return follow(v, request, buf, decpt);
  }

  // A positive finite nonzero value's digits into buf. A buffer too short for the
  // paths' whole-word writes is rare: the exact paths take it, through a buffer of the
  // dispatch's own, so that no second copy of the short band's code is needed for it.
  [[gnu::always_inline]] static Outcome convert(const Value &v, const Request &request, char *buf, int *decpt) {
    if (request.room + 1 >= kPathBuffer) return follow(v, request, buf, decpt);
    return Route<Path::integer, Path::exact>::through_scratch(v, request, buf, decpt);
  }

  // The same with every try out of line: for the rare calls, and the tests' one-path entry.
  static Outcome convert_out_of_line(Value v, Request request, char *buf, int *decpt) {
    if (request.room + 1 >= kPathBuffer) return hand_on(v, request, buf, decpt);
    return through_scratch(v, request, buf, decpt);
  }

  [[gnu::noinline]] static Outcome through_scratch(Value v, Request request, char *buf, int *decpt) {
    char scratch[kPathBuffer];
    const Outcome outcome = hand_on(v, request, scratch, decpt);
    if (outcome == Outcome::done || outcome == Outcome::cut) std::memcpy(buf, scratch, std::strlen(scratch) + 1);
    return outcome;
  }
};

// The table's choice of route, made here alone.
enum class RouteName { scaled_first, wide_first, wider_first, integer_first };

[[gnu::always_inline]] inline RouteName route_of(const Value &v, const Request &request) {
  // ecvt by its digit count, fcvt by the place's reach d + ndigit, each against its form's limits.
  const bool is_ecvt = request.function == Function::ecvt;
  const long long length = is_ecvt ? request.ndigit : static_cast<long long>(estimated_log10(v)) + request.ndigit;
  if (length <= (is_ecvt ? kScaledMaxDigits : kScaledMaxReach)) return RouteName::scaled_first;
  if (integer_path_takes(v)) return RouteName::integer_first;
  if (length <= (is_ecvt ? kWideMaxDigits : kWideMaxReach)) return RouteName::wide_first;
  if (length <= (is_ecvt ? kWiderMaxDigits : kWiderMaxReach)) return RouteName::wider_first;
  return RouteName::integer_first;
}

// The chosen route, its first try inlined into the caller.
[[gnu::always_inline]] inline Outcome convert(const Value &v, const Request &request, char *buf, int *decpt) {
  switch (route_of(v, request)) {
    case RouteName::scaled_first: return ScaledFirst::convert(v, request, buf, decpt);
    case RouteName::wide_first: return WideFirst::convert(v, request, buf, decpt);
    case RouteName::wider_first: return WiderFirst::convert(v, request, buf, decpt);
    default: return IntegerFirst::convert(v, request, buf, decpt);
  }
}

// The same for the rare calls (no digits, more digits than fit, the too-long rule's
// second ask), out of line: the short band's paths, which only the inlined copy in each
// routine's common case holds, give way to the exact ones.
[[gnu::noinline]] Outcome convert_rare(Value v, Request request, char *buf, int *decpt) {
  switch (route_of(v, request)) {
    case RouteName::wide_first: return WideFirst::convert_out_of_line(v, request, buf, decpt);
    case RouteName::wider_first: return WiderFirst::convert_out_of_line(v, request, buf, decpt);
    default: return IntegerFirst::convert_out_of_line(v, request, buf, decpt);
  }
}

[[gnu::noinline]] int no_buffer(int *decpt) {
  took(Path::special);
  *decpt = 0;
  return -1;
}

// Infinity and NaN: "inf" or "nan", as much of it as fits.
[[gnu::noinline]] int non_finite(Value v, int *decpt, char *buf, std::size_t room) {
  took(Path::special);
  const std::size_t n = room < 3 ? room : 3;
  std::memcpy(buf, v.kind == Class::nan ? "nan" : "inf", n);
  buf[n] = '\0';
  *decpt = 0;
  return n == 3 ? 0 : -1;
}

// ecvt's digits: ndigit significant ones, or the first room of them when more do not fit.
[[gnu::noinline]] int significant(Value v, std::size_t wanted, int *decpt, char *buf, std::size_t room) {
  const std::size_t n = wanted < room ? wanted : room;
  const int status = wanted > room ? -1 : 0;
  if (v.kind == Class::zero) {
    took(Path::special);
    std::memset(buf, '0', n);
    buf[n] = '\0';
    *decpt = 1;
  } else {
    convert_rare(v, {Function::ecvt, static_cast<int>(n), room}, buf, decpt);
  }
  return status;
}

// Everything but the common case, out of line, from the value itself.
[[gnu::noinline]] int ecvt_rest(double value, int ndigit, int *decpt, char *buf, std::size_t len) {
  const Value v = decompose(value);
  if (buf == nullptr || len == 0) return no_buffer(decpt);
  if (v.kind == Class::infinite || v.kind == Class::nan) return non_finite(v, decpt, buf, len - 1);
  return significant(v, ndigit > 0 ? static_cast<std::size_t>(ndigit) : 0, decpt, buf, len - 1);
}

}  // namespace

int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  const Value v = decompose(value);
  *sign = v.sign;
  // The common case first: digits of a finite nonzero value that fit.
  if (v.kind == Class::finite && buf != nullptr && ndigit > 0 && static_cast<std::size_t>(ndigit) < len) {
    convert(v, {Function::ecvt, ndigit, len - 1}, buf, decpt);
    return 0;
  }
  return ecvt_rest(value, ndigit, decpt, buf, len);
}

int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  const Value v = decompose(value);
  *sign = v.sign;
  if (buf == nullptr || len == 0) return no_buffer(decpt);
  const Request request{Function::fcvt, ndigit, len - 1};
  Outcome outcome;
  if (v.kind == Class::finite) {
    outcome = convert(v, request, buf, decpt);
  } else if (v.kind == Class::zero) {
    took(Path::special);
    outcome = zero_form(request, buf, decpt);
  } else {
    return non_finite(v, decpt, buf, len - 1);
  }
  if (outcome == Outcome::done) return 0;
  // Too long: ask again by the rule (a path that answered cut has already written its
  // digits, and a zero result has become as many zeros as fit).
  if (outcome == Outcome::too_long) {
    significant(v, static_cast<std::size_t>(significant_instead(request).ndigit), decpt, buf, len - 1);
  }
  return -1;
}

#if defined(EFGCVT_PATH_ENTRY)
Outcome convert_with(Path path, Function function, double value, int ndigit, char *buf, std::size_t len, int *decpt) {
  const Value v = decompose(value);
  const std::size_t room = len - 1;
  int n = ndigit;
  if (function == Function::ecvt) n = n < 0 ? 0 : static_cast<std::size_t>(n) > room ? static_cast<int>(room) : n;
  const Request request{function, n, room};
  switch (path) {
    case Path::scaled: return Route<Path::scaled>::convert_out_of_line(v, request, buf, decpt);
    case Path::wide: return Route<Path::wide>::convert_out_of_line(v, request, buf, decpt);
    case Path::wider: return Route<Path::wider>::convert_out_of_line(v, request, buf, decpt);
    case Path::integer: return Route<Path::integer>::convert_out_of_line(v, request, buf, decpt);
    default: return Route<Path::exact>::convert_out_of_line(v, request, buf, decpt);
  }
}

#endif

}  // namespace efgcvt
