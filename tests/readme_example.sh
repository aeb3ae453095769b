#!/usr/bin/env bash
# Builds and runs the README's prog.c with the README's own command, against this build,
# and fails unless it prints exactly the output the README shows.
# usage: readme_example.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
block() { bash "$source/tests/readme_block.sh" "$source/README.md" "$1"; }
block prog.c >"$work/prog.c"
command=$(block "prog.c: build and run")
[ "$(wc -l <<<"$command")" -eq 1 ] || { echo "the README's build of prog.c is not one command"; exit 1; }
# The command names the tree's include/ and the README's build/, which here are this build.
ln -s "$source/include" "$work/include"
ln -s "$build" "$work/build"
output=$(cd "$work" && bash -euo pipefail -c "$command")
if [ "$output" != "$(block "prog.c: output")" ]; then
  echo "prog.c printed something other than the README shows:"
  diff <(block "prog.c: output") <(echo "$output") || true
  exit 1
fi
echo "1 passed, 0 failed: $command"
