// SPDX-License-Identifier: MIT
// The seeded input sets that the benchmarks and the instruction counts convert.
#ifndef EFGCVT_BENCH_INPUTS_H
#define EFGCVT_BENCH_INPUTS_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace bench {

// Far more values than a branch predictor can learn the sequence of, walked in order: a set of a
// few thousand, replayed, lets it learn the branches of every value and flatters whoever branches
// most. A power of two, so that an index wraps with a mask.
constexpr std::size_t kValues = std::size_t{1} << 20;
// The replayed sets of the "warm" cases, which show what a learnt sequence is worth.
constexpr std::size_t kWarmValues = 4096;
constexpr std::uint64_t kSeed = 20261230;

// Each input set: its name and its fixed, seeded values.
struct InputSet {
  const char *name;
  std::vector<double> values;
};

// Log-uniform magnitudes from 10^low to 10^high, with random signs.
inline std::vector<double> log_uniform(std::mt19937_64 &rng, double low, double high, std::size_t count) {
  std::uniform_real_distribution<double> exponent(low, high);
  std::vector<double> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double v = std::pow(10.0, exponent(rng));
    values.push_back((rng() & 1) != 0 ? -v : v);
  }
  return values;
}

// Random bit patterns of finite doubles, uniform values in [0, 1000), whole numbers below
// 10^9, two-decimal prices below 10^5, and log-uniform magnitudes from 1e-300 to 1e300, from
// 1e-6 to 1e15 and from 0.1 to 10; the same values on every run. count is a power of two, so
// that a walk through a set wraps with a mask; a smaller count keeps a callgrind run short.
inline std::vector<InputSet> input_sets(std::size_t count = kValues) {
  std::mt19937_64 rng(kSeed);
  std::vector<InputSet> sets = {{"bits", {}}, {"uniform", {}}, {"whole", {}}, {"prices", {}}};
  for (InputSet &set : sets) set.values.reserve(count);
  std::uniform_real_distribution<double> uniform(0.0, 1000.0);
  while (sets[0].values.size() < count) {
    const std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) sets[0].values.push_back(v);
  }
  for (std::size_t i = 0; i < count; ++i) {
    sets[1].values.push_back(uniform(rng));
    sets[2].values.push_back(static_cast<double>(rng() % 1000000000));
    sets[3].values.push_back(static_cast<double>(rng() % 10000000) / 100.0);
  }
  sets.push_back({"log300", log_uniform(rng, -300, 300, count)});  // scientific and engineering data
  sets.push_back({"log15", log_uniform(rng, -6, 15, count)});      // measurements and amounts
  sets.push_back({"near1", log_uniform(rng, -1, 1, count)});       // fcvt's places against cost
  return sets;
}

// The set of that name, or null.
inline const InputSet *find_set(const std::vector<InputSet> &sets, const char *name) {
  for (const InputSet &set : sets) {
    if (std::strcmp(set.name, name) == 0) return &set;
  }
  return nullptr;
}

}  // namespace bench

#endif  // EFGCVT_BENCH_INPUTS_H
