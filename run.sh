#!/usr/bin/env bash
# Installs what building and running needs, builds the two programs (not the tests or benchmarks),
# and starts one:
#   ./run.sh                    the game, Rinkulo
#   ./run.sh tunebox            the music player, Tunebox
#   ./run.sh screenshots DIR    renders each open window of both programs to DIR/*.png, offscreen
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh build

case "${1:-rinkulo}" in
  rinkulo|game) exec ./build/rinkulo ;;
  tunebox|player) exec ./build/tunebox ;;
  screenshots)
    out="${2:-screenshots}"
    QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ./build/rinkulo --screenshot "$out/rinkulo" 500
    QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ./build/tunebox --screenshot "$out/tunebox" 500
    ;;
  *) echo "usage: $0 [rinkulo|tunebox|screenshots DIR]" >&2; exit 2 ;;
esac
