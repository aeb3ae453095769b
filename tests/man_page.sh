#!/usr/bin/env bash
# Fails on any warning groff gives for the man page, or any complaint man makes rendering it.
set -u
page=$1
command -v groff >/dev/null && command -v man >/dev/null || { echo "skipped: groff or man not found"; exit 77; }
warnings=$(groff -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || { printf 'groff warns:\n%s\n' "$warnings"; exit 1; }
errors=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
[ -z "$errors" ] || { printf 'man complains:\n%s\n' "$errors"; exit 1; }
lines=$(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)
[ "$lines" -gt 50 ] || { echo "man rendered only $lines lines"; exit 1; }
echo "1 passed, 0 failed ($lines lines)"
