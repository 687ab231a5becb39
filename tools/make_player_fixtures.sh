#!/usr/bin/env bash
# Makes the small MP3 files the media component's tests play (tests/player/fixtures/). sox synthesises
# the sound and mpv encodes it, as sox here cannot write MP3. The WAV fixtures are made by the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/player/fixtures
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 3 s of 44.1 kHz stereo: a rising sweep on each side, distinct, so that no two moments sound alike.
sox -n -r 44100 -c 2 -b 16 "$work/sweep.wav" synth 3 sine 200:2000 sine 300:3000 vol 0.5
mpv --no-config --really-quiet --o="$out/sweep.mp3" --of=mp3 --oac=libmp3lame --oacopts=b=96k "$work/sweep.wav"

# 1 s of 22.05 kHz mono, which the player converts to the device's rate and channels as it plays.
sox -n -r 22050 -c 1 -b 16 "$work/mono.wav" synth 1 sine 500:900 vol 0.5
mpv --no-config --really-quiet --o="$out/mono22k.mp3" --of=mp3 --oac=libmp3lame --oacopts=b=32k "$work/mono.wav"

ls -l "$out"
