// SPDX-License-Identifier: MIT
// The routines and the three functions give the same results, and raise no flag, in any floating-point environment.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cfenv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cvt_r.h"
#include "efgcvt.h"

#if defined(__SSE__)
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

// Values by their bits, so that the test's own code never loads one into a floating-point register: on
// 32-bit x86 such a load raises invalid for a signalling NaN and flags a subnormal as a denormal operand.
constexpr std::uint64_t kQuietNan = 0x7ff8000000000000;
constexpr std::uint64_t kSignallingNan = 0x7ff4000000000000;
constexpr std::uint64_t kNegativeSignallingNan = 0xfff0000000000001;  // the least payload
constexpr std::uint64_t kSmallestSubnormal = 0x0000000000000001;
constexpr std::uint64_t kLargestSubnormal = 0x000fffffffffffff;
constexpr std::uint64_t kNegative = std::uint64_t{1} << 63;

double from_bits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// NaNs quiet and signalling of both signs, infinities, zeros, subnormals, the ends of the normal
// range, ties, values with long expansions, through every path, at lengths short and long.
const std::uint64_t kValues[] = {
    kQuietNan,
    kQuietNan | kNegative,
    kSignallingNan,
    kNegativeSignallingNan,
    0x7ff0000000000000,  // infinity
    0xfff0000000000000,  // -infinity
    0,
    kNegative,
    kSmallestSubnormal,
    kSmallestSubnormal | kNegative,
    0x8000000000003039,  // -12345 * 2^-1074
    0x0005555555555555,  // DBL_MIN / 3
    kLargestSubnormal,
    kLargestSubnormal | kNegative,
    0x0010000000000000,  // DBL_MIN
    0x7fefffffffffffff,  // DBL_MAX
    0xffefffffffffffff,  // -DBL_MAX
    0x3fc0000000000000,  // 0.125
    0x4004000000000000,  // 2.5
    0x3fb999999999999a,  // 0.1
    0x44b52d02c7e14af6,  // 1e23
};

enum class Routine { ecvt_r, fcvt_r, ecvt, fcvt, gcvt };

const char *name_of(Routine routine) {
  const char *const names[] = {"ecvt_r", "fcvt_r", "ecvt", "fcvt", "gcvt"};
  return names[static_cast<int>(routine)];
}

// One call; the text that ecvt and fcvt return, gcvt writes, or ecvt_r and fcvt_r write, with its
// status. ecvt, fcvt and gcvt here are the library's: the test links its fronts.
Outcome convert(Routine routine, std::uint64_t bits, int ndigit) {
  static char buf[800];  // gcvt's text at any precision, 775 bytes at most
  const double value = from_bits(bits);
  Outcome out{"", 0, 0, 0};
  switch (routine) {
    case Routine::ecvt_r: out.status = efgcvt::ecvt_r(value, ndigit, &out.decpt, &out.sign, buf, 323); break;
    case Routine::fcvt_r: out.status = efgcvt::fcvt_r(value, ndigit, &out.decpt, &out.sign, buf, 323); break;
    case Routine::ecvt: out.digits = ecvt(value, ndigit, &out.decpt, &out.sign); return out;
    case Routine::fcvt: out.digits = fcvt(value, ndigit, &out.decpt, &out.sign); return out;
    case Routine::gcvt: out.digits = gcvt(value, ndigit, buf); return out;
  }
  out.digits = buf;
  return out;
}

