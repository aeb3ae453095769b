// SPDX-License-Identifier: MIT
// Counts every malloc, calloc, realloc and operator new made while the three functions run: there must be none.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <random>

#include "efgcvt.h"

namespace {

bool counting = false;
long allocations = 0;

// dlsym may itself ask for memory before the real allocator is known: that comes from here.
alignas(std::max_align_t) char bootstrap[4096];
std::size_t bootstrap_used = 0;

void *from_bootstrap(std::size_t size) {
  const std::size_t aligned = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (bootstrap_used + aligned > sizeof bootstrap) return nullptr;
  void *p = bootstrap + bootstrap_used;
  bootstrap_used += aligned;
  return p;
}

bool in_bootstrap(const void *p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  const auto start = reinterpret_cast<std::uintptr_t>(bootstrap);
  return address >= start && address < start + sizeof bootstrap;
}

template <typename Function>
Function real(const char *name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Malloc = void *(*)(std::size_t);
using Calloc = void *(*)(std::size_t, std::size_t);
using Realloc = void *(*)(void *, std::size_t);
using Free = void (*)(void *);

bool resolving = false;
Malloc real_malloc = nullptr;
Calloc real_calloc = nullptr;
Realloc real_realloc = nullptr;
Free real_free = nullptr;

void resolve() {
  if (real_malloc != nullptr || resolving) return;
  resolving = true;
  real_calloc = real<Calloc>("calloc");
  real_realloc = real<Realloc>("realloc");
  real_free = real<Free>("free");
  real_malloc = real<Malloc>("malloc");
  resolving = false;
}

}  // namespace

// The platform declares these with parameter names of its own.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

void *malloc(std::size_t size) {
  resolve();
  if (counting) ++allocations;
  return real_malloc != nullptr ? real_malloc(size) : from_bootstrap(size);
}

void *calloc(std::size_t count, std::size_t size) {
  resolve();
  if (counting) ++allocations;
  if (real_calloc == nullptr) return from_bootstrap(count * size);  // zero already: static storage
  return real_calloc(count, size);
}

void *realloc(void *p, std::size_t size) {
  resolve();
  if (counting) ++allocations;
  return real_realloc(p, size);
}

void free(void *p) {
  resolve();
  if (p != nullptr && !in_bootstrap(p)) real_free(p);
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

// operator new is counted through the malloc it calls.
void *operator new(std::size_t size) {
  void *p = malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void *operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void *p) noexcept {
  free(p);
}
void operator delete[](void *p) noexcept {
  free(p);
}
void operator delete(void *p, std::size_t /*size*/) noexcept {
  free(p);
}
void operator delete[](void *p, std::size_t /*size*/) noexcept {
  free(p);
}

namespace {

// Where the results go: a platform's declarations may mark them not to be ignored (as under
// _FORTIFY_SOURCE), which a cast to void does not silence.
const char *volatile result;

// Calls all three functions and returns how many allocations they made.
long allocations_in(double value, int ndigit) {
  static char text[1100];
  int decpt = 0;
  int sign = 0;
  counting = true;
  allocations = 0;
  result = ecvt(value, ndigit, &decpt, &sign);
  result = fcvt(value, ndigit, &decpt, &sign);
  result = gcvt(value, ndigit, text);  // at any ndigit: sprintf is asked for 767 digits at most
  counting = false;
  return allocations;
}

TEST(NoAllocation, TheCountingWorks) {
  // Called through a pointer the compiler cannot see through: a direct call it may take for the
  // allocator it knows, which touches none of this file's variables, and move the counting's
  // stores past it (clang 14 -O2 did, and counted none).
  void *(*volatile allocate)(std::size_t) = malloc;
  counting = true;
  allocations = 0;
  void *volatile p = allocate(16);
  counting = false;
  free(p);
  EXPECT_EQ(allocations, 1);
}

TEST(NoAllocation, ContractCases) {
  const double values[] = {0.1,
                           123.456,
                           9.995,
                           999.96,
                           1e23,
                           1e153,
                           DBL_MAX,
                           1e308,
                           5e-324,
                           0.0,
                           -0.0,
                           0.04,
                           150.0,
                           0.5,
                           2.5,
                           std::numeric_limits<double>::infinity(),
                           std::nan(""),
                           0x0.fffffffffffffp-1022,
                           -0x0.fffffffffffffp-1022,
                           -DBL_MAX,
                           1e-5,
                           0.0001,
                           123456789012345678.0};
  const int ndigits[] = {INT_MIN, -308, -5,  -1,  0,   1,    2,    6,     17,     40,
                         322,     400,  766, 767, 768, 1000, 1100, 16000, 100000, INT_MAX};
  for (double value : values) {
    for (int ndigit : ndigits) EXPECT_EQ(allocations_in(value, ndigit), 0) << value << ", " << ndigit;
  }
}

TEST(NoAllocation, RandomSample) {
  std::mt19937_64 rng(20261230);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = rng();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    const int ndigit = static_cast<int>(rng() % 700) - 350;
    ASSERT_EQ(allocations_in(value, ndigit), 0) << std::hexfloat << value << ", " << ndigit;
  }
}

}  // namespace
