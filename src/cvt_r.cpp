// SPDX-License-Identifier: MIT
// ecvt_r and fcvt_r: the special values, and the dispatch table that sends each call down its digit paths.
#include "cvt_r.h"

#include <cstring>

#include "paths.h"
#include "value.h"
#include "wide_digits.h"

namespace efgcvt {

#if defined(EFGCVT_COUNT_PATHS)
unsigned long long path_counts[static_cast<int>(Path::count)];
#endif

namespace {

// The short paths out of line, settling a near-tie rather than handing it on: for a call whose
// inline try handed it on, or into a short buffer.
[[gnu::noinline]] Outcome settled_short(Value v, Request request, char *buf, int *decpt) {
  took(Path::scaled);
  return scaled::scaled_settled(v, request, buf, decpt);
}

// The integer rule: past the head path's lengths the integer path takes m * 2^q with
// -60 <= q <= 11, exact and as fast as any other there.
bool integer_rule(Value v, bool past_head) {
  return past_head && integer_path_takes(v);
}

// The dispatch: kForms' row for the call's length, but for three rules of the value: fcvt's
// results of 20 digits at the head path's reach go to the 192-bit form; the integer rule; and
// past the 192-bit form's lengths the exact path takes a value whose expansion is short.
Path route_of(Value v, Request request) {
  const bool is_ecvt = request.function == Function::ecvt;
  const long long length = length_of(v, request);
  const Path path = form_for(is_ecvt, length);
  if (path == Path::one_word) return Path::scaled;  // the inline try's, settled here
  if (path == Path::head && !is_ecvt && !head_takes_fcvt(scaled::exact_log10(v), request.ndigit)) return Path::wide;
  if (path <= Path::head) return path;  // for ecvt whatever the value, as ecvt_head takes it
  if (integer_rule(v, path > Path::head)) return Path::integer;
  // Past the 192-bit form's lengths here: a length of an int, and no 64-bit division.
  if (path == Path::widest && exact_costs_less(v, static_cast<int>(length))) return Path::exact;
  return path;
}

// One path, by name, into a buffer with room for its whole-word writes. Each path answers, or
// hands the call to the exact path itself (hand_to_exact).
inline Outcome run(Path path, Value v, Request request, char *buf, int *decpt) {
  switch (path) {
#if defined(EFGCVT_PATH_ENTRY)
    case Path::one_word: return one_word_digits(v, request, buf, decpt);  // no route's: the inline try alone
#endif
    case Path::scaled: return settled_short(v, request, buf, decpt);
    case Path::head: return head_digits(v, request, buf, decpt);
    case Path::wide: return wide_digits(v, request, buf, decpt);
    case Path::widest: return widest_digits(v, request, buf, decpt);
    case Path::integer: return integer_digits(v, request, buf, decpt);
    default: return exact_digits(v, request, buf, decpt);
  }
}

// The path that the dispatch chooses. One copy, which each caller jumps to.
[[gnu::noinline]] Outcome follow(Value v, Request request, char *buf, int *decpt) {
  return run(route_of(v, request), v, request, buf, decpt);
}

// The same for fcvt's calls past the short band's reach that its routine leaves for, which it knows
// to lie past the head path's reach or not: the integer rule first, before the dispatch's choice of
// a form, since it takes most calls of data in its range (whole numbers, measurements, prices).
Outcome follow_known(Value v, Request request, bool past_head, char *buf, int *decpt) {
  if (integer_rule(v, past_head)) return integer_digits(v, request, buf, decpt);
  return follow(v, request, buf, decpt);
}

// A call into a buffer too short for the paths' whole-word writes (rare): into one of the
// dispatch's own, whose result is then copied.
template <class Run>
Outcome through_scratch(char *buf, Run run) {
  char scratch[kPathBuffer];
  const Outcome outcome = run(scratch);
  if (outcome == Outcome::done || outcome == Outcome::cut) std::memcpy(buf, scratch, std::strlen(scratch) + 1);
  return outcome;
}

[[gnu::noinline]] Outcome follow_into_scratch(Value v, Request request, char *buf, int *decpt) {
  return through_scratch(buf, [&](char *out) { return follow(v, request, out, decpt); });
}

// Every call but the inline short band's.
[[gnu::noinline]] Outcome convert(Value v, Request request, char *buf, int *decpt) {
  if (request.room + 1 < kPathBuffer) return follow_into_scratch(v, request, buf, decpt);
  return follow(v, request, buf, decpt);
}

// The inline try of the short band, in each routine: the scaled path, as the one-word form where
// that serves, handing a near-tie on; counted as the dispatch counts.
[[gnu::always_inline]] inline Outcome scaled_try(const Value &v, const Request &request, char *buf, int *decpt) {
  const Outcome outcome = scaled_digits(v, request, buf, decpt);
  if (outcome == Outcome::done || outcome == Outcome::cut)
    took(one_word_serves(request) ? Path::one_word : Path::scaled);
  if (outcome == Outcome::undecided) took(Path::undecided);
  return outcome;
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
int significant(Value v, std::size_t wanted, int *decpt, char *buf, std::size_t room) {
  const std::size_t n = wanted < room ? wanted : room;
  const int status = wanted > room ? -1 : 0;
  if (v.kind == Class::zero) {
    took(Path::special);
    write_zeros(buf, n);
    buf[n] = '\0';
    *decpt = 1;
  } else {
    convert(v, {Function::ecvt, static_cast<int>(n), room}, buf, decpt);
  }
  return status;
}

// fcvt's status for a path's outcome. Too long: asked again by the rule (a path that answered cut
// has already written its digits, and a zero result has become as many zeros as fit).
int fcvt_status(Value v, Request request, Outcome outcome, char *buf, int *decpt) {
  if (outcome == Outcome::done) return 0;
  if (outcome == Outcome::too_long) {
    (void)significant(v, static_cast<std::size_t>(significant_instead(request).ndigit), decpt, buf, request.room);
  }
  return -1;
}

// The routines out of line take the value as its bits, never as the double: on 32-bit x86 a
// double crosses a call on the stack, and compilers copy it through the x87 unit, whose load
// raises invalid for a signalling NaN and flags a subnormal as a denormal operand (a trap, where
// that exception is unmasked).

// Everything but the inline short band, out of line, from the value's bits.
int ecvt_rest(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
  const Value v = decompose(bits);
  *sign = v.sign;
  if (buf == nullptr || len == 0) return no_buffer(decpt);
  if (v.kind == Class::infinite || v.kind == Class::nan) return non_finite(v, decpt, buf, len - 1);
  return significant(v, ndigit > 0 ? static_cast<std::size_t>(ndigit) : 0, decpt, buf, len - 1);
}

int fcvt_rest(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
  const Value v = decompose(bits);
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
  return fcvt_status(v, request, outcome, buf, decpt);
}

// ecvt of more digits than the short band's, into a buffer that holds them and the paths'
// whole-word writes: straight to the dispatch, with none of the rest's other checks; or, for ecvt
// at the head path's lengths (kHead), which the dispatch sends to it whatever the value, straight
// to the head path.
static_assert(kHeadMaxDigits < kPathBuffer, "ecvt at the head's lengths fits any buffer that the routines take");
template <bool kHead>
int ecvt_straight(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
  const Value v = decompose(bits);
  if (v.kind != Class::finite) return ecvt_rest(ndigit, decpt, sign, bits, buf, len);
  *sign = v.sign;
  const Request request{Function::ecvt, ndigit, len - 1};
  if constexpr (kHead) {
    (void)head_digits(v, request, buf, decpt);  // done: the digits fit
  } else {
    (void)follow(v, request, buf, decpt);
  }
  return 0;
}

// fcvt of a finite value past the short band's reach, into a buffer with room for the paths'
// whole-word writes: straight to the dispatch, with the value as its two numbers.
int fcvt_long(std::uint64_t m, int q, int ndigit, int *decpt, char *buf, std::size_t len) {
  const Value v{m, q, 0, Class::finite};
  const Request request{Function::fcvt, ndigit, len - 1};
  const bool past_head = length_of(v, request) > kHeadMaxReach;
  return fcvt_status(v, request, follow_known(v, request, past_head, buf, decpt), buf, decpt);
}

// A near-tie that the inline try handed on, settled by the scaled path out of line: the value
// comes as its two numbers, which the try holds anyway.
int ecvt_settle(std::uint64_t m, int q, int ndigit, int *decpt, char *buf, std::size_t len) {
  (void)settled_short({m, q, 0, Class::finite}, {Function::ecvt, ndigit, len - 1}, buf, decpt);
  return 0;
}

int fcvt_settle(std::uint64_t m, int q, int ndigit, int *decpt, char *buf, std::size_t len) {
  const Value v{m, q, 0, Class::finite};
  const Request request{Function::fcvt, ndigit, len - 1};
  return fcvt_status(v, request, settled_short(v, request, buf, decpt), buf, decpt);
}

// The buffers whose addresses ecvt and fcvt return: 322 digits and the NUL.
constexpr std::size_t kResultSize = 323;
char ecvt_result_buffer[kResultSize];
char fcvt_result_buffer[kResultSize];

// How a routine's body ends: ecvt_r and fcvt_r return a status, ecvt and fcvt their buffer. Each
// leaves for a routine out of line as its last act, a jump, so that its common case keeps
// nothing for a call.
struct ReturnStatus {
  static int done(int status) {
    return status;
  }
  [[gnu::noinline]] static int ecvt(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
    return ecvt_rest(ndigit, decpt, sign, bits, buf, len);
  }
  [[gnu::noinline]] static int ecvt_long(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf,
                                         std::size_t len) {
    return ecvt_straight<false>(ndigit, decpt, sign, bits, buf, len);
  }
  [[gnu::noinline]] static int ecvt_head(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf,
                                         std::size_t len) {
    return ecvt_straight<true>(ndigit, decpt, sign, bits, buf, len);
  }
  [[gnu::noinline]] static int fcvt(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf, std::size_t len) {
    return fcvt_rest(ndigit, decpt, sign, bits, buf, len);
  }
  [[gnu::noinline]] static int ecvt_settle(std::uint64_t m, int q, int ndigit, int *decpt, char *buf, std::size_t len) {
    return efgcvt::ecvt_settle(m, q, ndigit, decpt, buf, len);
  }
  [[gnu::noinline]] static int fcvt_settle(std::uint64_t m, int q, int ndigit, int *decpt, char *buf, std::size_t len) {
    return efgcvt::fcvt_settle(m, q, ndigit, decpt, buf, len);
  }
  [[gnu::noinline]] static int fcvt_long(std::uint64_t m, int q, int ndigit, int *decpt, char *buf, std::size_t len) {
    return efgcvt::fcvt_long(m, q, ndigit, decpt, buf, len);
  }
};

// The same for the routines' own buffers, whose address the callee knows: four arguments, so
// that each jump passes on the ones it came with.
template <char *kBuffer>
struct ReturnBuffer {
  static char *done(int /*status*/) {
    return kBuffer;
  }
  [[gnu::noinline]] static char *ecvt(int ndigit, int *decpt, int *sign, std::uint64_t bits) {
    (void)ecvt_rest(ndigit, decpt, sign, bits, kBuffer, kResultSize);
    return kBuffer;
  }
  [[gnu::noinline]] static char *ecvt_long(int ndigit, int *decpt, int *sign, std::uint64_t bits) {
    (void)ecvt_straight<false>(ndigit, decpt, sign, bits, kBuffer, kResultSize);
    return kBuffer;
  }
  [[gnu::noinline]] static char *ecvt_head(int ndigit, int *decpt, int *sign, std::uint64_t bits) {
    (void)ecvt_straight<true>(ndigit, decpt, sign, bits, kBuffer, kResultSize);
    return kBuffer;
  }
  [[gnu::noinline]] static char *fcvt(int ndigit, int *decpt, int *sign, std::uint64_t bits) {
    (void)fcvt_rest(ndigit, decpt, sign, bits, kBuffer, kResultSize);
    return kBuffer;
  }
  [[gnu::noinline]] static char *ecvt_settle(std::uint64_t m, int q, int ndigit, int *decpt) {
    (void)efgcvt::ecvt_settle(m, q, ndigit, decpt, kBuffer, kResultSize);
    return kBuffer;
  }
  [[gnu::noinline]] static char *fcvt_settle(std::uint64_t m, int q, int ndigit, int *decpt) {
    (void)efgcvt::fcvt_settle(m, q, ndigit, decpt, kBuffer, kResultSize);
    return kBuffer;
  }
  [[gnu::noinline]] static char *fcvt_long(std::uint64_t m, int q, int ndigit, int *decpt) {
    (void)efgcvt::fcvt_long(m, q, ndigit, decpt, kBuffer, kResultSize);
    return kBuffer;
  }
};

// Each routine holds the short band's common case inline, the scaled path's try into a buffer
// with room for its whole-word writes, and leaves with anything else: ecvt at the head path's
// lengths for that path, a longer ecvt call for the dispatch, a near-tie for the scaled path out
// of line, the rest for the special values' checks.
template <class Exit, class... Buffer>
[[gnu::always_inline]] inline auto ecvt_into(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf,
                                             std::size_t len, Buffer... given) {
  if (len >= kPathBuffer && buf != nullptr && ndigit > 0) {
    if (ndigit <= kScaledMaxDigits) {
      const Value v = decompose(bits);
      *sign = v.sign;
      if (v.kind == Class::finite) {
        if (scaled_try(v, {Function::ecvt, ndigit, len - 1}, buf, decpt) == Outcome::done) return Exit::done(0);
        return Exit::ecvt_settle(v.m, v.q, ndigit, decpt, given...);
      }
    } else if (ndigit <= kHeadMaxDigits) {
      return Exit::ecvt_head(ndigit, decpt, sign, bits, given...);
    } else if (static_cast<std::size_t>(ndigit) < len) {
      return Exit::ecvt_long(ndigit, decpt, sign, bits, given...);
    }
  }
  return Exit::ecvt(ndigit, decpt, sign, bits, given...);
}

template <class Exit, class... Buffer>
[[gnu::always_inline]] inline auto fcvt_into(int ndigit, int *decpt, int *sign, std::uint64_t bits, char *buf,
                                             std::size_t len, Buffer... given) {
  if (len >= kPathBuffer && buf != nullptr) {
    // Filled in place: as decompose's result, a struct returned in two registers, clang carried q,
    // the sign and the class packed in one and took them apart at each use. (In ecvt's routine
    // the same made g++ save its registers before the tests of ndigit, so ecvt_into keeps
    // decompose.)
    Value v{};
    decompose_into(bits, v);
    *sign = v.sign;
    if (v.kind == Class::finite) {
      // The scaled path declines a place that reaches past its digits: that is known first. One
      // place further the head path's try takes results of 19 digits, inline.
      const long long reach = estimated_log10(v) + static_cast<long long>(ndigit);
      if (reach > kScaledMaxReach) {
        if (reach == kHeadMaxReach &&
            wide_form::head_fcvt_try(v, {Function::fcvt, ndigit, len - 1}, buf, decpt) == Outcome::done) {
          return Exit::done(0);
        }
        return Exit::fcvt_long(v.m, v.q, ndigit, decpt, given...);
      }
      const Outcome outcome = scaled_try(v, {Function::fcvt, ndigit, len - 1}, buf, decpt);
      if (outcome == Outcome::done) return Exit::done(0);
      if (outcome == Outcome::cut) return Exit::done(-1);
      if (outcome == Outcome::undecided) return Exit::fcvt_settle(v.m, v.q, ndigit, decpt, given...);
    }
  }
  return Exit::fcvt(ndigit, decpt, sign, bits, given...);
}

}  // namespace

int ecvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  return ecvt_into<ReturnStatus>(ndigit, decpt, sign, bits_of(value), buf, len, buf, len);
}

int fcvt_r(double value, int ndigit, int *decpt, int *sign, char *buf, std::size_t len) noexcept {
  return fcvt_into<ReturnStatus>(ndigit, decpt, sign, bits_of(value), buf, len, buf, len);
}

// The bodies again, each for the one buffer whose address and size the compiler knows: the
// checks of buf and len fold away, and the address takes no register.
char *ecvt_result(int ndigit, int *decpt, int *sign, std::uint64_t bits) noexcept {
  return ecvt_into<ReturnBuffer<ecvt_result_buffer>>(ndigit, decpt, sign, bits, ecvt_result_buffer, kResultSize);
}

char *fcvt_result(int ndigit, int *decpt, int *sign, std::uint64_t bits) noexcept {
  return fcvt_into<ReturnBuffer<fcvt_result_buffer>>(ndigit, decpt, sign, bits, fcvt_result_buffer, kResultSize);
}

#if defined(EFGCVT_PATH_ENTRY)
Outcome convert_with(Path path, Function function, double value, int ndigit, char *buf, std::size_t len, int *decpt) {
  const Value v = decompose(value);
  const std::size_t room = len - 1;
  int n = ndigit;
  if (function == Function::ecvt) n = n < 0 ? 0 : static_cast<std::size_t>(n) > room ? static_cast<int>(room) : n;
  const Request request{function, n, room};
  if (request.room + 1 < kPathBuffer) {
    return through_scratch(buf, [&](char *out) { return run(path, v, request, out, decpt); });
  }
  return run(path, v, request, buf, decpt);
}

#endif

}  // namespace efgcvt
