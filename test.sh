#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless (offscreen Qt, SDL's dummy
# audio driver). "./test.sh sanitize" builds and runs it with AddressSanitizer and
# UndefinedBehaviorSanitizer instead, failing on any report; "./test.sh tsan" the player's tests with
# ThreadSanitizer; "./test.sh fuzz [seconds]" runs each decoder's libFuzzer target (60 s by default).
set -euo pipefail
cd "$(dirname "$0")"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy

# No strict_string_checks: libxkbcommon-x11 reads past a string's end on a real X display, inside a
# library this project cannot fix.
asan_options="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"

if [ "${1:-}" = fuzz ]; then
  seconds="${2:-60}"
  CC=clang CXX=clang++ SETUP_TARGETS="fuzz_mp3 fuzz_wav" \
    ./setup.sh build-fuzz -DFUZZ=ON -DBUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  export ASAN_OPTIONS="$asan_options:detect_leaks=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  for format in mp3 wav; do
    # New inputs go to a scratch folder; the seeds in the repository stay as they are.
    scratch=$(mktemp -d)
    build-fuzz/fuzz_$format -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      "$scratch" fuzz/corpus/$format
    rm -rf "$scratch"
  done
  exit 0
fi

if [ "${1:-}" = tsan ]; then
  build_dir=build-tsan
  SETUP_TARGETS=player_tests ./setup.sh "$build_dir" -DTSAN=ON -DBUILD_BENCHMARKS=OFF
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
  ctest --test-dir "$build_dir" --output-on-failure -R player_tests
  exit 0
fi

if [ "${1:-}" = sanitize ]; then
  build_dir=build-sanitize
  ./setup.sh "$build_dir" -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF
  export ASAN_OPTIONS="$asan_options"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
else
  build_dir=build
  ./setup.sh "$build_dir"
fi

ctest --test-dir "$build_dir" --output-on-failure
