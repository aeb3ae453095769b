#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The digit engine on other processors: built with no C library by clang for each, run under user-mode
# emulation over the same cases as natively, and every result compared byte for byte with the native one.
#
#   tests/cross/run.sh [BUILD_DIR]
#
# BUILD_DIR is a build tree configured with -DEFGCVT_TESTS=ON (default build-cross, configured here).
# Each processor runs two builds of the engine: as it ships, and counting the path that answers each call
# (the tests' EFGCVT_COUNT_PATHS), which tells whose calls of the compiler's 64-bit division routines
# they are. Prints one line per processor: cases, time, those calls per conversion, agree or DIFFER.
# Exits 1 if any differs or the engine's code calls a division routine, 77 if tools are missing.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$source_dir/build-cross}
[ -e "$build/CMakeCache.txt" ] || cmake -S "$source_dir" -B "$build" -DEFGCVT_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target efgcvt_cross_cases efgcvt_cross_driver >/dev/null
work=$build/cross
rm -rf "$work"
mkdir -p "$work"

# name:clang's target and flags:linker:emulator
processors=(
  "aarch64:--target=aarch64-linux-gnu:ld.lld:qemu-aarch64"
  "riscv64:--target=riscv64-linux-gnu -march=rv64gc -mabi=lp64d -mno-relax:ld.lld:qemu-riscv64"
  "s390x:--target=s390x-linux-gnu:s390x-linux-gnu-ld:qemu-s390x"
  "i386:--target=i686-linux-gnu:ld.lld:qemu-i386"
  "ppc:--target=powerpc-linux-gnu:ld.lld:qemu-ppc"
)
engine_sources=(cvt_r rounding wide_digits near_half integer_digits exact_digits)
flags=(-std=c++17 -O3 -ffreestanding -nostdinc++ -nostdlibinc -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-stack-protector -fno-pic -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror
  -I"$source_dir/tests/cross/standin" -I"$source_dir/src")
block_bytes=$((4096 * 16)) # a block's cases (kBlockCases) of 16 bytes each (kRecordBytes)

echo "cross: writing the cases and checking each natively against the exact reference"
"$build/tests/efgcvt_cross_cases" write "$work/cases.bin" "$work/digests.txt" | sed 's/^/  /'
cases=$(awk '$1 == "cases" {print $2}' "$work/digests.txt")

# build_for DIR TARGET LINKER [DEFINES...]: the driver and the engine for one processor, and the engine's
# calls of a division routine (count, object, function, routine) in DIR/division_sites.txt.
build_for() {
  local dir=$1 target=$2 linker=$3 objects=() source
  shift 3
  mkdir -p "$dir"
  for source in "${engine_sources[@]}"; do
    # shellcheck disable=SC2086  # the target's flags are words
    clang++ $target "${flags[@]}" "$@" -c "$source_dir/src/$source.cpp" -o "$dir/$source.o"
    objects+=("$dir/$source.o")
  done
  # shellcheck disable=SC2086
  clang++ $target "${flags[@]}" "$@" -c "$source_dir/tests/cross/driver.cpp" -o "$dir/driver.o"
  "$linker" -static -e _start -o "$dir/driver" "$dir/driver.o" "${objects[@]}"
  for source in "${engine_sources[@]}"; do
    llvm-objdump -dr --no-show-raw-insn "$dir/$source.o" |
      awk -v object="$source" '/^[0-9a-f]+ <.*>:$/ {fn = substr($2, 2, length($2) - 3)}
        /R_[A-Z0-9_]+[ \t]+__(u?div|u?mod|udivmod)[dt]i[34]/ {sub(/[+-].*/, "", $NF); print object "\t" fn "\t" $NF}'
  done | sort | uniq -c | c++filt >"$dir/division_sites.txt"
}

# run_on DIR EMULATOR: the cases through one build, its digests against the native ones; on a difference,
# the first differing block replayed case by case, natively and here, into DIR/difference.txt.
run_on() {
  local dir=$1 emulator=$2 start end status=0 line block
  start=$(date +%s.%N)
  $emulator "$dir/driver" <"$work/cases.bin" >"$dir/out.txt" || status=$?
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.1f\n", e - s}' >"$dir/seconds.txt"
  grep -E '^(block|cases) ' "$dir/out.txt" >"$dir/digests.txt" || true
  if [ "$status" -ne 0 ]; then
    echo "the driver stopped with status $status" >"$dir/difference.txt"
  elif ! cmp -s "$dir/digests.txt" "$work/digests.txt"; then
    line=$( (diff "$dir/digests.txt" "$work/digests.txt" || true) | awk '/^[0-9]/ {sub(/[^0-9].*/, "", $1); print $1; exit}')
    block=$(sed -n "${line}p" "$work/digests.txt" | awk '$1 == "block" {print $2}')
    if [ -z "$block" ]; then
      echo "the digest lines differ at line $line" >"$dir/difference.txt"
    else
      dd if="$work/cases.bin" of="$dir/block.bin" bs="$block_bytes" skip="$block" count=1 status=none
      "$build/tests/efgcvt_cross_cases" show $((block * 4096)) <"$dir/block.bin" >"$dir/block.native.txt"
      $emulator "$dir/driver" show $((block * 4096)) <"$dir/block.bin" >"$dir/block.here.txt" || true
      {
        echo "block $block differs; its first differing cases (< native, > here):"
        (diff "$dir/block.native.txt" "$dir/block.here.txt" || true) | grep '^[<>]' | head -10
      } >"$dir/difference.txt"
    fi
  fi
}

