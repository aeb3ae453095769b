#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes src/pow10_table.h: the powers of ten that the scaled paths need, in exact integers.

Each entry of the narrow table is c_k = ceil(10^k / 2^e_k), with e_k = floor(log2(10^k)) - 127,
so that 2^127 <= c_k < 2^128: 10^k to 128 bits, rounded up. A second table holds the low word
of each power to 192 bits, whose top 128 bits are c_k or one less, and a third the low two
words of each power to 320 bits, whose top 192 bits are the 192-bit power or one less. A
fourth holds every 27th power to 64 * (kWidestMaxWords + 1) bits, from which the widest forms
and the retries of undecided values make any power to 3 to kWidestMaxWords + 1 words: the script
works each of those out as the code does and checks what the code's comment claims of it.
`--check` compares with the committed file instead of writing it."""
import math
import re
import sys
from fractions import Fraction
from pathlib import Path

SRC = Path(__file__).resolve().parent.parent / "src"

# k = n - 1 - d for ecvt with 0 <= n <= 18 and -324 <= d <= 307, and k = ndigit
# for fcvt while -2 <= d + ndigit <= 17 with d <= 307 (d: the estimate of floor(log10 v));
# the wide forms' k = 18 - d for the exact d, -324 to 308, reaches 342.
K_MIN, K_MAX = -309, 342
# The wide forms scale by 10^k, k = 18 - d, for the exact d = floor(log10 v), -324 <= d <= 308:
# their low words are kept for those k alone.
WIDE_K_MIN = 18 - 308


def header_constants():
    """The integer logarithms exactly as src/logarithms.h writes them, and the ranges it
    says they hold over: this script checks what the header states, not a copy of it."""
    text = (SRC / "logarithms.h").read_text()
    ranges = {name: int(value) for name, value in re.findall(r"constexpr int (kLog\w+) = (-?\d+);", text)}
    forms = {}
    for name in ("floor_log10_pow2", "floor_log2_pow10"):
        m = re.search(name + r"\(int \w\) \{\s*return \(\(\w \* (\d+) \+ \((\d+) << (\d+)\)\) >> (\d+)\) - (\d+);", text)
        assert m, f"{name} is not in the form this script reads"
        num, offset, offset_shift, shift, offset_again = map(int, m.groups())
        assert offset_shift == shift and offset == offset_again, name
        forms[name] = (num, shift)
    return ranges, forms


RANGES, FORMS = header_constants()
LOG10_2_NUM, LOG10_2_SHIFT = FORMS["floor_log10_pow2"]
LOG2_10_NUM, LOG2_10_SHIFT = FORMS["floor_log2_pow10"]


def floor_log10_pow2(x):
    return (x * LOG10_2_NUM) >> LOG10_2_SHIFT  # Python's >> floors, as the C++ code does


def floor_log2_pow10(k):
    return (k * LOG2_10_NUM) >> LOG2_10_SHIFT


def exact_floor_log2_pow10(k):
    # largest e with 2^e <= 10^k
    if k >= 0:
        return (10**k).bit_length() - 1
    d = 10**-k  # 2^e <= 1/d  <=>  2^-e >= d
    e = -(d.bit_length() - 1)
    if 1 << -e != d:
        e -= 1
    return e


def exact_floor_log10_pow2(x):
    # largest j with 10^j <= 2^x
    j = 0
    if x >= 0:
        while 10 ** (j + 1) <= 1 << x:
            j += 1
        return j
    while True:  # 10^j <= 2^x  <=>  2^-x <= 10^-j
        if 1 << -x <= 10**-j:
            return j
        j -= 1


def entry(k, bits=128):
    e = floor_log2_pow10(k) - (bits - 1)
    if k >= 0:
        num, den = 10**k, 1
    else:
        num, den = 1, 10**-k
    if e >= 0:
        den <<= e
    else:
        num <<= -e
    c = -(-num // den)  # ceil
    assert 1 << (bits - 1) <= c < 1 << bits, k
    return c


# The exact decimal exponent: for each estimate d of floor(log10 v) (d = floor_log10_pow2(q + 52),
# -324 <= d <= 307), the order key of the smallest double at or above 10^(d+1), so that
# floor(log10 v) = d + (key(v) >= threshold). key(v) = (q + 1126) << 52 | (m - 2^52) for the
# normalised v = m * 2^q, 2^52 <= m < 2^53, -1126 <= q <= 971: one unsigned comparison orders
# two doubles, subnormals included.
EST_MIN, EST_MAX = -324, 307
KEY_BIAS = 1126


def order_key(x):
    num, den = x.as_integer_ratio()
    q = -(den.bit_length() - 1)
    while num >= 1 << 53:  # whole values: m * 2^q with m below 2^53
        assert num % 2 == 0
        num //= 2
        q += 1
    while num < 1 << 52:
        num <<= 1
        q -= 1
    return (q + KEY_BIAS) << 52 | (num - (1 << 52))


def threshold(j):
    """The key of the smallest double at or above 10^j, or 2^64 - 1 where there is none."""
    exact = Fraction(10) ** j
    if exact > Fraction(sys.float_info.max):
        return (1 << 64) - 1
    x = float(exact)
    if Fraction(x) < exact:
        x = math.nextafter(x, math.inf)
    return order_key(x)


def check_estimates():
    """Both estimates over the ranges that src/logarithms.h states, which must cover
    every table entry and every binary exponent of a double (x = q + 52, -1126 <= q <= 971)."""
    lo, hi = RANGES["kLog2Pow10Min"], RANGES["kLog2Pow10Max"]
    assert lo <= K_MIN and K_MAX <= hi, "the powers' range"
    assert lo <= LONG_STEP * LONG_MIN and LONG_K_MAX <= hi, "the long powers' and the retries' range"
    for k in range(lo, hi + 1):
        assert floor_log2_pow10(k) == exact_floor_log2_pow10(k), k
    lo, hi = RANGES["kLog10Pow2Min"], RANGES["kLog10Pow2Max"]
    assert lo <= -1126 + 52 and 971 + 52 <= hi, "the binary exponents' range"
    for x in range(lo, hi + 1):
        assert floor_log10_pow2(x) == exact_floor_log10_pow2(x), x
    return RANGES


def low_words(name, narrower, bits, comment):
    """The table of the words that take each power from narrower bits to bits, one or two a k,
    after checking that the narrower power is the top of the wider one, less 1 where these words
    are not all 0."""
    words = (bits - narrower) // 64
    low_mask = (1 << (64 * words)) - 1
    word_type = "std::uint64_t" if words == 1 else "Pow10Entry"
    lines = comment + [f"inline constexpr {word_type} {name}[{K_MAX - WIDE_K_MIN + 1}] = {{"]
    for k in range(WIDE_K_MIN, K_MAX + 1):
        top, wide = entry(k, narrower), entry(k, bits)
        low = wide & low_mask
        assert wide >> (64 * words) == top - (1 if low != 0 else 0), k
        if words == 1:
            lines.append(f"    0x{low:016x},  // 10^{k}")
        else:
            lines.append(f"    {{0x{low >> 64:016x}, 0x{low & ((1 << 64) - 1):016x}}},  // 10^{k}")
    return lines + ["};", ""]


# The widest forms' powers, every LONG_STEP-th one to LONG_WORDS words, rounded up: 10^k for
# any k is then one of them times 10^b = 5^b 2^b, 0 <= b < LONG_STEP, 5^b below 2^61. Their
# k = 18 - d, d the exact floor(log10 v), -324 <= d <= 308; the retry of a value that a form
# leaves undecided takes the k of any form, the narrow table's K_MIN to K_MAX among them.
LONG_STEP = 27


def widest_words(name):
    text = (SRC / "forms.h").read_text()
    m = re.search(r"constexpr int " + name + r" = (\d+);", text)
    assert m, f"{name} is not in the form this script reads"
    return int(m.group(1))


LONG_WORDS = widest_words("kWidestMaxWords") + 1  # the widest form's, and one more for its retry
RETRY_MIN_WORDS = 3  # the narrow form's retry: one word more than its 128 bits


def widest_max_digits(words):
    """The most digits that the widest form of this many words takes: 10^n < 2^(64 w - 18)."""
    n = 0
    while (10 ** (n + 1)).bit_length() - 1 < 64 * words - 18:
        n += 1
    return n


# A retry scales R = v 10^s for s = n - 1 - d (ecvt of n digits, n up to the widest form's, and
# d >= -324) or s = ndigit (fcvt, from K_MIN on).
RETRY_K_MAX = widest_max_digits(LONG_WORDS - 1) - 1 + 324
LONG_K_MIN, LONG_K_MAX = min(K_MIN, 18 - 308), max(RETRY_K_MAX, 18 + 324)
LONG_MIN, LONG_MAX = LONG_K_MIN // LONG_STEP, LONG_K_MAX // LONG_STEP


def long_power(k, words):
    """10^k to 64 words bits as src/long_power.h's LongPower makes it, and its exponent."""
    a = k // LONG_STEP  # floors, as the code's offset division does
    b = k - LONG_STEP * a
    full = entry(LONG_STEP * a, 64 * LONG_WORDS)
    dropped = 64 * (LONG_WORDS - words)
    top, below = full >> dropped, full & ((1 << dropped) - 1)
    # (with no words dropped the entry is rounded up already)
    inexact = words < LONG_WORDS and (a < 0 or floor_log2_pow10(LONG_STEP * a) - LONG_STEP * a >= 64 * words)
    assert inexact == (below != 0), (k, words)  # the code's test for the words below
    product = (top + (1 if inexact else 0)) * 5**b
    shift = floor_log2_pow10(k) - floor_log2_pow10(LONG_STEP * a) - b
    assert product.bit_length() == 64 * words + shift, (k, words)  # the shift leaves the top bit set
    power = (product >> shift) + (1 if product & ((1 << shift) - 1) else 0)
    assert power.bit_length() == 64 * words, (k, words)  # and the second rounding does not carry out
    return power, floor_log2_pow10(k) - (64 * words - 1)


