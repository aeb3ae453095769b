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
