#!/usr/bin/env bash
# Fails when a C++ file of the tree is not formatted as .clang-format says.
# `bash scripts/check_format.sh --fix` reformats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/bravik-format.$$; then
  grep -E '^[^ ].*: (warning|error):' /tmp/bravik-format.$$ | cut -d: -f1 | sort | uniq -c
  rm -f /tmp/bravik-format.$$
  echo "format: the files above differ from .clang-format (bash scripts/check_format.sh --fix)"
  exit 1
fi
rm -f /tmp/bravik-format.$$
echo "format: every file follows .clang-format"
