// SPDX-License-Identifier: MIT
// What every digit path shares once it has its digits: the request, the one rounding step, fcvt's forms.
#ifndef EFGCVT_ROUNDING_H
#define EFGCVT_ROUNDING_H

#include <cstddef>
#include <cstring>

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
  done,        // the result, its NUL and *decpt are written
  cut,         // fcvt's zero form did not fit: as many zeros as fit are written
  too_long,    // an fcvt result that does not fit: the dispatch asks again for room significant digits
  undecided,   // too close to a rounding boundary for this path's precision: ask an exact path
  declined,    // not a value or length that this path takes
};

// What follows the digits that a path keeps, as far as rounding cares.
enum class Tail : unsigned char { below_half, half, above_half };

// Half to even. (A digit's character has the digit's parity: '0' is 48.)
constexpr bool rounds_up(Tail tail, char last_digit) {
  return tail == Tail::above_half || (tail == Tail::half && (last_digit & 1) != 0);
}

// The count digits of the value at buf, whose radix position is decpt (its first digit
// stands for 10^(decpt - 1)), are cut where the request rounds; tail says what followed
// them. Rounds them, half to even, and writes the result: for ecvt the count digits, for
// fcvt the digits and zeros down to the radix character, or the zero form. A carry out of
// the first digit makes it "1" followed by zeros and moves decpt one place right; ecvt
// keeps its count, fcvt gains a digit, since its last place is fixed. The path has
// checked that the digits fit in room (count + zeros_after); the carry may still make
// them one too many, which finish reports as too_long.
inline Outcome finish(const Request &request, char *buf, std::size_t count, Tail tail, int decpt, int *decpt_out);

// The zeros that fcvt writes after its digits, down to the radix character.
constexpr std::size_t zeros_after(const Request &request) {
  return request.function == Function::fcvt && request.ndigit < 0
             ? static_cast<std::size_t>(-static_cast<long long>(request.ndigit))
             : 0;
}

// fcvt's digits of a value at radix position decpt: those through the place that
// ndigit names, or none when that place lies above the first digit.
constexpr long long fcvt_kept(int decpt, int ndigit) {
  return static_cast<long long>(decpt) + ndigit;
}

// The rare ends of finish, out of line: a carry through a 9, no digits at all.
Outcome finish_carry_or_empty(const Request &request, char *buf, std::size_t count, Tail tail, int decpt,
                              int *decpt_out);

inline Outcome finish(const Request &request, char *buf, std::size_t count, Tail tail, int decpt, int *decpt_out) {
  if (count > 0) {
    char &last = buf[count - 1];
    const bool up = rounds_up(tail, last);
    if (!up || last != '9') {
      last = static_cast<char>(last + (up ? 1 : 0));
      const std::size_t zeros = zeros_after(request);
      if (zeros != 0) std::memset(buf + count, '0', zeros);
      buf[count + zeros] = '\0';
      *decpt_out = decpt;
      return Outcome::done;
    }
  }
  return finish_carry_or_empty(request, buf, count, tail, decpt, decpt_out);
}

// For the paths that read a value's digits in order, the integer and the exact path: the
// count that the request keeps, read from the expansion (decpt(), and take(buf, count),
// which writes count digits and tells what follows them), then finished.
template <class Expansion>
Outcome take_and_finish(Expansion &expansion, const Request &request, char *buf, int *decpt) {
  const int point = expansion.decpt();
  auto count = static_cast<std::size_t>(request.ndigit);
  if (request.function == Function::fcvt) {
    const long long kept = fcvt_kept(point, request.ndigit);
    if (kept < 0) return finish(request, buf, 0, Tail::below_half, point, decpt);  // below a tenth of the place
    // (With no digits kept, finish knows whether "1" and its zeros fit, or the zero form.)
    if (kept > 0 && static_cast<unsigned long long>(kept) + zeros_after(request) > request.room) {
      return Outcome::too_long;
    }
    count = static_cast<std::size_t>(kept);
  }
  const Tail tail = expansion.take(buf, count);
  return finish(request, buf, count, tail, point, decpt);
}

}  // namespace efgcvt

#endif  // EFGCVT_ROUNDING_H
