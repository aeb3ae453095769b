#!/usr/bin/env bash
# Fails where the README, the changelog or the man page names a version other than project(VERSION)'s.
# usage: doc_versions.sh SOURCE-DIR VERSION
set -euo pipefail
source=$1 version=$2
number='[0-9]+\.[0-9]+\.[0-9]+'
passed=0 failed=0
# what, file, a pattern in which NUMBER stands for the version, and how many matches must name it
# (all, or the first: the changelog's latest release heads its list).
check() {
  local matches
  matches=$(grep -oE "${3//NUMBER/$number}" "$source/$2" | grep -oE "$number" || true)
  [ "$4" = all ] || matches=$(head -1 <<<"$matches")
  if [ -z "$matches" ]; then
    echo "no $1 in $2"
    failed=$((failed + 1))
  elif grep -qvxF "$version" <<<"$matches"; then
    echo "$1 in $2 names $(grep -vxF "$version" <<<"$matches" | head -1), not $version"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}
check "version" README.md 'Version NUMBER' all
check "latest release" CHANGELOG.md '^## \[NUMBER\]' first
check "title's version" man/efgcvt.3 '^\.TH .*"efgcvt NUMBER"' all
echo "$passed passed, $failed failed: the documents name version $version"
[ "$failed" -eq 0 ]
