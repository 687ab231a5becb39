#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless (offscreen Qt, SDL's dummy
# audio driver). "./test.sh sanitize" builds and runs it with AddressSanitizer and
# UndefinedBehaviorSanitizer instead, failing on any report.
set -euo pipefail
cd "$(dirname "$0")"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy

if [ "${1:-}" = sanitize ]; then
  build_dir=build-sanitize
  ./setup.sh "$build_dir" -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
else
  build_dir=build
  ./setup.sh "$build_dir"
fi

ctest --test-dir "$build_dir" --output-on-failure
