#!/usr/bin/env bash
# Builds the benchmarks, runs them and writes docs/benchmarks.{json,md,svg}.
# Extra arguments go to the benchmark binary (e.g. --benchmark_filter=ecvt).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DEFGCVT_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target efgcvt_bench
pin=()
command -v taskset >/dev/null && pin=(taskset -c 1)
"${pin[@]}" build-bench/bench/efgcvt_bench --benchmark_min_time=0.2 --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out=docs/benchmarks.json --benchmark_out_format=json "$@"
python3 bench/report.py docs/benchmarks.json docs
