#!/usr/bin/env bash
# Links C programs with the library as a C program is linked, where each of the three functions must stand alone.
# usage: link_programs.sh MODE CC SOURCE-DIR LIBRARY NM
#   own_definition.static  LIBRARY=libefgcvt.a: a program that defines one of the three names itself links
#                          (no "multiple definition") and gets its own and the library's other two.
#   own_definition.shared  LIBRARY=libefgcvt.so: the same; the program's definition takes the place of the
#                          library's, and the library's other two, which call none of the exported names, still work.
#   gcvt_only.static       LIBRARY=libefgcvt.a: a program calling gcvt alone takes none of the digit engine.
set -uo pipefail
mode=$1 cc=$2 source=$3 library=$4 nm=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(-std=c99 -Wall -Wextra -Werror -I"$source/include")
runs=0 failures=0
fail() {
  failures=$((failures + 1))
  printf 'FAIL: %s\n' "$*"
}
link() { "$cc" "${flags[@]}" "$@" "$library" -Wl,-rpath,"$(dirname "$library")" 2>&1; }

case $mode in
  own_definition.*)
    for name in ecvt fcvt gcvt; do
      runs=$((runs + 1))
      program=$work/own_$name
      if ! out=$(link "-DOWN_${name^^}" "$source/tests/own_definition.c" -o "$program"); then
        fail "a program with its own $name does not link with $(basename "$library"):"$'\n'"$out"
      elif ! out=$("$program"); then
        fail "the program with its own $name:"$'\n'"$out"
      fi
    done
    if [ "$mode" = own_definition.shared ]; then
      # A call inside the library through one of the exported names would reach a program's own definition.
      runs=$((runs + 1))
      calls=$(readelf -rW "$library" | awk '$5 ~ /^(ecvt|fcvt|gcvt)(@|$)/ { print $3, $5 }')
      [ -z "$calls" ] || fail "the library reaches its own exported names through relocations: $calls"
    fi
    ;;
  gcvt_only.static)
    runs=$((runs + 1))
    program=$work/gcvt_only
    # The global symbols of the archive's objects other than gcvt's: the other fronts and the engine.
    others=$("$nm" --defined-only "$library" |
      awk '/:$/ { member = $0; next } member != "gcvt.cpp.o:" && NF == 3 && $2 ~ /^[A-Z]$/ { print $3 }' | sort -u)
    if [ -z "$others" ]; then
      fail "no symbols read from the archive's other objects: $nm $library"
    elif ! out=$(link "$source/tests/gcvt_only.c" -o "$program"); then
      fail "a program calling gcvt alone does not link with $(basename "$library"):"$'\n'"$out"
    elif ! out=$("$program"); then
      fail "the program calling gcvt alone:"$'\n'"$out"
    else
      taken=$(comm -12 <(printf '%s\n' "$others") <("$nm" --defined-only "$program" | awk 'NF == 3 { print $3 }' | sort -u))
      if [ -n "$taken" ]; then
        fail "a program calling gcvt alone takes from the archive's other objects: $(head -5 <<<"$taken")"
      else
        echo "the program calling gcvt alone: text $(size "$program" | awk 'NR == 2 { print $1 }') bytes, none of the digit engine"
      fi
    fi
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
echo "$((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
