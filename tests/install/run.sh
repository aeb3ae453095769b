#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds and runs consumers out of tree: C
# through pkg-config (shared, and fully static with --static), a plain cc line against the
# static library, C-only CMake projects through find_package, add_subdirectory and the
# README's FetchContent example, and C++ through find_package. Also checks that the library
# needs nothing a plain C program does not.
# usage: run.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libefgcvt.so.1' -print -quit)")
for f in include/efgcvt.h share/man/man3/efgcvt.3 share/doc/efgcvt/LICENSE; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# The three names reach the library's page in a section of its own (man follows the link to
# efgcvt.3), and where the platform has pages of those names, they stay what man shows first.
mandir=$prefix/share/man
system_manpath=$(manpath 2>/dev/null || true)
for name in ecvt fcvt gcvt; do
  [ -f "$mandir/man3/$name.3efgcvt" ] || fail "not installed: $mandir/man3/$name.3efgcvt"
  page=$(MANPATH="$mandir" man -w 3efgcvt "$name" 2>/dev/null) || fail "man -w 3efgcvt $name finds nothing"
  [ "$page" = "$mandir/man3/efgcvt.3" ] || fail "man -w 3efgcvt $name: $page"
  MANPATH="$mandir" MANWIDTH=80 man 3efgcvt "$name" 2>/dev/null | grep -q "exact conversion of a floating-point number" ||
    fail "man 3efgcvt $name does not show the library's page"
  if [ -n "$system_manpath" ] && platform=$(MANPATH="$system_manpath" man -w 3 "$name" 2>/dev/null); then
    both=$(MANPATH="$mandir:$system_manpath" man -w 3 "$name" 2>/dev/null)
    [ "$both" = "$platform" ] || fail "man 3 $name now finds $both, not the platform's $platform"
  fi