std::vector<Outcome> run_all() {
  const std::vector<int> ecvt_ndigits = {0, 1, 5, 17, 18, 30, 60, 400};
  const std::vector<int> fcvt_ndigits = {-5, 0, 2, 322, 330, 340, 1100};
  // gcvt's text follows sprintf's, which rounds in the caller's rounding mode: from 767 digits on,
  // every digit is shown and no rounding is left to differ.
  const std::vector<int> gcvt_ndigits = {767};
  const struct {
    Routine routine;
    const std::vector<int> &ndigits;
  } calls[] = {{Routine::ecvt_r, ecvt_ndigits},
               {Routine::ecvt, ecvt_ndigits},
               {Routine::fcvt_r, fcvt_ndigits},
               {Routine::fcvt, fcvt_ndigits},
               {Routine::gcvt, gcvt_ndigits}};
  std::vector<Outcome> out;
  for (const std::uint64_t bits : kValues) {
    for (const auto &call : calls) {
      for (const int ndigit : call.ndigits) out.push_back(convert(call.routine, bits, ndigit));
    }
  }
  return out;
}

// The denormal-operand flag of x86, which FE_ALL_EXCEPT leaves out: bit 1 of the x87 status word and
// of MXCSR. Given a bit of its own above the standard flags.
constexpr int kDenormalOperand = 1 << 20;

void clear_flags() {
  std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__i386__) || defined(__x86_64__)
  __asm__ volatile("fnclex");
#endif
#if defined(__SSE__)
  _mm_setcsr(_mm_getcsr() & ~0x2U);
#endif
}

int raised_flags() {
  int raised = std::fetestexcept(FE_ALL_EXCEPT);
#if defined(__i386__) || defined(__x86_64__)
  unsigned short status = 0;
  __asm__ volatile("fnstsw %0" : "=m"(status));
  if ((status & 0x2U) != 0) raised |= kDenormalOperand;
#endif
#if defined(__SSE__)
  if ((_mm_getcsr() & 0x2U) != 0) raised |= kDenormalOperand;
#endif
  return raised;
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
  clear_flags();
  enter();
  const std::vector<Outcome> got = run_all();
  const int raised = raised_flags();
  std::fesetenv(&saved);  // on x86 this restores the x87 control word and MXCSR too
  std::signal(SIGFPE, previous);
  EXPECT_EQ(raised, 0) << name << ": flags raised (" << kDenormalOperand << " is the denormal-operand flag)";
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i] == expected[i]) << name << ", call " << i << ": \"" << got[i].digits << "\" decpt "
                                       << got[i].decpt << " status " << got[i].status << ", want \""
                                       << expected[i].digits << "\" decpt " << expected[i].decpt;
  }
}

