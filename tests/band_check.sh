#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Narrows each undecided band of the digit engine by half in turn and requires the engine's tests to fail,
# or tools/near_ties.py's exact search to show that no double comes that close.
#
#   tests/band_check.sh BUILD_ROOT
#
# For each band that src/bands.h names, builds the engine's test binary (cvt_r_test) in BUILD_ROOT/NAME with
# EFGCVT_NARROW_BAND=NAME, which halves that band alone, and runs it; meanwhile runs tools/near_ties.py
# --check, whose "band NAME | VERDICT | narrowed: ... | ..." lines say which bands a double needs ("needed")
# and which it does not come within half of ("margin at half"), and whose retry line says the same of the
# retry's precision, which has no band to narrow. Prints per band what it was narrowed to and which tests
# failed, or the tool's word for its margin. Exits 1 if a needed band's narrowing passes the tests, if a
# band the tool calls margin fails them (the tool or the tests are wrong), or if a build or the tool fails.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
root=${1:?usage: tests/band_check.sh BUILD_ROOT}
mkdir -p "$root"
root=$(cd "$root" && pwd)
# The bands as src/bands.h names them, so that a band added or taken away there is checked or dropped here.
read -r -a bands <<<"$(sed -n 's/^enum class Band : unsigned char { \(.*\) };$/\1/p' "$source_dir/src/bands.h" | tr -d ,)"
[ ${#bands[@]} -gt 0 ] || { echo "src/bands.h's Band enum is not in the form this script reads"; exit 1; }
# Each build gets an even share of the cores; the tool takes them all while it runs, alongside.
jobs=$(($(nproc) / ${#bands[@]} + 1))

python3 -B "$source_dir/tools/near_ties.py" --check >"$root/near_ties.log" 2>&1 &
tool=$!

build_and_test() {
  local band=$1 dir=$root/$1
  {
    cmake -S "$source_dir" -B "$dir" -DEFGCVT_TESTS=ON -DEFGCVT_EXAMPLES=OFF -DEFGCVT_INSTALL=OFF \
      -DCMAKE_CXX_FLAGS="-DEFGCVT_NARROW_BAND=$band" &&
      cmake --build "$dir" -j"$jobs" --target cvt_r_test
  } >"$dir.build.log" 2>&1 || { echo build >"$dir.status"; return; }
  # Each test that fails is listed once, in the closing summary.
  if "$dir/tests/cvt_r_test" --gtest_brief=1 >"$dir.test.log" 2>&1; then echo passed >"$dir.status"; else
    echo failed >"$dir.status"
  fi
}

pids=()
for band in "${bands[@]}"; do
  rm -f "$root/$band.status"
  build_and_test "$band" &
  pids+=("$!")
done
for pid in "${pids[@]}"; do wait "$pid"; done
tool_status=0
wait "$tool" || tool_status=$?
if [ "$tool_status" -ne 0 ]; then
  echo "tools/near_ties.py --check failed (exit $tool_status); its log, $root/near_ties.log, ends:"
  tail -20 "$root/near_ties.log"
  exit 1
fi

field() { # field BAND N: the Nth field of the tool's line for BAND
  awk -F' [|] ' -v band="band $1" -v n="$2" '$1 == band { print $n }' "$root/near_ties.log"
}

bad=0
for band in "${bands[@]}"; do
  verdict=$(field "$band" 2)
  narrowed=$(field "$band" 3)
  status=$(cat "$root/$band.status")
  printf '%-12s %s\n' "$band" "${narrowed:-(the tool gave no line for this band)}"
  if [ "$status" = build ]; then
    echo "             BUILD FAILED: see $root/$band.build.log"
    bad=1
    continue
  fi
  failed=$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_/]*\.[^ ,]*\).*/\1/p' "$root/$band.test.log" | sort -u)
  count=$(grep -c . <<<"$failed" || true)
  case "$verdict:$status" in
    needed:failed)
      echo "             needed: $count tests fail, among them $(head -3 <<<"$failed" | paste -sd' ')"
      # The first call whose result a test reported wrong, as the tests describe it.
      first=$(grep -m1 -E '^-?[ef]cvt\(' "$root/$band.test.log" || true)
      [ -z "$first" ] || echo "             the first wrong: $first" ;;
    "margin at half:passed")
      echo "             margin, per tools/near_ties.py: $(field "$band" 4)" ;;
    needed:passed)
      echo "             NEEDED, YET EVERY TEST PASSES: $(field "$band" 4)"
      bad=1 ;;
    "margin at half:failed")
      echo "             MARGIN PER THE TOOL, YET $count TESTS FAIL: $(head -3 <<<"$failed" | paste -sd' ')"
      bad=1 ;;
    *)
      echo "             NO VERDICT from tools/near_ties.py (\"$verdict\"), tests $status"
      bad=1 ;;
  esac
done
retry=$(field retry 2)
printf '%-12s %s\n' retry "$(field retry 3)"
if [ "$retry" = margin ]; then
  echo "             margin, per tools/near_ties.py: $(field retry 4)"
else
  echo "             NO MARGIN per tools/near_ties.py (\"$retry\"): $(field retry 4)"
  bad=1
fi
[ "$bad" -eq 0 ] && echo "band check: every needed band's narrowing fails a test" ||
  echo "band check: FAILED"
exit "$bad"