done
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' '; }
[ "$(readelf -d "$libdir/libefgcvt.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" = libefgcvt.so.1 ] ||
  fail "SONAME is not libefgcvt.so.1"

# Nothing a plain C program does not need: the same NEEDED entries as one built here (no C++
# runtime, no libgcc_s), and every symbol it takes defined, at the version it names, by one
# of those libraries as the loader finds them. The loader's weak hooks may stay unresolved.
printf 'int main(void) { return 0; }\n' | cc -x c - -o "$work/plain_c"
c_needed=$(needed "$work/plain_c")
[ -n "$c_needed" ] && [ "$(needed "$libdir/libefgcvt.so.1")" = "$c_needed" ] ||
  fail "libefgcvt.so needs: $(needed "$libdir/libefgcvt.so.1"); a plain C program: $c_needed"
defined=$work/defined
: >"$defined"
for soname in $c_needed; do
  path=$(ldd "$libdir/libefgcvt.so.1" | awk -v name="$soname" '$1 == name && $2 == "=>" {print $3}')
  [ -f "$path" ] || fail "the loader does not find $soname"
  nm -D --defined-only "$path" | awk '{sub(/@@/, "@", $3); print $3}' >>"$defined"
done
taken=$(nm -D --undefined-only "$libdir/libefgcvt.so.1" | awk '$1 == "U" {print $2}')
[ -n "$taken" ] || fail "nm lists no symbol that libefgcvt.so takes"
for symbol in $taken; do
  grep -qxF "$symbol" "$defined" || fail "libefgcvt.so takes $symbol, which $c_needed does not define"
done

# The pkg-config file's paths are plain: no "..", no doubled slash.
export PKG_CONFIG_PATH=$libdir/pkgconfig
cflags=$(pkg-config --cflags efgcvt | sed 's/ *$//')
[ "$cflags" = "-I$prefix/include" ] || fail "pkg-config --cflags: $cflags"
[ "$(pkg-config --variable=libdir efgcvt)" = "$libdir" ] || fail "libdir: $(pkg-config --variable=libdir efgcvt)"

# The static library with nothing added: not the C++ runtime, not the maths library.
cc -std=c99 -Wall -Wextra -Werror -I"$prefix/include" -o "$work/c_plain" "$source/tests/install/consumer.c" \
  "$libdir/libefgcvt.a"
"$work/c_plain"

cc -std=c99 -Wall -Wextra -Werror -o "$work/c_shared" "$source/tests/install/consumer.c" \
  $(pkg-config --cflags --libs efgcvt) -Wl,-rpath,"$(pkg-config --variable=libdir efgcvt)"
"$work/c_shared"
cc -std=c99 -Wall -Wextra -Werror -static -o "$work/c_static" "$source/tests/install/consumer.c" \
  $(pkg-config --cflags --static --libs efgcvt)
"$work/c_static"

cmake -S "$source/tests/install/c" -B "$work/c_package" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/c_package" >/dev/null

# A subproject: with no build type named, the library still gets the Release flags; both
# libraries are built whatever BUILD_SHARED_LIBS says, and each target keeps its kind;
# EFGCVT_INSTALL=ON installs the library with the parent.
engine_command() {  # the compile line of one engine source in a build's compile_commands.json
  grep -m1 -E '"command": .*src/cvt_r\.cpp' "$1/compile_commands.json" || fail "no compile line for cvt_r.cpp in $1"
}
cmake -S "$source/tests/install/c" -B "$work/c_subdirectory" -DEFGCVT_SOURCE_DIR="$source" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_SHARED_LIBS=ON -DEFGCVT_INSTALL=ON >/dev/null
cmake --build "$work/c_subdirectory" >/dev/null
release_flags=$(sed -n 's/^CMAKE_CXX_FLAGS_RELEASE:[A-Z]*=//p' "$work/c_subdirectory/CMakeCache.txt")
for flag in $release_flags; do
  [[ " $(engine_command "$work/c_subdirectory") " == *" $flag "* ]] ||
    fail "with no build type the engine is built without $flag: $(engine_command "$work/c_subdirectory")"
done
[[ "$(needed "$work/c_subdirectory/c_efgcvt_consumer")" == *libefgcvt.so.1* ]] ||
  fail "efgcvt::efgcvt is not the shared library"
[[ "$(needed "$work/c_subdirectory/c_static_consumer")" != *libefgcvt* ]] || fail "efgcvt::static is not static"
cmake --install "$work/c_subdirectory" --prefix "$work/parent_prefix" >/dev/null
for f in include/efgcvt.h lib/libefgcvt.so.1 lib/libefgcvt.a lib/pkgconfig/efgcvt.pc share/doc/efgcvt/LICENSE \
  lib/cmake/efgcvt/efgcvtConfig.cmake; do
  [ -f "$work/parent_prefix/$f" ] || fail "EFGCVT_INSTALL=ON: the parent's install leaves out $f"
done
for project in c_package c_subdirectory; do
  for form in efgcvt static; do "$work/$project/c_${form}_consumer"; done
done

# The README's FetchContent example, offline from this tree, building the README's prog.c in
# a Debug parent: the engine is built as Debug asks (no optimisation flag), the program
# prints what the README shows, and the parent's install leaves efgcvt out by default.
mkdir "$work/fetch"
bash "$source/tests/readme_block.sh" "$source/README.md" "CMakeLists.txt: FetchContent" >"$work/fetch/CMakeLists.txt"
bash "$source/tests/readme_block.sh" "$source/README.md" "prog.c" >"$work/fetch/prog.c"
cmake -S "$work/fetch" -B "$work/fetch/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DBUILD_SHARED_LIBS=OFF -DFETCHCONTENT_SOURCE_DIR_EFGCVT="$source" -DFETCHCONTENT_FULLY_DISCONNECTED=ON >/dev/null
cmake --build "$work/fetch/build" >/dev/null
command=$(engine_command "$work/fetch/build")
[[ " $command " == *" -g "* && ! " $command " =~ \ -O[0-9s] ]] || fail "a Debug parent's engine is built with: $command"
cmake --build "$work/fetch/build" --target efgcvt >/dev/null  # BUILD_SHARED_LIBS=OFF: still there
[ -n "$(find "$work/fetch/build" -name libefgcvt.so.1 -print -quit)" ] || fail "no shared library beside BUILD_SHARED_LIBS=OFF"
program=$(find "$work/fetch/build" -maxdepth 1 -type f -name prog -perm -u+x -print -quit)
[ -n "$program" ] || fail "the FetchContent example builds no prog"
diff <("$program") <(bash "$source/tests/readme_block.sh" "$source/README.md" "prog.c: output") ||
  fail "the FetchContent build of prog.c does not print what the README shows"
cmake --install "$work/fetch/build" --prefix "$work/fetch_prefix" >/dev/null
[ -z "$(find "$work/fetch_prefix" -type f 2>/dev/null)" ] || fail "a parent installs efgcvt without EFGCVT_INSTALL"

cmake -S "$source/tests/install/cxx" -B "$work/cxx" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cxx" >/dev/null
"$work/cxx/shared_consumer"
"$work/cxx/static_consumer"
echo "installed tree: all consumers passed"
