#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it (style in .clang-format).
# "tools/check_format.sh fix" formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = fix ]; then
  clang-format -i --style=file "${files[@]}"
else
  clang-format --dry-run --Werror --style=file "${files[@]}"
fi
