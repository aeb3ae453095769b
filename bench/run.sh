#!/usr/bin/env bash
# Times ecvt, fcvt and gcvt against std::to_chars under four builds side by side, and checks the targets.
#   bash bench/run.sh [--quick] [--update-docs] [BENCHMARK-OPTIONS]
# Builds g++ 12 and clang 14 at -O2 and -O3 (and clang 16, where clang++-16 is installed) in
# build-bench-<compiler>-O<n>, runs each build's benchmark in turn on one core, several rounds, and
# prints each build's ratios, the worst of the builds per case and the targets; writes them to
# build-bench-report/. --quick: fewer and shorter rounds, for development. --update-docs: also copies
# the report to docs/ (a full run only). Other arguments go to the benchmark binary
# (e.g. --benchmark_filter=ecvt); EFGCVT_BENCH_CPU picks the core (1 unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
update_docs=0
arguments=()
for argument in "$@"; do
  case $argument in
    --quick) quick=1 ;;
    --update-docs) update_docs=1 ;;
    *) arguments+=("$argument") ;;
  esac
done
if [ "$quick" -eq 1 ] && [ "$update_docs" -eq 1 ]; then
  echo "run.sh: --update-docs takes a full run, not --quick" >&2
  exit 2
fi
if [ "$quick" -eq 1 ]; then rounds=3 min_time=0.012; else rounds=5 min_time=0.06; fi

# One core throughout: on a shared host one core can run well behind the others for a while.
cpu=${EFGCVT_BENCH_CPU:-1}
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpu")
processor=$(awk -F': ' '/^model name/ { name = $2 } /^cpu family/ { family = $2 } /^model\t/ { model = $2 }
  END { printf "%s (family %s, model %s)", name, family, model }' /proc/cpuinfo)

# name:C compiler:C++ compiler:level. Every build links the same libstdc++, so to_chars is the same code in all.
builds=(gcc12-O2:gcc-12:g++-12:-O2 gcc12-O3:gcc-12:g++-12:-O3 clang14-O2:clang-14:clang++-14:-O2
  clang14-O3:clang-14:clang++-14:-O3)
if command -v clang++-16 >/dev/null && command -v clang-16 >/dev/null; then
  builds+=(clang16-O2:clang-16:clang++-16:-O2 clang16-O3:clang-16:clang++-16:-O3)
else
  echo "run.sh: no clang++-16, so no clang 16 builds"
fi
report=build-bench-report
rm -rf "$report"
mkdir -p "$report"
start=$SECONDS
for build in "${builds[@]}"; do
  IFS=: read -r name cc cxx level <<<"$build"
  command -v "$cxx" >/dev/null || { echo "run.sh: $cxx is needed for the $name build" >&2; exit 1; }
  if ! CC=$cc CXX=$cxx cmake -S . -B "build-bench-$name" -DEFGCVT_BENCH=ON -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=$level -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=$level -DNDEBUG" >"$report/cmake.log" 2>&1; then
    if grep -q libbenchmark-dev "$report/cmake.log"; then
      echo "run.sh: the benchmarks need Google Benchmark: install the package libbenchmark-dev" >&2
    else
      cat "$report/cmake.log" >&2
    fi
    exit 1
  fi
  cmake --build "build-bench-$name" -j"$(nproc)" --target efgcvt_bench efgcvt_icount >"$report/build.log" 2>&1 ||
    { cat "$report/build.log" >&2; exit 1; }
  mkdir -p "$report/$name"
done
rm -f "$report/cmake.log" "$report/build.log"
echo "run.sh: built ${#builds[@]} builds in $((SECONDS - start)) s; $rounds rounds on core $cpu of $processor"

# The builds take turns, each round starting one build further on, so that a slow phase of the
# host falls on all of them alike. Only the very first run works out each case's longest result.
debug_warning=0
for ((round = 1; round <= rounds; ++round)); do
  for ((i = 0; i < ${#builds[@]}; ++i)); do
    build=${builds[$(((i + round - 1) % ${#builds[@]}))]}
    name=${build%%:*}
    digits=(--no-digits)
    [ "$round" -eq 1 ] && [ "$i" -eq 0 ] && digits=()
    began=$SECONDS
    "${pin[@]}" "build-bench-$name/bench/efgcvt_bench" "${digits[@]}" --benchmark_min_time="$min_time" \
      --benchmark_out="$report/$name/round$round.json" --benchmark_out_format=json "${arguments[@]}" \
      >"$report/$name/round$round.txt" 2>&1 || { cat "$report/$name/round$round.txt" >&2; exit 1; }
    if grep -q 'Library was built as DEBUG' "$report/$name/round$round.txt"; then
      debug_warning=1
      sed -i '/Library was built as DEBUG/d' "$report/$name/round$round.txt"
    fi
    echo "  round $round of $rounds, $name: $((SECONDS - began)) s"
  done
done
[ "$debug_warning" -eq 1 ] &&
  echo "run.sh: left out Google Benchmark's \"Library was built as DEBUG\" warning: it is about Debian's build of" \
    "the benchmark library, whose timing loop is not what is measured; these builds are Release"

instructions=()
if [ "$quick" -eq 0 ] && command -v valgrind >/dev/null; then
  bash bench/instructions.sh "build-bench-${builds[0]%%:*}" >"$report/instructions.txt"
  instructions=(--instructions "$report/instructions.txt")
fi
runs=()
for build in "${builds[@]}"; do runs+=("${build%%:*}=$report/${build%%:*}"); done
mode="a full run ($rounds rounds of --benchmark_min_time=$min_time)"
[ "$quick" -eq 1 ] && mode="a quick run ($rounds rounds of --benchmark_min_time=$min_time): for development, not a measurement"
echo
python3 bench/report.py "${instructions[@]}" --processor "$processor, core $cpu" --note "Written by bench/run.sh," \
  --note "$mode, on $(git rev-parse --short HEAD)." --out "$report" "${runs[@]}" | tee "$report/summary.txt"
echo "(the runs and the report took $((SECONDS - start)) s)"

if [ "$update_docs" -eq 1 ]; then
  cp "$report"/benchmarks.{json,md,svg} "$report"/benchmarks-length.svg docs/
  [ -f "$report/instructions.txt" ] && cp "$report/instructions.txt" docs/
  echo "wrote docs/benchmarks.{json,md,svg} and docs/benchmarks-length.svg"
fi
