// SPDX-License-Identifier: MIT
// The rare ends of the rounding step: fcvt's zeros, a carry through nines, results with no digits, fcvt's zero form.
#include "rounding.h"

namespace efgcvt {

[[gnu::noinline]] void write_zeros(char *out, std::size_t count) {
  constexpr char kZeros[16] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  if (count >= 32) {
    std::memset(out, '0', count);  // a call: the buffer is the caller's, of a size unknown here
  } else if (count >= 16) {
    std::memcpy(out, kZeros, 16);
    std::memcpy(out + count - 16, kZeros, 16);
  } else if (count >= 8) {
    std::memcpy(out, kZeros, 8);
    std::memcpy(out + count - 8, kZeros, 8);
  } else if (count >= 4) {
    std::memcpy(out, kZeros, 4);
    std::memcpy(out + count - 4, kZeros, 4);
  } else if (count >= 2) {
    std::memcpy(out, kZeros, 2);
    std::memcpy(out + count - 2, kZeros, 2);
  } else if (count == 1) {
    *out = '0';
  }
}

Outcome finish_kept(Request request, std::uint64_t kept, int count, Tail tail, int decpt, char *buf, int *decpt_out) {
  if (count > 0) {  // (with none, finish makes "1" or the zero form, and tests their fit itself)
    if (result_too_long(request, count)) return Outcome::too_long;
    write_digits_apart(kept, count, buf);
  }
  return finish(request, buf, static_cast<std::size_t>(count), tail, decpt, decpt_out);
}

Outcome zero_form_apart(Request request, char *buf, int *decpt_out) {
  const std::size_t size = zero_form_size(request);
  if (request.room == 0) return Outcome::too_long;  // not even one zero: the too-long rule decides
  const std::size_t written = size < request.room ? size : request.room;
  write_zeros(buf, written);
  buf[written] = '\0';
  *decpt_out = 1;
  return size > request.room ? Outcome::cut : Outcome::done;
}

Outcome finish_carry_or_empty(Request request, char *buf, std::size_t count, Tail tail, int decpt, int *decpt_out) {
  const bool fixed_place = request.function == Function::fcvt;
  if (count == 0) {
    if (!fixed_place) {  // ecvt of no digits: "", with the radix position of the value itself
      buf[0] = '\0';
      *decpt_out = decpt;
      return Outcome::done;
    }
    if (rounds_up(tail, 0) == 0) return zero_form(request, buf, decpt_out);
    // The value rounds up to the place above its first digit: "1" there.
  } else {  // rounding up through a last digit 9
    std::size_t i = count;
    while (i > 0 && buf[i - 1] == '9') buf[--i] = '0';
    if (i > 0) {
      ++buf[i - 1];
      return complete(request, buf, count, decpt, decpt_out);
    }
    if (!fixed_place) {  // 9.995 to 3 digits: "100", one place further right
      buf[0] = '1';
      buf[count] = '\0';
      *decpt_out = decpt + 1;
      return Outcome::done;
    }
  }
  // fcvt's carry: a new first digit "1", then zeros down to the same last place.
  const std::size_t zeros = zeros_after(request);
  if (count + 1 + zeros > request.room) return Outcome::too_long;
  buf[count] = '0';
  buf[0] = '1';
  write_zeros(buf + count + 1, zeros);
  buf[count + 1 + zeros] = '\0';
  *decpt_out = decpt + 1;
  return Outcome::done;
}

}  // namespace efgcvt
