#!/usr/bin/env bash
# Compiles a use of efgcvt.h, and the library's sources, in every language mode and include order.
# usage: header_matrix.sh C-COMPILER C++-COMPILER SOURCE-DIR
set -u
cc=$1 cxx=$2 top=$3
for compiler in "$cc" "$cxx"; do
  command -v "$compiler" >/dev/null || { echo "skipped: $compiler not found"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
flags=(-Wall -Wextra -Werror -pedantic -I"$top/include")
runs=0 failures=0

try() {
  runs=$((runs + 1))
  local out
  if ! out=$("$@" -o "$tmp/out.o" 2>&1); then
    failures=$((failures + 1))
    printf 'FAIL: %s\n%s\n' "$*" "$out"
  fi
}

for macro in "" -D_GNU_SOURCE -D_DEFAULT_SOURCE; do
  for order in "" -DEFGCVT_HEADER_FIRST; do
    for std in c99 c11; do
      try "$cc" -std=$std "${flags[@]}" $macro $order -x c -c "$top/tests/header_use.c"
    done
    for std in c++98 c++11 c++17 c++20; do
      for header in "" -DEFGCVT_USE_CSTDLIB; do
        try "$cxx" -std=$std "${flags[@]}" $macro $order $header -x c++ -c "$top/tests/header_use.c"
      done
    done
  done
  for std in c++17 c++20; do
    for source in ecvt.cpp fcvt.cpp gcvt.cpp cvt_r.cpp; do
      try "$cxx" -std=$std "${flags[@]}" $macro -I"$top/src" -c "$top/src/$source"
    done
  done
done
# A platform whose <stdlib.h> declares the three with no exception specification and no
# macro for one, by a stand-in with nothing else on the include path: the header's and the
# fronts' forms must agree with it too, in both orders.
standin=(-nostdinc -nostdinc++ -I"$top/tests/standin")
for std in c++11 c++17 c++20; do
  for order in "" -DEFGCVT_HEADER_FIRST; do
    try "$cxx" -std=$std "${flags[@]}" "${standin[@]}" $order -x c++ -c "$top/tests/header_use.c"
    try "$cxx" -std=$std "${flags[@]}" "${standin[@]}" $order -c "$top/tests/front_definitions.cpp"
  done
done

# A null decpt, sign or buf must draw the header's non-null warning, here an error, in C
# and C++, both orders, beside the platform's <stdlib.h> and beside the stand-in, which
# marks nothing of its own. Compilers that do not know the attribute are not asked.
fails_on_null() {
  runs=$((runs + 1))
  local out
  if out=$("$@" -Werror=nonnull -o "$tmp/out.o" 2>&1); then
    failures=$((failures + 1))
    printf 'FAIL: a null argument compiles: %s\n' "$*"
  elif ! grep -q nonnull <<<"$out"; then
    failures=$((failures + 1))
    printf 'FAIL: not the non-null warning: %s\n%s\n' "$*" "$out"
  fi
}
if printf '#if !defined(__has_attribute) || !__has_attribute(__nonnull__)\n#error\n#endif\n' |
  "$cc" -x c -fsyntax-only - 2>/dev/null; then
  for where in platform standin; do
    c_headers=() cxx_headers=()
    [ "$where" = standin ] && c_headers=(-nostdinc -I"$top/tests/standin") cxx_headers=("${standin[@]}")
    for order in "" -DEFGCVT_HEADER_FIRST; do
      for argument in 1 2 3 4; do
        fails_on_null "$cc" -std=c99 "${flags[@]}" "${c_headers[@]}" $order -DEFGCVT_NULL_ARGUMENT=$argument \
          -x c -c "$top/tests/null_argument.c"
        fails_on_null "$cxx" -std=c++17 "${flags[@]}" "${cxx_headers[@]}" $order -DEFGCVT_NULL_ARGUMENT=$argument \
          -x c++ -c "$top/tests/null_argument.c"
      done
    done
  done
else
  echo "skipped: the null-argument checks; $cc has no non-null attribute"
fi

# Where the platform's <stdlib.h> marks its declarations non-throwing through __THROW, the
# naive declaration, with no exception specification, must fail beside it. Without the
# macro the header goes without one too, and the naive declaration may well compile.
if ! printf '#include <stdlib.h>\n#ifndef __THROW\n#error no __THROW\n#endif\n' |
  "$cxx" -std=c++17 -x c++ -fsyntax-only - 2>/dev/null; then
  echo "skipped: the plain-declaration check; this platform's <stdlib.h> has no __THROW, so no exception specification for a plain declaration to clash with"
else
  runs=$((runs + 1))
  if "$cxx" -std=c++17 -c "$top/tests/naive_declaration.cpp" -o "$tmp/out.o" 2>/dev/null; then
    failures=$((failures + 1))
    echo "FAIL: a declaration of ecvt with no exception specification compiles beside this platform's <stdlib.h>"
  fi
fi

echo "$cc/$cxx: $((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
