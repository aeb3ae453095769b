#!/usr/bin/env bash
# Prints the fenced block that follows the line "<!-- NAME -->" in the README, so that tests
# run the README's own examples; fails when there is none.
# usage: readme_block.sh README NAME
set -euo pipefail
awk -v marker="<!-- $2 -->" '
  $0 == marker { found = 1; next }
  found == 1 && /^```/ { found = 2; next }
  found == 2 && /^```/ { done = 1; exit }
  found == 2 { print }
  found == 1 && NF { exit }
  END { exit done ? 0 : 1 }' "$1" || { echo "no block <!-- $2 --> in $1" >&2; exit 1; }
