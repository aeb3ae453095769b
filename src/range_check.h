// SPDX-License-Identifier: MIT
// Range facts that the arithmetic relies on, checked in the tests' builds of the engine.
#ifndef EFGCVT_RANGE_CHECK_H
#define EFGCVT_RANGE_CHECK_H

// A fact that a proof comment states about run-time values: the tests build the engine
// with EFGCVT_CHECK_RANGES, where a false one stops the program; other builds skip it.
#if defined(EFGCVT_CHECK_RANGES)
#define EFGCVT_HOLDS(fact) ((fact) ? static_cast<void>(0) : __builtin_trap())
#else
#define EFGCVT_HOLDS(fact) static_cast<void>(0)
#endif

#endif  // EFGCVT_RANGE_CHECK_H
