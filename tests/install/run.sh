#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds and runs consumers out of tree:
# C through pkg-config (shared, and fully static with --static), C++ through find_package.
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

export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c99 -Wall -Wextra -Werror -o "$work/c_shared" "$source/tests/install/consumer.c" \
  $(pkg-config --cflags --libs efgcvt) -Wl,-rpath,"$libdir"
"$work/c_shared"
cc -std=c99 -Wall -Wextra -Werror -static -o "$work/c_static" "$source/tests/install/consumer.c" \
  $(pkg-config --cflags --static --libs efgcvt)
"$work/c_static"

cmake -S "$source/tests/install/cxx" -B "$work/cxx" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cxx" >/dev/null
"$work/cxx/shared_consumer"
"$work/cxx/static_consumer"
echo "installed tree: all consumers passed"
