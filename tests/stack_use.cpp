// SPDX-License-Identifier: MIT
// The most stack that ecvt, fcvt and gcvt use, found by running each call on a painted stack.
//   stack_use [--bound]   prints every figure; --bound: and fails where ecvt or fcvt pass the bound
//                         that an optimised build keeps (an unoptimised one takes far more)
//   stack_use --figures   prints the figures alone, as tools/library_figures.sh shows them
//   stack_use --signal SIZE PRECISION [--first]
//                         calls gcvt at PRECISION on the largest subnormal (767 digits) in a signal
//                         handler on an alternate stack of SIZE bytes with a guard page below, and
//                         prints how much of it the signal and the handler used; a stack too small
//                         faults. --first: gcvt's first call in the process is the handler's, so its
//                         symbols are bound there (unless the program was linked with -z now). Run by
//                         hand; never by ctest.
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "efgcvt.h"
#include "near_ties.h"

namespace {

// The README's promise: ecvt and fcvt fit in a signal handler's or a small thread's stack.
constexpr std::size_t kEcvtFcvtBound = 1024;
constexpr int kGcvtLargest = 767;  // from here on gcvt's text, and work, no longer grow

constexpr unsigned char kPaint = 0xa5;
alignas(64) unsigned char stack_area[1 << 16];
std::size_t dirty_from = 0;  // below this the area still holds the paint
ucontext_t caller;
ucontext_t callee;

enum class Call { nothing, ecvt, fcvt, gcvt, sprintf };
struct Job {
  Call call;
  double value;
  int ndigit;
};
Job job;
char gcvt_text[kGcvtLargest + 16];
volatile std::uintptr_t sink;

// The baseline: a call with the same arguments that uses no stack of its own, so that the entry
// frames are not counted against the functions.
[[gnu::noinline]] char *nothing(double /*value*/, int /*ndigit*/, int * /*decpt*/, int * /*sign*/) {
  __asm__("");
  return gcvt_text;
}

void run_job() {
  int decpt = 0;
  int sign = 0;
  char *result = nullptr;
  switch (job.call) {
    case Call::nothing: result = nothing(job.value, job.ndigit, &decpt, &sign); break;
    case Call::ecvt: result = ecvt(job.value, job.ndigit, &decpt, &sign); break;
    case Call::fcvt: result = fcvt(job.value, job.ndigit, &decpt, &sign); break;
    case Call::gcvt: result = gcvt(job.value, job.ndigit, gcvt_text); break;
    case Call::sprintf:
      (void)std::sprintf(gcvt_text, "%.*g", job.ndigit, job.value);  // NOLINT(cert-err33-c)
      result = gcvt_text;
      break;
  }
  sink = reinterpret_cast<std::uintptr_t>(result) + static_cast<unsigned>(decpt + sign);
}

// The first painted byte from the area's low end: chunks whole, then bytes.
std::size_t first_unpainted(const unsigned char *area, std::size_t size) {
  static unsigned char paint[64];
  if (paint[0] != kPaint) std::memset(paint, kPaint, sizeof paint);
  std::size_t low = 0;
  while (low + sizeof paint <= size && std::memcmp(area + low, paint, sizeof paint) == 0) low += sizeof paint;
  while (low < size && area[low] == kPaint) ++low;
  return low;
}

// The bytes of stack_area that one call reached, the entry frames included. The call runs once
// on the caller's stack first: a symbol that the library's code reaches for the first time is
// bound then, by the dynamic linker's resolver, whose own stack (some kilobytes where it saves
// wide vector registers) is not the call's. A program linked with -z now has none of it.
std::size_t reach(const Job &j) {
  job = j;
  run_job();
  std::memset(stack_area + dirty_from, kPaint, sizeof stack_area - dirty_from);
  if (getcontext(&callee) != 0) std::abort();
  callee.uc_stack.ss_sp = stack_area;
  callee.uc_stack.ss_size = sizeof stack_area;
  callee.uc_link = &caller;
  makecontext(&callee, run_job, 0);
  if (swapcontext(&caller, &callee) != 0) std::abort();
  const std::size_t low = first_unpainted(stack_area, sizeof stack_area);
  dirty_from = low;
  return sizeof stack_area - low;
}

// The deepest call of those measured, and its depth.
struct Deepest {
  std::size_t bytes = 0;
  Job job{};
};

void take(Deepest &deepest, const Job &j, std::size_t baseline) {
  const std::size_t used = reach(j) - baseline;
  if (used > deepest.bytes) deepest = {used, j};
}

std::size_t rounded_up(std::size_t bytes) {
  return (bytes + 63) / 64 * 64;
}

std::string with_commas(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

double from_bits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Extremes and long expansions, the near-ties (the paths' retries) and seeded random values.
std::vector<double> values() {
  std::vector<double> out = {DBL_MAX,
                             DBL_MIN,
                             DBL_TRUE_MIN,
                             from_bits(0x000fffffffffffff),
                             -DBL_MAX,
                             0.1,
                             1.0 / 3,
                             1e-300,
                             1e308,
                             9.995,
                             0.5,
                             123.456,
                             std::ldexp(9007199254740991.0, -1074 + 52),
                             1e22,
                             1e23,
                             5e-324,
                             std::nextafter(1.0, 0.0)};
  std::mt19937_64 rng(20260104);
  for (int i = 0; i < 4000; ++i) {
    double v = from_bits(rng() & ~(std::uint64_t{1} << 63));
    if (std::isfinite(v)) out.push_back(v);
  }
  return out;
}

struct Figures {
  Deepest ecvt, fcvt, gcvt17, gcvt_largest, sprintf_largest;
  std::size_t calls = 0;
};

Figures measure() {
  const std::size_t baseline = reach({Call::nothing, 0.0, 0});

  Figures f;
  const std::vector<double> all = values();
  const int ecvt_digits[] = {0, 1, 2, 15, 16, 17, 18, 19, 20, 31, 32, 38, 39, 40, 71, 72, 100, 200, 322, 400, INT_MAX};
  const int fcvt_places[] = {INT_MIN, -400, -308, -20, -1,  0,   1,   2,    6,    17,
                             20,      100,  300,  322, 340, 400, 767, 1074, 1100, INT_MAX};
  std::mt19937_64 rng(20260105);
  for (double v : all) {
    for (int n : ecvt_digits) take(f.ecvt, {Call::ecvt, v, n}, baseline);
    for (int n : fcvt_places) take(f.fcvt, {Call::fcvt, v, n}, baseline);
    take(f.ecvt, {Call::ecvt, v, static_cast<int>(rng() % 340)}, baseline);
    take(f.fcvt, {Call::fcvt, v, static_cast<int>(rng() % 1200) - 100}, baseline);
    f.calls += std::size(ecvt_digits) + std::size(fcvt_places) + 2;
  }
  for (const near_ties::NearTie &t : near_ties::kNearTies) {
    const Call call = t.routine == near_ties::Routine::ecvt ? Call::ecvt : Call::fcvt;
    take(call == Call::ecvt ? f.ecvt : f.fcvt, {call, from_bits(t.bits), t.ndigit}, baseline);
    ++f.calls;
  }
  for (std::size_t i = 0; i < all.size(); i += 4) {  // sprintf's work varies little with the value
    take(f.gcvt17, {Call::gcvt, all[i], 17}, baseline);
    take(f.gcvt_largest, {Call::gcvt, all[i], kGcvtLargest}, baseline);
    take(f.sprintf_largest, {Call::sprintf, all[i], kGcvtLargest}, baseline);
  }
  return f;
}

const char *name_of(Call call) {
  switch (call) {
    case Call::ecvt: return "ecvt";
    case Call::fcvt: return "fcvt";
    case Call::gcvt: return "gcvt";
    case Call::sprintf: return "sprintf";
    case Call::nothing: break;
  }
  return "nothing";
}

void describe(const char *what, const Deepest &d) {
  std::printf("%s: %zu bytes (%zu rounded up to 64), deepest at %s(%a, %d)\n", what, d.bytes, rounded_up(d.bytes),
              name_of(d.job.call), d.job.value, d.job.ndigit);
}

// The README's line. gcvt's share beyond sprintf's is what gcvt's own frame adds to it.
void print_figures(const Figures &f) {
  const std::size_t own =
      f.gcvt_largest.bytes > f.sprintf_largest.bytes ? f.gcvt_largest.bytes - f.sprintf_largest.bytes : 0;
  std::printf(
      "- stack, at most, that a call uses (`tests/stack_use`, rounded up to 64 bytes): `ecvt` %s bytes, `fcvt` %s, "
      "`gcvt` %s at precision 17 and %s at %d and above, all but %s of it in `sprintf`.\n",
      with_commas(rounded_up(f.ecvt.bytes)).c_str(), with_commas(rounded_up(f.fcvt.bytes)).c_str(),
      with_commas(rounded_up(f.gcvt17.bytes)).c_str(), with_commas(rounded_up(f.gcvt_largest.bytes)).c_str(),
      kGcvtLargest, with_commas(rounded_up(own)).c_str());
}

// The signal handler's run: gcvt on the alternate stack, whose use is then read from its paint.
unsigned char *signal_stack;
std::size_t signal_stack_size;
volatile sig_atomic_t handled;
int signal_precision;

void handler(int /*signal*/) {
  sink = reinterpret_cast<std::uintptr_t>(gcvt(from_bits(0x000fffffffffffff), signal_precision, gcvt_text));
  handled = 1;
}

int signal_run(std::size_t size, int precision, bool first) {
  signal_precision = precision;
  if (!first) sink = reinterpret_cast<std::uintptr_t>(gcvt(from_bits(0x000fffffffffffff), precision, gcvt_text));
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t pages = (size + page - 1) / page;
  // The stack ends at a page's end, so that a guard page lies right below its last byte.
  void *map = mmap(nullptr, (pages + 1) * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED || mprotect(map, page, PROT_NONE) != 0) return 2;
  signal_stack = static_cast<unsigned char *>(map) + page + (pages * page - size);
  signal_stack_size = size;
  std::memset(signal_stack, kPaint, size);
  stack_t ss{};
  ss.ss_sp = signal_stack;
  ss.ss_size = size;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  if (sigaltstack(&ss, nullptr) != 0 || sigaction(SIGUSR1, &action, nullptr) != 0) return 2;
  (void)raise(SIGUSR1);
  const std::size_t low = first_unpainted(signal_stack, size);
  std::printf("%s gcvt(largest subnormal, %d) in a handler on a %zu-byte alternate stack: %zu bytes used\n",
              first ? "the first" : "a later", precision, size, size - low);
  return handled != 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--signal") == 0) {
    const bool first = argc == 5 && std::strcmp(argv[4], "--first") == 0;
    return signal_run(std::strtoul(argv[2], nullptr, 0), static_cast<int>(std::strtol(argv[3], nullptr, 10)), first);
  }
  const bool figures_only = argc == 2 && std::strcmp(argv[1], "--figures") == 0;
  const bool bound = argc == 2 && std::strcmp(argv[1], "--bound") == 0;
  if (argc > 1 && !figures_only && !bound) {
    std::fprintf(stderr, "usage: stack_use [--bound | --figures | --signal SIZE PRECISION [--first]]\n");
    return 2;
  }
  const Figures f = measure();
  if (figures_only) {
    print_figures(f);
    return 0;
  }
  std::printf("over %zu calls of ecvt and fcvt:\n", f.calls);
  describe("ecvt", f.ecvt);
  describe("fcvt", f.fcvt);
  describe("gcvt at precision 17", f.gcvt17);
  describe("gcvt at its largest", f.gcvt_largest);
  describe("sprintf as gcvt calls it there", f.sprintf_largest);
  print_figures(f);
  if (!bound) {
    std::printf("no bound checked: an unoptimised build's frames are not the library's as it ships (--bound)\n");
    return 0;
  }
  int failures = 0;
  for (const Deepest *d : {&f.ecvt, &f.fcvt}) {
    if (d->bytes > kEcvtFcvtBound) {
      std::printf("FAIL: %s uses %zu bytes of stack, more than its bound of %zu\n", name_of(d->job.call), d->bytes,
                  kEcvtFcvtBound);
      ++failures;
    }
  }
  std::printf("%d passed, %d failed: ecvt and fcvt within %zu bytes of stack\n", 2 - failures, failures,
              kEcvtFcvtBound);
  return failures != 0 ? 1 : 0;
}
