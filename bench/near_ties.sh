#!/usr/bin/env bash
# Times the near-ties against std::to_chars with g++ and clang at -O3 and -O2, and prints the worst of the builds per
# group against the targets: every input at most 1.0 times to_chars, the median at most 0.6.
#   bash bench/near_ties.sh [--update-docs] [ARGUMENTS]   (EFGCVT_BENCH_CPU picks the core, 1 unless set)
# Other arguments go to bench/near_tie_bench.cpp's program (--quick); --update-docs also writes
# docs/benchmarks-near-ties.md. Exits 0 whether the targets are met or not.
set -euo pipefail
cd "$(dirname "$0")/.."
update_docs=0
arguments=()
for argument in "$@"; do
  if [ "$argument" = --update-docs ]; then update_docs=1; else arguments+=("$argument"); fi
done
# One core throughout: on a shared host one core can run well behind the others for a while.
cpu=${EFGCVT_BENCH_CPU:-1}
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpu")
processor=$(awk -F': ' '/^model name/ { name = $2 } /^cpu family/ { family = $2 } /^model\t/ { model = $2 }
  END { printf "%s (family %s, model %s)", name, family, model }' /proc/cpuinfo)

builds=(gcc-O3:gcc:g++:-O3 gcc-O2:gcc:g++:-O2 clang-O3:clang:clang++:-O3 clang-O2:clang:clang++:-O2)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for build in "${builds[@]}"; do
  IFS=: read -r name cc cxx level <<<"$build"
  CC=$cc CXX=$cxx cmake -S . -B "build-near-ties-$name" -DEFGCVT_BENCH=ON -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=$level -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=$level -DNDEBUG" >/dev/null
  cmake --build "build-near-ties-$name" -j"$(nproc)" --target efgcvt_near_tie_bench >/dev/null
done
start=$SECONDS
for build in "${builds[@]}"; do
  name=${build%%:*}
  printf '\n=== %s, on core %s of %s\n' "$name" "$cpu" "$processor"
  "${pin[@]}" "build-near-ties-$name/bench/efgcvt_near_tie_bench" --tsv "$results/$name.tsv" "${arguments[@]}" |
    tee "$results/$name.txt"
done

# Per group, the highest median and the highest worst of the builds, each with its build.
combined() {
  for build in "${builds[@]}"; do
    name=${build%%:*}
    awk -v build="$name" 'BEGIN { FS = OFS = "\t" } { print build, $0 }' "$results/$name.tsv"
  done | awk 'BEGIN { FS = "\t" }
    !($2 in inputs) { order[++groups] = $2; inputs[$2] = $3; median[$2] = -1; worst[$2] = -1 }
    $4 > median[$2] { median[$2] = $4; median_build[$2] = $1 }
    $5 > worst[$2] { worst[$2] = $5; worst_build[$2] = $1; worst_input[$2] = $7 " (" $8 " ns, to_chars " $9 " ns)" }
    $6 > above[$2] { above[$2] = $6 }
    END {
      printf "| group | inputs | median (build) | worst (build) | most above 1.0 | targets | worst input |\n"
      printf "|---|---:|---:|---:|---:|---|---|\n"
      for (i = 1; i <= groups; ++i) {
        g = order[i]
        verdict = median[g] <= 0.6 && worst[g] <= 1.0 ? "met" : "missed"
        printf "| %s | %d | %.3f (%s) | %.3f (%s) | %d | %s | `%s` |\n", g, inputs[g], median[g], median_build[g],
          worst[g], worst_build[g], above[g], verdict, worst_input[g]
      }
    }'
}
table=$(combined)
printf '\n=== the worst of the builds per group, on core %s of %s (targets: every input at most 1.0, median at most 0.6)\n' \
  "$cpu" "$processor"
echo "$table"
echo "(runs took $((SECONDS - start)) s)"

if [ "$update_docs" -eq 1 ]; then
  {
    echo "# Near-ties against std::to_chars"
    echo
    echo "Written by \`bash bench/near_ties.sh --update-docs\` on $(git rev-parse --short HEAD), $(date +%F), on core $cpu" \
      "of $processor. Each input of tests/near_ties.h (near-ties and exact ties) is timed as its own call, and each" \
      "ecvt one also as the fcvt call rounding at the same digit, against std::to_chars giving the same digits (for" \
      "fcvt its fixed format to the same places, or, where the places lie left of the point, its scientific one" \
      "rounding at the same digit and then the zeros that fcvt writes down to the point, so that both make the same" \
      "text); a ratio is this library's time over to_chars's, each the fastest of many batches." \
      "Groups go by how many significant digits the rounding keeps. Below, the worst of four builds (g++ and clang," \
      "-O3 and -O2) per group, then each build's table."
    echo
    echo "$table"
    for build in "${builds[@]}"; do
      name=${build%%:*}
      printf '\n%s:\n\n```\n' "$name"
      cat "$results/$name.txt"
      printf '```\n'
    done
  } >docs/benchmarks-near-ties.md
  echo "wrote docs/benchmarks-near-ties.md"
fi
