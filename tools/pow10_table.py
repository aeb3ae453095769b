#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes src/pow10_table.h: 10^k for every k the scaled path needs, in exact integers.

Each entry is c_k = ceil(10^k / 2^e_k), with e_k = floor(log2(10^k)) - 127, so that
2^127 <= c_k < 2^128: 10^k to 128 bits, rounded up. `--check` compares with the committed
file instead of writing it."""
import sys
from pathlib import Path

# k = n - 1 - d for ecvt with 1 <= n <= 18 and d >= floor(log10(2^-1074)) = -324, and k = ndigit
# for fcvt while -2 <= d + ndigit <= 17 with d <= 307 (d: the estimate of floor(log10 v)).
K_MIN, K_MAX = -309, 341

# Integer forms of floor(x * log10(2)) and floor(k * log2(10)) that the C++ code uses.
LOG10_2_NUM, LOG10_2_SHIFT = 78913, 18
LOG2_10_NUM, LOG2_10_SHIFT = 1741647, 19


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


def entry(k):
    e = floor_log2_pow10(k) - 127
    if k >= 0:
        num, den = 10**k, 1
    else:
        num, den = 1, 10**-k
    if e >= 0:
        den <<= e
    else:
        num <<= -e
    c = -(-num // den)  # ceil
    assert 1 << 127 <= c < 1 << 128, k
    return c


def check_estimates():
    for k in range(K_MIN - 2, K_MAX + 3):
        assert floor_log2_pow10(k) == exact_floor_log2_pow10(k), k
    for x in range(-1080, 1030):
        assert floor_log10_pow2(x) == exact_floor_log10_pow2(x), x


def render():
    lines = [
        "// SPDX-License-Identifier: MIT",
        "// 10^k to 128 bits, rounded up, for the scaled path; written by tools/pow10_table.py, do not edit.",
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
        f"constexpr Pow10Entry kPow10[{K_MAX - K_MIN + 1}] = {{",
    ]
    mask = (1 << 64) - 1
    for k in range(K_MIN, K_MAX + 1):
        c = entry(k)
        lines.append(f"    {{0x{c >> 64:016x}, 0x{c & mask:016x}}},  // 10^{k}")
    lines += ["};", "", "}  // namespace efgcvt", "", "#endif  // EFGCVT_POW10_TABLE_H", ""]
    return "\n".join(lines)


def main():
    check_estimates()
    target = Path(__file__).resolve().parent.parent / "src" / "pow10_table.h"
    text = render()
    if sys.argv[1:] == ["--check"]:
        if target.read_text() != text:
            sys.exit(f"{target} is not what tools/pow10_table.py writes: run it again")
        print(f"{target.name} matches: {K_MAX - K_MIN + 1} entries, estimates exact")
        return
    target.write_text(text)


if __name__ == "__main__":
    main()
