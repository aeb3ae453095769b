// SPDX-License-Identifier: MIT
// Times ecvt, fcvt and gcvt beside the platform's ecvt_r/fcvt_r, snprintf and std::to_chars on the same inputs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cvt_r.h"
#include "efgcvt.h"

namespace {

constexpr std::size_t kValues = 4096;  // a power of two, cycled through
constexpr std::size_t kResultSize = 323;
constexpr std::uint64_t kSeed = 20261230;

// Each input set: its name and its fixed, seeded values.
struct InputSet {
  const char *name;
  std::vector<double> values;
};

std::vector<InputSet> input_sets() {
  std::mt19937_64 rng(kSeed);
  std::vector<InputSet> sets = {{"bits", {}}, {"uniform", {}}, {"whole", {}}, {"prices", {}}};
  std::uniform_real_distribution<double> uniform(0.0, 1000.0);
  while (sets[0].values.size() < kValues) {
    const std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) sets[0].values.push_back(v);
  }
  for (std::size_t i = 0; i < kValues; ++i) {
    sets[1].values.push_back(uniform(rng));
    sets[2].values.push_back(static_cast<double>(rng() % 1000000000));
    sets[3].values.push_back(static_cast<double>(rng() % 10000000) / 100.0);
  }
  return sets;
}

// Whole outputs of snprintf and to_chars fit here even for %.17f of the largest double.
char wide[1200];
char narrow[kResultSize];

template <typename Convert>
void run(benchmark::State &state, const std::vector<double> &values, int ndigit, Convert convert) {
  std::size_t i = 0;
  for (auto _ : state) {
    const double v = values[i++ & (kValues - 1)];
    benchmark::DoNotOptimize(convert(v, ndigit));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

int decpt;
int sign;

const char *library_ecvt(double v, int n) { return ecvt(v, n, &decpt, &sign); }
const char *library_fcvt(double v, int n) { return fcvt(v, n, &decpt, &sign); }
const char *library_gcvt(double v, int n) { return gcvt(v, n, narrow); }
int engine_ecvt(double v, int n) { return efgcvt::ecvt_r(v, n, &decpt, &sign, narrow, kResultSize); }
int engine_fcvt(double v, int n) { return efgcvt::fcvt_r(v, n, &decpt, &sign, narrow, kResultSize); }
int platform_ecvt(double v, int n) { return ::ecvt_r(v, n, &decpt, &sign, narrow, kResultSize); }
int platform_fcvt(double v, int n) { return ::fcvt_r(v, n, &decpt, &sign, narrow, kResultSize); }
int snprintf_e(double v, int n) { return std::snprintf(wide, sizeof wide, "%.*e", n - 1, v); }
int snprintf_f(double v, int n) { return std::snprintf(wide, sizeof wide, "%.*f", n, v); }
int snprintf_g(double v, int n) { return std::snprintf(wide, sizeof wide, "%.*g", n, v); }
char *to_chars_e(double v, int n) { return std::to_chars(wide, wide + sizeof wide, v, std::chars_format::scientific, n - 1).ptr; }
char *to_chars_f(double v, int n) { return std::to_chars(wide, wide + sizeof wide, v, std::chars_format::fixed, n).ptr; }
char *to_chars_g(double v, int n) { return std::to_chars(wide, wide + sizeof wide, v, std::chars_format::general, n).ptr; }

template <typename Convert>
void add(const std::string &name, const std::vector<double> &values, int ndigit, Convert convert) {
  benchmark::RegisterBenchmark(name.c_str(), [&values, ndigit, convert](benchmark::State &state) {
    run(state, values, ndigit, convert);
  });
}

}  // namespace

int main(int argc, char **argv) {
  // Names are function/ndigit/input set/implementation; bench/report.py reads them so.
  static const std::vector<InputSet> sets = input_sets();
  for (const InputSet &set : sets) {
    const std::string tail = std::string("/") + set.name + "/";
    for (int n : {6, 17, 40}) {
      const std::string head = "ecvt/" + std::to_string(n) + tail;
      add(head + "efgcvt", set.values, n, library_ecvt);
      add(head + "engine", set.values, n, engine_ecvt);
      add(head + "platform_r", set.values, n, platform_ecvt);
      add(head + "snprintf", set.values, n, snprintf_e);
      add(head + "to_chars", set.values, n, to_chars_e);
    }
    for (int n : {2, 6, 17}) {
      const std::string head = "fcvt/" + std::to_string(n) + tail;
      add(head + "efgcvt", set.values, n, library_fcvt);
      add(head + "engine", set.values, n, engine_fcvt);
      add(head + "platform_r", set.values, n, platform_fcvt);
      add(head + "snprintf", set.values, n, snprintf_f);
      add(head + "to_chars", set.values, n, to_chars_f);
    }
    for (int n : {6, 17}) {
      const std::string head = "gcvt/" + std::to_string(n) + tail;
      add(head + "efgcvt", set.values, n, library_gcvt);
      add(head + "snprintf", set.values, n, snprintf_g);
      add(head + "to_chars", set.values, n, to_chars_g);
    }
  }
#if defined(__clang__)
  benchmark::AddCustomContext("compiler", "clang " __clang_version__);
#elif defined(__GNUC__)
  benchmark::AddCustomContext("compiler", "g++ " __VERSION__);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
