#!/usr/bin/env bash
# Fails when a Python tool, run as ctest and tests/band_check.sh run it, writes a __pycache__ beside itself.
# usage: no_bytecode.sh SOURCE-DIR [PYTHON]
set -euo pipefail
source=$1 python=${2:-python3}
# A copy of the tools and the headers they read, so that a failure leaves nothing in the source tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tools" "$work/src"
cp "$source"/tools/*.py "$work/tools/"
cp "$source"/src/*.h "$work/src/"
runs=0
failures=0
for tool in "$work"/tools/*.py; do
  runs=$((runs + 1))
  # An argument that no tool takes: each stops at its usage or works on the copy, after the imports that
  # would write the cache.
  # The caller's environment may forbid the cache already; the tools must not rely on it.
  env -u PYTHONDONTWRITEBYTECODE -u PYTHONPYCACHEPREFIX "$python" "$tool" --no-such-argument >/dev/null 2>&1 || true
  if [ -n "$(find "$work" -name __pycache__ -print -quit)" ]; then
    failures=$((failures + 1))
    echo "FAIL: $(basename "$tool") leaves a __pycache__: $(cd "$work" && find . -name __pycache__)"
    find "$work" -name __pycache__ -exec rm -rf {} +
  fi
done
echo "$((runs - failures)) passed, $failures failed: the Python tools write no bytecode cache"
[ "$failures" -eq 0 ]
