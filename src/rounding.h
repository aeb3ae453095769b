// SPDX-License-Identifier: MIT
// What every digit path shares once it has its digits: the request, the one rounding step, fcvt's forms.
#ifndef EFGCVT_ROUNDING_H
#define EFGCVT_ROUNDING_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "digit_writer.h"
#include "logarithms.h"

namespace efgcvt {

enum class Function : unsigned char { ecvt, fcvt };

// One call as the paths see it. ecvt: ndigit significant digits, 0 <= ndigit <= room
// (the dispatch has already cut a longer request to room). fcvt: the digits through
// ndigit places after the radix character, any ndigit.
struct Request {
  Function function;
  int ndigit;
  std::size_t room;  // characters that fit in the buffer before its NUL
};

enum class Outcome : unsigned char {
  done,       // the result, its NUL and *decpt are written
  cut,        // an fcvt result did not fit, and what the too-long rule gives is written
  too_long,   // an fcvt result that does not fit: the dispatch asks again, by the too-long rule
  undecided,  // too close to a rounding boundary for this path's precision: ask an exact path
  declined,   // not a value or length that this path takes
};

// What follows the digits that a path keeps, as far as rounding cares. The values make
// rounding a sum: a tail rounds up when it and the last digit's parity reach 2.
enum class Tail : unsigned char { below_half = 0, half = 1, above_half = 2 };

// Half to even: 1 to round up, else 0. Arithmetic rather than a comparison, so that no
// compiler makes a branch of it: which way a digit rounds is as good as random. (A digit's
// character has the digit's parity: '0' is 48.)
constexpr unsigned rounds_up(Tail tail, std::uint64_t last_digit) {
  return (static_cast<unsigned>(tail) + static_cast<unsigned>(last_digit & 1)) >> 1;
}

// What follows kept digits whose rest is rest, against half of their last unit, half: tied,
// or the side, as the sum of two comparisons, which the compilers make flag reads and a
// conditional move, not a branch (which side is as good as random): three instructions fewer
// than from the signs of the two differences.
constexpr Tail tail_against(std::uint64_t rest, std::uint64_t half) {
  return static_cast<Tail>((rest > half ? 1 : 0) + (rest >= half ? 1 : 0));
}

// The same for an exact rest held over 2^64, whose half is 2^63, any rest at all.
constexpr Tail exact_tail(std::uint64_t fraction) {
  return static_cast<Tail>((fraction >> 63) * 2 - (fraction == std::uint64_t{1} << 63 ? 1 : 0));
}

// In one arm of a branch whose condition is rare or well predicted: an empty volatile asm over
// x, so that the compilers keep the branch rather than make it a conditional move, whose result
// would wait for the condition.
template <class T>
[[gnu::always_inline]] inline void keep_as_branch(T &x) {
  __asm__ volatile("" : "+r"(x));
}

// whole / 10^drop rounded half to even, for whole of more than drop digits (1 <= drop <= 19):
// whole - half a unit neither wraps nor overflows, and its quotient is one below the rounded
// one but at an exact tie, where it is the tie's lower side and rounds_up decides. The tie's
// test is a branch, rare and predicted, that the digits do not wait for (kept as one), where a
// tail from the rest of whole / 10^drop would wait for a product more.
[[gnu::always_inline]] inline std::uint64_t rounded_by_pow10(std::uint64_t whole, int drop) {
  const std::uint64_t unit = kPow10u64[drop];
  const std::uint64_t lowered = whole - kPowerOfTenDivisors.half[drop];
  const std::uint64_t below = divide_by_pow10(lowered, drop);
  std::uint64_t kept = below + 1;
  if (below * unit == lowered) {
    keep_as_branch(kept);
    kept = below + rounds_up(Tail::half, below);
  }
  return kept;
}

// The rounding step, in two forms that differ only in how the digits are held.
//
// finish: the count digits of the value at buf, whose radix position is decpt (its first
// digit stands for 10^(decpt - 1)), are cut where the request rounds; tail says what
// followed them. Rounds them, half to even, and writes the result: for ecvt the count
// digits, for fcvt the digits and zeros down to the radix character, or the zero form.
// A carry out of the first digit makes it "1" followed by zeros and moves decpt one place
// right; ecvt keeps its count, fcvt gains a digit, since its last place is fixed. The
// path has checked that the digits fit in room (count + zeros_after); the carry may still
// make them one too many, which finish reports as too_long.
//
// finish_number: the same for digits held as a number below 10^19, kept, which a path
// writes only once rounded: rounding is an addition, and the carry is kept + 1 reaching
// the next power of ten. Where digits vary in their last places, as fcvt's of decimal
// values do (…4999 or …5000 at random), this costs no branch that a carry could mislead.
// (Both are defined below, after the pieces they use.)

// fcvt's too-long rule: a result that does not fit in the buffer becomes the value rounded
// instead to as many significant digits as fit, as ecvt gives them, and the call fails.
// This is the request for them.
constexpr Request significant_instead(const Request &request) {
  return {Function::ecvt, static_cast<int>(request.room), request.room};
}

// fcvt's zero form: "0" and a zero for each place, decpt 1; where that does not fit, as
// many zeros as do (cut), which is zero rounded at the finest place that fits.
constexpr std::size_t zero_form_size(const Request &request) {
  return request.ndigit > 0 ? 1 + static_cast<std::size_t>(request.ndigit) : 1;
}
Outcome zero_form_apart(Request request, char *buf, int *decpt_out);

// Up to eight characters, as most are (fcvt of a value far below its place), are one word of
// zeros stored whole, inline, with no call.
[[gnu::always_inline]] inline Outcome zero_form(const Request &request, char *buf, int *decpt_out) {
  if (request.ndigit >= 8 || request.room < 8) return zero_form_apart(request, buf, decpt_out);
  constexpr std::uint64_t kZeros = 0x3030303030303030ULL;
  std::memcpy(buf, &kZeros, sizeof kZeros);
  buf[zero_form_size(request)] = '\0';
  *decpt_out = 1;
  return Outcome::done;
}

// The zeros that fcvt writes after its digits, down to the radix character.
constexpr std::size_t zeros_after(const Request &request) {
  return request.function == Function::fcvt && request.ndigit < 0
             ? static_cast<std::size_t>(-static_cast<long long>(request.ndigit))
             : 0;
}

// Whether count digits, and fcvt's zeros after them, overflow the buffer: the one test of fit.
constexpr bool result_too_long(const Request &request, long long count) {
  return static_cast<unsigned long long>(count) + zeros_after(request) > request.room;
}

// fcvt's digits of a value at radix position decpt: those through the place that
// ndigit names, or none when that place lies above the first digit.
constexpr long long fcvt_kept(int decpt, int ndigit) {
  return static_cast<long long>(decpt) + ndigit;
}

// count zeros at out: up to 31 as two overlapping stores of 16, 8, 4 or 2 of them, or one,
// that end where the zeros end, so that nothing is written past them; more by a call of memset.
// No loop and no memset of a size that the compiler knows, either of which a compiler may make a
// string instruction, whose start-up takes longer than the conversion (for 175 zeros, 11 ns
// against memset's 2, AMD EPYC). Out of line, so that the routines' common case, which writes no
// zeros, keeps its code as short.
void write_zeros(char *out, std::size_t count);

// The end of every written result: fcvt's zeros after the count digits, the NUL, decpt.
[[gnu::always_inline]] inline Outcome complete(const Request &request, char *buf, std::size_t count, int decpt,
                                               int *decpt_out) {
  const std::size_t zeros = zeros_after(request);
  if (zeros != 0) write_zeros(buf + count, zeros);
  buf[count + zeros] = '\0';
  *decpt_out = decpt;
  return Outcome::done;
}

// The rare ends of finish, out of line: a carry through a 9, no digits at all.
Outcome finish_carry_or_empty(Request request, char *buf, std::size_t count, Tail tail, int decpt, int *decpt_out);

[[gnu::always_inline]] inline Outcome finish(const Request &request, char *buf, std::size_t count, Tail tail, int decpt,
                                             int *decpt_out) {
  if (count > 0) {
    char &last = buf[count - 1];
    const unsigned up = rounds_up(tail, static_cast<unsigned char>(last));
    // One branch, and a predictable one: a rounding up that carries past a 9 is rare.
    if ((up & (last == '9' ? 1U : 0U)) == 0) {
      last = static_cast<char>(last + static_cast<char>(up));
      return complete(request, buf, count, decpt, decpt_out);
    }
  }
  return finish_carry_or_empty(request, buf, count, tail, decpt, decpt_out);
}

// ecvt: kept holds request.ndigit digits and decpt is its radix position. fcvt: kept
// holds the digits through the place, without leading zeros, any count up to 19.
[[gnu::always_inline]] inline Outcome finish_number(const Request &request, std::uint64_t kept, Tail tail, int decpt,
                                                    char *buf, int *decpt_out) {
  std::uint64_t r = kept + rounds_up(tail, kept);
  if (request.function == Function::ecvt) {
    const int n = request.ndigit;
    if (n > 0) {
      if (r == kPow10u64[n]) {  // 9.995 to 3 digits: "100", one place further right
        r = kPow10u64[n - 1];
        ++decpt;
      }
      write_count_with_room(r, n, buf);
    }
    buf[n] = '\0';
    *decpt_out = decpt;
    return Outcome::done;
  }
  if (r == 0) return zero_form(request, buf, decpt_out);
  // A carry shows as one digit more, at the same last place.
  const int count = write_significant(r, buf);
  const std::size_t zeros = zeros_after(request);
  if (static_cast<std::size_t>(count) + zeros > request.room) return Outcome::too_long;
  return complete(request, buf, static_cast<std::size_t>(count), count - request.ndigit, decpt_out);
}

// finish_number for fcvt's kept that holds count digits, 1 <= count <= 19, a count known
// before kept is, so that the writer is chosen early. The carry, one digit more, is
// finish_number's.
[[gnu::always_inline]] inline Outcome finish_count(const Request &request, std::uint64_t kept, Tail tail, int count,
                                                   char *buf, int *decpt_out) {
  const std::uint64_t r = kept + rounds_up(tail, kept);
  if (r == kPow10u64[count]) return finish_number(request, kept, tail, 0, buf, decpt_out);
  const std::size_t zeros = zeros_after(request);
  if (static_cast<std::size_t>(count) + zeros > request.room) return Outcome::too_long;
  write_varying_count_with_room(r, count, buf);
  return complete(request, buf, static_cast<std::size_t>(count), count - request.ndigit, decpt_out);
}

// finish for digits held as a number, kept < 10^count (0 <= count <= 20), for the paths out of
// line: one copy of the writer and of finish, which rounds them as it rounds any digits, after
// the test that they fit.
Outcome finish_kept(Request request, std::uint64_t kept, int count, Tail tail, int decpt, char *buf, int *decpt_out);

// For the paths that read a value's digits in order, the integer and the exact path: the
// count that the request keeps, read from the expansion (decpt(), and take(buf, count),
// which writes count digits and tells what follows them), then finished.
template <class Expansion>
Outcome take_and_finish(Expansion &expansion, const Request &request, char *buf, int *decpt) {
  const int point = expansion.decpt();
  auto count = static_cast<std::size_t>(request.ndigit);
  if (request.function == Function::fcvt) {
    const long long kept = fcvt_kept(point, request.ndigit);
    if (kept < 0) return zero_form(request, buf, decpt);  // below a tenth of the place
    // (With no digits kept, finish knows whether "1" and its zeros fit, or the zero form.)
    if (kept > 0 && static_cast<unsigned long long>(kept) + zeros_after(request) > request.room) {
      // Too long: the rule's digits from this expansion, rather than from a second one.
      const Request instead = significant_instead(request);
      const auto n = static_cast<std::size_t>(instead.ndigit);
      const Tail tail = expansion.take(buf, n);
      finish(instead, buf, n, tail, point, decpt);
      return Outcome::cut;
    }
    count = static_cast<std::size_t>(kept);
  }
  const Tail tail = expansion.take(buf, count);
  return finish(request, buf, count, tail, point, decpt);
}

}  // namespace efgcvt

#endif  // EFGCVT_ROUNDING_H
