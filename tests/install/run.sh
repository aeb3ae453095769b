#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds and runs consumers out of tree: C
# through pkg-config (shared, and fully static with --static), a plain cc line against the
# static library, C-only CMake projects through find_package and add_subdirectory, and C++
# through find_package. The library needs only the C library, which is checked here too.
# usage: run.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libefgcvt.so.1' -print -quit)")
for f in include/efgcvt.h share/man/man3/efgcvt.3; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# The three names reach the library's page in a section of its own (man follows the link to
# efgcvt.3), and where the platform has pages of those names, they stay what man shows first.
mandir=$prefix/share/man
system_manpath=$(manpath 2>/dev/null || true)
for name in ecvt fcvt gcvt; do
  [ -f "$mandir/man3/$name.3efgcvt" ] || { echo "not installed: $mandir/man3/$name.3efgcvt"; exit 1; }
  page=$(MANPATH="$mandir" man -w 3efgcvt "$name" 2>/dev/null) || { echo "man -w 3efgcvt $name finds nothing"; exit 1; }
  [ "$page" = "$mandir/man3/efgcvt.3" ] || { echo "man -w 3efgcvt $name: $page"; exit 1; }
  MANPATH="$mandir" MANWIDTH=80 man 3efgcvt "$name" 2>/dev/null | grep -q "exact conversion of a floating-point number" ||
    { echo "man 3efgcvt $name does not show the library's page"; exit 1; }
  if [ -n "$system_manpath" ] && platform=$(MANPATH="$system_manpath" man -w 3 "$name" 2>/dev/null); then
    both=$(MANPATH="$mandir:$system_manpath" man -w 3 "$name" 2>/dev/null)
    [ "$both" = "$platform" ] || { echo "man 3 $name now finds $both, not the platform's $platform"; exit 1; }
  fi
done
[ "$(readelf -d "$libdir/libefgcvt.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" = libefgcvt.so.1 ] ||
  { echo "SONAME is not libefgcvt.so.1"; exit 1; }
exported=$(nm -D --defined-only "$libdir/libefgcvt.so" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exported" = "ecvt fcvt gcvt " ] || { echo "installed library exports: $exported"; exit 1; }

# Only the C library: no C++ runtime, no libgcc_s, and every symbol it takes from the C library.
needed=$(readelf -d "$libdir/libefgcvt.so.1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
[ "$needed" = "libc.so.6 " ] || { echo "libefgcvt.so needs: $needed"; exit 1; }
foreign=$(nm -D --undefined-only "$libdir/libefgcvt.so.1" | awk '$1 == "U" && $2 !~ /@GLIBC_/ {print $2}')
[ -z "$foreign" ] || { echo "libefgcvt.so takes symbols from outside the C library: $foreign"; exit 1; }

# The static library with nothing added: not the C++ runtime, not the maths library.
cc -std=c99 -Wall -Wextra -Werror -I"$prefix/include" -o "$work/c_plain" "$source/tests/install/consumer.c" \
  "$libdir/libefgcvt.a"
"$work/c_plain"

export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c99 -Wall -Wextra -Werror -o "$work/c_shared" "$source/tests/install/consumer.c" \
  $(pkg-config --cflags --libs efgcvt) -Wl,-rpath,"$libdir"
"$work/c_shared"
cc -std=c99 -Wall -Wextra -Werror -static -o "$work/c_static" "$source/tests/install/consumer.c" \
  $(pkg-config --cflags --static --libs efgcvt)
"$work/c_static"

cmake -S "$source/tests/install/c" -B "$work/c_package" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/c_package" >/dev/null
cmake -S "$source/tests/install/c" -B "$work/c_subdirectory" -DEFGCVT_SOURCE_DIR="$source" >/dev/null
cmake --build "$work/c_subdirectory" >/dev/null
for project in c_package c_subdirectory; do
  for form in efgcvt static; do "$work/$project/c_${form}_consumer"; done
done

cmake -S "$source/tests/install/cxx" -B "$work/cxx" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cxx" >/dev/null
"$work/cxx/shared_consumer"
"$work/cxx/static_consumer"
echo "installed tree: all consumers passed"