// What every environment is compared with: signalling NaNs and subnormals convert as they should, and
// raise no flag, in the default environment too.
TEST(FloatingPointEnvironment, SignallingNansAndSubnormalsByDefault) {
  // sprintf's text for a NaN is the platform's; a quiet one of the same sign raises nothing.
  char nan_text[8];
  char negative_nan_text[8];
  std::snprintf(nan_text, sizeof nan_text, "%g", from_bits(kQuietNan));
  std::snprintf(negative_nan_text, sizeof negative_nan_text, "%g", from_bits(kQuietNan | kNegative));
  const struct {
    Routine routine;
    int ndigit;
    std::uint64_t bits;
    Outcome want;
  } cases[] = {
      {Routine::ecvt_r, 5, kSignallingNan, {"nan", 0, 0, 0}},
      {Routine::fcvt_r, 5, kNegativeSignallingNan, {"nan", 0, 1, 0}},
      {Routine::ecvt, 60, kNegativeSignallingNan, {"nan", 0, 1, 0}},
      {Routine::fcvt, 2, kSignallingNan, {"nan", 0, 0, 0}},
      {Routine::gcvt, 6, kSignallingNan, {nan_text, 0, 0, 0}},
      {Routine::gcvt, 17, kNegativeSignallingNan, {negative_nan_text, 0, 0, 0}},
      {Routine::ecvt_r, 17, kSmallestSubnormal, {"49406564584124654", -323, 0, 0}},
      {Routine::ecvt, 1, kSmallestSubnormal | kNegative, {"5", -323, 1, 0}},
      {Routine::ecvt, 30, kSmallestSubnormal, {"494065645841246544176568792868", -323, 0, 0}},
      {Routine::fcvt_r, 330, kSmallestSubnormal, {"4940656", -323, 0, 0}},
      {Routine::fcvt, 2, kSmallestSubnormal, {"000", 1, 0, 0}},
      {Routine::ecvt_r, 17, kLargestSubnormal, {"22250738585072009", -307, 0, 0}},
      {Routine::ecvt, 18, kLargestSubnormal | kNegative, {"222507385850720089", -307, 1, 0}},
      {Routine::fcvt, 310, kLargestSubnormal, {"223", -307, 0, 0}},
      {Routine::gcvt, 17, kSmallestSubnormal, {"4.9406564584124654e-324", 0, 0, 0}},
      {Routine::gcvt, 6, kLargestSubnormal | kNegative, {"-2.22507e-308", 0, 0, 0}},
      // Exact digits well past 17: the library's ecvt, not one that stops there.
      {Routine::ecvt, 30, 0x3fb999999999999a, {"100000000000000005551115123126", 0, 0, 0}},
  };
  for (const auto &c : cases) {
    clear_flags();
    const Outcome got = convert(c.routine, c.bits, c.ndigit);
    const int raised = raised_flags();
    EXPECT_TRUE(got == c.want) << name_of(c.routine) << " of bits 0x" << std::hex << c.bits << std::dec << ", "
                               << c.ndigit << ": \"" << got.digits << "\" decpt " << got.decpt << " sign " << got.sign
                               << ", want \"" << c.want.digits << "\" decpt " << c.want.decpt << " sign "
                               << c.want.sign;
    EXPECT_EQ(raised, 0) << name_of(c.routine) << " of bits 0x" << std::hex << c.bits << std::dec << ", " << c.ndigit
                         << ": flags raised (" << kDenormalOperand << " is the denormal-operand flag)";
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

// Short of 767 digits gcvt's text is sprintf's, which may round in the caller's mode: ties and
// values just off them, where a mode that sprintf follows changes the last digit.
TEST(FloatingPointEnvironment, GcvtRoundsAsSprintfInEveryMode) {
  const std::uint64_t values[] = {
      0x3ff8000000000000,  // 1.5
      0x4004000000000000,  // 2.5
      0xbfc3333333333333,  // -0.15
      0x3fb999999999999a,  // 0.1
      0x44b52d02c7e14af6,  // 1e23
  };
  const int precisions[] = {0, 1, 2, 6, 17};
  const int modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST};
  for (const int mode : modes) {
    for (const std::uint64_t bits : values) {
      for (const int precision : precisions) {
        char want[64];
        char got[64];
        std::fesetround(mode);
        std::snprintf(want, sizeof want, "%.*g", precision, from_bits(bits));
        const char *const written = gcvt(from_bits(bits), precision, got);
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(written, got);
        EXPECT_STREQ(got, want) << "mode " << mode << ", bits 0x" << std::hex << bits << std::dec << ", precision "
                                << precision;
      }
    }
  }
}

TEST(FloatingPointEnvironment, TrapsOnInvalidDivideByZeroOverflowAndUnderflow) {
#if defined(EFGCVT_HAVE_FEENABLEEXCEPT)
  expect_same_in("traps on", [] { feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW); });
#else
  GTEST_SKIP() << "this C library has no feenableexcept, so traps cannot be turned on from C";
#endif
}

// Every exception of the x87 unit unmasked through its control word, the denormal operand's among
// them, which feenableexcept does not reach: 32-bit programs pass doubles through that unit.
TEST(FloatingPointEnvironment, EveryX87ExceptionUnmasked) {
#if defined(__i386__) || defined(__x86_64__)
  expect_same_in("x87 exceptions unmasked", [] {
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>(control & ~0x3fU);
    __asm__ volatile("fldcw %0" : : "m"(control));
  });
#else
  GTEST_SKIP() << "the x87 unit is x86's";
#endif
}

TEST(FloatingPointEnvironment, DenormalsAreZeroAndFlushToZero) {
#if defined(__SSE__)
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
