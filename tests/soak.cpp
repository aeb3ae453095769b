// SPDX-License-Identifier: MIT
// A long seeded run of the digit routines against the exact reference, on every core.
//
//   efgcvt_soak [cases] [seed]     default 10^9 cases; the seed also comes from EFGCVT_SEED
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "cvt_r.h"
#include "exact_reference.h"
#include "random_cases.h"

namespace {

std::atomic<std::uint64_t> done{0};
std::atomic<std::uint64_t> mismatches{0};
std::mutex print_lock;

// Digit counts weighted toward each path's lengths: 1 to 18 (the scaled path), 19 to 52
// (the head and wide ones), 53 to 91 and 92 to 187 (the widest ones, of four words and more), 188 to 322 and on
// to 800 (the exact one, past the 767 digits a double can have); fcvt's toward places that
// leave at most 18 digits of the value, 19 to 187 of them, 188 to 322, and any place from 0
// to 1100.
int ecvt_ndigit(reference::Generator &gen) {
  switch (gen.pick(9)) {
    case 0:
    case 1: return 1 + gen.pick(18);
    case 2:
    case 3: return 19 + gen.pick(34);
    case 4: return 53 + gen.pick(39);
    case 5: return 92 + gen.pick(96);
    case 6: return 188 + gen.pick(135);
    case 7: return 323 + gen.pick(478);
    default: return gen.ecvt_ndigit();
  }
}
int fcvt_ndigit(reference::Generator &gen, const reference::Expansion &x) {
  const int decpt = static_cast<int>(x.decpt);
  switch (gen.pick(7)) {
    case 0: return 1 + gen.pick(18);
    case 1:
    case 2: return gen.pick(21) - 2 - decpt;
    case 3: return 19 + gen.pick(169) - decpt;
    case 4: return 188 + gen.pick(135) - decpt;
    case 5: return gen.pick(1101);
    default: return gen.fcvt_ndigit();
  }
}

// A buffer that holds any ecvt result up to 800 digits.
constexpr std::size_t kRoomy = 1024;

// Each value's exact expansion serves several calls: the reference costs more than the
// routines, and most of it is that expansion.
constexpr int kCallsPerValue = 8;

// One call against the reference; a mismatch is counted, and the first ones printed.
void check(double value, const reference::Expansion &x, bool is_ecvt, int ndigit, std::size_t len, std::uint64_t seed) {
  char buf[2000];
  int decpt = 0;
  int sign = 0;
  const int status = (is_ecvt ? efgcvt::ecvt_r : efgcvt::fcvt_r)(value, ndigit, &decpt, &sign, buf, len);
  const reference::Result want =
      is_ecvt ? reference::ecvt_r_from(x, value, ndigit, len) : reference::fcvt_r_from(x, value, ndigit, len);
  if ((len == 0 || want.digits == buf) && decpt == want.decpt && sign == want.sign && status == want.status) return;
  if (mismatches.fetch_add(1) >= 20) return;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::lock_guard<std::mutex> lock(print_lock);
  std::printf("MISMATCH %s(%a [0x%016" PRIx64
              "], %d, len %zu): got \"%s\" decpt %d status %d, want \"%s\" decpt %d status %d (seed %" PRIu64 ")\n",
              is_ecvt ? "ecvt_r" : "fcvt_r", value, bits, ndigit, len, len == 0 ? "" : buf, decpt, status,
              want.digits.c_str(), want.decpt, want.status, seed);
}

void work(std::uint64_t seed, std::uint64_t cases) {
  reference::Generator gen(seed);
  for (std::uint64_t i = 0; i < cases;) {
    const double value = gen.value();
    const reference::Expansion x = reference::expand(value);
    for (int call = 0; call < kCallsPerValue && i < cases; ++call, ++i) {
      const bool is_ecvt = call % 2 == 0;
      const int ndigit = is_ecvt ? ecvt_ndigit(gen) : fcvt_ndigit(gen, x);
      check(value, x, is_ecvt, ndigit, gen.pick(10) == 0 ? gen.len() : kRoomy, seed);
    }
    if (i % 4096 < kCallsPerValue) done.fetch_add(4096);
  }
}

}  // namespace

int main(int argc, char **argv) {
  const std::uint64_t cases = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : 1000000000ULL;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : reference::base_seed();
  const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  std::printf("soak: %" PRIu64 " cases on %u threads, seed %" PRIu64 " (thread t uses seed + t)\n", cases, threads,
              seed);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    const std::uint64_t share = cases / threads + (t < cases % threads ? 1 : 0);
    pool.emplace_back(work, seed + t, share);
  }
  std::atomic<bool> finished{false};
  std::thread progress([&] {
    while (!finished.load()) {
      for (int tick = 0; tick < 100 && !finished.load(); ++tick)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (finished.load()) break;
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double so_far = static_cast<double>(std::min(done.load(), cases));
      std::printf("  %.1f%%  %.3g cases, %" PRIu64 " mismatches, %.0f s\n", 100 * so_far / static_cast<double>(cases),
                  so_far, mismatches.load(), seconds);
      std::fflush(stdout);
    }
  });
  for (std::thread &t : pool) t.join();
  finished = true;
  progress.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%" PRIu64 " cases, %" PRIu64 " mismatches (seed %" PRIu64 ", %.0f s)\n", cases, mismatches.load(), seed,
              seconds);
  return mismatches.load() == 0 ? 0 : 1;
}
