// SPDX-License-Identifier: MIT
// Times ecvt and fcvt on each near-tie and tie of tests/near_ties.h against std::to_chars giving the same digits.
//   efgcvt_near_tie_bench [--quick] [--tsv FILE]
// Each input is one call, repeated in batches until both routines are trained, the two timed in turns; its ratio is
// this library's fastest batch over to_chars's. Prints per routine and group of digit counts the inputs, the median
// and worst ratios, the worst input and how many lie above 1.0; --tsv also writes those rows, tab-separated, for
// bench/near_ties.sh. A measurement, not a test: it exits 0 whatever the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "efgcvt.h"
#include "near_ties.h"

namespace {

// to_chars's text: fixed to any count of places here, and scientific to 800 for a double's exact digits.
char text[1500];
int decpt;
int sign;

// Each returns something of its result, so that none of the work can be dropped.
long library_ecvt(double v, int ndigit, int /*zeros*/) {
  return ecvt(v, ndigit, &decpt, &sign)[0] + decpt;
}
long library_fcvt(double v, int ndigit, int /*zeros*/) {
  return fcvt(v, ndigit, &decpt, &sign)[0] + decpt;
}
// For fcvt to places left of the point, the peer writes the zeros that fcvt writes after its digits, down to the
// point, so that both make the same text.
long to_chars_scientific(double v, int precision, int zeros) {
  char *end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, precision).ptr;
  std::memset(end, '0', static_cast<std::size_t>(zeros));
  return end + zeros - text;
}
long to_chars_fixed(double v, int precision, int /*zeros*/) {
  return std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, precision).ptr - text;
}

using Convert = long (*)(double, int, int);

// Nanoseconds per call over count calls of one input. A template, so that the loop calls the routine directly, as a
// program does, with no call through a pointer in the time.
template <Convert convert>
double batch_nanoseconds(double v, int argument, int zeros, int count) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(convert(v, argument, zeros));
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / count;
}

struct Call {
  double value;
  bool is_ecvt;
  int ndigit;     // ecvt's digit count, or fcvt's places
  int precision;  // to_chars's
  bool fixed;     // to_chars's format: fixed, or scientific
  int kept;       // how many significant digits the rounding keeps: 0 or fewer where fcvt rounds left of v
  int zeros;      // the zeros that fcvt writes after its digits, for places left of the point: the peer's too
  double ours_ns = std::numeric_limits<double>::infinity();
  double peer_ns = std::numeric_limits<double>::infinity();
};

double value_of(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// floor(log10 v), from to_chars's exact digits: with more places than any double has, nothing rounds.
int decimal_exponent(double v) {
  const char *end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 800).ptr;
  const char *e = std::find(static_cast<const char *>(text), end, 'e');
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  return exponent;
}

Call ecvt_call(double v, int ndigit) {
  return {v, true, ndigit, ndigit - 1, false, ndigit, 0};
}

// fcvt to ndigit places keeps d + ndigit + 1 digits (d = floor(log10 v)), the peer the same: to_chars's fixed format
// to those places, or, for places left of the point, which that format cannot round to, its scientific one rounding
// at the same digit (at the first digit, where even that is left of v's first one).
Call fcvt_call(double v, int ndigit) {
  const int kept = decimal_exponent(v) + ndigit + 1;
  if (ndigit >= 0) return {v, false, ndigit, ndigit, true, kept, 0};
  return {v, false, ndigit, std::max(kept - 1, 0), false, kept, -ndigit};
}

// Every fixture as it is, and each ecvt fixture also as the fcvt call that rounds at the same digit.
std::vector<Call> fixtures_as_calls() {
  std::vector<Call> calls;
  const auto add = [&calls](near_ties::Routine routine, double v, int ndigit) {
    if (routine == near_ties::Routine::fcvt) {
      calls.push_back(fcvt_call(v, ndigit));
      return;
    }
    calls.push_back(ecvt_call(v, ndigit));
    calls.push_back(fcvt_call(v, ndigit - 1 - decimal_exponent(v)));
  };
  for (const near_ties::NearTie &t : near_ties::kNearTies) add(t.routine, value_of(t.bits), t.ndigit);
  for (const near_ties::Tie &t : near_ties::kTies) add(t.routine, value_of(t.bits), t.ndigit);
  return calls;
}

