#!/usr/bin/env bash
# Builds the benchmarks, runs them, counts instructions per call under callgrind (where
# valgrind is installed) and writes docs/benchmarks.{json,md,svg} and docs/instructions.txt.
# Extra arguments go to the benchmark binary (e.g. --benchmark_filter=ecvt); EFGCVT_BENCH_CPU
# picks the core.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DEFGCVT_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target efgcvt_bench efgcvt_icount
# One core throughout, 1 unless EFGCVT_BENCH_CPU names another: on a shared host one core can
# run well behind the others for a while.
pin=()
command -v taskset >/dev/null && pin=(taskset -c "${EFGCVT_BENCH_CPU:-1}")
bench=("${pin[@]}" build-bench/bench/efgcvt_bench --benchmark_min_time=0.2 --benchmark_repetitions=5
  --benchmark_report_aggregates_only=true)
"${bench[@]}" --benchmark_out=docs/benchmarks.json --benchmark_out_format=json "$@"
# Cases that a slow phase of the host caught, run again (see bench/rerun_slow.py).
python3 bench/rerun_slow.py docs/benchmarks.json 3 -- "${bench[@]}" "$@"
instructions=()
if command -v valgrind >/dev/null; then
  bash bench/instructions.sh build-bench | tee docs/instructions.txt
  instructions=(--instructions docs/instructions.txt)
else
  echo "run.sh: no valgrind, so no instruction counts" >&2
fi
python3 bench/report.py "${instructions[@]}" docs/benchmarks.json docs
