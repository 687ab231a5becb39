#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones), then configures and builds.
#
#   ./setup.sh [build-dir [cmake args...]]          what building and running the two programs needs;
#                                                   builds the two programs and what installs with them
#   ./setup.sh --tests [build-dir [cmake args...]]  also the test, benchmark and CI tools; builds
#                                                   everything (tests and benchmarks too)
#   ./setup.sh [--tests] --packages-only            installs and stops
#
# Cmake args given here come after the ones chosen above, so they win (-DBUILD_BENCHMARKS=OFF...).
# SETUP_TARGETS="a b" builds only those targets (the sanitizer and fuzz builds that need only a few).
set -euo pipefail
cd "$(dirname "$0")"

# One package a line, each with what needs it, so that a new tool is a one-line change.
# Build and run: compiler, build tools, every library the code includes, and the fonts the forms use.
run_packages=(
  build-essential    # compiler and linker
  cmake
  ninja-build
  pkg-config         # finds SDL2, libmpg123 and libsndfile
  qt6-base-dev       # Qt Widgets and its tools (moc, rcc)
  qt6-base-dev-tools
  qt6-qpa-plugins    # the xcb and offscreen platforms the windows open on
  libgl-dev          # Qt's CMake package asks for OpenGL headers
  libsdl2-dev        # SDL.h: the audio device, cue files and format conversion
  libasound2-dev     # alsa/error.h: the audio device quiets ALSA's own error printing
  libmpg123-dev      # mpg123.h: the player's MP3 decoding
  libsndfile1-dev    # sndfile.h: the player's WAV and FLAC decoding, the game's cues
  libvorbis-dev      # vorbisfile.h: the player's Ogg Vorbis, chained streams and their lengths
  libopusfile-dev    # opusfile.h: the player's Ogg Opus, with its pre-skip and gapless end
  fonts-comic-neue   # the game's forms
  fonts-liberation2  # the player's and the dialogs' text
)

# Tests, benchmarks, the scripts in tools/ and CI's checks.
test_packages=(
  googletest         # GoogleTest and GoogleMock sources
  libgtest-dev
  libgmock-dev
  libbenchmark-dev   # bench/
  clang-format       # tools/check_format.sh
  xvfb               # real windows under a window manager (tools/, by hand)
  xdotool
  x11-utils
  openbox
  xserver-xorg-core  # bench/game_builds.py --server xorg: a real X server without a screen
  xserver-xorg-video-dummy
  espeak-ng          # tools/make_sounds.sh
  sox                # tools/make_sounds.sh, fixtures, bench/player_playback
  mpv                # fixtures, bench/player_playback
  mpg123             # bench/player_playback
  desktop-file-utils # install checks: the desktop entries
  appstream          # install checks: the AppStream metadata
  lintian            # install checks: the .deb
  dpkg-dev
  dbus               # dbus-run-session: a private session bus for the player's media-controls test
  pipewire           # the private sound server the tests and bench/sound_server.py play through
  wireplumber        # its session manager, which makes the null sink auto_null
  pipewire-pulse     # its PulseAudio server, which SDL's default driver reaches
  pulseaudio-utils   # parec records the null sink's monitor; pactl, pacat and paplay
  at-spi2-core       # the accessibility bus the AT-SPI test reads both programs over
  python3-pyatspi    # the AT-SPI test's client
  clang              # the decoders' libFuzzer targets (./test.sh fuzz)
  libclang-rt-14-dev
)

with_tests=false
packages_only=false
while [ $# -gt 0 ]; do
  case "$1" in
    --tests) with_tests=true ;;
    --packages-only) packages_only=true ;;
    *) break ;;
  esac
  shift
done

packages=("${run_packages[@]}")
$with_tests && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
$packages_only && exit 0

build_dir="${1:-build}"
shift || true
if $with_tests; then
  parts=(-DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON)
  targets=(all)
else
  # The two programs and everything `cmake --install` and cpack take beside them, nothing else.
  parts=(-DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=OFF)
  targets=(rinkulo tunebox sounds_beside_executables install_pieces)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${parts[@]}" "$@"
if [ -n "${SETUP_TARGETS:-}" ]; then
  read -r -a targets <<< "$SETUP_TARGETS"
fi
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]}"
