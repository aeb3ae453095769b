#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The floating-point environment test as a 32-bit x86 program, where doubles cross calls on the stack and
# compilers copy them through the x87 unit: builds the library and the test with -m32 (GoogleTest from its
# sources), checks that the library's code holds no x87 instruction and that the test's ecvt, fcvt and gcvt
# are the library's, then runs it.
#   tests/i386/run.sh SOURCE_DIR WORK_DIR CXX CC [WERROR]
# Exits 77 where the compiler cannot link a 32-bit C++ program or GoogleTest's sources are missing
# (install g++-multilib and googletest).
set -euo pipefail
source_dir=$1 work=$2 cxx=$3 cc=$4 werror=${5:-OFF}
googletest=${GOOGLETEST_SOURCE_DIR:-/usr/src/googletest}
mkdir -p "$work"

printf '#include <cfenv>\n#include <string>\nint main() { std::feclearexcept(FE_ALL_EXCEPT); return static_cast<int>(std::string("x").size()) - 1; }\n' \
  >"$work/probe.cpp"
if ! "$cxx" -m32 "$work/probe.cpp" -o "$work/probe" -lm >"$work/probe.log" 2>&1 || ! "$work/probe"; then
  echo "skipped: $cxx -m32 cannot build and run a 32-bit C++ program (install g++-multilib):"
  head -5 "$work/probe.log"
  exit 77
fi
if [ ! -f "$googletest/CMakeLists.txt" ]; then
  echo "skipped: no GoogleTest sources in $googletest (install googletest)"
  exit 77
fi

build=$work/build
cmake -S "$source_dir/tests/i386" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_C_FLAGS=-m32 -DEFGCVT_SOURCE_DIR="$source_dir" -DGOOGLETEST_SOURCE_DIR="$googletest" \
  -DEFGCVT_WERROR="$werror" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target fp_environment_test efgcvt_static >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }

# No x87 instruction anywhere in the library: its values are integers from the first read of a double's bits.
library=$build/efgcvt/libefgcvt.a
x87=$(objdump -d --no-show-raw-insn -C "$library" |
  awk '/^[0-9a-f]+ <.*>:$/ {name = $0} /^ *[0-9a-f]+:\tf[a-z0-9]*( |$)/ {print name; print}')
if [ -n "$x87" ]; then
  echo "the 32-bit library's code uses the x87 unit:"
  printf '%s\n' "$x87" | head -40
  exit 1
fi
echo "the 32-bit library's code holds no x87 instruction"

# The program's own definitions of the three names, which its calls reach rather than the platform's.
test_program=$build/fp_environment_test
defined=$(nm --defined-only "$test_program")  # (not piped into grep -q, whose early exit fails the pipe)
for name in ecvt fcvt gcvt; do
  grep -qE " T $name\$" <<<"$defined" ||
    { echo "the 32-bit test program does not define $name: its calls would not reach the library"; exit 1; }
done

"$test_program" --gtest_brief=1
