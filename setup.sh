#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones), then configures and builds.
# Usage: ./setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsdl2-dev libsdl2-mixer-dev libmpg123-dev libsndfile1-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-comic-neue fonts-liberation2
  xvfb xdotool x11-utils
  dbus  # dbus-run-session: a private session bus for the player's media-controls test (QtDBus comes with qt6-base-dev)
  espeak-ng sox
  clang libclang-rt-14-dev
  mpv mpg123
  desktop-file-utils appstream lintian dpkg-dev
)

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

build_dir="${1:-build}"
shift || true
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
# SETUP_TARGETS limits the build to some targets (the sanitizer builds that need only a few).
cmake --build "$build_dir" -j"$(nproc)" ${SETUP_TARGETS:+--target $SETUP_TARGETS}
