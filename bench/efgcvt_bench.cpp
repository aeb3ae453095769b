// SPDX-License-Identifier: MIT
// Times ecvt, fcvt and gcvt beside std::to_chars and snprintf, each with the matching format and
// precision, on the same inputs.
//   efgcvt_bench [--no-digits] [BENCHMARK-OPTIONS]
// --no-digits leaves out each case's longest result (bench/run.sh asks one run of the builds for it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "efgcvt.h"
#include "inputs.h"

namespace {

using bench::InputSet;
using bench::kSeed;
using bench::kValues;
using bench::kWarmValues;

// Whole outputs of snprintf and to_chars fit here even for %.1100f of the largest double.
char wide[1500];
char narrow[323];

int decpt;
int sign;

// Each returns something of its result, so that none of the work can be dropped.
long library_ecvt(double v, int n) {
  return ecvt(v, n, &decpt, &sign)[0] + decpt;
}
long library_fcvt(double v, int n) {
  return fcvt(v, n, &decpt, &sign)[0] + decpt;
}
long library_gcvt(double v, int n) {
  return gcvt(v, n, narrow)[0];
}
// The same work in every case of an input set, timed in turn with the others: ecvt of 17
// digits. Times of two cases, measured minutes apart, compare through it, as the machine's
// pace moves both of a case's times alike.
long anchor(double v, int /*n*/) {
  return ecvt(v, 17, &decpt, &sign)[0] + decpt;
}
long snprintf_e(double v, int n) {
  return std::snprintf(wide, sizeof wide, "%.*e", n - 1, v);
}
long snprintf_f(double v, int n) {
  return std::snprintf(wide, sizeof wide, "%.*f", n, v);
}
long snprintf_g(double v, int n) {
  return std::snprintf(wide, sizeof wide, "%.*g", n, v);
}
long to_chars_e(double v, int n) {
  return std::to_chars(wide, wide + sizeof wide, v, std::chars_format::scientific, n - 1).ptr - wide;
}
long to_chars_f(double v, int n) {
  return std::to_chars(wide, wide + sizeof wide, v, std::chars_format::fixed, n).ptr - wide;
}
long to_chars_g(double v, int n) {
  return std::to_chars(wide, wide + sizeof wide, v, std::chars_format::general, n).ptr - wide;
}

using Convert = long (*)(double, int);

struct Implementation {
  const char *name;
  Convert convert;
};

// Times every implementation of one case, in turns of kBatch conversions each, so that
// all of them see the same machine: on a shared machine speed drifts over time, and the
// ratios between peers stay steady only when they are measured side by side. Each turn
// takes the next kBatch values, walking the set in order; count is a power of two.
// Reports each implementation's nanoseconds per conversion as a counter named after it.
constexpr std::size_t kBatch = 256;

void side_by_side(benchmark::State &state, const double *values, std::size_t count, int ndigit,
                  const std::vector<Implementation> &implementations) {
  std::vector<double> nanoseconds(implementations.size());
  std::vector<std::size_t> order(implementations.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::mt19937 shuffle(kSeed);
  std::size_t next = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    std::shuffle(order.begin(), order.end(), shuffle);  // none always runs first, or after the same one
    for (const std::size_t which : order) {
      const Convert convert = implementations[which].convert;
      const auto start = std::chrono::steady_clock::now();
      for (std::size_t j = 0; j < kBatch; ++j)
        benchmark::DoNotOptimize(convert(values[(next + j) & (count - 1)], ndigit));
      benchmark::ClobberMemory();
      nanoseconds[which] += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    next += kBatch;
  }
  const auto conversions = static_cast<double>(state.iterations()) * static_cast<double>(kBatch);
  for (std::size_t k = 0; k < implementations.size(); ++k) {
    state.counters[implementations[k].name] = nanoseconds[k] / conversions;
  }
}

bool with_digits = true;

// The longest digit string that ecvt or fcvt gives for any of the values: the report sorts the
// cases into bands by it. Worked out once per case, outside the timing, and only when a case runs,
// as a million conversions take a while.
double longest_result(const double *values, std::size_t count, int ndigit, bool is_ecvt) {
  static std::map<std::tuple<const double *, std::size_t, int, bool>, double> known;
  const auto key = std::make_tuple(values, count, ndigit, is_ecvt);
  const auto found = known.find(key);
  if (found != known.end()) return found->second;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    longest = std::max(longest, std::strlen((is_ecvt ? ecvt : fcvt)(values[i], ndigit, &decpt, &sign)));
  }
  return known[key] = static_cast<double>(longest);
}

// One case: a function (0 ecvt, 1 fcvt, 2 gcvt), its digit count, the values it walks, and the
// peers it is timed against.
struct Case {
  std::string name;
  const double *values;
  std::size_t count;
  int ndigit;
  const std::vector<Implementation> *peers;
  int function;
};

void run_case(benchmark::State &state, const Case &c) {
  const double digits =
      c.function == 2 || !with_digits ? 0 : longest_result(c.values, c.count, c.ndigit, c.function == 0);
  side_by_side(state, c.values, c.count, c.ndigit, *c.peers);
  if (digits > 0) state.counters["digits"] = digits;
}

}  // namespace