# Build each processor's two drivers, and run them two at a time, as the machine has two cores.
missing=0
built=()
runs=()
for entry in "${processors[@]}"; do
  IFS=: read -r name target linker emulator <<<"$entry"
  for tool in clang++ "$linker" "$emulator" llvm-objdump c++filt; do
    if ! command -v "$tool" >/dev/null; then
      echo "cross: $name skipped: no $tool (install qemu-user, lld, llvm and binutils-s390x-linux-gnu)"
      missing=1
      continue 2
    fi
  done
  build_for "$work/$name/shipped" "$target" "$linker"
  build_for "$work/$name/counted" "$target" "$linker" -DEFGCVT_COUNT_PATHS
  built+=("$name")
  runs+=("$work/$name/shipped:$emulator" "$work/$name/counted:$emulator")
done
mkdir -p "$work/x86-64/shipped"
cp "$build/tests/efgcvt_cross_driver" "$work/x86-64/shipped/driver"
runs+=("$work/x86-64/shipped:")
pids=()
for run in "${runs[@]}"; do
  if [ ${#pids[@]} -ge 2 ]; then
    wait "${pids[0]}" || true # each run leaves its outcome in files
    pids=("${pids[@]:1}")
  fi
  run_on "${run%:*}" "${run##*:}" &
  pids+=("$!")
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

echo "cross: calls of the compiler's 64-bit division routines (the engine's code, then per path that answered)"
failed=0
for name in "${built[@]}"; do
  dir=$work/$name
  if [ ! -s "$dir/shipped/division_sites.txt" ]; then
    # The driver supplies the routines on 32-bit processors only: elsewhere a call would fail the link.
    echo "  $name: the engine calls none"
    continue
  fi
  echo "  $name: where the engine calls them"
  sed 's/^/    /' "$dir/shipped/division_sites.txt"
  # The engine divides by multiplications of its own everywhere, the short band above all.
  echo "  $name: the engine's code calls a division routine"
  failed=1
  awk -v name="$name" '$1 == "band" || $1 == "path" {
      printf "    %-5s %-22s %8d conversions %8d calls, %.4f each, at most %d in one\n", $1, $2, $4, $6, $4 ? $6 / $4 : 0, $10}
    $1 == "path" && ($2 == "scaled" || $2 == "one-word") && $6 != 0 {bad = 1}
    END {exit bad}' "$dir/counted/out.txt" || {
    echo "  $name: a call that the scaled path or its one-word form answered called a division routine"
    failed=1
  }
done

echo "cross: $cases cases on each processor, for each build"
for name in x86-64 "${built[@]}"; do
  verdict=agree
  for dir in "$work/$name"/*/; do [ -e "$dir/difference.txt" ] && verdict=DIFFER; done
  [ "$verdict" = agree ] || failed=1
  dir=$work/$name/shipped
  summary=$(awk '$1 == "band" {c += $6; n += $4} END {printf "%.4f", n ? c / n : 0}' "$dir/out.txt")
  if [ "$name" = x86-64 ]; then
    printf '  %-8s %s cases %6s s   (native, as the others; no C library)   %s\n' "$name" "$cases" \
      "$(cat "$dir/seconds.txt")" "$verdict"
  else
    scaled=$(awk '$1 == "path" && ($2 == "scaled" || $2 == "one-word") {c += $6} END {printf "%d", c}' \
      "$work/$name/counted/out.txt")
    printf '  %-8s %s cases %6s s   division calls per conversion %s, in the scaled path'"'"'s answers %s   %s\n' \
      "$name" "$cases" "$(cat "$dir/seconds.txt")" "$summary" "$scaled" "$verdict"
  fi
  for dir in "$work/$name"/*/; do
    [ -e "$dir/difference.txt" ] && sed "s|^|    $(basename "$dir"): |" "$dir/difference.txt"
  done
done
if [ "$failed" -ne 0 ]; then
  echo "cross: FAILED"
  exit 1
fi
[ "$missing" -eq 0 ] || exit 77
echo "cross: every processor agrees with the native results, byte for byte"
