#!/usr/bin/env bash
# Installs what is missing (the test tools too), builds everything (programs, tests, benchmarks) and
# runs the whole test suite headless (offscreen Qt, SDL's dummy audio driver; the sound tests play
# through a private PipeWire server of their own with SDL's default driver), then the source checks.
#   ./test.sh                 that
#   ./test.sh sanitize        the suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#                             instead, failing on any report
#   ./test.sh tsan            the player's and the game's tests with ThreadSanitizer
#   ./test.sh fuzz [seconds]  each decoder's libFuzzer target (60 s by default)
# A new kind of run is one more case below; its tools go into setup.sh's test_packages.
set -euo pipefail
cd "$(dirname "$0")"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy

# No strict_string_checks: libxkbcommon-x11 reads past a string's end on a real X display, inside a
# library this project cannot fix.
asan_options="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"

mode="${1:-plain}"
case "$mode" in
  plain)
    build_dir=build
    ./setup.sh --tests "$build_dir"
    ;;
  sanitize)
    build_dir=build-sanitize
    ./setup.sh --tests "$build_dir" -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF
    export ASAN_OPTIONS="$asan_options"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    ;;
  tsan)
    build_dir=build-tsan
    tsan_targets="player_tests game_tests sounds_beside_executables"
    tsan_targets+=" player_sound_tests game_sound_tests program_sound_tests"
    SETUP_TARGETS="$tsan_targets" \
      ./setup.sh --tests "$build_dir" -DTSAN=ON -DBUILD_BENCHMARKS=OFF
    # Only accesses made by this project's own (instrumented) code are checked: Qt and the other system
    # libraries are built without ThreadSanitizer, which cannot see their locks, so what their own
    # threads do to their own memory would be reported as races that are not. Two accesses of this code
    # that race are reported wherever their stacks run, through a Qt signal too.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1"
    export TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$PWD/tests/tsan.supp"
    ctest --test-dir "$build_dir" --output-on-failure -R '^(player_tests|game_tests|sound_)'
    exit 0
    ;;
  fuzz)
    seconds="${2:-60}"
    CC=clang CXX=clang++ SETUP_TARGETS="fuzz_mp3 fuzz_wav fuzz_flac fuzz_ogg" \
      ./setup.sh --tests build-fuzz -DFUZZ=ON -DBUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++
    export ASAN_OPTIONS="$asan_options:detect_leaks=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    for format in mp3 wav flac ogg; do
      # New inputs go to a scratch folder; the seeds in the repository stay as they are.
      scratch=$(mktemp -d)
      build-fuzz/fuzz_$format -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        "$scratch" fuzz/corpus/$format
      rm -rf "$scratch"
    done
    exit 0
    ;;
  *) echo "usage: $0 [sanitize | tsan | fuzz [seconds]]" >&2; exit 2 ;;
esac

ctest --test-dir "$build_dir" --output-on-failure

# Checks of the sources themselves; they need no build, so one run of them is enough.
if [ "$mode" = plain ]; then
  tools/check_format.sh
fi