int main(int argc, char **argv) {
  static std::vector<Case> all;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-digits") == 0) {
      with_digits = false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  // A case is function/ndigit/input set, or kind/function/ndigit/input set for the length,
  // single-value and warm cases; bench/report.py reads the names and counters so.
  static const std::vector<InputSet> sets = bench::input_sets();
  static const std::vector<Implementation> ecvts = {
      {"efgcvt", library_ecvt}, {"snprintf", snprintf_e}, {"to_chars", to_chars_e}, {"anchor", anchor}};
  static const std::vector<Implementation> fcvts = {
      {"efgcvt", library_fcvt}, {"snprintf", snprintf_f}, {"to_chars", to_chars_f}, {"anchor", anchor}};
  static const std::vector<Implementation> gcvts = {
      {"efgcvt", library_gcvt}, {"snprintf", snprintf_g}, {"to_chars", to_chars_g}};
  // Without snprintf, which takes up to fifty times as long at these lengths and would leave
  // the two compared here a sliver of each case's time.
  static const std::vector<Implementation> ecvt_peers = {
      {"efgcvt", library_ecvt}, {"to_chars", to_chars_e}, {"anchor", anchor}};
  static const std::vector<Implementation> fcvt_peers = {
      {"efgcvt", library_fcvt}, {"to_chars", to_chars_f}, {"anchor", anchor}};
  const std::vector<Implementation> *implementations[] = {&ecvts, &fcvts, &gcvts};
  const std::vector<Implementation> *bare[] = {&ecvt_peers, &fcvt_peers};
  const char *function_names[] = {"ecvt", "fcvt", "gcvt"};
  // Each function's digit counts and the input sets it runs them on.
  const struct {
    int function;
    std::vector<int> ndigits;
    std::vector<const char *> sets;
  } cases[] = {
      // Every path and magnitude: the results of up to 17 digits, then longer ones.
      {0, {1, 6, 9, 15, 17, 25, 40, 120}, {"bits", "log300"}},
      {0, {6, 17, 40}, {"uniform", "whole", "prices", "log15"}},         // what programs print
      {1, {2, 6, 17}, {"bits", "uniform", "whole", "prices", "log15"}},  // up to 322 digits on bits
      {2, {6, 17}, {"bits", "uniform", "whole", "prices"}},
  };
  for (const auto &c : cases) {
    for (const char *set_name : c.sets) {
      const InputSet &set = *bench::find_set(sets, set_name);
      for (const int n : c.ndigits) {
        all.push_back({std::string(function_names[c.function]) + "/" + std::to_string(n) + "/" + set.name,
                       set.values.data(), kValues, n, implementations[c.function], c.function});
      }
    }
  }
  // Cost against length: ecvt at every band's ends and between, fcvt from 0 to 1100 places
  // (the fronts' buffer cuts results past 322 digits), against to_chars giving the same digits.
  // Each length where a path, a power's width, a count of 19-digit words or a digit writer
  // changes comes with the one before it, so that the report can take the step between them.
  const struct {
    int function;
    const char *set;
    std::vector<int> ndigits;
  } lengths[] = {
      {0, "bits", {1,   2,   4,   6,   8,   9,   12,  15,  16,  17,  18,  19,  20,  25,  30,  31,
                   32,  35,  38,  39,  40,  41,  42,  45,  50,  51,  52,  53,  57,  58,  60,  70,
                   76,  77,  80,  91,  92,  95,  96,  100, 110, 111, 114, 115, 120, 129, 130, 133,
                   134, 148, 149, 150, 152, 153, 167, 168, 171, 172, 187, 188, 200, 250, 300, 322}},
      {1, "near1", {0,  1,  2,  4,  7,  8,  12, 15,  16,  17,  18,  20,  25,  30,  35,  39,  40,  45,
                    48, 49, 50, 51, 60, 89, 90, 100, 150, 185, 186, 200, 300, 400, 500, 700, 900, 1100}},
      {1, "bits", {0, 1, 2, 17, 18, 40, 41, 100, 200, 300, 400, 500, 700, 900, 1100}},
  };
  for (const auto &l : lengths) {
    const InputSet &set = *bench::find_set(sets, l.set);
    for (const int n : l.ndigits) {
      all.push_back({std::string("length/") + function_names[l.function] + "/" + std::to_string(n) + "/" + set.name,
                     set.values.data(), kValues, n, bare[l.function], l.function});
    }
  }
  // Single values whose results are the longest and the slowest to make: the extremes of the
  // subnormals and the normals, and powers of two and ten near them, each converted over and over.
  static const struct {
    const char *name;
    double value;
  } singles[] = {
      {"min_subnormal", 0x1p-1074},
      {"max_subnormal", 0x0.fffffffffffffp-1022},
      {"DBL_MIN", DBL_MIN},
      {"DBL_MAX", DBL_MAX},
      {"2^1023", 0x1p1023},
      {"2^-1023", 0x1p-1023},
      {"1e308", 1e308},
      {"1e-308", 1e-308},
      {"1e-323", 1e-323},
      {"1e-300", 1e-300},
  };
  for (const auto &s : singles) {
    all.push_back({std::string("single/ecvt/322/") + s.name, &s.value, 1, 322, &ecvt_peers, 0});
    all.push_back({std::string("single/fcvt/1100/") + s.name, &s.value, 1, 1100, &fcvt_peers, 1});
  }
  // A few cases again on a replayed set of 4,096 values, whose branches a predictor learns:
  // shown beside the others, never judged.
  all.push_back({"warm/ecvt/17/bits", bench::find_set(sets, "bits")->values.data(), kWarmValues, 17, &ecvt_peers, 0});
  all.push_back({"warm/fcvt/6/log15", bench::find_set(sets, "log15")->values.data(), kWarmValues, 6, &fcvt_peers, 1});
  for (const Case &c : all) {
    benchmark::RegisterBenchmark(c.name.c_str(), [&c](benchmark::State &state) { run_case(state, c); });
  }
#if defined(__clang__)
  benchmark::AddCustomContext("compiler", "clang " __clang_version__);
#elif defined(__GNUC__)
  benchmark::AddCustomContext("compiler", "g++ " __VERSION__);
#endif
  benchmark::AddCustomContext("build_type", EFGCVT_BUILD_TYPE);
  // Printed just above the warning that Debian's Google Benchmark gives of its own build.
  benchmark::AddCustomContext("benchmark_library",
                              "a \"Library was built as DEBUG\" warning is about Google Benchmark's own build, not the "
                              "timed code, which is built as build_type says");
  benchmark::AddCustomContext("cxx_flags", EFGCVT_CXX_FLAGS);
  benchmark::AddCustomContext("values_per_set", std::to_string(kValues));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