// A result's digits without the zeros at either end, and the place of its first digit.
struct Digits {
  std::string digits;
  int point;
};

bool same(const Digits &a, const Digits &b) {
  return a.digits == b.digits && a.point == b.point;
}

Digits trimmed(std::string digits, int point) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {"", 0};
  digits.erase(digits.find_last_not_of('0') + 1);
  return {digits.substr(first), point - static_cast<int>(first)};
}

Digits ours_digits(const Call &call) {
  const char *digits = (call.is_ecvt ? ecvt : fcvt)(call.value, call.ndigit, &decpt, &sign);
  return trimmed(digits, decpt);
}

Digits peer_digits(const Call &call) {
  const long length = (call.fixed ? to_chars_fixed : to_chars_scientific)(call.value, call.precision, 0);
  std::string written(text, static_cast<std::size_t>(length));
  if (call.fixed) {
    const std::size_t point = written.find('.');
    if (point == std::string::npos) return trimmed(written, static_cast<int>(written.size()));
    return trimmed(written.erase(point, 1), static_cast<int>(point));
  }
  const std::size_t e = written.find('e');
  int exponent = 0;
  std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1), written.data() + written.size(), exponent);
  written.erase(e);
  if (written.size() > 1) written.erase(1, 1);
  return trimmed(written, exponent + 1);
}

// Calls whose digits differ from the peer's, which would time other work. Roundings left of v's first digit, which
// to_chars takes at that digit, are not compared.
int calls_with_other_digits(const std::vector<Call> &calls) {
  int differ = 0;
  for (const Call &call : calls) {
    if (!call.fixed && call.kept < 1) continue;
    if (!same(ours_digits(call), peer_digits(call))) {
      if (differ++ < 5)
        std::fprintf(stderr, "other digits: %s(%a, %d)\n", call.is_ecvt ? "ecvt" : "fcvt", call.value, call.ndigit);
    }
  }
  return differ;
}

struct Schedule {
  int passes;  // over every call: a call's batches lie seconds apart, so that no one slow phase of the host has them
               // all
  int rounds;  // per call and pass, each timing both routines in a random order
  int batch;   // calls of one input per timing
};

void measure(std::vector<Call> &calls, const Schedule &schedule) {
  std::mt19937 order(20270104);
  for (int pass = 0; pass < schedule.passes; ++pass) {
    for (Call &call : calls) {
      const auto ours = call.is_ecvt ? batch_nanoseconds<library_ecvt> : batch_nanoseconds<library_fcvt>;
      const auto peer = call.fixed ? batch_nanoseconds<to_chars_fixed> : batch_nanoseconds<to_chars_scientific>;
      // Untimed, to train both on this input.
      ours(call.value, call.ndigit, 0, schedule.batch);
      peer(call.value, call.precision, call.zeros, schedule.batch);
      for (int round = 0; round < schedule.rounds; ++round) {
        const bool ours_first = (order() & 1U) != 0;
        if (!ours_first) {
          call.peer_ns = std::min(call.peer_ns, peer(call.value, call.precision, call.zeros, schedule.batch));
        }
        call.ours_ns = std::min(call.ours_ns, ours(call.value, call.ndigit, 0, schedule.batch));
        if (ours_first)
          call.peer_ns = std::min(call.peer_ns, peer(call.value, call.precision, call.zeros, schedule.batch));
      }
    }
  }
}

double ratio(const Call &call) {
  return call.ours_ns / call.peer_ns;
}

// The groups of digit counts that the targets are set for, and any longer results.
constexpr int kGroupEnds[] = {18, 52, 91, 187, 1100};

// One group's line: its inputs, median and worst ratio, how many lie above 1.0, and its worst input with both times.
void print_group(const std::string &name, std::vector<const Call *> group, std::FILE *tsv) {
  std::sort(group.begin(), group.end(), [](const Call *a, const Call *b) { return ratio(*a) < ratio(*b); });
  const std::size_t middle = group.size() / 2;
  const double median =
      group.size() % 2 != 0 ? ratio(*group[middle]) : (ratio(*group[middle - 1]) + ratio(*group[middle])) / 2;
  const Call &worst = *group.back();
  const auto above = std::count_if(group.begin(), group.end(), [](const Call *c) { return ratio(*c) > 1.0; });
  char input[64];
  std::snprintf(input, sizeof input, "%s(%a, %d)", worst.is_ecvt ? "ecvt" : "fcvt", worst.value, worst.ndigit);
  std::printf("%-14s %6zu %7.3f %7.3f %5ld  %s: %.1f, %.1f\n", name.c_str(), group.size(), median, ratio(worst),
              static_cast<long>(above), input, worst.ours_ns, worst.peer_ns);
  if (tsv != nullptr) {
    std::fprintf(tsv, "%s\t%zu\t%.3f\t%.3f\t%ld\t%s\t%.1f\t%.1f\n", name.c_str(), group.size(), median, ratio(worst),
                 static_cast<long>(above), input, worst.ours_ns, worst.peer_ns);
  }
}

