#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Finds the doubles that come closest to a rounding tie on each scaled path, and writes the
hardest of them to tests/near_ties.h.

The scaled paths round R = v * 10^s (s = n - 1 - floor(log10 v) for ecvt with n digits, s = places
for fcvt) from a product that overshoots the exact one by at most a known bound. A value whose R
has a fraction within that bound of 1/2 cannot be rounded from the product alone. For every binary
exponent and every digit count or place that a scaled path serves, this finds the significand whose
R lies nearest 1/2 without being a tie, from below and from above, by an exact search; prints the
closest distance per path and digit count against the path's bound, and for the head path and
the one-word form the band that decides every double rightly; and writes the hardest cases,
and some exact ties, as test fixtures. `--check` compares with the committed header instead of
writing it, and fails also where a path that relies on its margin has a non-tie within its bound.

The search. With 2^q * 10^s = A / B in lowest terms, frac(m A / B) - 1/2 is t / 2B for
t = (2 m A - B) mod 2B: the nearest value above 1/2 is the m of least nonzero t, the nearest below
the m of least nonzero (B - 2 m A) mod 2B, and a tie is a zero of either. Each is the least value
of a linear function modulo M over an interval of m, which min_mod finds by a Euclid-like
recursion (derived here, and checked against brute force on every run): about log2 of the interval
steps, each on integers the size of B. Every hit is then checked again in exact fractions.
"""
import functools
import math
import multiprocessing
import os
import random
import sys
import time
from fractions import Fraction
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TARGET = ROOT / "tests" / "near_ties.h"
sys.path.insert(0, str(ROOT / "tools"))
from pow10_table import entry, long_power  # noqa: E402  the powers as the code makes them

NARROW_MAX_DIGITS = 18  # scaled ecvt: 1 to 18 digits
ONE_WORD_MAX_DIGITS = 15  # its first try, the one-word form: 1 to 15 digits
HEAD_DIGITS = 19  # the wide forms' first word of digits
HEAD_MAX_DIGITS, HEAD_NARROW_MAX_DIGITS = 38, 31  # head ecvt: 19 to 38 digits, from the narrow power to 31
WIDE_MIN_DIGITS, WIDE_MAX_DIGITS = HEAD_MAX_DIGITS + 1, 52  # wide ecvt, as ecvt's dispatch takes it
WIDER_MIN_DIGITS, WIDER_MAX_DIGITS = 53, 91  # wider ecvt
WIDEST_MIN_WORDS, WIDEST_MAX_WORDS = 6, 10  # the widest forms' powers, 64 w bits


def widest_max_digits(words):
    """The most digits that the widest form of this many words takes: 10^n < 2^(64 w - 18)."""
    n = 0
    while (10 ** (n + 1)).bit_length() - 1 < 64 * words - 18:
        n += 1
    return n


WIDEST_MIN_DIGITS, WIDEST_MAX_DIGITS = WIDER_MAX_DIGITS + 1, widest_max_digits(WIDEST_MAX_WORDS)  # widest ecvt


def widest_words(n):
    return next(w for w in range(WIDEST_MIN_WORDS, WIDEST_MAX_WORDS + 1) if n <= widest_max_digits(w))

FCVT_REACH_MIN, FCVT_REACH_MAX = -2, 17  # scaled fcvt: -2 <= d + places <= 17

# Each product overshoots the exact one by less than a factor 1 + 2^-bits_off: the narrow power is
# rounded up once to 128 bits (the head's too, to 31 digits), the wide one to 192 (the head's
# beyond), the wider one to 320; the widest ones, of 64 w bits for 6 <= w <= 10, within a factor
# 1 + 2^(3 - 64 w): for w = 6 rounded up once to 384 bits, beyond that made from a table's every
# 27th power by two roundings (which tools/pow10_table.py checks).
NARROW_BITS_OFF, WIDE_BITS_OFF, WIDER_BITS_OFF = 127, 191, 319
NARROW_POWER_BITS, WIDE_POWER_BITS, WIDER_POWER_BITS = 128, 192, 320
BITS_OFF = {"scaled ecvt": NARROW_BITS_OFF, "scaled fcvt": NARROW_BITS_OFF, "wide ecvt": WIDE_BITS_OFF,
            "wider ecvt": WIDER_BITS_OFF}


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
                    "wider ecvt": False, "widest ecvt": False}

# How many of the hardest go into the fixtures, per side.
NARROW_PER_DIGITS = 6
WIDE_PER_DIGITS = 3  # among exact powers and again among inexact ones
FCVT_PER_REACH = 4
FCVT_PER_PLACE = 1
BEYOND_PER_DIGITS = 3  # where non-ties come within the bound: the nearest beyond it
TIES_PER_END = 2  # from the lowest and the highest binades that have one
TIE_GROUPS = [("scaled ecvt", 1), ("scaled ecvt", NARROW_MAX_DIGITS), ("head ecvt", HEAD_DIGITS),
              ("head ecvt", HEAD_MAX_DIGITS), ("wide ecvt", WIDE_MIN_DIGITS),
              ("wide ecvt", WIDE_MAX_DIGITS), ("wider ecvt", WIDER_MIN_DIGITS), ("wider ecvt", WIDER_MAX_DIGITS),
              ("widest ecvt", WIDEST_MIN_DIGITS), ("widest ecvt", WIDEST_MAX_DIGITS),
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
            elif n <= WIDER_MAX_DIGITS:
                yield "wider ecvt", n, n, n - 1 - D, mlo, mhi, D, power_is_exact(18 - D, WIDER_POWER_BITS)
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


def head_overshoot(k, bits):
    """The factor minus 1 by which the head path's power, 10^k rounded up to bits bits, exceeds 10^k."""
    e = floor_log2_pow10(k) - (bits - 1)
    exact = Fraction(10) ** k / Fraction(2) ** e
    c = -(-exact.numerator // exact.denominator)
    return c / exact - 1


def head_band_of_code(n):
    """The head path's band at n digits, in units of its top fraction word, as head_band gives it."""
    bits = floor_log2_pow10(n) + 66 - head_power_bits(n)
    return 1 << bits if bits > 0 else 1


def head_band_needed(group, q, s, hi, D, distance):
    """The least band, in units of 2^-64, that decides every value of a head piece rightly, from
    the power's own overshoot rather than its bound: a value below 1/2 by d, whose product
    overshoots R by R e, lands on the top word's 2^63 + (R e - d) 2^64, so that a band of b units
    decides it wrongly when R e - d >= b 2^-64; over the piece, d is at least its nearest non-tie's
    below 1/2, distance, and R at most its largest R. (Above 1/2 the product only goes further up:
    never wrong.)"""
    overshoot = Fraction(hi) * Fraction(2) ** q * Fraction(10) ** s * head_overshoot(18 - D, head_power_bits(group))
    return max(math.floor((overshoot - distance) * (1 << 64)) + 1, 1)


@functools.lru_cache(maxsize=None)
def one_word_overshoot(k):
    """The factor minus 1 by which the one-word form's power, the narrow entry's high word plus one,
    exceeds 10^k: never exact."""
    e = floor_log2_pow10(k) - 127 + 64
    return Fraction((entry(k) >> 64) + 1) * Fraction(2) ** e / Fraction(10) ** k - 1


def one_word_band_of_code(n):
    return 2 * 10**n + 1


def one_word_band_needed(q, s, hi):
    """The least band, in units of 2^-64, that decides every value of a one-word piece rightly, ties
    included: the product of the piece's largest R overshoots it by the most, R e, and a value below
    1/2 by d >= 0 lands on 2^63 + (R e - d) 2^64, decided wrongly when that reaches the band."""
    overshoot = Fraction(hi) * Fraction(2) ** q * Fraction(10) ** s * one_word_overshoot(s)
    return math.floor(overshoot * (1 << 64)) + 1


def search_binade(job):
    """The nearest non-ties of one binade, for every call, its ties where TIE_GROUPS asks, and the
    band that each head digit count needs there (head_band_needed). With beyond, a set of (path,
    group), only those calls with an inexact power, and only non-ties farther than the bound: the
    nearest the path must decide."""
    binade, beyond = job
    q = binade[0]
    records, ties, bands = [], [], {}
    for path, group, ndigit, s, lo, hi, D, exact in calls(binade):
        if beyond is not None and (exact or (path, group) not in beyond):
            continue
        if beyond is None and path == "scaled ecvt" and group <= ONE_WORD_MAX_DIGITS:
            key = ("one-word", group)
            bands[key] = max(bands.get(key, 1), one_word_band_needed(q, s, hi))
        A, B = ratio(q, s)
        if B <= 2:  # R is a multiple of 1/2: an integer or a tie, nothing near
            continue
        M = 2 * B
        limit = bound(path, group)
        floor = 1 if beyond is None else math.floor(limit * M) + 1  # least t with t / M beyond limit
        for side, a, b in ((1, 2 * A, -B), (-1, -2 * A, B)):
            t, m = least_at_or_above(a, b, M, lo, hi, floor)
            if t >= B:  # nothing this side of 1/2
                continue
            r = exact_r(m, q, s, D)
            offset = r - math.floor(r) - Fraction(1, 2)
            assert offset == side * Fraction(t, M) and offset != 0, (m, q, s)
            distance = Fraction(t, M)
            off = bits_off(path, group)
            records.append((path, group, ndigit, side, scaled_key(distance), t, M, m, q, exact, distance <= limit,
                            distance < r / (1 << off)))
            if beyond is None and path == "head ecvt" and side < 0 and not exact:
                band = head_band_needed(group, q, s, hi, D, distance)
                bands[group] = max(bands.get(group, 1), band)
        if beyond is None and (path, group) in TIE_GROUPS:
            zero, m = least_at_or_above(2 * A, -B, M, lo, hi, 0)
            if zero == 0:
                r = exact_r(m, q, s, D)
                assert r - math.floor(r) == Fraction(1, 2), (m, q, s)
                ties.append((path, group, ndigit, m, q))
    return records, ties, bands


def report_head_bands(needed):
    """Prints the head path's band at each digit count against the least that its power needs;
    returns the failure lines: a band narrower than that would misround a double."""
    print("head ecvt bands, log2 in units of 2^-64: the code's, and one that decides every double rightly")
    print("(from each binade's nearest non-tie below 1/2 and its largest overshoot by the power itself)")
    failures = []
    for n in range(HEAD_DIGITS, HEAD_MAX_DIGITS + 1):
        band = needed[n]
        code = head_band_of_code(n)
        print(f"  n={n:<3} code {math.log2(code):5.1f}  enough {math.log2(band):5.1f}  "
              f"{'wider' if band < code else 'the same' if band == code else 'TOO NARROW'}")
        if band > code:
            failures.append(f"FAIL: head ecvt n={n}: a band of {code} units misrounds a double; it needs {band}")
    return failures


def report_one_word_bands(needed, rows):
    """Prints the one-word form's band at each digit count against the least that every double
    needs, and the nearest non-tie below 1/2 against its bound; returns the failure lines: a band
    narrower than needed misrounds a double, and one wider than needed where no non-tie comes
    within the bound would be margin, which the code does not say it keeps."""
    print("one-word ecvt bands, log2 in units of 2^-64: the code's (the bound), one that decides every")
    print("double rightly (from each binade's largest overshoot by the power itself), and the nearest")
    print("non-tie below 1/2")
    failures = []
    for n in range(1, ONE_WORD_MAX_DIGITS + 1):
        code, band = one_word_band_of_code(n), needed[("one-word", n)]
        below = [r for r in rows[("scaled ecvt", n)] if r[SIDE] < 0]
        nearest = Fraction(below[0][T], below[0][DEN]) * (1 << 64)
        print(f"  n={n:<3} code {math.log2(code):5.1f}  enough {math.log2(band):5.1f}  nearest below "
              f"{math.log2(nearest):6.1f}  {'TOO NARROW' if band > code else 'needed' if nearest < band else 'MARGIN'}")
        if band > code:
            failures.append(f"FAIL: one-word ecvt n={n}: a band of {code} units misrounds a double; it needs {band}")
        if nearest >= band:
            failures.append(f"FAIL: one-word ecvt n={n}: no non-tie comes within the band, which the code calls needed")
    return failures


def search(pool, beyond=None):
    """Every binade's records and ties, and the band that each head and one-word digit count needs
    over all binades (keyed n and ("one-word", n))."""
    results = pool.map(search_binade, [(b, beyond) for b in binades()], chunksize=8)
    bands = {n: 1 for n in range(HEAD_DIGITS, HEAD_MAX_DIGITS + 1)}
    bands.update({("one-word", n): 1 for n in range(1, ONE_WORD_MAX_DIGITS + 1)})
    for _, _, found in results:
        for group, band in found.items():
            bands[group] = max(bands[group], band)
    return [r for rs, _, _ in results for r in rs], [t for _, ts, _ in results for t in ts], bands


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


def choose_fixtures(rows, beyond_rows):
    """[(section, record)]: the hardest of each path per digit count, for fcvt per place too, and
    the nearest beyond the bound where some come within it."""
    chosen = []
    for n in range(1, NARROW_MAX_DIGITS + 1):
        label = f"scaled ecvt, {n} digit{'s' if n > 1 else ''}"
        chosen += [(label, r) for r in hardest(rows[("scaled ecvt", n)], NARROW_PER_DIGITS)]
    for path, low, high in (("head ecvt", HEAD_DIGITS, HEAD_MAX_DIGITS),
                            ("wide ecvt", WIDE_MIN_DIGITS, WIDE_MAX_DIGITS),
                            ("wider ecvt", WIDER_MIN_DIGITS, WIDER_MAX_DIGITS),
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
    unique, seen = [], set()
    for label, r in chosen:
        key = (r[PATH], r[NDIGIT], r[M], r[Q])
        if key not in seen:
            seen.add(key)
            unique.append((label, r))
    return unique


def choose_ties(ties):
    out = []
    for path, group in TIE_GROUPS:
        these = sorted((t for t in ties if (t[0], t[1]) == (path, group)), key=lambda t: (t[4], t[3]))
        out += these if len(these) <= 2 * TIES_PER_END else these[:TIES_PER_END] + these[-TIES_PER_END:]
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
        "// estimate of floor(log10 v) from the binary exponent).",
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
        "// the two lowest and the two highest binades that have one.",
        "struct Tie {",
        "  std::uint64_t bits;",
        "  Routine routine;",
        "  int ndigit;",
        "};",
        "",
        "inline constexpr Tie kTies[] = {",
    ]
    section = None
    for path, group, ndigit, m, q in ties:
        if (path, group) != section:
            section = (path, group)
            lines.append(f"    // {path}, " + (f"d + ndigit = {group}" if path == "scaled fcvt" else f"{group} digits"))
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
    print("come within R 2^-127 (narrow, head to 31 digits), R 2^-191 (wide, head beyond), R 2^-319 (wider)")
    print("or R 2^(3 - 64 w) (widest) as well, the overshoot of that very R.")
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


# The forms of five words and more multiply only the fraction's words that their digits still need:
# a pass with L passes to go keeps the top L + 1 of the form's w words (src/wide_digits.h). That
# lowers what the passes carry, and a band of two units of 2^-64 below half covers it: without the
# band, a non-tie above half by less than the cut could be read below it.
CUT_BAND_UNITS = 2


def form_words(n):
    return 5 if n <= WIDER_MAX_DIGITS else widest_words(n)


def form_passes(n):
    """The passes at n digits, and the digits of the last."""
    passes = -(-(n - HEAD_DIGITS) // HEAD_DIGITS)
    return passes, n - HEAD_DIGITS - HEAD_DIGITS * (passes - 1)


def cut_bound(n):
    """How much the cut may lower X_j at n digits: each cut, of the words below the top keep, takes
    less than 2^(-64 keep) from a fraction with R digits still to come, 10^R times that from X_j."""
    words, (passes, last_step) = form_words(n), form_passes(n)
    total = Fraction(0)
    for left in range(passes, 0, -1):
        keep = min(left + 1, words)
        if keep < words:
            total += Fraction(10 ** (HEAD_DIGITS * (left - 1) + last_step), 1 << (64 * keep))
    return total


def passes_top(m, q, D, n):
    """The top word of the fraction that the passes leave at n digits, computed as the code does,
    and Y'_j, the value that they carry."""
    words, (passes, last_step) = form_words(n), form_passes(n)
    k = HEAD_DIGITS - 1 - D
    c, e = (entry(k, 64 * words), floor_log2_pow10(k) - (64 * words - 1)) if words <= 6 else long_power(k, words)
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
    read below half. Returns the failure lines: a cut that the band does not cover."""
    print(f"passes' cut below half (band {CUT_BAND_UNITS} units of 2^-64): the non-ties above half within each "
          "digit count's cut, computed as the passes compute them")
    failures = []
    for path, low, high in (("wider ecvt", WIDER_MIN_DIGITS, WIDER_MAX_DIGITS),
                            ("widest ecvt", WIDEST_MIN_DIGITS, WIDEST_MAX_DIGITS)):
        largest, within, misread, least_margin = Fraction(0), [], 0, None
        for n in range(low, high + 1):
            cut = cut_bound(n)
            largest = max(largest, cut)
            # A top word below the band, at most 2^63 - 3, reads a fraction below 2^63 - 2 units, and
            # Y_j lies less than the cut above what the passes carry: below half while cut <= 2.
            if cut * (1 << 64) > CUT_BAND_UNITS:
                failures.append(f"FAIL: {path} n={n}: the cut, 2^{log2(cut):.2f}, passes the band below half")
            for record in rows[(path, n)]:
                if record[SIDE] < 0 or Fraction(record[T], record[DEN]) >= cut:
                    continue
                for m, D, distance in within_cut(record, cut):
                    top, carried = passes_top(m, record[Q], D, n)
                    exact = exact_r(m, record[Q], n - 1 - D, D)
                    assert exact - cut - Fraction(1, 1 << 64) < carried <= exact + bound(path, n), (m, n)
                    within.append((n, m, record[Q], distance, top))
                    misread += top < 1 << 63
                    margin = Fraction(top - (1 << 63), 1)
                    least_margin = margin if least_margin is None else min(least_margin, margin)
        print(f"  {path:<12} largest cut 2^{log2(largest):.2f}; non-ties within a cut: {len(within)}", end="")
        if within:
            print(f", {misread} of them read below half without the band (the least top word: 2^63 "
                  f"{'+' if least_margin >= 0 else '-'} {abs(least_margin)})")
            for n, m, q, distance, top in within:
                print(f"    n={n} {m} * 2^{q}: 2^{log2(distance):.2f} above half, top word 2^63 "
                      f"{'+' if top >= 1 << 63 else '-'} {abs(top - (1 << 63))}")
        else:
            print(": margin, none within it")
    return failures


def main():
    if sys.argv[1:] not in ([], ["--check"]):
        sys.exit("usage: near_ties.py [--check]")
    check = sys.argv[1:] == ["--check"]
    started = time.monotonic()
    self_test()
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    with multiprocessing.Pool(cores) as pool:
        records, ties, needed_bands = search(pool)
        rows = group_rows(records)
        beyond = {key for key, rs in rows.items() if any(r[WITHIN] and not r[EXACT] for r in rs)}
        beyond_records = search(pool, beyond)[0] if beyond else []
    beyond_rows = group_rows(beyond_records)
    failures = report(rows, beyond_rows)
    failures += report_head_bands(needed_bands)
    failures += report_one_word_bands(needed_bands, rows)
    failures += report_cut(rows)
    fixtures = choose_fixtures(rows, beyond_rows)
    chosen_ties = choose_ties(ties)
    text = render(fixtures, chosen_ties)
    print(f"{len(records)} nearest non-ties, {len(beyond_records)} beyond a bound, over {len(binades())} "
          f"binades, exactly; {len(fixtures)} near-tie and {len(chosen_ties)} tie fixtures; "
          f"{time.monotonic() - started:.1f} s")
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
