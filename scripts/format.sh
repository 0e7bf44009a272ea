#!/usr/bin/env bash
# Formats every C++ file of the repository with .clang-format; with --check, lists the files it
# would change and fails instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' '*.cc' '*.hpp')
if [ "${1:-}" = --check ]; then
    bad=$(clang-format --dry-run "${files[@]}" 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u || true)
    if [ -n "$bad" ]; then
        echo "these files are not formatted (run scripts/format.sh):"
        echo "$bad"
        exit 1
    fi
    echo "formatting: ${#files[@]} files checked"
else
    clang-format -i "${files[@]}"
fi
