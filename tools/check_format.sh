#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says; names those that are not.
# Usage: tools/check_format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format is missing (Debian package clang-format)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cc' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
unformatted=$(clang-format --dry-run -Werror "${files[@]}" 2>&1 | grep -o '^[^:]*\.\(cc\|h\):' | sort -u | sed 's/:$//' || true)
if [ -n "$unformatted" ]; then
  echo "check_format: not formatted (tools/check_format.sh --fix formats them):" >&2
  echo "$unformatted" >&2
  exit 1
fi
