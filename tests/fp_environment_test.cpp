// SPDX-License-Identifier: MIT
// The digit routines give the same results, and raise no flag, in any floating-point environment.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cvt_r.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

struct Outcome {
  std::string digits;
  int decpt;
  int sign;
  int status;
};

bool operator==(const Outcome &a, const Outcome &b) {
  return a.digits == b.digits && a.decpt == b.decpt && a.sign == b.sign && a.status == b.status;
}

// NaNs of both signs, infinities, zeros, subnormals, the ends of the normal range, ties,
// values with long expansions, through every path, at lengths short and long.
std::vector<Outcome> run_all() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double min_subnormal = std::numeric_limits<double>::denorm_min();
  const double values[] = {
      nan,     -nan,    inf,      -inf,  0.0, -0.0, min_subnormal, -min_subnormal * 12345,     DBL_MIN / 3,
      DBL_MIN, DBL_MAX, -DBL_MAX, 0.125, 2.5, 0.1,  1e23,          5e-324 * 4503599627370495.0};
  const int ecvt_ndigits[] = {0, 1, 5, 17, 18, 30, 400};
  const int fcvt_ndigits[] = {-5, 0, 2, 322, 330, 340, 1100};
  std::vector<Outcome> out;
  char buf[323];
  for (const double value : values) {
    for (int routine = 0; routine < 2; ++routine) {
      for (const int ndigit : routine == 0 ? ecvt_ndigits : fcvt_ndigits) {
        int decpt = 0;
        int sign = 0;
        const int status =
            (routine == 0 ? efgcvt::ecvt_r : efgcvt::fcvt_r)(value, ndigit, &decpt, &sign, buf, sizeof buf);
        out.push_back({buf, decpt, sign, status});
      }
    }
  }
  return out;
}

// A trap that fires names the environment it fired in before the process ends.
volatile const char *current = "";
void say(const char *text) {
  const ssize_t written = write(2, text, std::strlen(text));
  (void)written;  // nothing to do about a failed write on the way out
}
void on_trap(int /*signal*/) {
  say("SIGFPE in the environment: ");
  say(const_cast<const char *>(current));
  say("\n");
  _exit(1);
}

// Runs everything in the environment that enter sets up, then puts the default back.
void expect_same_in(const char *name, const std::function<void()> &enter) {
  const std::vector<Outcome> expected = run_all();
  std::fenv_t saved;
  ASSERT_EQ(std::fegetenv(&saved), 0);
  current = name;
  const auto previous = std::signal(SIGFPE, on_trap);
  std::feclearexcept(FE_ALL_EXCEPT);
  enter();
  const std::vector<Outcome> got = run_all();
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  std::fesetenv(&saved);  // on x86-64 this restores MXCSR too, denormals-are-zero included
  std::signal(SIGFPE, previous);
  EXPECT_EQ(raised, 0) << name << ": flags raised";
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i] == expected[i]) << name << ", call " << i << ": \"" << got[i].digits << "\" decpt "
                                       << got[i].decpt << " status " << got[i].status << ", want \""
                                       << expected[i].digits << "\" decpt " << expected[i].decpt;
  }
}

TEST(FloatingPointEnvironment, EveryRoundingMode) {
  const struct {
    const char *name;
    int mode;
  } modes[] = {{"round upward", FE_UPWARD},
               {"round downward", FE_DOWNWARD},
               {"round toward zero", FE_TOWARDZERO},
               {"round to nearest", FE_TONEAREST}};
  for (const auto &m : modes) expect_same_in(m.name, [&] { std::fesetround(m.mode); });
}

TEST(FloatingPointEnvironment, TrapsOnInvalidDivideByZeroOverflowAndUnderflow) {
#if defined(EFGCVT_HAVE_FEENABLEEXCEPT)
  expect_same_in("traps on", [] { feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW); });
#else
  GTEST_SKIP() << "this C library has no feenableexcept, so traps cannot be turned on from C";
#endif
}

TEST(FloatingPointEnvironment, DenormalsAreZeroAndFlushToZero) {
#if defined(__x86_64__)
  // MXCSR bit 6 is denormals-are-zero, bit 15 flush-to-zero: what -ffast-math programs run with.
  expect_same_in("DAZ and FTZ", [] { _mm_setcsr(_mm_getcsr() | 0x8040U); });
#else
  GTEST_SKIP() << "denormals-are-zero is an x86 mode; other processors' flush modes are not set portably";
#endif
}

TEST(FloatingPointEnvironment, FlagsTheCallerRaisedStayRaised) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
  (void)run_all();
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT | FE_UNDERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
