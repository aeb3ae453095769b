#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Finds the doubles that come closest to a rounding tie on each scaled path, and writes the
hardest of them to tests/near_ties.h.

The scaled paths round R = v * 10^s (s = n - 1 - floor(log10 v) for ecvt with n digits, s = places
for fcvt) from a product that overshoots the exact one by at most a known bound. A value whose R
has a fraction within that bound of 1/2 cannot be rounded from the product alone. For every binary
exponent and every digit count or place that a scaled path serves, this finds the significand whose
R lies nearest 1/2 without being a tie, from below and from above, by an exact search; prints the
closest distance per path and digit count against the path's bound; and writes the hardest cases,
and some exact ties, as test fixtures. `--check` compares with the committed header instead of
writing it, and fails also where a path that relies on its margin has a non-tie within its bound.

The bands. Each form that decides from a rounded-up power leaves a band above half undecided: a
value below half by d, whose product overshoots by o (the power's own overshoot, not its bound),
lands o - d above half in the top word of the fraction, and a band that decided it would round
it up, wrongly. For every form and digit count this finds, exactly, the non-ties and the ties
(those with an even last digit, which half to even rounds down) that land highest, computing the
top word as the code does; writes them as fixtures; and prints per band whether halving it
misrounds one ("needed") or no double comes that close ("margin at half"), one line a band that
tests/band_check.sh reads. It fails where a double lands past its band. The cutting forms' band
below half is checked the same way, and so is the precision of the retry that settles a value in a
band (src/near_half.h): the nearest non-tie below half must lie beyond its bound.

The search. With 2^q * 10^s = A / B in lowest terms, frac(m A / B) - 1/2 is t / 2B for
t = (2 m A - B) mod 2B: the nearest value above 1/2 is the m of least nonzero t, the nearest below
the m of least nonzero (B - 2 m A) mod 2B, and a tie is a zero of either. Each is the least value
of a linear function modulo M over an interval of m, which min_mod finds by a Euclid-like
recursion (derived here, and checked against brute force on every run): about log2 of the interval
steps, each on integers the size of B. Every hit is then checked again in exact fractions.
"""
import functools
import heapq
import math
import multiprocessing
import os
import random
import re
import struct
import sys
import time
from fractions import Fraction
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TARGET = ROOT / "tests" / "near_ties.h"
# The modules below are imported from the source tree, which a run (ctest's among them) must leave as it
# found it: no __pycache__ beside them.
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "tools"))
from pow10_table import K_MAX, WIDE_K_MIN, entry, long_power  # noqa: E402  the powers as the code makes them
from forms import dispatch_table, widest_max_digits  # noqa: E402  src/forms.h's rows


FORM_ROWS, FORM_CONSTANTS = dispatch_table()
HEAD_DIGITS = 19  # the wide forms' first word of digits
ONE_WORD_MAX_DIGITS = FORM_ROWS["one_word"][0]  # the scaled path's first try, the one-word form
NARROW_MAX_DIGITS, FCVT_REACH_MAX = FORM_ROWS["scaled"]  # scaled ecvt and fcvt
FCVT_REACH_MIN = -2  # scaled fcvt: -2 <= d + places, as src/scaled_digits.h's table range states
HEAD_MAX_DIGITS = FORM_ROWS["head"][0]  # head ecvt: 19 to 38 digits; its fcvt calls have 19
HEAD_NARROW_MAX_DIGITS = FORM_CONSTANTS["kHeadNarrowMaxDigits"]  # the head's narrow power to 31 digits
WIDE_MIN_DIGITS, (WIDE_MAX_DIGITS, WIDE_MAX_REACH) = HEAD_MAX_DIGITS + 1, FORM_ROWS["wide"]  # wide ecvt
WIDEST_MIN_WORDS, WIDEST_MAX_WORDS = FORM_CONSTANTS["kWidestMinWords"], FORM_CONSTANTS["kWidestMaxWords"]
# fcvt's first reach past the 192-bit form's, d + places = WIDE_MAX_REACH + 1, has WIDE_MAX_DIGITS
# digits where the estimate d is exact, and the four-word form takes them too: its bound there,
# 10^52 * 2^(3 - 256) < 2^-80, is far inside its band, so the search of its landings starts at
# the digits that ecvt gives it.
WIDEST_MIN_DIGITS, (WIDEST_MAX_DIGITS, WIDEST_MAX_REACH) = WIDE_MAX_DIGITS + 1, FORM_ROWS["widest"]
assert FORM_ROWS["head"][1] == HEAD_DIGITS - 1, "the head path takes fcvt's results of 19 digits alone"
assert WIDE_MAX_REACH == WIDE_MAX_DIGITS - 2 and WIDEST_MAX_REACH == WIDEST_MAX_DIGITS - 2, "fcvt within ecvt's digits"
assert WIDEST_MAX_DIGITS <= widest_max_digits(WIDEST_MAX_WORDS), "the widest forms' bound"


def widest_words(n):
    """src/wide_digits.cpp's widest_words: the least w with n <= widest_max_digits(w)."""
    return next((w for w in range(WIDEST_MIN_WORDS, WIDEST_MAX_WORDS) if n <= widest_max_digits(w)), WIDEST_MAX_WORDS)


# Each product overshoots the exact one by less than a factor 1 + 2^-bits_off: the narrow power is
# rounded up once to 128 bits (the head's too, to 31 digits), the wide one to 192 (the head's
# beyond); the widest ones, of 64 w bits, within a factor 1 + 2^(3 - 64 w), made from a table's
# every 27th power by two roundings (which tools/pow10_table.py checks).
NARROW_BITS_OFF, WIDE_BITS_OFF = 127, 191
NARROW_POWER_BITS, WIDE_POWER_BITS = 128, 192
BITS_OFF = {"scaled ecvt": NARROW_BITS_OFF, "scaled fcvt": NARROW_BITS_OFF, "wide ecvt": WIDE_BITS_OFF}


def head_power_bits(n):
    return NARROW_POWER_BITS if n <= HEAD_NARROW_MAX_DIGITS else WIDE_POWER_BITS


def bits_off(path, group):
    if path == "head ecvt":
        return head_power_bits(group) - 1
    if path == "widest ecvt":
        return 64 * widest_words(group) - 3
    return BITS_OFF[path]

# Whether a path's code relies on no non-tie coming within its bound where its power is inexact.
# One that does takes whatever lies within the bound for a tie, so a non-tie there is misrounded:
# a failure. One that does not hands such a value to an exact path, which costs time only: it is
# reported, not failed. None of them relies on it now: each answers undecided within its bound.
RELIES_ON_MARGIN = {"scaled ecvt": False, "scaled fcvt": False, "head ecvt": False, "wide ecvt": False,
                    "widest ecvt": False}

# How many of the hardest go into the fixtures, per side.
NARROW_PER_DIGITS = 6
WIDE_PER_DIGITS = 3  # among exact powers and again among inexact ones
FCVT_PER_REACH = 4
FCVT_PER_PLACE = 1
BEYOND_PER_DIGITS = 3  # where non-ties come within the bound: the nearest beyond it
TIES_PER_END = 2  # from the lowest and the highest binades that have one
TIE_GROUPS = [("scaled ecvt", 1), ("scaled ecvt", NARROW_MAX_DIGITS), ("head ecvt", HEAD_DIGITS),
              ("head ecvt", HEAD_MAX_DIGITS), ("wide ecvt", WIDE_MIN_DIGITS),
              ("wide ecvt", WIDE_MAX_DIGITS), ("widest ecvt", WIDEST_MIN_DIGITS), ("widest ecvt", WIDEST_MAX_DIGITS),
              ("scaled fcvt", FCVT_REACH_MIN), ("scaled fcvt", FCVT_REACH_MAX)]

# A record is a tuple indexed by these: path and group name the row of the report (group: the
# digit count for ecvt, d + places for fcvt); the distance from 1/2 is t / den, and key is that
# distance times 2^KEY_TWOS 5^KEY_FIVES, an integer (den is a power of two times one of five), so
# that records sort exactly and fast. within: the distance is at most the path's bound; tight:
# it is below R 2^-BITS_OFF, the most that the product of this very R may overshoot.
PATH, GROUP, NDIGIT, SIDE, KEY, T, DEN, M, Q, EXACT, WITHIN, TIGHT = range(12)
KEY_TWOS, KEY_FIVES = 1300, 400


def floor_log10_pow2(x):
    """The code's estimate of floor(x log10(2)), exact over the exponents used."""
    return ((x * 78913 + (2048 << 18)) >> 18) - 2048


def floor_log10(value):
    """floor(log10(value)) of a positive Fraction, exactly."""
    e = math.floor((value.numerator.bit_length() - value.denominator.bit_length()) * 0.30102999566398120)
    while Fraction(10) ** e > value:
        e -= 1
    while Fraction(10) ** (e + 1) <= value:
        e += 1
    return e


def min_mod(a, b, M, N):
    """The least (a x + b) mod M over 0 <= x < N, and an x that takes it; 0 <= a, b < M, N >= 1.

    The sequence steps by a and wraps at M. Where 2a <= M it rises, so its least value is at x = 0
    or just after a wrap, and the value after the k-th wrap is (b - k M) mod a: an instance with
    modulus a and fewer than N / 2 + 1 terms. Otherwise it falls by c = M - a < M / 2 and its least
    value is the last before a wrap, (b + k M) mod c at x = floor((b + k M) / c), or at x = N - 1:
    an instance with modulus c and at most N / 2 + 1 terms. N about halves at each step."""
    if N == 1 or a == 0:
        return b, 0
    if 2 * a <= M:
        wraps = (a * (N - 1) + b) // M
        if wraps == 0:
            return b, 0
        v, j = min_mod((-M) % a, (b - M) % a, a, wraps)
        if b <= v:
            return b, 0
        return v, ((j + 1) * M - b + a - 1) // a
    c = M - a
    last = (b - c * (N - 1)) % M
    if c * N - 1 - b < 0:  # no wrap: falling throughout
        return last, N - 1
    v, k = min_mod(M % c, b % c, c, (c * N - 1 - b) // M + 1)
    if last < v:
        return last, N - 1
    return v, (b + k * M) // c


def least_at_or_above(a, b, M, lo, hi, floor):
    """The least (a m + b) mod M that is at least floor, over lo <= m <= hi: (value, m). Values
    below floor wrap past M - floor and so come last."""
    v, x = min_mod(a % M, (a * lo + b - floor) % M, M, hi - lo + 1)
    return v + floor, lo + x


def self_test(seed=20240607, rounds=20000):
    """min_mod against brute force on small instances."""
    rng = random.Random(seed)
    for _ in range(rounds):
        M = rng.randint(1, rng.choice([7, 100, 5000]))
        a, b, N = rng.randrange(M), rng.randrange(M), rng.randint(1, rng.choice([3, 40, 700]))
        v, x = min_mod(a, b, M, N)
        values = [(a * y + b) % M for y in range(N)]
        if v != min(values) or not 0 <= x < N or values[x] != v:
            sys.exit(f"FAIL: min_mod({a}, {b}, {M}, {N}) gave ({v}, {x}), brute force {min(values)} (seed {seed})")


def ratio(q, s):
    """2^q 10^s as A / B in lowest terms."""
    two, five = q + s, s
    return 5 ** max(five, 0) << max(two, 0), 5 ** max(-five, 0) << max(-two, 0)


def power_is_exact(k, bits):
    """Whether 10^k rounded up to `bits` bits is 10^k itself. 10^k = 5^k 2^k is c 2^e with an
    integer c < 2^bits only for k >= 0 and 5^k < 2^bits. Each power is one such rounding."""
    return k >= 0 and 5**k < 1 << bits


def binades():
    """(q, lo, hi, d): the values m 2^q, lo <= m <= hi, whose normalised binary exponent gives the
    estimate d. Subnormals stay at q = -1074 with m < 2^52, a binade for each normalising shift."""
    out = [(q, 1 << 52, (1 << 53) - 1, floor_log10_pow2(q + 52)) for q in range(-1074, 972)]
    for shift in range(1, 53):
        out.append((-1074, 1 << (52 - shift), (1 << (53 - shift)) - 1, floor_log10_pow2(-1074 - shift + 52)))
    return out


def pieces(q, lo, hi):
    """The binade cut where it crosses a power of ten: [(lo, hi, D)] with D = floor(log10 v)."""
    D = floor_log10(Fraction(lo) * Fraction(2) ** q)
    split = math.ceil(Fraction(10) ** (D + 1) / Fraction(2) ** q)  # the first m at or past 10^(D+1)
    if split > hi:
        return [(lo, hi, D)]
    return [(lo, split - 1, D), (split, hi, D + 1)]


def bits_of(m, q):
    if m >= 1 << 52:
        return ((q + 1075) << 52) | (m - (1 << 52))
    assert q == -1074
    return m


@functools.lru_cache(maxsize=None)
def bound(path, group):
    """The path's bound on how far its product may overshoot R, where its power is inexact: the
    relative error times the largest number it scales to. Narrow ecvt scales to X < 2 10^n, which
    is R or, where the estimate d is one short, 10 R (whose overshoot is then ten times R's); fcvt
    to R < 2 10^(d + places + 1); the wide forms' ecvt to R < 10^n, taken as 2 10^n too, but for
    the head, whose bands are set by R < 10^n itself."""
    if path == "scaled fcvt":
        return 2 * Fraction(10) ** (group + 1) / (1 << NARROW_BITS_OFF)
    if path == "head ecvt":
        return Fraction(10**group, 1 << bits_off(path, group))
    return Fraction(2 * 10**group, 1 << bits_off(path, group))


def calls(binade):
    """Every call that a scaled path makes of this binade's values: (path, group, ndigit, s, lo,
    hi, D, exact), D being None where the rounding does not depend on it."""
    q, lo, hi, d = binade
    for mlo, mhi, D in pieces(q, lo, hi):
        assert D in (d, d + 1), (q, D, d)
        for n in range(1, WIDEST_MAX_DIGITS + 1):
            if n <= NARROW_MAX_DIGITS:
                yield "scaled ecvt", n, n, n - 1 - D, mlo, mhi, D, power_is_exact(n - 1 - d, NARROW_POWER_BITS)
            elif n <= HEAD_MAX_DIGITS:
                yield "head ecvt", n, n, n - 1 - D, mlo, mhi, D, power_is_exact(18 - D, head_power_bits(n))
            elif n <= WIDE_MAX_DIGITS:
                yield "wide ecvt", n, n, n - 1 - D, mlo, mhi, D, power_is_exact(18 - D, WIDE_POWER_BITS)
            else:
                yield "widest ecvt", n, n, n - 1 - D, mlo, mhi, D, power_is_exact(18 - D, 64 * widest_words(n))
    for reach in range(FCVT_REACH_MIN, FCVT_REACH_MAX + 1):
        places = reach - d
        yield "scaled fcvt", reach, places, places, lo, hi, None, power_is_exact(places, NARROW_POWER_BITS)


def exact_r(m, q, s, D):
    v = Fraction(m) * Fraction(2) ** q
    assert D is None or floor_log10(v) == D, (m, q, D)
    return v * Fraction(10) ** s


def scaled_key(x):
    y = x * Fraction(2) ** KEY_TWOS * Fraction(5) ** KEY_FIVES
    assert y.denominator == 1
    return y.numerator


def floor_log2_pow10(k):
    """floor(log2(10^k)), exactly, for any k (10^-k is never a power of two)."""
    return (10**k).bit_length() - 1 if k >= 0 else -(10**-k).bit_length()


def head_band_of_code(n):
    """The head path's band at n digits, in units of its top fraction word, as head_band gives it."""
    bits = floor_log2_pow10(n) + 66 - head_power_bits(n)
    return 1 << bits if bits > 0 else 1


# The widest forms multiply only the fraction's words that their digits still need:
# a pass with L passes to go keeps the top L + 1 of the form's w words (src/wide_digits.h). That
# lowers what the passes carry, and a band of two units of 2^-64 below half covers it: without the
# band, a non-tie above half by less than the cut could be read below it.
CUT_BAND_UNITS = 2


# The forms that decide from a rounded-up power near one half, each with the band that it leaves
# undecided above half, in units of 2^-64 of the top word of its fraction: (form, least and most
# digits n that it serves), from src/forms.h's rows. fcvt's call that rounds v at its n-th digit
# scales by the power that ecvt's of n digits does and makes the same top word, so ecvt's digit
# counts cover fcvt's: the one-word form serves ecvt alone, the head's fcvt calls have 19 digits,
# and the widest forms take their words from the exact n (fcvt's results of 52 digits with five,
# as above). The wide form serves 19 to 38 digits too: ecvt's that the head hands on, and
# fcvt's.
FORMS = [("one-word", 1, ONE_WORD_MAX_DIGITS), ("head", HEAD_DIGITS, HEAD_MAX_DIGITS),
         ("wide", HEAD_DIGITS, WIDE_MAX_DIGITS)]
FORMS += [(f"widest {w}", WIDEST_MIN_DIGITS if w == WIDEST_MIN_WORDS else widest_max_digits(w - 1) + 1,
           min(WIDEST_MAX_DIGITS, widest_max_digits(w))) for w in range(WIDEST_MIN_WORDS, WIDEST_MAX_WORDS + 1)]
FORMS = [form for form in FORMS if form[1] <= form[2]]
assert [(int(form.split()[1]), n) for form, low, high in FORMS if form.startswith("widest") for n in
        range(low, high + 1)] == [(widest_words(n), n) for n in range(WIDEST_MIN_DIGITS, WIDEST_MAX_DIGITS + 1)]

# The bands by the names that src/bands.h gives them and tests/band_check.sh narrows, each with
# what halving it makes of it. The narrow form's is its one value 2^63 (every exact tie lands
# there); the head path's from its 192-bit power is one unit, the same: halved, each has none.
BAND_NAMES = ["one_word", "narrow", "head_narrow", "head_wide", "wide", "widest", "cut"]
NARROWED = {
    "one_word": "2 * 10^n + 1 -> 10^n units of 2^-64 above half (1 to 15 digits)",
    "narrow": "the one fraction 2^63 -> none",
    "head_narrow": "2^b -> 2^(b - 1) units above half (19 to 31 digits: 2 -> 1 at 19, 2^40 -> 2^39 at 31)",
    "head_wide": "1 unit above half -> none (32 to 38 digits)",
    "wide": "2^46 -> 2^45 units above half",
    "widest": "2^49 -> 2^48 units above half",
    "cut": f"{CUT_BAND_UNITS} units below half -> {CUT_BAND_UNITS // 2}",
}


def form_words_of(form, n):
    """The words of the form's power: the one-word form's single word, the head's two or three."""
    if form == "one-word":
        return 1
    if form == "head":
        return head_power_bits(n) // 64
    return 3 if form == "wide" else int(form.split()[1])


def form_band_name(form, n):
    if form == "head":
        return "head_narrow" if n <= HEAD_NARROW_MAX_DIGITS else "head_wide"
    return "widest" if form.startswith("widest") else form.replace("-", "_")


def form_band(form, n):
    """The form's band above half at n digits, in units of 2^-64, as the code has it."""
    if form == "one-word":
        return 2 * 10**n + 1
    if form == "head":
        return head_band_of_code(n)
    return 1 << (46 if form == "wide" else 49)


def form_cuts(form):
    return form.startswith("widest")


def form_path(n):
    """The ecvt path whose records hold the doubles' nearest non-ties at n digits."""
    for path, high in (("scaled ecvt", NARROW_MAX_DIGITS), ("head ecvt", HEAD_MAX_DIGITS),
                       ("wide ecvt", WIDE_MAX_DIGITS)):
        if n <= high:
            return path
    return "widest ecvt"


def form_k(form, n, D):
    """The power that the form scales by, 10^k: the one-word form's X = v 10^(n - 1 - D) at once, the
    others' v 10^(18 - D) and then its fraction times 10^(n - 19), the digits past the head."""
    return n - 1 - D if form == "one-word" else HEAD_DIGITS - 1 - D


def form_j(form, n):
    return 0 if form == "one-word" else n - HEAD_DIGITS


# The forms' powers of two and three words come from the tables of every k (src/wide_digits.h), the
# longer ones from LongPower's every 27th k.
TABLE_MAX_WORDS = 3


def words_kind(words):
    return 64 * words if words <= TABLE_MAX_WORDS else ("long", words)


def power_kind(form, n):
    return "one-word" if form == "one-word" else words_kind(form_words_of(form, n))


@functools.lru_cache(maxsize=None)
def power(kind, k):
    """(c, e): 10^k as c 2^e, rounded up as the code makes it: the one-word form's the narrow entry's
    high word plus one; a table's power of 128 or 192 bits; or one made from every 27th (long)."""
    if kind == "one-word":
        return (entry(k) >> 64) + 1, floor_log2_pow10(k) - 63
    if isinstance(kind, tuple):
        return long_power(k, kind[1])
    return entry(k, kind), floor_log2_pow10(k) - (kind - 1)


@functools.lru_cache(maxsize=None)
def excess(kind, k):
    """By how much the power exceeds 10^k, c 2^e - 10^k: a value whose X = v 10^k has its
    product overshoot by X (c 2^e - 10^k) / 10^k."""
    c, e = power(kind, k)
    return Fraction(c) * Fraction(2) ** e - Fraction(10) ** k


@functools.lru_cache(maxsize=None)
def largest_excess_log2(kind):
    """log2 of the largest relative overshoot (c 2^e - 10^k) / 10^k of the kind's powers, over every k
    that a form of it uses, rounded up a little, as a float: for ruling digit counts out."""
    k_min, k_max = (-309, 342) if kind == "one-word" else (HEAD_DIGITS - 1 - 308, HEAD_DIGITS - 1 + 324)
    return max(log2(excess(kind, k) / Fraction(10) ** k) for k in range(k_min, k_max + 1) if excess(kind, k)) + 1e-9


def form_reaches_a_unit(form, n):
    """Whether any product of the form at n digits can overshoot by a unit of 2^-64: X < 10^n (as the
    one-word form's and the head's X, and the wide forms' X_j, are), times its largest overshoot."""
    return n * math.log2(10) + largest_excess_log2(power_kind(form, n)) + 64 >= -1e-6


def form_top(form, n, m, q, D):
    """The top word of the fraction from which the form decides, as the code computes it."""
    if form_cuts(form):
        return passes_top(m, q, D, n, form_words_of(form, n))[0]
    c, e = power(power_kind(form, n), form_k(form, n, D))
    product = m * c * 10 ** form_j(form, n)  # Y_j = product 2^(q + e), exactly
    shift = 64 + q + e
    return ((product << shift) if shift >= 0 else (product >> -shift)) & ((1 << 64) - 1)


def band_candidates(form, n, q, mlo, mhi, D, A, B, below):
    """What one piece (X = m A / B) may land above half on the form at n digits, in units of 2^-64:
    the most that any non-tie below half can land there, if at least one unit (else None), and the
    exact tie with an even last digit that lands highest, (landing, m), if at least one unit (else
    None). A value below half by d, whose product overshoots X_j by o = X_j e (e the power's own
    relative overshoot), lands at 2^63 + (o - d) 2^64 in the top word, and o grows with m: so a
    non-tie lands at most the piece's largest o less its nearest non-tie's d below half (below, as
    t over 2B). The ties are the m with m A = B / 2 modulo B, a step of B apart, their last digits
    of alternate parity (A is odd), the highest at the largest m: the last or the one before."""
    g = excess(power_kind(form, n), form_k(form, n, D))
    if g == 0:  # an exact power: nothing lands above half from below, and ties on 2^63
        return None, None
    slope = g * 10 ** form_j(form, n) * Fraction(2) ** (q + 64)  # o in units of 2^-64, per unit of m
    claim = None
    if below is not None:
        most = slope * mhi - Fraction(below << 64, 2 * B)
        claim = math.floor(most) if most >= 1 else None
    tie = None
    if B % 2 == 0 and B <= 2 * mhi and slope * mhi >= 1:
        first = B // 2 * pow(A, -1, B) % B
        last = first + (mhi - first) // B * B
        for m in (last, last - B):
            if m >= mlo and m * A // B % 2 == 0:
                landing = form_top(form, n, m, q, D) - (1 << 63)
                assert landing == math.floor(slope * m) or form_cuts(form), (form, n, m, q)
                tie = (landing, m) if landing >= 1 else None
                break
    return claim, tie


def search_binade(job):
    """The nearest non-ties of one binade, for every call, its ties where TIE_GROUPS asks, and for
    each form at a digit count where its products may overshoot by a unit, each piece's claim to a
    value landing above half (band_candidates). With beyond, a set of (path, group), only those
    calls with an inexact power, and only non-ties farther than the bound: the nearest the path
    must decide."""
    binade, beyond, forms_at = job
    q = binade[0]
    records, ties, candidates, tie_edges = [], [], [], []
    for path, group, ndigit, s, lo, hi, D, exact in calls(binade):
        if beyond is not None and (exact or (path, group) not in beyond):
            continue
        A, B = ratio(q, s)
        M = 2 * B
        below = None  # the least t of a non-tie below half, (B - 2 m A) mod 2B
        if B > 2:  # else R is a multiple of 1/2: an integer or a tie, nothing near
            limit = bound(path, group)
            floor = 1 if beyond is None else math.floor(limit * M) + 1  # least t with t / M beyond limit
            for side, a, b in ((1, 2 * A, -B), (-1, -2 * A, B)):
                t, m = least_at_or_above(a, b, M, lo, hi, floor)
                if t >= B:  # nothing this side of 1/2
                    continue
                if side < 0:
                    below = t
                r = exact_r(m, q, s, D)
                offset = r - math.floor(r) - Fraction(1, 2)
                assert offset == side * Fraction(t, M) and offset != 0, (m, q, s)
                distance = Fraction(t, M)
                off = bits_off(path, group)
                records.append((path, group, ndigit, side, scaled_key(distance), t, M, m, q, exact, distance <= limit,
                                distance < r / (1 << off)))
        if beyond is None and path.endswith("ecvt"):
            for form in forms_at.get(group, ()):
                claim, tie = band_candidates(form, group, q, lo, hi, D, A, B, below)
                if claim is not None:
                    candidates.append((form, group, claim, q, lo, hi, D))
                if tie is not None:
                    tie_edges.append((form, group, tie[0], tie[1], q, D, 2 * B))
        if beyond is None and B > 2 and (path, group) in TIE_GROUPS:
            zero, m = least_at_or_above(2 * A, -B, M, lo, hi, 0)
            if zero == 0:
                r = exact_r(m, q, s, D)
                assert r - math.floor(r) == Fraction(1, 2), (m, q, s)
                ties.append((path, group, ndigit, m, q))
    return records, ties, candidates, tie_edges


def search(pool, beyond=None):
    """Every binade's records, ties, band candidates and the ties that land highest in a band."""
    forms_at = {}
    for form, low, high in FORMS:
        for n in range(low, high + 1):
            if form_reaches_a_unit(form, n):
                forms_at.setdefault(n, []).append(form)
    results = pool.map(search_binade, [(b, beyond, forms_at) for b in binades()], chunksize=8)
    return tuple([x for result in results for x in result[part]] for part in range(4))


# How many of the values that land highest in each form's band, per digit count, go into the
# fixtures: non-ties below half, and exact ties with an even last digit.
EDGE_PER_DIGITS = 2
EDGE_TIES_PER_DIGITS = 1


def highest_landings(A, B, slope, lo, hi, keep, least, landing_of, unit=1 << 64):
    """The keep non-ties below half of X = m A / B, lo <= m <= hi, that land highest, at least least,
    where a value below half by d lands at floor((m slope - d) unit), or at landing_of(m, t) <= that
    (d = t / 2B): [(landing, m, t)], highest first, then by m. By halving the range of m, highest
    claim first: a part's values land at most its largest m's o less its nearest non-tie's d below
    half (one min_mod), and a part that cannot reach the least kept is dropped; checked against brute
    force on every run (self_test_landings)."""
    M, found, parts, evaluated = 2 * B, [], [], set()

    def least_kept():
        return found[-1][0] if len(found) == keep else least

    def add(a, b, nearest=None):
        t, m = nearest or least_at_or_above(-2 * A, B, M, a, b, 1)
        if t >= B:  # no non-tie below half here (t = B: X an integer)
            return
        most = math.floor(slope * b * unit - Fraction(t * unit, M))
        if most >= least_kept():
            heapq.heappush(parts, (-most, a, b, t, m))

    add(lo, hi)
    while parts:
        most, a, b, t, m = heapq.heappop(parts)
        if -most < least_kept():
            break
        if m not in evaluated:
            evaluated.add(m)
            landing = landing_of(m, t)
            if landing >= least_kept():
                found.append((landing, m, t))
                found.sort(key=lambda f: (-f[0], f[1]))
                del found[keep:]
        if a < b:
            middle = (a + b) // 2
            for x, y in ((a, middle), (middle + 1, b)):
                add(x, y, (t, m) if x <= m <= y else None)
    return found


def self_test_landings(seed=20240608, rounds=300):
    """highest_landings against brute force on small instances, with unit 2^12."""
    rng = random.Random(seed)
    unit = 1 << 12
    for _ in range(rounds):
        B = rng.randint(3, 3000)
        A = rng.randrange(1, 4 * B)
        while math.gcd(A, B) != 1:
            A += 1
        lo = rng.randint(1, 400)
        hi = lo + rng.randint(0, 600)
        slope = Fraction(rng.randint(1, 4000), unit * rng.randint(50, 3000))
        keep, least = rng.randint(1, 3), rng.randint(-3000, 30)

        def landing_of(m, t):
            return math.floor((slope * m - Fraction(t, 2 * B)) * unit)

        want = []
        for m in range(lo, hi + 1):
            t = (B - 2 * m * A) % (2 * B)
            if 0 < t < B and landing_of(m, t) >= least:
                want.append((landing_of(m, t), m, t))
        want = sorted(want, key=lambda f: (-f[0], f[1]))
        # Equal landings beyond the last kept may be left out: compare what is kept, and its landings.
        got = highest_landings(A, B, slope, lo, hi, keep, least, landing_of, unit)
        if [f[0] for f in got] != [f[0] for f in want[:keep]] or any(f not in want for f in got):
            sys.exit(f"FAIL: highest_landings({A}, {B}, {slope}, {lo}, {hi}, {keep}, {least}) gave {got}, "
                     f"brute force {want[:keep]} (seed {seed})")


def band_edge_search(job):
    """The non-ties below half of one form at n digits that land highest above half, where a band
    that decided them would misround them: the EDGE_PER_DIGITS highest at least a unit above, as
    (landing in units of 2^-64, m, q, D, t, 2B); and how many pieces were searched. Exact: every
    piece whose claim (band_candidates) reaches the least kept is searched (highest_landings), the
    highest claim first, and the rest cannot reach it."""
    form, n, candidates = job
    kind, found, searched = power_kind(form, n), [], 0
    for claim, q, lo, hi, D in sorted(candidates, key=lambda c: (-c[0], c[1], c[2])):
        least = found[-1][0] if len(found) == EDGE_PER_DIGITS else 1
        if claim < least:
            break
        searched += 1
        A, B = ratio(q, n - 1 - D)
        slope = excess(kind, form_k(form, n, D)) * 10 ** form_j(form, n) * Fraction(2) ** q

        def landing_of(m, t):
            landing = form_top(form, n, m, q, D) - (1 << 63)
            exact = math.floor((slope * m - Fraction(t, 2 * B)) * (1 << 64))  # (o - d) 2^64
            # The cut lowers what the passes carry by less than 1.19 units, the top word's floor by less
            # than one more.
            assert landing == exact if not form_cuts(form) else exact - 3 < landing <= exact, (form, n, m, q)
            return landing

        found += [(landing, m, q, D, t, 2 * B)
                  for landing, m, t in highest_landings(A, B, slope, lo, hi, EDGE_PER_DIGITS, least, landing_of)]
        found.sort(key=lambda f: (-f[0], bits_of(f[1], f[2])))
        del found[EDGE_PER_DIGITS:]
    return (form, n), (found, searched)


def band_edges(pool, candidates, tie_edges):
    """For every form and digit count, band_edge_search's non-ties and the EDGE_TIES_PER_DIGITS
    highest ties, highest first ({(form, n): [...]}), and how many pieces were searched."""
    by_form = {}
    for form, n, claim, q, lo, hi, D in candidates:
        by_form.setdefault((form, n), []).append((claim, q, lo, hi, D))
    jobs = [(form, n, by_form.get((form, n), [])) for form, low, high in FORMS for n in range(low, high + 1)]
    results = pool.map(band_edge_search, jobs, chunksize=1)
    edges = {key: found for key, (found, _) in results}
    ties = {}
    for form, n, landing, m, q, D, M in tie_edges:
        ties.setdefault((form, n), []).append((landing, m, q, D, 0, M))
    for key, found in ties.items():
        edges[key] += sorted(found, key=lambda f: (-f[0], bits_of(f[1], f[2])))[:EDGE_TIES_PER_DIGITS]
    return {key: sorted(found, key=lambda f: -f[0]) for key, found in edges.items()}, sum(s for _, (_, s) in results)


def order(record):
    return record[KEY], bits_of(record[M], record[Q]), record[NDIGIT], record[SIDE]


def group_rows(records):
    rows = {}
    for r in records:
        rows.setdefault((r[PATH], r[GROUP]), []).append(r)
    for rs in rows.values():
        rs.sort(key=order)
    return rows


def hardest(records, count):
    """The first count of each side, of records in order."""
    return [r for r in records if r[SIDE] == 1][:count] + [r for r in records if r[SIDE] == -1][:count]


def edge_record(n, m, q, D, t, M):
    """A record of a value below half that band_edge_search found, on the ecvt path of n digits."""
    path, distance = form_path(n), Fraction(t, M)
    r = exact_r(m, q, n - 1 - D, D)
    assert r - math.floor(r) == Fraction(1, 2) - distance, (m, q, n)
    if path == "scaled ecvt":
        exact = power_is_exact(n - 1 - D, NARROW_POWER_BITS)
    else:
        exact = power_is_exact(HEAD_DIGITS - 1 - D, {"head ecvt": head_power_bits(n),
                                                      "wide ecvt": WIDE_POWER_BITS}.get(path, 64 * widest_words(n)))
    return (path, n, n, -1, scaled_key(distance), t, M, m, q, exact, distance <= bound(path, n),
            distance < r / (1 << bits_off(path, n)))


def form_text(form):
    return f"widest form of {form.split()[1]} words" if form.startswith("widest") else f"{form} form"


def edge_label(form, n, found, tie):
    """The section of those found that are ties, or not."""
    highest = max(f[0] for f in found if (f[4] == 0) == tie)
    return (f"{form_text(form)}, {n} digit{'s' if n > 1 else ''}: {'exact ties' if tie else 'below half'}, landing "
            f"highest in its band: 2^{math.log2(highest):.2f} of 2^{math.log2(form_band(form, n)):.2f} units")


def choose_fixtures(rows, beyond_rows, edges):
    """[(section, record)]: the hardest of each path per digit count, for fcvt per place too, the
    nearest beyond the bound where some come within it, and those below half that land highest in
    each form's band."""
    chosen = []
    for n in range(1, NARROW_MAX_DIGITS + 1):
        label = f"scaled ecvt, {n} digit{'s' if n > 1 else ''}"
        chosen += [(label, r) for r in hardest(rows[("scaled ecvt", n)], NARROW_PER_DIGITS)]
    for path, low, high in (("head ecvt", HEAD_DIGITS, HEAD_MAX_DIGITS),
                            ("wide ecvt", WIDE_MIN_DIGITS, WIDE_MAX_DIGITS),
                            ("widest ecvt", WIDEST_MIN_DIGITS, WIDEST_MAX_DIGITS)):
        for n in range(low, high + 1):
            for exact in (False, True):
                label = f"{path}, {n} digits, {'exact' if exact else 'inexact'} power"
                chosen += [(label, r) for r in hardest([r for r in rows[(path, n)] if r[EXACT] == exact],
                                                       WIDE_PER_DIGITS)]
    for reach in range(FCVT_REACH_MIN, FCVT_REACH_MAX + 1):
        label = f"scaled fcvt, d + ndigit = {reach}"
        chosen += [(label, r) for r in hardest(rows[("scaled fcvt", reach)], FCVT_PER_REACH)]
    by_place = {}
    for reach in range(FCVT_REACH_MIN, FCVT_REACH_MAX + 1):
        for r in rows[("scaled fcvt", reach)]:
            by_place.setdefault(r[NDIGIT], []).append(r)
    label = f"scaled fcvt, the hardest at each ndigit from {min(by_place)} to {max(by_place)}"
    for places in sorted(by_place):
        chosen += [(label, r) for r in hardest(sorted(by_place[places], key=order), FCVT_PER_PLACE)]
    for (path, group), rs in sorted(beyond_rows.items()):
        label = f"{path}, {'d + ndigit = ' if path == 'scaled fcvt' else ''}{group}"
        label += f"{'' if path == 'scaled fcvt' else ' digits'}: the nearest beyond the bound"
        chosen += [(label, r) for r in hardest(rs, BEYOND_PER_DIGITS)]
    for form, low, high in FORMS:
        for n in range(low, high + 1):
            found = edges[(form, n)]
            chosen += [(edge_label(form, n, found, False), edge_record(n, m, q, D, t, M))
                       for _, m, q, D, t, M in found if t > 0]
    unique, seen = [], set()
    for label, r in chosen:
        key = (r[PATH], r[NDIGIT], r[M], r[Q])
        if key not in seen:
            seen.add(key)
            unique.append((label, r))
    return unique


def choose_ties(ties, edges):
    """[(section, tie)]: those of each TIE_GROUPS group from its lowest and highest binades, and the
    ties with an even last digit that land highest in a form's band."""
    out = []
    for path, group in TIE_GROUPS:
        these = sorted((t for t in ties if (t[0], t[1]) == (path, group)), key=lambda t: (t[4], t[3]))
        label = f"{path}, " + (f"d + ndigit = {group}" if path == "scaled fcvt" else f"{group} digits")
        out += [(label, t) for t in (these if len(these) <= 2 * TIES_PER_END
                                     else these[:TIES_PER_END] + these[-TIES_PER_END:])]
    for form, low, high in FORMS:
        for n in range(low, high + 1):
            found = edges[(form, n)]
            out += [(edge_label(form, n, found, True), (form_path(n), n, n, m, q)) for _, m, q, D, t, M in found
                    if t == 0]
    return out


def log2(x):
    return math.log2(x.numerator) - math.log2(x.denominator)


def down(x):
    """x rounded down to two decimals; the margin covers the float logarithm's error."""
    return math.floor((x - 1e-9) * 100) / 100


def up(x):
    return math.ceil((x + 1e-9) * 100) / 100


def render(fixtures, ties):
    lines = [
        "// Near-ties of the scaled digit paths, written by tools/near_ties.py, do not edit.",
        "// SPDX-License-Identifier: MIT",
        "#ifndef EFGCVT_TESTS_NEAR_TIES_H",
        "#define EFGCVT_TESTS_NEAR_TIES_H",
        "",
        "#include <cstdint>",
        "",
        "namespace near_ties {",
        "",
        "enum class Routine { ecvt, fcvt };",
        "",
        "// A positive double whose rounding quantity R = v * 10^s (s = ndigit - 1 - floor(log10 v) for",
        "// ecvt, s = ndigit for fcvt) lies 2^log2_distance or more from the nearest integer + 1/2, and",
        "// is not one: above it for side 1, below for side -1. exact_power: the path's power of ten is",
        "// exact for this call, and so is its product; log2_bound: rounded up, the path's bound on how",
        "// far that product may overshoot R where the power is inexact. Among the hardest of each",
        "// path: for ecvt per digit count, for fcvt per d + ndigit and per ndigit (d: the path's",
        "// estimate of floor(log10 v) from the binary exponent); and per form that decides from a",
        "// rounded-up power and digit count, those below half whose product lands highest in the band",
        "// that it leaves undecided above half, which a band half as wide misrounds where they reach",
        "// its upper half.",
        "struct NearTie {",
        "  std::uint64_t bits;",
        "  Routine routine;",
        "  int ndigit;",
        "  int side;",
        "  bool exact_power;",
        "  double log2_distance;",
        "  double log2_bound;",
        "};",
        "",
        "inline constexpr NearTie kNearTies[] = {",
    ]
    section = None
    for label, r in fixtures:
        if label != section:
            section = label
            lines.append(f"    // {label}")
        routine = "ecvt" if r[PATH].endswith("ecvt") else "fcvt"
        distance = down(log2(Fraction(r[T], r[DEN])))
        limit = up(log2(bound(r[PATH], r[GROUP])))
        lines.append(f"    {{0x{bits_of(r[M], r[Q]):016x}, Routine::{routine}, {r[NDIGIT]}, {r[SIDE]}, "
                     f"{'true' if r[EXACT] else 'false'}, {distance:.2f}, {limit:.2f}}},")
    lines += [
        "};",
        "",
        "// Exact ties, R = an integer + 1/2, at the ends of each path's range of digit counts: from",
        "// the two lowest and the two highest binades that have one; and per form and digit count, the",
        "// tie with an even last digit whose product lands highest in the form's band above half.",
        "struct Tie {",
        "  std::uint64_t bits;",
        "  Routine routine;",
        "  int ndigit;",
        "};",
        "",
        "inline constexpr Tie kTies[] = {",
    ]
    section = None
    for label, (path, group, ndigit, m, q) in ties:
        if label != section:
            section = label
            lines.append(f"    // {label}")
        routine = "ecvt" if path.endswith("ecvt") else "fcvt"
        lines.append(f"    {{0x{bits_of(m, q):016x}, Routine::{routine}, {ndigit}}},")
    lines += ["};", "", "}  // namespace near_ties", "", "#endif  // EFGCVT_TESTS_NEAR_TIES_H", ""]
    return "\n".join(lines)


def report(rows, beyond_rows):
    """Prints a row per path and digit count; returns the failure lines."""
    failures = []
    print("Per path and digit count (ecvt: n, fcvt: d + places), log2 of: the non-tie closest to 1/2,")
    print("and its side; the closest where the path's power is inexact; the path's bound there; the")
    print("nearest beyond the bound. margin: yes when every non-tie is farther than the bound, or how")
    print("many binades hold one within it, of all binades with an inexact power, and how many of those")
    print("come within R 2^-127 (narrow, head to 31 digits), R 2^-191 (wide, head beyond) or R 2^(3 - 64 w)")
    print("(widest) as well, the overshoot of that very R.")
    print(f"{'path':<12} {'digits':>7} {'closest':>8} {'side':>4} {'inexact':>8} {'bound':>8} {'beyond':>8}  "
          f"{'margin':<17} closest inexact")
    for (path, group), rs in sorted(rows.items()):
        label = f"d+p={group}" if path == "scaled fcvt" else f"n={group}"
        inexact = [r for r in rs if not r[EXACT]]
        within = [r for r in inexact if r[WITHIN]]
        if inexact:
            worst = inexact[0]
            at = f"{worst[M]} * 2^{worst[Q]} ({'above' if worst[SIDE] > 0 else 'below'})"
            inexact_text = f"{log2(Fraction(worst[T], worst[DEN])):8.2f}"
        else:
            at, inexact_text = "every power exact", f"{'-':>8}"
        if within:
            mark = f"NO: {len(within)}/{len(inexact)}, {sum(1 for r in within if r[TIGHT])}"
            nearest = beyond_rows[(path, group)][0]
            beyond_text = f"{log2(Fraction(nearest[T], nearest[DEN])):8.2f}"
        else:
            mark, beyond_text = "yes", f"{'-':>8}"
        print(f"{path:<12} {label:>7} {log2(Fraction(rs[0][T], rs[0][DEN])):8.2f} {rs[0][SIDE]:>+4d} {inexact_text} "
              f"{log2(bound(path, group)):8.2f} {beyond_text}  {mark:<17} {at}")
        if within and RELIES_ON_MARGIN[path]:
            failures.append(f"FAIL: {path} {label}: a non-tie within the bound it relies on, {at}")
    return failures


def form_passes(n):
    """The passes at n digits, and the digits of the last."""
    passes = -(-(n - HEAD_DIGITS) // HEAD_DIGITS)
    return passes, n - HEAD_DIGITS - HEAD_DIGITS * (passes - 1)


def cut_bound(n, words):
    """How much the cut may lower X_j at n digits: each cut, of the words below the top keep, takes
    less than 2^(-64 keep) from a fraction with R digits still to come, 10^R times that from X_j."""
    passes, last_step = form_passes(n)
    total = Fraction(0)
    for left in range(passes, 0, -1):
        keep = min(left + 1, words)
        if keep < words:
            total += Fraction(10 ** (HEAD_DIGITS * (left - 1) + last_step), 1 << (64 * keep))
    return total


def passes_top(m, q, D, n, words):
    """The top word of the fraction that the passes of the form of these words leave at n digits,
    computed as the code does, and Y'_j, the value that they carry."""
    passes, last_step = form_passes(n)
    c, e = power(words_kind(words), HEAD_DIGITS - 1 - D)
    product, point = m * c, -(q + e)
    fraction = (product & ((1 << point) - 1)) << (64 * words - point)
    carried = product >> point
    for left in range(passes, 0, -1):
        keep = min(left + 1, words)
        step = HEAD_DIGITS if left > 1 else last_step
        fraction = (fraction >> (64 * (words - keep)) << (64 * (words - keep))) * 10**step
        carried = carried * 10**step + (fraction >> (64 * words))
        fraction &= (1 << (64 * words)) - 1
    return fraction >> (64 * (words - 1)), carried + Fraction(fraction, 1 << (64 * words))


def binade_of(m, q):
    if m >= 1 << 52:
        return 1 << 52, (1 << 53) - 1
    return 1 << (m.bit_length() - 1), (1 << m.bit_length()) - 1


def within_cut(record, cut):
    """Every value of the record's binade piece whose R lies above half by less than cut, nearest
    first: (m, D, distance)."""
    q, n = record[Q], record[GROUP]
    lo, hi = binade_of(record[M], q)
    plo, phi, D = next(p for p in pieces(q, lo, hi) if p[0] <= record[M] <= p[1])
    A, B = ratio(q, n - 1 - D)
    found, floor = [], 1
    while True:
        t, m = least_at_or_above(2 * A, -B, 2 * B, plo, phi, floor)
        if t >= B or Fraction(t, 2 * B) >= cut:
            return found
        found.append((m, D, Fraction(t, 2 * B)))
        floor = t + 1


def report_cut(rows):
    """For each form that cuts, every digit count's cut against the band, and each non-tie above
    half within its cut computed as the code computes it: whether, without the band, it would be
    read below half. Returns the failure lines (a cut that the band does not cover, or a value
    that it does not catch) and the least top word of those values less 2^63, or None."""
    print(f"passes' cut below half (band {CUT_BAND_UNITS} units of 2^-64): the non-ties above half within each "
          "digit count's cut, computed as the passes compute them")
    failures, least_of_all = [], None
    for path in ("widest",):
        largest, within, misread, least_margin = Fraction(0), [], 0, None
        for form, low, high in FORMS:
            if not form_cuts(form):
                continue
            words = form_words_of(form, low)
            for n in range(low, high + 1):
                cut = cut_bound(n, words)
                largest = max(largest, cut)
                # A top word below the band, at most 2^63 - 3, reads a fraction below 2^63 - 2 units, and
                # Y_j lies less than the cut above what the passes carry: below half while cut <= 2.
                if cut * (1 << 64) > CUT_BAND_UNITS:
                    failures.append(f"FAIL: {form} n={n}: the cut, 2^{log2(cut):.2f}, passes the band below half")
                for record in rows[(form_path(n), n)]:
                    if record[SIDE] < 0 or Fraction(record[T], record[DEN]) >= cut:
                        continue
                    for m, D, distance in within_cut(record, cut):
                        top, carried = passes_top(m, record[Q], D, n, words)
                        exact = exact_r(m, record[Q], n - 1 - D, D)
                        assert exact - cut - Fraction(1, 1 << 64) < carried <= exact + bound(form_path(n), n), (m, n)
                        within.append((n, m, record[Q], distance, top))
                        misread += top < 1 << 63
                        margin = top - (1 << 63)
                        least_margin = margin if least_margin is None else min(least_margin, margin)
                        if margin < -CUT_BAND_UNITS:
                            failures.append(f"FAIL: {form} n={n}: {m} * 2^{record[Q]}, above half, is read below it")
        print(f"  {path:<12} largest cut 2^{log2(largest):.2f}; non-ties within a cut: {len(within)}", end="")
        if within:
            print(f", {misread} of them read below half without the band (the least top word: 2^63 "
                  f"{'+' if least_margin >= 0 else '-'} {abs(least_margin)})")
            for n, m, q, distance, top in within:
                print(f"    n={n} {m} * 2^{q}: 2^{log2(distance):.2f} above half, top word 2^63 "
                      f"{'+' if top >= 1 << 63 else '-'} {abs(top - (1 << 63))}")
            least_of_all = least_margin if least_of_all is None else min(least_of_all, least_margin)
        else:
            print(": margin, none within it")
    return failures, least_of_all


def ranges_text(numbers):
    """1, 2, 3, 5 as "1 to 3, 5"."""
    spans = []
    for x in sorted(numbers):
        if spans and x == spans[-1][1] + 1:
            spans[-1][1] = x
        else:
            spans.append([x, x])
    return ", ".join(f"{a}" if a == b else f"{a} to {b}" for a, b in spans)


def double_text(m, q):
    value = struct.unpack("<d", struct.pack("<Q", bits_of(m, q)))[0]
    return f"0x{bits_of(m, q):016x} ({value.hex()})"


def tie_misrounds(path, ndigit, m, q):
    """Whether an exact tie, read above half as a band taken away would read it, rounds wrongly: where
    its last digit is even. (The scaled path rounds an ecvt whole number below 2^64 from its own
    digits, which reads no band.)"""
    v = Fraction(m) * Fraction(2) ** q
    r = v * Fraction(10) ** (ndigit if path == "scaled fcvt" else ndigit - 1 - floor_log10(v))
    assert r - math.floor(r) == Fraction(1, 2), (m, q, ndigit)
    whole = v.denominator == 1 and v < 1 << 64
    return math.floor(r) % 2 == 0 and not (path == "scaled ecvt" and whole)


def report_bands(edges, ties, cut_least):
    """Prints, per form and digit count, the band above half against the highest that a double lands
    in it, then a verdict per band: "needed" where halving it misrounds a fixture, "margin at half"
    where the exact search shows that nothing lands in its upper half. Returns the failure lines: a
    double that lands past its band, which the code would misround."""
    print("Bands above half, log2 in units of 2^-64 of the top word: the code's band at each digit count, and")
    print("the highest that any double's product lands in it among those that a decided band would round")
    print("wrongly (below half, or an exact tie with an even last digit), by an exact search of every binade.")
    print("halved: whether half the band misrounds that double. Digit counts where a form's products cannot")
    print("overshoot by a unit (10^n times its powers' largest overshoot) land nothing above half: left out.")
    print(f"  {'form':<10} {'n':>4} {'band':>7} {'highest':>8}  halved   highest at")
    failures, needed, highest = [], {name: [] for name in BAND_NAMES}, {name: None for name in BAND_NAMES}
    for form, low, high in FORMS:
        for n in range(low, high + 1):
            found, name = edges[(form, n)], form_band_name(form, n)
            if not form_reaches_a_unit(form, n):
                assert not found, (form, n)
                continue
            band = form_band(form, n)
            if not found:
                print(f"  {form:<10} {n:>4} {math.log2(band):7.2f} {'-':>8}  margin   (none lands a unit above half)")
                continue
            landing, m, q, D, t, M = found[0]
            halved = landing >= band // 2
            what = "an exact tie" if t == 0 else f"below half by 2^{log2(Fraction(t, M)):.2f}"
            print(f"  {form:<10} {n:>4} {math.log2(band):7.2f} {math.log2(landing):8.2f}  "
                  f"{'MISROUNDS' if halved else 'margin':<8} {m} * 2^{q}, {what}")
            if landing >= band:
                failures.append(f"FAIL: {form} n={n}: {m} * 2^{q} lands at 2^63 + {landing}, past the band of {band}")
            example = (math.log2(landing) - math.log2(band // 2), form, n, landing, m, q, t)
            if halved:
                needed[name].append(example)
            if highest[name] is None or example > highest[name]:
                highest[name] = example

    def value_of(form, n, landing, m, q, t):
        what = "an exact tie with an even last digit" if t == 0 else "below half"
        return f"ecvt of {double_text(m, q)} to {n} digits, {what}, lands at 2^63 + 2^{math.log2(landing):.2f}"

    verdicts = {}
    for name in ("one_word", "head_narrow", "wide", "widest"):
        if needed[name]:
            best = max(needed[name])
            counts = ranges_text(n for _, _, n, *_ in needed[name])
            verdicts[name] = ("needed", f"halved, it misrounds a fixture at {counts} digits; the furthest in: "
                                        f"{value_of(*best[1:])}")
        else:
            at = highest[name]
            verdicts[name] = ("margin at half", "no double lands in its upper half at any digit count"
                              + (f"; the highest, {value_of(*at[1:])}, is 2^{-at[0]:.2f} below half the band"
                                 if at else ""))
    tie_bands = (("narrow", lambda path, group: path in ("scaled ecvt", "scaled fcvt")),
                 ("head_wide", lambda path, group: path == "head ecvt" and group > HEAD_NARROW_MAX_DIGITS))
    for name, belongs in tie_bands:
        tie = next((t for t in ties if belongs(t[0], t[1]) and tie_misrounds(t[0], t[2], t[3], t[4])), None)
        if tie is None:
            failures.append(f"FAIL: no tie fixture shows the {name} band needed")
            verdicts[name] = ("margin at half", "no tie fixture with an even last digit lands on it")
            continue
        path, group, ndigit, m, q = tie
        routine = "fcvt" if path == "scaled fcvt" else "ecvt"
        unit = f"{'place' if routine == 'fcvt' else 'digit'}{'' if ndigit == 1 else 's'}"
        verdicts[name] = ("needed", f"every exact tie lands on it; without it the fixture {routine} of "
                                    f"{double_text(m, q)} to {ndigit} {unit}, a tie with an even last digit, rounds up")
    half_cut = CUT_BAND_UNITS // 2
    if cut_least is not None and cut_least < -half_cut:
        verdicts["cut"] = ("needed", f"a non-tie above half within the cut reads 2^63 - {-cut_least}")
    else:
        verdicts["cut"] = ("margin at half", "every non-tie above half within a digit count's cut reads 2^63 or more"
                           + ("" if cut_least is None else f" (the least, 2^63 + {cut_least})"))
    for name in BAND_NAMES:
        verdict, evidence = verdicts[name]
        print(f"band {name} | {verdict} | narrowed: {NARROWED[name]} | {evidence}")
    return failures


def near_half_words_rule():
    """src/near_half.h's near_half_words, as it writes it: the fewest words with 2^(64 w) >= 2^c 10^n,
    at least some least count."""
    text = (ROOT / "src" / "near_half.h").read_text()
    m = re.search(r"const int words = \(floor_log2_pow10\(n\) \+ (\d+) \+ 63\) / 64;\s*"
                  r"return words > (\d+) \? words : (\d+);", text)
    assert m and m.group(2) == m.group(3), "near_half_words is not in the form this script reads"
    return int(m.group(1)), int(m.group(2))


NEAR_HALF_BITS, NEAR_HALF_LEAST_WORDS = near_half_words_rule()


def retry_table_rule():
    """src/near_half.cpp's tail_near_half, as it writes it: the most words that take the 192-bit
    table's power, over the k that the table holds; LongPower's for any other words or k."""
    text = (ROOT / "src" / "near_half.cpp").read_text()
    m = re.search(r"if \(words <= (\d+) && s >= kPow10WideMin && s <= kPow10Max\) "
                  r"return tail_from_power\(m, q, wide_form::wide_power_(\d+)\(s\), (\d+)\);\s*"
                  r"return tail_from_power\(m, q, LongPower\(s, words\), words\);", text)
    assert m and int(m.group(2)) == 64 * int(m.group(3)), "tail_near_half is not in the form this script reads"
    return int(m.group(1)), int(m.group(3))


RETRY_TABLE_MAX_WORDS, RETRY_TABLE_WORDS = retry_table_rule()


def retry_power(words, s):
    """The power, (c, e), and the words of the product that tail_near_half takes for 10^s."""
    if words <= RETRY_TABLE_MAX_WORDS and WIDE_K_MIN <= s <= K_MAX:
        return power(64 * RETRY_TABLE_WORDS, s), RETRY_TABLE_WORDS
    return long_power(s, words), words


def retry_reads_below_half(record, group, path, words):
    """Whether the retry, from the code's own power, reads a record below half as below half: R's
    half bit, the bit just below the point of m c 2^(q + e)."""
    m, q = record[M], record[Q]
    s = record[NDIGIT] if path == "scaled fcvt" else group - 1 - floor_log10(Fraction(m) * Fraction(2) ** q)
    (c, e), used = retry_power(words, s)
    excess_of = Fraction(c) * Fraction(2) ** e / Fraction(10) ** s - 1
    assert 0 <= excess_of < Fraction(1, 1 << (64 * used - 3)), (m, q, s, words)
    point = -(q + e)
    return (m * c >> (point - 1)) & 1 == 0


def retry_words(form, n):
    """The words of the retry's product at n digits, as the code's near_half_words gives them (the
    narrow fcvt's results have at most group + 2 digits, and its words are those of any count to 19)."""
    del form
    return max(NEAR_HALF_LEAST_WORDS, (floor_log2_pow10(n) + NEAR_HALF_BITS + 63) // 64)


def report_retry(rows):
    """The retry of an undecided value, one product with a power of 64 W bits rounded up (overshoot
    below a factor 1 + 2^(3 - 64 W)) and an exact tie test, is right where its product, which
    overshoots R < 2 * 10^n by less than 2 * 10^n 2^(3 - 64 W), cannot carry a value below half up
    to it: where the nearest non-tie below half lies farther from it than that. The power is the
    one that tail_near_half takes (retry_power), which must keep within that factor, and each
    nearest value is read from it as the code reads it. Prints the least margin per path and
    returns the failure lines."""
    print("The retry, with near_half_words(n) words W: per path, the least margin, log2, of the nearest")
    print("non-tie below half (over all doubles) over the retry's bound R 2^(3 - 64 W), R < 2 * 10^n")
    print("(fcvt's: R < 2 * 10^(d + places + 1)).")
    paths = [("narrow ecvt", "narrow", "scaled ecvt", range(1, NARROW_MAX_DIGITS + 1)),
             ("narrow fcvt", "narrow", "scaled fcvt", range(FCVT_REACH_MIN, FCVT_REACH_MAX + 1))]
    paths += [(form, form, None, range(low, high + 1)) for form, low, high in FORMS]
    failures, least_of_all = [], None
    for name, form, path, groups in paths:
        least = None
        for group in groups:
            words = retry_words(form, group + 2 if path == "scaled fcvt" else group)
            largest = 2 * Fraction(10) ** (group + 1 if path == "scaled fcvt" else group)
            retry_bound = largest / (1 << (64 * words - 3))
            nearest = next(r for r in rows[(path or form_path(group), group)] if r[SIDE] < 0)
            distance = Fraction(nearest[T], nearest[DEN])
            margin = log2(distance / retry_bound)
            if distance <= retry_bound:
                failures.append(f"FAIL: the retry of {name} at {group}: {nearest[M]} * 2^{nearest[Q]} lies below "
                                f"half within its bound")
            if not retry_reads_below_half(nearest, group, path, words):
                failures.append(f"FAIL: the retry of {name} at {group}: {nearest[M]} * 2^{nearest[Q]}, below half, "
                                f"is read above it from the code's power")
            if least is None or margin < least[0]:
                least = (margin, group, words, nearest)
        margin, group, words, nearest = least
        label = f"d + places = {group}" if path == "scaled fcvt" else f"n = {group}"
        print(f"  {name:<12} least margin {margin:6.2f} bits, at {label} (W = {words}): {nearest[M]} * "
              f"2^{nearest[Q]}, below half by 2^{log2(Fraction(nearest[T], nearest[DEN])):.2f}")
        if least_of_all is None or margin < least_of_all[0]:
            least_of_all = (margin, name, label)
    margin, name, label = least_of_all
    print(f"band retry | {'margin' if not failures else 'TOO CLOSE'} | narrowed: none, it has no band; its precision "
          f"is what this proves | the nearest non-tie below half lies at least {margin:.2f} bits beyond the "
          f"retry's bound on every path, the least at {name} {label}")
    return failures


def main():
    if sys.argv[1:] not in ([], ["--check"]):
        sys.exit("usage: near_ties.py [--check]")
    check = sys.argv[1:] == ["--check"]
    started = time.monotonic()
    self_test()
    self_test_landings()
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    with multiprocessing.Pool(cores) as pool:
        records, ties, candidates, tie_edges = search(pool)
        rows = group_rows(records)
        beyond = {key for key, rs in rows.items() if any(r[WITHIN] and not r[EXACT] for r in rs)}
        beyond_records = search(pool, beyond)[0] if beyond else []
        edges, searched = band_edges(pool, candidates, tie_edges)
    beyond_rows = group_rows(beyond_records)
    failures = report(rows, beyond_rows)
    cut_failures, cut_least = report_cut(rows)
    failures += cut_failures
    fixtures = choose_fixtures(rows, beyond_rows, edges)
    chosen_ties = choose_ties(ties, edges)
    failures += report_bands(edges, [tie for _, tie in chosen_ties], cut_least)
    failures += report_retry(rows)
    text = render(fixtures, chosen_ties)
    print(f"{len(records)} nearest non-ties, {len(beyond_records)} beyond a bound, over {len(binades())} "
          f"binades, exactly; {searched} of {len(candidates)} binade pieces whose values may land above "
          f"half searched for the highest; {len(fixtures)} "
          f"near-tie and {len(chosen_ties)} tie fixtures; {time.monotonic() - started:.1f} s")
    if check and (not TARGET.exists() or TARGET.read_text() != text):
        failures.append(f"FAIL: {TARGET.relative_to(ROOT)} is not what tools/near_ties.py writes: run it again")
    for line in failures:
        print(line)
    if not check:
        TARGET.write_text(text)
    elif not failures:
        print(f"{TARGET.relative_to(ROOT)} matches")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