def check_long_powers():
    """Every power that the widest forms and the retries use is at or above 10^k, by a factor
    below 1 + 2^(3 - 64 w), and exact where 5^k is below 2^(64 w)."""
    checked = 0
    for words in range(RETRY_MIN_WORDS, LONG_WORDS + 1):
        for k in range(LONG_K_MIN, LONG_K_MAX + 1):
            power, e = long_power(k, words)
            num, den = (power << max(e, 0)) * 10**max(-k, 0), (1 << max(-e, 0)) * 10**max(k, 0)
            excess = Fraction(num, den) - 1  # power * 2^e / 10^k - 1
            assert 0 <= excess < Fraction(1, 1 << (64 * words - 3)), (k, words)
            if k >= 0 and (5**k).bit_length() <= 64 * words:
                assert excess == 0, (k, words)
            checked += 1
    return checked


def long_powers():
    lines = [
        f"constexpr int kPow10LongStep = {LONG_STEP};",
        f"constexpr int kPow10LongWords = {LONG_WORDS};",
        f"constexpr int kPow10LongMin = {LONG_MIN};",
        f"constexpr int kPow10LongMax = {LONG_MAX};",
        "",
        f"// kPow10Long[a - kPow10LongMin] = ceil(10^({LONG_STEP} a) / 2^(floor(log2(10^({LONG_STEP} a))) - {64 * LONG_WORDS - 1})),",
        f"// 10^({LONG_STEP} a) to {64 * LONG_WORDS} bits, rounded up; least significant word first.",
        "struct Pow10Long {",
        "  std::uint64_t words[kPow10LongWords];",
        "};",
        "",
        f"inline constexpr Pow10Long kPow10Long[{LONG_MAX - LONG_MIN + 1}] = {{",
    ]
    mask = (1 << 64) - 1
    for a in range(LONG_MIN, LONG_MAX + 1):
        c = entry(LONG_STEP * a, 64 * LONG_WORDS)
        words = [(c >> (64 * i)) & mask for i in range(LONG_WORDS)]
        rows = [", ".join(f"0x{w:016x}" for w in words[i:i + 5]) for i in range(0, LONG_WORDS, 5)]
        lines.append("    {{" + ",\n      ".join(rows) + f"}}}},  // 10^{LONG_STEP * a}")
    return lines + ["};", ""]