// Every input whose ratio passes above, slowest first: where the time goes.
void print_above(std::vector<const Call *> calls, double above) {
  std::sort(calls.begin(), calls.end(), [](const Call *a, const Call *b) { return ratio(*a) > ratio(*b); });
  for (const Call *call : calls) {
    if (ratio(*call) <= above) break;
    std::printf("  %.3f  %s(%a, %d): %.1f, %.1f\n", ratio(*call), call->is_ecvt ? "ecvt" : "fcvt", call->value,
                call->ndigit, call->ours_ns, call->peer_ns);
  }
}

void print_groups(const std::vector<Call> &calls, std::FILE *tsv) {
  std::printf("%-14s %6s %7s %7s %5s  %s\n", "group", "inputs", "median", "worst", ">1.0",
              "worst input: this library's ns, to_chars's ns");
  for (const bool is_ecvt : {true, false}) {
    int least = 1;
    for (const int most : kGroupEnds) {
      std::vector<const Call *> group;
      for (const Call &call : calls) {
        const int digits = std::max(call.kept, 1);
        if (call.is_ecvt == is_ecvt && digits >= least && digits <= most) group.push_back(&call);
      }
      const std::string name = (is_ecvt ? "ecvt " : "fcvt ") + std::to_string(least) + "-" + std::to_string(most);
      if (!group.empty()) print_group(name, std::move(group), tsv);
      least = most + 1;
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  Schedule schedule{3, 7, 128};
  const char *tsv_path = nullptr;
  double above = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      schedule = {1, 1, 4};  // keeps the program working, measures nothing much
    } else if (std::strcmp(argv[i], "--tsv") == 0 && i + 1 < argc) {
      tsv_path = argv[++i];
    } else if (std::strcmp(argv[i], "--above") == 0 && i + 1 < argc) {
      above = std::strtod(argv[++i], nullptr);
    } else {
      std::fputs("usage: efgcvt_near_tie_bench [--quick] [--tsv FILE] [--above RATIO]\n", stderr);
      return 2;
    }
  }
  std::vector<Call> calls = fixtures_as_calls();
  const int differ = calls_with_other_digits(calls);
  const auto start = std::chrono::steady_clock::now();
  measure(calls, schedule);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#if defined(__clang__)
  std::string compiler = "clang " __clang_version__;
#elif defined(__GNUC__)
  std::string compiler = "g++ " __VERSION__;
#else
  std::string compiler = "an unknown compiler";
#endif
  compiler.erase(compiler.find_last_not_of(' ') + 1);
  std::printf("near-ties and ties against std::to_chars: %zu inputs, built by %s (%s: %s)\n", calls.size(),
              compiler.c_str(), EFGCVT_BUILD_TYPE, EFGCVT_CXX_FLAGS);
  std::printf(
      "each input's fastest of %d batches of %d calls per routine, in %.1f s; ratio: this library's time over "
      "to_chars's, below 1 faster\n",
      schedule.passes * schedule.rounds, schedule.batch, seconds);
  if (differ != 0)
    std::printf("%d inputs whose digits differ from to_chars's (their times compare other work)\n", differ);
  std::FILE *tsv = tsv_path != nullptr ? std::fopen(tsv_path, "w") : nullptr;
  if (tsv_path != nullptr && tsv == nullptr) std::fprintf(stderr, "cannot write %s\n", tsv_path);
  print_groups(calls, tsv);
  if (tsv != nullptr) std::fclose(tsv);
  if (above >= 0) {
    std::printf("inputs above %.2f:\n", above);
    std::vector<const Call *> all;
    all.reserve(calls.size());
    for (const Call &call : calls) all.push_back(&call);
    print_above(std::move(all), above);
  }
  return 0;
}
