// SPDX-License-Identifier: MIT
// ecvt_r and fcvt_r: the special values, and the dispatch table that sends each call down its digit paths.
#include "cvt_r.h"

#include <cstring>

#include "integer_digits.h"
#include "near_half.h"
#include "paths.h"
#include "value.h"
#include "wide_digits.h"

namespace efgcvt {

#if defined(EFGCVT_COUNT_PATHS)
unsigned long long path_counts[static_cast<int>(Path::count)];
#endif

namespace {

// The dispatch. Each route lists the paths that a call tries in turn; one that declines
// the value or length hands the call on, and the exact path answers everything. A value
// near a rounding boundary each path settles itself (tail_near_half), but the inline tries
// and ecvt_head's, which hand it to the same path again out of line. d is the estimate of
// floor(log10(v)); "integer range" is m * 2^q with -60 <= q <= 11, where the integer path is
// exact and as fast as any other at these lengths (it cannot beat one multiplication in the
// short ones).
//
//   the call                                   route          paths, in turn          bound on Y - X
//   ecvt, 1 to 15 digits                       one-word       one-word, scaled,       one-word: 10^n 2^-63
//                                              first          integer, exact            (1 + 2^-62)
//   ecvt, 0 and 16 to 18 digits                scaled first   scaled, integer, exact  scaled: 2^-66
//   fcvt, d + ndigit <= 17 (up to 19 digits)   scaled first                           exact for 0 to 19
//                                                                                       places, -63 <= q <= -1
//   fcvt, d + ndigit = 18, 19 digits           head first     head, then as below     head: as ecvt's 19
//   ecvt, 19 to 38 digits                      head first     head, then as below     head: 10^n 2^-127
//                                                                                       to 31 digits,
//                                                                                       10^n 2^-191 on
//   ecvt, 19 to 52 digits, outside the         WideFirst      wide, exact             wide: 2^-18
//     integer range
//   fcvt, d + ndigit from 18 to 50 (19 to 52   WideFirst
//     digits), outside the integer range
//   ecvt, 53 to 91 digits, outside the         WiderFirst     wider, exact            wider: 2^-16
//     integer range
//   fcvt, d + ndigit from 51 to 89 (52 to 91   WiderFirst
//     digits), outside the integer range
//   ecvt, 92 to 187 digits, q outside the      WidestFirst    widest, exact           widest: 2^-15
//     range where the exact path costs less
//   fcvt, d + ndigit from 90 to 185 (91 to     WidestFirst
//     187 digits), the same
//   any other call                             IntegerFirst   integer, exact
//
// The scaled path's try is inlined into ecvt_r and fcvt_r, the common case, as the one-word form
// where that comes first; the rest of its route is IntegerFirst's, out of line, with every other
// route, and after the one-word form the scaled path's again, once, out of line. The head path's try is
// ecvt_head's, which hands on to the route of 19 to 52 digits, and for fcvt inlined beside
// the scaled path's, handing on to its call's route; ecvt of 51 to 110 digits tries its
// route's first form in ecvt_wider, which hands on to the same route.
template <Path... paths>
struct Route;

using WideFirst = Route<Path::wide, Path::exact>;
using WiderFirst = Route<Path::wider, Path::exact>;
using WidestFirst = Route<Path::widest, Path::exact>;
using IntegerFirst = Route<Path::integer, Path::exact>;

template <Path path>
[[gnu::always_inline]] inline Outcome run(const Value &v, const Request &request, char *buf, int *decpt) {
  if constexpr (path == Path::one_word) return one_word_digits(v, request, buf, decpt);
  if constexpr (path == Path::scaled) return scaled_digits(v, request, buf, decpt);
  if constexpr (path == Path::head) return head_digits(v, request, buf, decpt);
  if constexpr (path == Path::wide) return wide_digits(v, request, buf, decpt);
  if constexpr (path == Path::wider) return wider_digits(v, request, buf, decpt);
  if constexpr (path == Path::widest) return widest_digits(v, request, buf, decpt);
  if constexpr (path == Path::integer) return integer_digits(v, request, buf, decpt);
  if constexpr (path == Path::exact) return exact_digits(v, request, buf, decpt);
}

template <Path first, Path... rest>
struct Route<first, rest...> {
  // Into a buffer of at least kPathBuffer bytes: each try in turn, all in the caller.
  [[gnu::always_inline]] static Outcome follow(const Value &v, const Request &request, char *buf, int *decpt) {
    const Outcome outcome = run<first>(v, request, buf, decpt);
    if constexpr (sizeof...(rest) > 0) {
      if (outcome == Outcome::undecided) took(Path::undecided);
      if (outcome == Outcome::undecided || outcome == Outcome::declined) {
        return Route<rest...>::follow(v, request, buf, decpt);
      }
    }
    // A result too long to fit is asked again, and counted there.
    if (outcome != Outcome::too_long) took(first);
    return outcome;
  }
};

// A follow into buf, or, where buf is too short for the paths' whole-word writes (rare),
// into a buffer of the dispatch's own, whose result is then copied.
template <class Follow>
[[gnu::always_inline]] inline Outcome into(const Request &request, char *buf, Follow follow) {
  if (request.room + 1 >= kPathBuffer) return follow(buf);
  char scratch[kPathBuffer];
  const Outcome outcome = follow(scratch);
  if (outcome == Outcome::done || outcome == Outcome::cut) std::memcpy(buf, scratch, std::strlen(scratch) + 1);
  return outcome;
}

// The table's choice of route, made here alone.
enum class RouteName { scaled_first, wide_first, wider_first, widest_first, integer_first };

[[gnu::always_inline]] inline RouteName route_of(const Value &v, const Request &request) {
  // ecvt by its digit count, fcvt by the place's reach d + ndigit, each against its form's limits.
  const bool is_ecvt = request.function == Function::ecvt;
  const long long length = length_of(v, request);
  if (length <= (is_ecvt ? kScaledMaxDigits : kScaledMaxReach)) return RouteName::scaled_first;
  if (integer_path_takes(v)) return RouteName::integer_first;
  if (length <= (is_ecvt ? kWideMaxDigits : kWideMaxReach)) return RouteName::wide_first;
  if (length <= (is_ecvt ? kWiderMaxDigits : kWiderMaxReach)) return RouteName::wider_first;
  if (length <= (is_ecvt ? kWidestMaxDigits : kWidestMaxReach)) {
    // Past the wider form's lengths here: a length of an int, and no 64-bit division.
    return exact_costs_less(v, static_cast<int>(length)) ? RouteName::integer_first : RouteName::widest_first;
  }
  return RouteName::integer_first;
}

// The narrow form again, out of line, for a call whose inline try handed it on: ecvt of up to 15
// digits after the one-word form, and of 16 to 18 and fcvt's short results after the narrow form
// itself, whose near-tie is then settled rather than handed on; counted as the routes count. (As a
// route's first try, inline in each caller of follow_route, the library's text grew by 9 KB.)
[[gnu::noinline]] Outcome narrow_after_first_try(Value v, Request request, char *buf, int *decpt) {
  const Outcome outcome = scaled_digits<false>(v, request, buf, decpt);
  took(Path::scaled);  // never undecided: the form settles its near-ties
  return outcome;
}

// Every call but the short band's common case, in the routines' out-of-line rests: the
// scaled path, whose try only the common case holds, gives way to the exact ones. (Also the
// too-long rule's second ask, and a call with no digits or more than fit.) kMayBeShort: the
// caller may pass a call of the scaled path's lengths; ecvt's long rest never does, and its
// code stays as it was.
template <bool kMayBeShort>
[[gnu::always_inline]] inline Outcome follow_route(const Value &v, const Request &request, char *buf, int *decpt) {
  switch (route_of(v, request)) {
    case RouteName::wide_first: return WideFirst::follow(v, request, buf, decpt);
    case RouteName::wider_first: return WiderFirst::follow(v, request, buf, decpt);
    case RouteName::widest_first: return WidestFirst::follow(v, request, buf, decpt);
    case RouteName::scaled_first:
      if (kMayBeShort) {
        const Outcome outcome = narrow_after_first_try(v, request, buf, decpt);
        if (outcome != Outcome::undecided && outcome != Outcome::declined) return outcome;
      }
      [[fallthrough]];
    default: return IntegerFirst::follow(v, request, buf, decpt);
  }
}

// Out of line, for the rarest callers and for any call into a short buffer: one copy of the
// inline paths among them.
[[gnu::noinline]] Outcome convert_any(Value v, Request request, char *buf, int *decpt) {
  return into(request, buf, [&](char *out) { return follow_route<true>(v, request, out, decpt); });
}

// Inline, for the routines' rests that answer most calls of their lengths.
[[gnu::always_inline]] inline Outcome convert_rare(const Value &v, const Request &request, char *buf, int *decpt) {
  if (request.room + 1 < kPathBuffer) return convert_any(v, request, buf, decpt);
  return follow_route<true>(v, request, buf, decpt);
}

// The common case's one try, inlined into each routine: the scaled path, counted as the
// routes count it.
[[gnu::always_inline]] inline Outcome scaled_try(const Value &v, const Request &request, char *buf, int *decpt) {
  const Outcome outcome = scaled_digits<true>(v, request, buf, decpt);
  if (outcome == Outcome::done || outcome == Outcome::cut)
    took(one_word_serves(request) ? Path::one_word : Path::scaled);
  if (outcome == Outcome::undecided) took(Path::undecided);
  return outcome;
}

// fcvt's try of the head path one place past the scaled path's reach, inline beside it: whether
// it answered (done), counted as the routes count it.
[[gnu::always_inline]] inline bool head_try(const Value &v, const Request &request, char *buf, int *decpt) {
  const Outcome outcome = head_digits<true>(v, request, buf, decpt);
  if (outcome == Outcome::undecided) took(Path::undecided);
  if (outcome != Outcome::done) return false;
  took(Path::head);
  return true;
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
    convert_any(v, {Function::ecvt, static_cast<int>(n), room}, buf, decpt);
  }
  return status;
}

// The routines out of line take the value as its bits, never as the double: on 32-bit x86 a
// double crosses a call on the stack, and compilers copy it through the x87 unit, whose load
// raises invalid for a signalling NaN and flags a subnormal as a denormal operand (a trap, where
// that exception is unmasked). The bits come fourth, where ecvt_result and fcvt_result receive
// them, so that their bodies call out with their arguments where they came.

// Everything but the common case, out of line, from the value's bits.
[[gnu::noinline]] int ecvt_rest(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
  const Value v = decompose(bits);
  *sign = v.sign;
  if (buf == nullptr || len == 0) return no_buffer(decpt);
  if (v.kind == Class::infinite || v.kind == Class::nan) return non_finite(v, decpt, buf, len - 1);
  return significant(v, ndigit > 0 ? static_cast<std::size_t>(ndigit) : 0, decpt, buf, len - 1);
}

// ecvt of 1 to 18 digits into a buffer with room for the paths' whole-word writes, whose scaled try
// handed it on, a value near a tie: the narrow form, which settles it, with none of the general
// route's steps. The finite value comes as its two numbers, as to fcvt_long, so that the common
// case keeps nothing else of it for the call.
[[gnu::noinline]] int ecvt_handed_on(std::uint64_t m, int q, int ndigit, int *decpt, char *buf, std::size_t len) {
  (void)narrow_after_first_try({m, q, 0, Class::finite}, {Function::ecvt, ndigit, len - 1}, buf, decpt);
  return 0;
}

// ecvt of more digits than the scaled path gives, into a buffer with room for the paths'
// whole-word writes: the rest's common case, with none of its other checks. Its status is
// always 0, since its callers give it only ndigit < len, so it returns buf instead: ecvt's
// body then jumps here and returns what it returns.
[[gnu::noinline]] char *ecvt_long(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
  EFGCVT_HOLDS(buf != nullptr && len >= kPathBuffer && ndigit > kScaledMaxDigits &&
               static_cast<std::size_t>(ndigit) < len);
  const Value v = decompose(bits);
  *sign = v.sign;
  if (v.kind != Class::finite) {
    (void)ecvt_rest(ndigit, decpt, sign, bits, buf, len);
  } else {
    follow_route<false>(v, {Function::ecvt, ndigit, len - 1}, buf, decpt);
  }
  return buf;
}

// ecvt_head's try again, for a value that it handed on: the head path, which now settles a
// near-tie in place, or, for an X a hair below 10^19, the long rest.
[[gnu::noinline]] char *ecvt_head_again(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf,
                                        std::size_t len) {
  const Value v = decompose(bits);
  if (head_digits(v, {Function::ecvt, ndigit, len - 1}, buf, decpt) == Outcome::done) {
    took(Path::head);
    return buf;
  }
  took(Path::undecided);
  return ecvt_long(ndigit, decpt, sign, bits, buf, len);
}

// ecvt of 19 to 38 digits into such a buffer: the head path, or, for a value that it leaves
// undecided or that is not finite, ecvt_head_again and the long rest. A routine of its own, so
// that the head's code shares no registers or frame with the longer lengths' (inline in the long
// rest, it cost 40 and 41 digits 4 to 6%); and a try that hands a near-tie on, so that nothing of
// its common path is held for a call.
[[gnu::noinline]] char *ecvt_head(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
  EFGCVT_HOLDS(buf != nullptr && len >= kPathBuffer && ndigit > kScaledMaxDigits && ndigit <= kHeadMaxDigits);
  const Value v = decompose(bits);
  if (v.kind == Class::finite) {
    *sign = v.sign;
    if (head_digits<true>(v, {Function::ecvt, ndigit, len - 1}, buf, decpt) == Outcome::done) {
      took(Path::head);
      return buf;
    }
    took(Path::undecided);
    return ecvt_head_again(ndigit, decpt, sign, bits, buf, len);
  }
  return ecvt_long(ndigit, decpt, sign, bits, buf, len);
}

// ecvt of 51 to 110 digits into such a buffer: the 192-bit form to 52 digits, the 320-bit one to
// 91 and the 384-bit one beyond, each inline, for a finite value that its route gives it first
// (route_of's choice, written out for ecvt's length: through route_of itself, 10 to 14
// instructions more), or else the long rest, which it also hands an undecided value to. A routine of its own, as
// ecvt_head: through the long rest's route and its calls of the forms, with the value and the
// request in memory, 51 to 60 digits ran 8 to 11% slower, and 92 to 110 3 to 5%. (It starts at
// 51 digits, not 53: with the 192-bit form's last two lengths here the compiler's code for the
// 320-bit one ran 4 to 10% faster, and 53 digits took no step up from 52.)
constexpr int kWiderRoutineMinDigits = 51;
constexpr int kWiderRoutineMaxDigits = widest_max_digits(kWidestMinWords);
static_assert(kWiderRoutineMinDigits <= kWideMaxDigits && kWiderRoutineMinDigits > kHeadMaxDigits,
              "the routine starts among the 192-bit form's lengths");

[[gnu::noinline]] char *ecvt_wider(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
  EFGCVT_HOLDS(buf != nullptr && len >= kPathBuffer && ndigit >= kWiderRoutineMinDigits &&
               ndigit <= kWiderRoutineMaxDigits && static_cast<std::size_t>(ndigit) < len);
  const Value v = decompose(bits);
  if (v.kind == Class::finite && !integer_path_takes(v) &&
      (ndigit <= kWiderMaxDigits || !exact_costs_less(v, ndigit))) {
    *sign = v.sign;
    const Request request{Function::ecvt, ndigit, len - 1};
    const Path path = ndigit <= kWideMaxDigits ? Path::wide : ndigit <= kWiderMaxDigits ? Path::wider : Path::widest;
    const Outcome outcome = path == Path::wide ? wide_form::wide_form_digits<3>(v, request, buf, decpt)
                            : path == Path::wider
                                ? wide_form::wide_form_digits<5>(v, request, buf, decpt)
                                : wide_form::wide_form_digits<kWidestMinWords>(v, request, buf, decpt);
    if (outcome == Outcome::done) {
      took(path);
      return buf;
    }
    took(Path::undecided);
  }
  return ecvt_long(ndigit, decpt, sign, bits, buf, len);
}

// fcvt's status for a path's outcome. Too long: ask again by the rule (a path that answered
// cut has already written its digits, and a zero result has become as many zeros as fit).
int fcvt_status(const Value &v, const Request &request, Outcome outcome, char *buf, int *decpt) {
  if (outcome == Outcome::done) return 0;
  if (outcome == Outcome::too_long) {
    significant(v, static_cast<std::size_t>(significant_instead(request).ndigit), decpt, buf, request.room);
  }
  return -1;
}

[[gnu::noinline]] int fcvt_rest(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
  const Value v = decompose(bits);
  *sign = v.sign;
  if (buf == nullptr || len == 0) return no_buffer(decpt);
  const Request request{Function::fcvt, ndigit, len - 1};
  Outcome outcome;
  if (v.kind == Class::finite) {
    outcome = convert_any(v, request, buf, decpt);
  } else if (v.kind == Class::zero) {
    took(Path::special);
    outcome = zero_form(request, buf, decpt);
  } else {
    return non_finite(v, decpt, buf, len - 1);
  }
  return fcvt_status(v, request, outcome, buf, decpt);
}

// fcvt of a finite nonzero value m * 2^q past the scaled path's reach, or that its try
// handed on: the value comes as its two numbers, in registers (the paths never read its
// sign), and the call in six of them, so that the common case's routine jumps here.
[[gnu::noinline]] int fcvt_long(std::uint64_t m, int q, int ndigit, int *decpt, char *buf, std::size_t len) {
  const Value v{m, q, 0, Class::finite};
  const Request request{Function::fcvt, ndigit, len - 1};
  return fcvt_status(v, request, convert_rare(v, request, buf, decpt), buf, decpt);
}

// The same for a call whose scaled try found it too long, or undecided: a value near a tie,
// which the narrow form settles out of line, with none of the general route's steps.
[[gnu::noinline]] int fcvt_handed_on(std::uint64_t m, int q, Outcome tried, int ndigit, int *decpt, char *buf,
                                     std::size_t len) {
  const Value v{m, q, 0, Class::finite};
  const Request request{Function::fcvt, ndigit, len - 1};
  const Outcome outcome = tried == Outcome::too_long ? tried : narrow_after_first_try(v, request, buf, decpt);
  return fcvt_status(v, request, outcome, buf, decpt);
}

// The calls out of line below, named rather than given as function pointers: a call through
// a pointer, even a constant one, is checked by the undefined-behaviour sanitizer, and a C
// program that links the library cannot resolve that check.
enum class CallOut {
  ecvt_head,
  ecvt_wider,
  ecvt_long,
  ecvt_handed_on,
  ecvt_rest,
  fcvt_long,
  fcvt_handed_on,
  fcvt_rest
};

template <CallOut kTo, class... Args>
[[gnu::always_inline]] inline int call_out(Args... args) {
  if constexpr (kTo == CallOut::ecvt_head) return (void)ecvt_head(args...), 0;
  if constexpr (kTo == CallOut::ecvt_wider) return (void)ecvt_wider(args...), 0;
  if constexpr (kTo == CallOut::ecvt_long) return (void)ecvt_long(args...), 0;
  if constexpr (kTo == CallOut::ecvt_handed_on) return ecvt_handed_on(args...);
  if constexpr (kTo == CallOut::ecvt_rest) return ecvt_rest(args...);
  if constexpr (kTo == CallOut::fcvt_long) return fcvt_long(args...);
  if constexpr (kTo == CallOut::fcvt_handed_on) return fcvt_handed_on(args...);
  if constexpr (kTo == CallOut::fcvt_rest) return fcvt_rest(args...);
}

// How a routine's body returns, and how it leaves for a call out of line. ecvt_r and fcvt_r
// return the status, and their calls out are jumps that return it.
struct ReturnStatus {
  static constexpr int status(int value) {
    return value;
  }
  template <CallOut kTo, class... Args>
  [[gnu::always_inline]] static int leave(Args... args) {
    return call_out<kTo>(args...);
  }
};

// A call out that returns kBuffer after it: the bodies of ecvt and fcvt return their buffer,
// and leave through this so that every way out of them is still a return or a jump. (A body
// that returned the buffer itself after its calls out kept values across them, which cost its
// common case 2 to 3 instructions.)
template <char *kBuffer, CallOut kTo, class... Args>
[[gnu::noinline]] char *leave_for(Args... args) {
  (void)call_out<kTo>(args...);
  return kBuffer;
}

template <char *kBuffer>
struct ReturnBuffer {
  static constexpr char *status(int /*value*/) {
    return kBuffer;
  }
  template <CallOut kTo, class... Args>
  [[gnu::always_inline]] static char *leave(Args... args) {
    if constexpr (kTo == CallOut::ecvt_head) {
      return ecvt_head(args...);  // which, as ecvt_long, returns the buffer it is given
    } else if constexpr (kTo == CallOut::ecvt_wider) {
      return ecvt_wider(args...);  // and so does this
    } else if constexpr (kTo == CallOut::ecvt_long) {
      return ecvt_long(args...);  // which returns the buffer it is given
    } else {
      return leave_for<kBuffer, kTo>(args...);
    }
  }
};

// Each routine's body holds its common case inline, the scaled path's try for the short band into a
// buffer with room for its whole-word writes, and calls out for anything else, starting again
// from the value's bits: so the common case keeps nothing of the value or the request in memory for
// the calls of other paths, and a longer call is one jump from the start (ecvt's to
// ecvt_long, the rest to the routine's rest). A try that hands on is rare, and passes the value's
// two numbers, which the try holds anyway: its bits, kept for it in a register through the try,
// would cost ecvt's common case a saved register.
template <class Exit>
[[gnu::always_inline]] inline auto ecvt_into(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf,
                                             std::size_t len) {
  if (ndigit > 0 && ndigit <= kScaledMaxDigits && len >= kPathBuffer && buf != nullptr) {
    const Value v = decompose(bits);
    *sign = v.sign;
    if (v.kind == Class::finite) {
      if (scaled_try(v, {Function::ecvt, ndigit, len - 1}, buf, decpt) == Outcome::done) return Exit::status(0);
      return Exit::template leave<CallOut::ecvt_handed_on>(v.m, v.q, ndigit, decpt, buf, len);
    }
  } else if (ndigit > kScaledMaxDigits && static_cast<std::size_t>(ndigit) < len && len >= kPathBuffer &&
             buf != nullptr) {
    if (ndigit <= kHeadMaxDigits) {
      return Exit::template leave<CallOut::ecvt_head>(ndigit, decpt, sign, bits, buf, len);
    }
    if (ndigit >= kWiderRoutineMinDigits && ndigit <= kWiderRoutineMaxDigits) {
      return Exit::template leave<CallOut::ecvt_wider>(ndigit, decpt, sign, bits, buf, len);
    }
    return Exit::template leave<CallOut::ecvt_long>(ndigit, decpt, sign, bits, buf, len);
  }
  return Exit::template leave<CallOut::ecvt_rest>(ndigit, decpt, sign, bits, buf, len);
}

template <class Exit>
[[gnu::always_inline]] inline auto fcvt_into(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf,
                                             std::size_t len) {
  if (len >= kPathBuffer && buf != nullptr) {
    const Value v = decompose(bits);
    *sign = v.sign;
    if (v.kind == Class::finite) {
      // The scaled path declines a place that reaches past its digits: that is known first.
      // One place further the head path takes the results of 19 digits, inline (as a call out
      // of line, fcvt of 18 places near 1 ran 10% slower, 1.44 times as long as of 17).
      const long long reach = estimated_log10(v) + static_cast<long long>(ndigit);
      if (reach > kScaledMaxReach) {
        if (reach == kScaledMaxReach + 1 && head_try(v, {Function::fcvt, ndigit, len - 1}, buf, decpt)) {
          return Exit::status(0);
        }
        return Exit::template leave<CallOut::fcvt_long>(v.m, v.q, ndigit, decpt, buf, len);
      }
      const Outcome outcome = scaled_try(v, {Function::fcvt, ndigit, len - 1}, buf, decpt);
      if (outcome == Outcome::done) return Exit::status(0);
      if (outcome == Outcome::cut) return Exit::status(-1);
      return Exit::template leave<CallOut::fcvt_handed_on>(v.m, v.q, outcome, ndigit, decpt, buf, len);
    }
  }
  return Exit::template leave<CallOut::fcvt_rest>(ndigit, decpt, sign, bits, buf, len);
}

// The buffers whose addresses ecvt and fcvt return: 322 digits and the NUL.
constexpr std::size_t kResultSize = 323;
char ecvt_result_buffer[kResultSize];
char fcvt_result_buffer[kResultSize];

}  // namespace