def render():
    lines = [
        "// SPDX-License-Identifier: MIT",
        "// Powers of ten for the scaled paths, and the doubles at each; written by tools/pow10_table.py, do not edit.",
        "#ifndef EFGCVT_POW10_TABLE_H",
        "#define EFGCVT_POW10_TABLE_H",
        "",
        "#include <cstdint>",
        "",
        "namespace efgcvt {",
        "",
        f"constexpr int kPow10Min = {K_MIN};",
        f"constexpr int kPow10Max = {K_MAX};",
        "",
        "// kPow10[k - kPow10Min] = {hi, lo} = ceil(10^k / 2^(floor(log2(10^k)) - 127)).",
        "struct Pow10Entry {",
        "  std::uint64_t hi;",
        "  std::uint64_t lo;",
        "};",
        "",
        f"inline constexpr Pow10Entry kPow10[{K_MAX - K_MIN + 1}] = {{",
    ]
    mask = (1 << 64) - 1
    for k in range(K_MIN, K_MAX + 1):
        c = entry(k)
        lines.append(f"    {{0x{c >> 64:016x}, 0x{c & mask:016x}}},  // 10^{k}")
    lines += ["};", ""]
    lines += [f"constexpr int kPow10WideMin = {WIDE_K_MIN};", ""]
    lines += low_words("kPow10Low", 128, 192, [
        "// kPow10Low[k - kPow10WideMin] = the low word of ceil(10^k / 2^(floor(log2(10^k)) - 191)), 10^k",
        "// to 192 bits, rounded up; its top 128 bits are kPow10's entry, less 1 where this word is",
        "// not 0.",
    ])
    lines += long_powers()
    lines += [
        f"constexpr int kDecimalThresholdMin = {EST_MIN};",
        f"constexpr int kDecimalThresholdKeyBias = {KEY_BIAS};",
        "",
        "// kDecimalThreshold[d - kDecimalThresholdMin] = the order key of the smallest double at or",
        "// above 10^(d+1), ((q + kDecimalThresholdKeyBias) << 52) | (m - 2^52) for it as m * 2^q,",
        "// 2^52 <= m < 2^53; all ones where no double reaches 10^(d+1).",
        f"inline constexpr std::uint64_t kDecimalThreshold[{EST_MAX - EST_MIN + 1}] = {{",
    ]
    for d in range(EST_MIN, EST_MAX + 1):
        lines.append(f"    0x{threshold(d + 1):016x},  // 10^{d + 1}")
    lines += ["};", "", "}  // namespace efgcvt", "", "#endif  // EFGCVT_POW10_TABLE_H", ""]
    return "\n".join(lines)


def main():
    ranges = check_estimates()
    long_checked = check_long_powers()
    target = SRC / "pow10_table.h"
    text = render()
    if sys.argv[1:] == ["--check"]:
        if target.read_text() != text:
            sys.exit(f"{target} is not what tools/pow10_table.py writes: run it again")
        print(
            f"{target.name} matches: {K_MAX - K_MIN + 1} entries, {K_MAX - WIDE_K_MIN + 1} low words and "
            f"{LONG_MAX - LONG_MIN + 1} of every "
            f"{LONG_STEP}th power, from which {long_checked} widest powers are checked; "
            f"floor_log2_pow10 exact over {ranges['kLog2Pow10Min']}..{ranges['kLog2Pow10Max']}, "
            f"floor_log10_pow2 over {ranges['kLog10Pow2Min']}..{ranges['kLog10Pow2Max']}"
        )
        return
    target.write_text(text)


if __name__ == "__main__":
    main()
