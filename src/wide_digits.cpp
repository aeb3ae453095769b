// SPDX-License-Identifier: MIT
// The head path and the wide scaled forms: 19 to 187 digits from one product of m by a power of 128 to 640 bits.
#include "wide_digits.h"

namespace efgcvt {

Outcome head_digits(Value v, Request request, char *buf, int *decpt) {
  took(Path::head);
  using wide_form::head_form;
  if (request.function == Function::fcvt) {
    // fcvt's results of 19 digits, the head alone: their X = v * 10^ndigit is v * 10^(18 - d),
    // ecvt's X at 19 digits, so the same form and band decide them.
    const int d = scaled::exact_log10(v);
    if (!head_takes_fcvt(d, request.ndigit)) return Outcome::declined;
    return head_form<2>(v, request, kHeadDigits, d, buf, decpt);
  }
  const int n = request.ndigit;
  if (n <= kScaledMaxDigits || n > kHeadMaxDigits) return Outcome::declined;
  const int d = scaled::exact_log10_by_branch(v);
  if (n <= kHeadNarrowMaxDigits) return head_form<2>(v, request, n, d, buf, decpt);
  return head_form<3>(v, request, n, d, buf, decpt);
}

Outcome wide_digits(Value v, Request request, char *buf, int *decpt) {
  took(Path::wide);
  return wide_form::wide_form_digits(v, request, buf, decpt);
}

namespace {

// The widest forms: w words, kWidestMinWords <= w <= kWidestMaxWords, each for the digit counts up
// to widest_max_digits(w), where 10^n < 2^(64 w - 18), from a power made of every 27th one
// (LongPower), within a factor 1 + 2^(3 - 64 w) of 10^k: Y_j - X_j < 2^(64 w - 18) * 2^(3 - 64 w) =
// 2^-15, 2^49 in the top word. A value lands in the band about once in 2^15 calls, which costs
// tail_near_half's product, no more. tools/near_ties.py finds, for every w, the values whose
// products land highest in it, and tests/band_check.sh halves it.
constexpr std::uint64_t kWidestMargin = narrowed(Band::widest, std::uint64_t{1} << 49);

// They cut their fraction as their digits come: a pass with L passes to go, its own included, has
// at most 19 L digits still to come from the fraction and multiplies only its top L + 1 words (all
// w of them while L + 1 >= w). The words cut off lower the fraction by less than 2^(-64 (L + 1)),
// and so X_j's scale by less than 10^(19 L) 2^(-64 (L + 1)) < 0.5421^L units of the last
// fraction's top word (10^19 / 2^64 < 0.5421). Over the passes that is less than the sum over
// L >= 1 of 0.5421^L < 1.19 units: the value that the passes carry lies in (Y_j - 1.19 units,
// Y_j]. Reading the top word alone lowers it by less than one unit more, so
//   top < 2^63 - kCutBand:  X_j <= Y_j < I + (top + 2.19) / 2^64 < I + 1/2, below half;
//   top >= 2^63 + margin:   above half, as without the cut (the cut only lowers what is read);
//   in between:             undecided.
// A tie loses nothing: X_j = I + 1/2 makes X a multiple of 2^(-j - 1), whose fraction's bits end
// j + 1 <= 19 L + 1 places below the point, above the cut, and each pass ends them 19 places
// higher; so ties still land on 2^63 exactly. tools/near_ties.py works out each digit count's own
// cut and every non-tie above half within it as the passes do.
constexpr std::uint64_t kCutBand = narrowed(Band::cut, 2);

// Y = v * 10^(18 - d) to 64 w bits, as head_and_fraction makes it for the shorter forms, with w
// known only at run time: the integer part returned, the fraction's w words at fraction.
std::uint64_t long_head_and_fraction(const Value &v, int d, int words, std::uint64_t *fraction) {
  LongPower c(kHeadDigits - 1 - d, words);
  const int point_in_product = -(v.q + c.exponent());
  EFGCVT_HOLDS(point_in_product >= 64 * words - 12 && point_in_product <= 64 * words - 7);
  const auto shift = static_cast<unsigned>(point_in_product + 64 - 64 * words);
  std::uint64_t below = 0;
  WordProducts product(v.m);
  for (int i = 0; i < words; ++i) {
    const std::uint64_t word = product.next(c.word(i));
    fraction[i] = (below >> shift) | (word << (64 - shift));
    below = word;
  }
  return (below >> shift) | (product.carry() << (64 - shift));
}

}  // namespace

// Each widest form's longest length, by its words less kWidestMinWords: a table, since the
// compilers do not all fold widest_max_digits at run time.
struct WidestMaxDigits {
  int digits[kWidestMaxWords - kWidestMinWords + 1];
};
constexpr WidestMaxDigits make_widest_max_digits() {
  WidestMaxDigits table{};
  for (int words = kWidestMinWords; words <= kWidestMaxWords; ++words) {
    table.digits[words - kWidestMinWords] = widest_max_digits(words);
  }
  return table;
}
constexpr WidestMaxDigits kWidestMaxDigitsOf = make_widest_max_digits();

int widest_words(long long length) {
  int words = kWidestMinWords;
  while (words < kWidestMaxWords && length > kWidestMaxDigitsOf.digits[words - kWidestMinWords]) ++words;
  return words;
}

Outcome widest_digits(Value v, Request request, char *buf, int *decpt) {
  took(Path::widest);
  const int d = scaled::exact_log10_by_branch(v);
  const int radix_position = d + 1;
  const int n = request.function == Function::ecvt ? request.ndigit : radix_position + request.ndigit;
  // From fcvt's digits at the 192-bit form's longest reach plus one, 52 of them or more.
  if (n < kWideMaxReach + 2 || n > kWidestMaxDigits) return Outcome::declined;
  const int words = widest_words(n);
  std::uint64_t fraction[kWidestMaxWords];
  const std::uint64_t integer = long_head_and_fraction(v, d, words, fraction);
  if (integer >= kPow10u64[kHeadDigits]) return hand_to_exact(v, request, buf, decpt);  // as the 192-bit form
  if (result_too_long(request, n)) return Outcome::too_long;
  // Each pass's 19 digits written as they are made, so that its word holds no register through
  // the passes after it; the last one's last_step digits after them.
  const int passes = (n - kHeadDigits + kBlockDigits - 1) / kBlockDigits;
  const int last_step = n - kHeadDigits - (passes - 1) * kBlockDigits;
  write_nineteen(integer, buf);
  char *out = buf + kHeadDigits;
  for (int left = passes; left > 1; --left, out += kBlockDigits) {
    const int keep = left + 1 < words ? left + 1 : words;
    write_nineteen(multiply_words(fraction + (words - keep), keep, kPow10u64[kBlockDigits]), out);
  }
  write_digits_apart(multiply_words(fraction + (words - 2), 2, kPow10u64[last_step]), last_step, out);
  const Tail tail = wide_form::tail_from_top(v, fraction[words - 1], kWidestMargin, kCutBand, n - radix_position, n);
  return finish(request, buf, static_cast<std::size_t>(n), tail, radix_position, decpt);
}

}  // namespace efgcvt