int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  return ecvt_into<ReturnStatus>(ndigit, decpt, sign, bits_of(value), buf, len);
}

int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  return fcvt_into<ReturnStatus>(ndigit, decpt, sign, bits_of(value), buf, len);
}

// The bodies again, each for the one buffer whose address and size the compiler knows: the
// checks of buf and len fold away, and the address takes no register. Each starts a 64-byte
// line: starting wherever the code before it ended, ecvt ran 1 to 4% faster or slower with that
// start's place in its line, though its own code was the same byte for byte; so every build of
// the library lays them out alike, as the benchmarks measure them.
[[gnu::aligned(64)]] char *ecvt_result(int ndigit, int *decpt, int *sign, std::uint64_t bits) noexcept {
  return ecvt_into<ReturnBuffer<ecvt_result_buffer>>(ndigit, decpt, sign, bits, ecvt_result_buffer, kResultSize);
}

[[gnu::aligned(64)]] char *fcvt_result(int ndigit, int *decpt, int *sign, std::uint64_t bits) noexcept {
  return fcvt_into<ReturnBuffer<fcvt_result_buffer>>(ndigit, decpt, sign, bits, fcvt_result_buffer, kResultSize);
}

#if defined(EFGCVT_PATH_ENTRY)
Outcome convert_with(Path path, Function function, double value, int ndigit, char *buf, std::size_t len, int *decpt) {
  const Value v = decompose(value);
  const std::size_t room = len - 1;
  int n = ndigit;
  if (function == Function::ecvt) n = n < 0 ? 0 : static_cast<std::size_t>(n) > room ? static_cast<int>(room) : n;
  const Request request{function, n, room};
  return into(request, buf, [&](char *out) {
    switch (path) {
      case Path::one_word: return Route<Path::one_word>::follow(v, request, out, decpt);
      case Path::scaled: return Route<Path::scaled>::follow(v, request, out, decpt);
      case Path::head: return Route<Path::head>::follow(v, request, out, decpt);
      case Path::wide: return Route<Path::wide>::follow(v, request, out, decpt);
      case Path::wider: return Route<Path::wider>::follow(v, request, out, decpt);
      case Path::widest: return Route<Path::widest>::follow(v, request, out, decpt);
      case Path::integer: return Route<Path::integer>::follow(v, request, out, decpt);
      default: return Route<Path::exact>::follow(v, request, out, decpt);
    }
  });
}

#endif

}  // namespace efgcvt
