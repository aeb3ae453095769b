#!/usr/bin/env bash
# Fails when the README's figures of the library are not what tools/library_figures.sh gives for
# this build. The build's own figures (size, calls, stack), the first paragraph, are compared only
# for a build like the one the README names (build type, compiler and version, processor); the
# tables always.
# usage: readme_figures.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$1 build=$2
readme=$(awk '/^<!-- library figures/ { on = 1; next } /^<!-- end of library figures -->/ { on = 0 } on' "$source/README.md")
[ -n "$readme" ] || { echo "no library figures in $source/README.md"; exit 1; }
made=$(bash "$source/tools/library_figures.sh" "$build")
build_of() { sed -n '1s/:.*//p' <<<"$1"; }
if [ "$(build_of "$readme")" != "$(build_of "$made")" ]; then
  echo "the build's own figures not compared: the README has $(build_of "$readme"), this is $(build_of "$made")"
  readme=$(sed '1,/^$/d' <<<"$readme") made=$(sed '1,/^$/d' <<<"$made")
fi
if [ "$readme" != "$made" ]; then
  echo "The README's figures are out of date; tools/library_figures.sh $build gives:"
  diff <(echo "$readme") <(echo "$made") || true
  exit 1
fi
echo "1 passed, 0 failed: the README's figures hold"
