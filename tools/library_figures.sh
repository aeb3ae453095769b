#!/usr/bin/env bash
# Prints the README's figures for a build of the library: its size, what it needs, its stack, and the bytes of each table.
# usage: library_figures.sh BUILD-DIR   (the README shows a Release build's, tests/readme_figures.sh compares)
set -euo pipefail
build=$1
lib=$build/libefgcvt.so
[ -f "$lib" ] || { echo "no $lib" >&2; exit 1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
compiler_file=$(find "$build/CMakeFiles" -maxdepth 2 -name CMakeCXXCompiler.cmake -print -quit)
compiler_fact() { sed -n "s/^set($1 \"\([^\"]*\)\")/\1/p" "$compiler_file"; }
case $(compiler_fact CMAKE_CXX_COMPILER_ID) in
  GNU) compiler=g++ ;;
  Clang) compiler=clang++ ;;
  *) compiler=$(compiler_fact CMAKE_CXX_COMPILER_ID) ;;
esac
version=$(compiler_fact CMAKE_CXX_COMPILER_VERSION)
build_type=$(cache CMAKE_BUILD_TYPE)
commas() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

# The build's own figures first, under a line that names the build: tests/readme_figures.sh compares
# them only for a build like the README's.
# Flags of the builder's own (a distribution's hardening, say) change the figures, so they are named.
extra=$(printf '%s ' "$(cache CMAKE_CXX_FLAGS)" "$(cache CMAKE_SHARED_LINKER_FLAGS)" | xargs)
[ -z "$extra" ] || extra=" with \`$extra\`"
echo "The ${build_type:-unnamed build type} \`libefgcvt.so\` built by $compiler ${version%%.*}$extra on $(uname -m):"
read -r text data bss _ < <(size "$lib" | sed -n 2p)
echo "- \`size\`: text $(commas "$text") bytes, data $(commas "$data"), bss $(commas "$bss") (the two 323-byte buffers among it)."

# What it calls in the C library: its undefined symbols, less the weak references that the start-up
# code of every shared library holds (and that need no definition). Which ones the compiler emits differs.
needs=$(nm -D --undefined-only "$lib" | awk '$1 == "U" { sub(/@.*/, "", $2); print $2 }' | sort -u)
listed() { sed 's/.*/`&`/' | paste -sd, | sed 's/,\([^,]*\)$/ and \1/; s/,/, /g'; }
echo "- it calls $(listed <<<"$needs") from the C library and nothing else (\`nm -D --undefined-only\`, less weak symbols)."

# Linked statically, what each function brings: its own object, and the digit engine for ecvt and fcvt.
archive=$build/libefgcvt.a
if [ -f "$archive" ]; then
  member_text() { size "$archive" | awk -v m="$1" '$6 == m { t += $1 } END { print t + 0 }'; }
  engine=$(size "$archive" | awk 'NR > 1 && $6 !~ /^[efg]cvt\.cpp\.o$/ { t += $1 } END { print t + 0 }')
  e=$(member_text ecvt.cpp.o) f=$(member_text fcvt.cpp.o)
  fronts="$(commas "$e") and $(commas "$f") bytes"
  [ "$e" != "$f" ] || fronts="$(commas "$e") bytes each"
  echo "- linked statically, a program calling \`gcvt\` alone takes $(commas "$(member_text gcvt.cpp.o)") bytes of" \
    "\`libefgcvt.a\` (its object's text); \`ecvt\` and \`fcvt\` take $fronts and the digit engine's" \
    "$(commas "$engine"), which they share."
fi

# The stack that each function uses at its deepest, as the test program measures it.
if [ -x "$build/tests/stack_use" ]; then
  "$build/tests/stack_use" --figures
else
  echo "- stack: measured by tests/stack_use, in a build configured with -DEFGCVT_TESTS=ON."
fi

echo
echo "Its tables, in the text above (\`nm -S -C\`, their \`r\` symbols):"
echo
echo "| table | symbol | bytes |"
echo "|---|---|---:|"
describe() {
  case $1 in
    kPow10) echo "128-bit powers of ten, 10^-309 to 10^342 (scaled and wide paths)" ;;
    kDecimalThreshold) echo "the smallest double at or above each power of ten (scaled \`ecvt\`)" ;;
    kPow2) echo "2^(64j) in base 10^19, and its index (exact path)" ;;
    kPow10Long) echo "every 27th power, 10^-324 to 10^486, to 704 bits (widest paths, retries of near-ties)" ;;
    kPow5u64) echo "5^0 to 5^26 (widest and exact paths)" ;;
    kPow10Low) echo "the low words of the powers 10^-290 to 10^342 to 192 bits (head and wide paths)" ;;
    kPowerOfTenDivisors) echo "multipliers for dividing by 10^1 to 10^19 (the expansions' last word), and half of each (rounding a whole number)" ;;
    kPow5) echo "5^(27j), and its index (exact path)" ;;
    kDigitPairs) echo "the digit pairs 00 to 99" ;;
    kPow10u64) echo "10^0 to 10^19 in 64 bits" ;;
    kToSixteenDigits) echo "10^(16 - n) for n from 0 to 16, at index n (the vector digit writer)" ;;
    kForms) echo "the dispatch table: each form, and the longest \`ecvt\` digit count and \`fcvt\` reach it takes" ;;
    kOneWordDecidedFrom) echo "where the one-word form decides, -2^63 + 2 * 10^n + 1 for 0 to 15 digits (scaled \`ecvt\`)" ;;
    *) echo "not described yet: add it to tools/library_figures.sh" ;;
  esac
}
total=0
while read -r size name; do
  bytes=$((16#$size))
  total=$((total + bytes))
  echo "| $(describe "$name") | \`$name\` | $(commas "$bytes") |"
done < <(nm -S -C --defined-only "$lib" | awk '$3 ~ /^[rR]$/ && NF >= 4 && $4 !~ /^__/ {
    name = $4; for (i = 5; i <= NF; ++i) name = name " " $i; sub(/.*::/, "", name); print $2, name }' | sort -k1,1r -k2)
echo "| all tables | | $(commas "$total") |"
