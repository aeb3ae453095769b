// SPDX-License-Identifier: MIT
// Times ecvt, fcvt and gcvt beside snprintf and std::to_chars, each with the matching format and
// precision, on the same inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cvt_r.h"
#include "efgcvt.h"
#include "inputs.h"

namespace {

using bench::InputSet;
using bench::kSeed;
using bench::kValues;

constexpr std::size_t kResultSize = 323;

// Whole outputs of snprintf and to_chars fit here even for %.1100f of the largest double.
char wide[1500];
char narrow[kResultSize];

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
long engine_ecvt(double v, int n) {
  return efgcvt::ecvt_r(v, n, &decpt, &sign, narrow, kResultSize) + decpt;
}
long engine_fcvt(double v, int n) {
  return efgcvt::fcvt_r(v, n, &decpt, &sign, narrow, kResultSize) + decpt;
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
// ratios between peers stay steady only when they are measured side by side. Reports
// each implementation's nanoseconds per conversion as a counter named after it.
constexpr std::size_t kBatch = 256;

void side_by_side(benchmark::State &state, const std::vector<double> &values, int ndigit,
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
        benchmark::DoNotOptimize(convert(values[(next + j) & (kValues - 1)], ndigit));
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

// The longest digit string that a case produces: the report tells short cases by it.
double longest_result(const std::vector<double> &values, int ndigit, bool is_ecvt) {
  std::size_t longest = 0;
  for (const double v : values) {
    (is_ecvt ? efgcvt::ecvt_r : efgcvt::fcvt_r)(v, ndigit, &decpt, &sign, narrow, kResultSize);
    longest = std::max(longest, std::strlen(narrow));
  }
  return static_cast<double>(longest);
}

}  // namespace

int main(int argc, char **argv) {
  // A case is function/ndigit/input set; bench/report.py reads the names and counters so.
  static const std::vector<InputSet> sets = bench::input_sets();
  static const std::vector<Implementation> ecvts = {{"efgcvt", library_ecvt},
                                                    {"engine", engine_ecvt},
                                                    {"snprintf", snprintf_e},
                                                    {"to_chars", to_chars_e},
                                                    {"anchor", anchor}};
  static const std::vector<Implementation> fcvts = {{"efgcvt", library_fcvt},
                                                    {"engine", engine_fcvt},
                                                    {"snprintf", snprintf_f},
                                                    {"to_chars", to_chars_f},
                                                    {"anchor", anchor}};
  static const std::vector<Implementation> gcvts = {
      {"efgcvt", library_gcvt}, {"snprintf", snprintf_g}, {"to_chars", to_chars_g}};
  const std::vector<Implementation> *implementations[] = {&ecvts, &fcvts, &gcvts};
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
        const std::string name = std::string(function_names[c.function]) + "/" + std::to_string(n) + "/" + set.name;
        const std::vector<Implementation> &peers = *implementations[c.function];
        const double digits = c.function == 2 ? 0 : longest_result(set.values, n, c.function == 0);
        benchmark::RegisterBenchmark(name.c_str(), [&set, n, &peers, digits](benchmark::State &state) {
          side_by_side(state, set.values, n, peers);
          if (digits > 0) state.counters["digits"] = digits;
        });
      }
    }
  }
  // Cost against length: ecvt at every band's ends and between, fcvt from 0 to 1100 places
  // (the fronts' buffer cuts results past 322 digits), against the peers giving the same digits.
  // Each length where a path, a power's width, a count of 19-digit words or a digit writer
  // changes comes with the one before it, so that the report can take the step between them.
  static const std::vector<Implementation> ecvt_peers = {
      {"efgcvt", library_ecvt}, {"snprintf", snprintf_e}, {"to_chars", to_chars_e}, {"anchor", anchor}};
  static const std::vector<Implementation> fcvt_peers = {
      {"efgcvt", library_fcvt}, {"snprintf", snprintf_f}, {"to_chars", to_chars_f}, {"anchor", anchor}};
  const struct {
    const std::vector<Implementation> *peers;
    const char *function;
    const char *set;
    std::vector<int> ndigits;
  } lengths[] = {
      {&ecvt_peers, "ecvt", "bits", {1,   2,   4,   6,   8,   9,   12,  15,  16,  17,  18,  19,  20,  25,  30,  31,
                                     32,  35,  38,  39,  40,  41,  42,  45,  50,  51,  52,  53,  57,  58,  60,  70,
                                     76,  77,  80,  91,  92,  95,  96,  100, 110, 111, 114, 115, 120, 129, 130, 133,
                                     134, 148, 149, 150, 152, 153, 167, 168, 171, 172, 187, 188, 200, 250, 300, 322}},
      {&fcvt_peers, "fcvt", "near1", {0,  1,   2,   4,   7,   8,   12,  15,  16,  17,  18,  20,
                                      25, 30,  35,  39,  40,  45,  48,  49,  50,  51,  60,  89,
                                      90, 100, 150, 185, 186, 200, 300, 400, 500, 700, 900, 1100}},
      {&fcvt_peers, "fcvt", "bits", {0, 1, 2, 17, 18, 40, 41, 100, 200, 300, 400, 500, 700, 900, 1100}},
  };
  for (const auto &l : lengths) {
    const InputSet &set = *bench::find_set(sets, l.set);
    for (const int n : l.ndigits) {
      const std::string name = std::string("length/") + l.function + "/" + std::to_string(n) + "/" + set.name;
      const std::vector<Implementation> &peers = *l.peers;
      benchmark::RegisterBenchmark(
          name.c_str(), [&set, n, &peers](benchmark::State &state) { side_by_side(state, set.values, n, peers); });
    }
  }
#if defined(__clang__)
  benchmark::AddCustomContext("compiler", "clang " __clang_version__);
#elif defined(__GNUC__)
  benchmark::AddCustomContext("compiler", "g++ " __VERSION__);
#endif
  benchmark::AddCustomContext("build_type", EFGCVT_BUILD_TYPE);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
