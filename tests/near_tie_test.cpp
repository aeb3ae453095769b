// SPDX-License-Identifier: MIT
// The doubles nearest a rounding tie on each scaled path, found by tools/near_ties.py: through the
// digit routines, and through each scaled path alone, which must answer wherever its bound decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "cvt_r.h"
#include "exact_reference.h"
#include "near_ties.h"
#include "path_counts.h"
#include "paths.h"

namespace {

using efgcvt::Outcome;
using efgcvt::Path;
using near_ties::NearTie;
using near_ties::Routine;

constexpr std::size_t kLen = 323;

// How far above one half a rounding quantity must lie for a path to see it there from any
// product, even an exact one: the narrow path keeps 64 bits of fraction and takes exactly 2^63
// for undecided; the head path's is the least power of two, at least one unit of its 64-bit
// fraction, that its bound 10^n * 2^(1 - 64 w) does not pass (w = 2 to 31 digits, 3 on); the wide
// path's undecided band is 2^-18 above half, 2^46 in the top word of its 192-bit fraction, and
// the widest path's 2^-15, 2^49 in the top word of each of its fractions.
constexpr double kNarrowBandLog2 = -64;
constexpr double kWideBandLog2 = -18;
constexpr double kWidestBandLog2 = -15;

double value_of(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

efgcvt::Function function_of(Routine routine) {
  return routine == Routine::ecvt ? efgcvt::Function::ecvt : efgcvt::Function::fcvt;
}

// The form that the dispatch table gives ecvt of ndigit digits; fcvt's fixtures are the scaled
// path's, and the one-word form's near-ties are settled by the scaled path.
Path scaled_path_of(Routine routine, int ndigit) {
  if (routine == Routine::fcvt) return Path::scaled;
  const Path path = efgcvt::form_for(true, ndigit);
  return path == Path::one_word ? Path::scaled : path;
}

// The head path's band at n digits, in log2: the least power of two at least one unit of the
// top fraction word, 2^-64, that 10^n * 2^(1 - 64 w) does not pass.
double head_band_log2(int ndigit) {
  const int words = ndigit <= efgcvt::kHeadNarrowMaxDigits ? 2 : 3;
  const double bound_in_units = ndigit * std::log2(10.0) + 65 - 64 * words;
  return std::max(std::floor(bound_in_units) + 1, 0.0) - 64;
}

double band_log2_of(Path path, int ndigit) {
  switch (path) {
    case Path::scaled: return kNarrowBandLog2;
    case Path::head: return head_band_log2(ndigit);
    case Path::wide: return kWideBandLog2;
    default: return kWidestBandLog2;
  }
}

const char *name_of(Path path) {
  switch (path) {
    case Path::scaled: return "narrow";
    case Path::head: return "head";
    case Path::wide: return "wide";
    default: return "widest";
  }
}

std::string describe(Routine routine, double value, int ndigit) {
  char text[96];
  std::snprintf(text, sizeof text, "%s(%a = %.17g, %d)", routine == Routine::ecvt ? "ecvt" : "fcvt", value, value,
                ndigit);
  return text;
}

std::string describe(const NearTie &t) {
  char text[80];
  std::snprintf(text, sizeof text, ": %s half by 2^%.2f, bound 2^%.2f%s", t.side > 0 ? "above" : "below",
                t.log2_distance, t.log2_bound, t.exact_power ? ", exact power" : "");
  return describe(t.routine, value_of(t.bits), t.ndigit) + text;
}

reference::Result expected(Routine routine, double value, int ndigit) {
  return routine == Routine::ecvt ? reference::ecvt_r(value, ndigit, kLen) : reference::fcvt_r(value, ndigit, kLen);
}

void expect_routine_matches(Routine routine, double value, int ndigit) {
  char buf[kLen];
  int decpt = 0;
  int sign = 0;
  const int status =
      (routine == Routine::ecvt ? efgcvt::ecvt_r : efgcvt::fcvt_r)(value, ndigit, &decpt, &sign, buf, sizeof buf);
  const reference::Result want = expected(routine, value, ndigit);
  EXPECT_EQ(buf, want.digits) << describe(routine, value, ndigit);
  EXPECT_EQ(decpt, want.decpt) << describe(routine, value, ndigit);
  EXPECT_EQ(sign, want.sign) << describe(routine, value, ndigit);
  EXPECT_EQ(status, want.status) << describe(routine, value, ndigit);
}

TEST(NearTies, EveryNearTieAndTieOfEitherSignThroughTheRoutines) {
  ASSERT_GT(std::size(near_ties::kNearTies), 1000U);
  ASSERT_GT(std::size(near_ties::kTies), 10U);
  for (const NearTie &t : near_ties::kNearTies) {
    for (const double value : {value_of(t.bits), -value_of(t.bits)}) expect_routine_matches(t.routine, value, t.ndigit);
  }
  for (const near_ties::Tie &t : near_ties::kTies) {
    for (const double value : {value_of(t.bits), -value_of(t.bits)}) expect_routine_matches(t.routine, value, t.ndigit);
  }
}

// Whether the path's bound settles the rounding. From below, a product that overshoots R by
// less than the distance stays under half (an exact product does not overshoot at all); from
// above, the product is never below R, so it lies past half by at least the distance, which
// the path sees once that reaches its band.
//
// The widest forms also cut their fraction's words as the passes go, and keep a
// band of two units of 2^-64 below half for it: there a value below half is decided once it lies
// three units below half beyond its bound.
bool cuts_words(Path path) {
  return path == Path::widest;
}

bool bound_decides(const NearTie &t, Path path, double band_log2) {
  if (t.side > 0) return t.log2_distance >= band_log2;
  const double room = std::exp2(t.log2_distance) - (t.exact_power ? 0 : std::exp2(t.log2_bound));
  return room > 0 && (!cuts_words(path) || room >= std::ldexp(3.0, -64));
}

struct Tally {
  int calls = 0;
  int done = 0;
  int undecided = 0;
  int other = 0;
  int decided_by_bound = 0;
};

// One call through one path alone: when it answers, the answer is the reference's; it hands
// on only as undecided, or when the result is too long for the buffer.
Outcome through_path(Path path, Routine routine, double value, int ndigit, const std::string &what, Tally &tally) {
  char buf[kLen] = {};
  int decpt = 0;
  const Outcome outcome = efgcvt::convert_with(path, function_of(routine), value, ndigit, buf, kLen, &decpt);
  const reference::Result want = expected(routine, value, ndigit);
  ++tally.calls;
  if (outcome == Outcome::done) {
    ++tally.done;
    EXPECT_EQ(buf, want.digits) << what;
    EXPECT_EQ(decpt, want.decpt) << what;
  } else if (outcome == Outcome::undecided) {
    ++tally.undecided;
  } else {
    ++tally.other;
    EXPECT_NE(want.status, 0) << "handed on, yet the result fits: " << what;
  }
  return outcome;
}

Tally near_ties_through(Path path) {
  Tally tally;
  for (const NearTie &t : near_ties::kNearTies) {
    if (scaled_path_of(t.routine, t.ndigit) != path) continue;
    const Outcome outcome = through_path(path, t.routine, value_of(t.bits), t.ndigit, describe(t), tally);
    if (bound_decides(t, path, band_log2_of(path, t.ndigit))) {
      ++tally.decided_by_bound;
      EXPECT_NE(outcome, Outcome::undecided) << "the bound decides this one: " << describe(t);
    }
  }
  std::printf("%s path, %d near-ties: %d done, %d undecided, %d too long to answer; the bound decides %d\n",
              name_of(path), tally.calls, tally.done, tally.undecided, tally.other, tally.decided_by_bound);
  return tally;
}

// The scaled path at 1 to 18 digits for ecvt and at every place for fcvt, where its 128-bit
// power leaves an error of at most 2 * 10^n * 2^-127 (ecvt) or 2 * 10^(d+ndigit+1) * 2^-127 (fcvt).
TEST(NearTies, NearTiesAtTheNarrowBound) {
  const Tally tally = near_ties_through(Path::scaled);
  EXPECT_GT(tally.decided_by_bound, 1000);  // most: their bounds lie far below the nearest non-ties
}

// The one-word form, ecvt's first try at 1 to 15 digits, whose product overshoots R by less than
// 10^n * 2^-63 (1 + 2^-62) for its power's high word rounded up, exact or not: from below, the
// nearest non-ties lie within that at every n, and it hands them on; from above, within its band
// of 2 * 10^n + 1 units of 2^-64. Among them are the ties and the non-ties below half whose products
// land highest in that band: with the band halved (tests/band_check.sh) it answers some of those
// as above half, at every n.
TEST(NearTies, NearTiesAtTheOneWordBound) {
  Tally tally;
  for (const NearTie &t : near_ties::kNearTies) {
    if (t.routine != Routine::ecvt || t.ndigit > efgcvt::kOneWordMaxDigits) continue;
    const Outcome outcome = through_path(Path::one_word, t.routine, value_of(t.bits), t.ndigit, describe(t), tally);
    const double bound = std::pow(10.0, t.ndigit) * std::ldexp(1 + std::ldexp(1.0, -62), -63);
    const double band = std::ldexp(2 * std::pow(10.0, t.ndigit) + 1, -64);
    const double distance = std::exp2(t.log2_distance);
    if (t.side > 0 ? distance >= band : distance > bound) {
      ++tally.decided_by_bound;
      EXPECT_NE(outcome, Outcome::undecided) << "the bound decides this one: " << describe(t);
    }
  }
  for (const near_ties::Tie &t : near_ties::kTies) {
    if (t.routine != Routine::ecvt || t.ndigit > efgcvt::kOneWordMaxDigits) continue;
    const double value = value_of(t.bits);
    const Outcome outcome =
        through_path(Path::one_word, t.routine, value, t.ndigit, describe(t.routine, value, t.ndigit), tally);
    const bool own_digits = value < 0x1p64 && value == std::floor(value);  // rounded from its own digits
    EXPECT_EQ(outcome, own_digits ? Outcome::done : Outcome::undecided)
        << describe(t.routine, value, t.ndigit) << ": an exact tie";
  }
  std::printf("one-word form, %d near-ties and ties: %d done, %d undecided; the bound decides %d\n", tally.calls,
              tally.done, tally.undecided, tally.decided_by_bound);
  EXPECT_GT(tally.undecided, 150);  // nearly all: their distances lie far within its bound
}

// The head path at 19 to 38 digits, where its power leaves an error below 10^n * 2^-127 to 31
// digits and 10^n * 2^-191 beyond: short of every non-tie at 19 digits and from 32 to 37, past
// many of them from 20 to 31, where some land in the upper half of its band (at 24, 26, 27 and
// 29 to 31 digits), which halved answers them as above half.
TEST(NearTies, NearTiesAtTheHeadBound) {
  const Tally tally = near_ties_through(Path::head);
  EXPECT_GT(tally.decided_by_bound, 100);
}

// The wide path at 39 to 52 digits of ecvt (fewer go to the head path), where its 192-bit power
// leaves an error of at most 2 * 10^n * 2^-191, and none where that power is exact: that error
// reaches past the nearest non-ties, which the path may then hand on; at 52 digits some land in
// the upper half of its band.
TEST(NearTies, NearTiesAtTheWideBound) {
  const Tally tally = near_ties_through(Path::wide);
  EXPECT_GT(tally.decided_by_bound, 30);  // about half: those above half mostly lie within its band
}

// The widest path at 53 to 187 digits, where its power of 64 w bits leaves an error of at most
// 2 * 10^n * 2^(3 - 64 w): in the top digit counts of each w, that error reaches past the nearest
// non-ties.
TEST(NearTies, NearTiesAtTheWidestBound) {
  const Tally tally = near_ties_through(Path::widest);
  EXPECT_GT(tally.decided_by_bound, 300);
}

// fcvt reaches the wide paths too, for results of 19 to 187 digits: their near-ties again (and
// the head path's, whose lengths fcvt's results take on the wide path), as fcvt calls that
// round at the same digit (ndigit = n - 1 - floor(log10 v)), through the routine and through
// the path alone, which declines the places that the dispatch sends to the other one or to an
// exact path (where its estimate d is one short or exact) and otherwise answers as for ecvt.
// The head path takes fcvt's results of 19 digits, and declines the others.
void near_ties_as_fcvt_calls(Path path, int least_taken, int least_decided) {
  int taken = 0;
  int declined = 0;
  int decided = 0;
  for (const NearTie &t : near_ties::kNearTies) {
    const Path ecvt_path = scaled_path_of(t.routine, t.ndigit);
    if (ecvt_path != path && (path != Path::wide || ecvt_path != Path::head)) continue;
    const double value = value_of(t.bits);
    const long long first_place = reference::expand(value).decpt - 1;  // floor(log10 v)
    const int ndigit = t.ndigit - 1 - static_cast<int>(first_place);
    expect_routine_matches(Routine::fcvt, value, ndigit);
    const std::string what = describe(Routine::fcvt, value, ndigit) + " (" + describe(t) + ")";
    char buf[kLen] = {};
    int decpt = 0;
    const Outcome outcome = efgcvt::convert_with(path, efgcvt::Function::fcvt, value, ndigit, buf, kLen, &decpt);
    if (outcome == Outcome::declined) {
      ++declined;
      continue;
    }
    ++taken;
    if (outcome == Outcome::done) {
      const reference::Result want = expected(Routine::fcvt, value, ndigit);
      EXPECT_EQ(buf, want.digits) << what;
      EXPECT_EQ(decpt, want.decpt) << what;
    } else {
      EXPECT_EQ(outcome, Outcome::undecided) << what;
    }
    if (bound_decides(t, path, band_log2_of(path, t.ndigit))) {
      ++decided;
      EXPECT_NE(outcome, Outcome::undecided) << "the bound decides this one: " << what;
    }
  }
  std::printf("%s path as fcvt, %d near-ties: %d taken, %d declined; the bound decides %d\n", name_of(path),
              taken + declined, taken, declined, decided);
  EXPECT_GT(taken, least_taken);
  EXPECT_GT(decided, least_decided);
}

TEST(NearTies, HeadNearTiesAsFcvtCalls) {
  near_ties_as_fcvt_calls(Path::head, 10, 5);
}

TEST(NearTies, WideNearTiesAsFcvtCalls) {
  near_ties_as_fcvt_calls(Path::wide, 200, 100);
}

TEST(NearTies, WidestNearTiesAsFcvtCalls) {
  near_ties_as_fcvt_calls(Path::widest, 200, 100);
}

// Exact ties at the first and last digit counts of each path: a path may hand them on, but
// whatever it answers is the reference's.
TEST(NearTies, ExactTiesAtEachPathsEnds) {
  const Path paths[] = {Path::scaled, Path::head, Path::wide, Path::widest};
  Tally tallies[std::size(paths)];
  for (const near_ties::Tie &t : near_ties::kTies) {
    const Path path = scaled_path_of(t.routine, t.ndigit);
    const double value = value_of(t.bits);
    Tally &tally = tallies[std::find(std::begin(paths), std::end(paths), path) - std::begin(paths)];
    through_path(path, t.routine, value, t.ndigit, describe(t.routine, value, t.ndigit) + ": an exact tie", tally);
  }
  for (std::size_t i = 0; i < std::size(paths); ++i) {
    std::printf("exact ties: %s path %d done, %d undecided of %d\n", name_of(paths[i]), tallies[i].done,
                tallies[i].undecided, tallies[i].calls);
    EXPECT_GT(tallies[i].calls, 0) << name_of(paths[i]);
  }
}

}  // namespace
