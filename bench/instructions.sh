#!/usr/bin/env bash
# Instructions per call of ecvt and fcvt, counted by callgrind: builds bench/icount.cpp,
# runs it with N and with 2N conversions of one seeded input set and prints
# (count(2N) - count(N)) / N for each case, so that start-up and the making of the inputs
# cancel out. N is the 65536 values that the driver makes of a set, so every value counts alike.
# Each count includes the driver's loop around the call (a few instructions).
#   bash bench/instructions.sh [BUILD-DIR]   (default build-bench)
# Prints one line per case: "CASE INSTRUCTIONS instructions per call".
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is needed" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DEFGCVT_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target efgcvt_icount >/dev/null
driver=$build/bench/efgcvt_icount
n=$((4096 * 16))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions executed by one run of the driver.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$driver" "$@" >/dev/null 2>"$work/log" ||
    { cat "$work/log" >&2; exit 1; }
  awk '/^(summary|totals):/ {print $2; exit}' "$work/out"
}

# The compiler and its version, e.g. "g++ 12.2.0", as the benchmarks name it.
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER_\(ID\|VERSION\) "\(.*\)")$/\2/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake |
  head -2 | paste -sd' ' | sed 's/^GNU /g++ /; s/^Clang /clang /')
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
echo "# callgrind $(valgrind --version | sed 's/^valgrind-//'), $compiler, ${build_type:-default} build, N = $n"
for c in ecvt/17/bits ecvt/1/log15 ecvt/6/log15 fcvt/2/log15; do
  IFS=/ read -r function ndigit set <<<"$c"
  once=$(instructions "$function" "$ndigit" "$set" "$n")
  twice=$(instructions "$function" "$ndigit" "$set" $((2 * n)))
  awk -v c="$c" -v a="$once" -v b="$twice" -v n="$n" 'BEGIN {printf "%s %.1f instructions per call\n", c, (b - a) / n}'
done
