#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a desktop and a user would: launchers and
# metadata validate, every icon size is there, both programs start from a moved copy of the prefix
# (the game in a folder without sounds, so its cues can only come from the installed data folder), a
# driver that cannot open falls back to silence, an opening cue that cannot be one neither crashes nor
# holds up the game, and the .deb passes lintian without an error.
# Usage: tests/install/check_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAILED: $*" >&2; exit 1; }
source_state() { git -C "$source_dir" status --porcelain --ignored 2>/dev/null || true; }

before=$(source_state)
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
[ "$(source_state)" = "$before" ] || fail "installing wrote into the source tree"

# A moved prefix must work as well as the one installed.
mv "$work/prefix" "$work/moved"
prefix=$work/moved

echo "== desktop-file-validate"
desktop-file-validate "$prefix"/share/applications/*.desktop
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml
for id in com.example.Rinkulo com.example.Tunebox; do
  for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -s "$icon" ] || fail "missing icon $icon"
  done
done
[ -f "$prefix/share/rinkulo/sounds/mullo.wav" ] || fail "the cues are not in share/rinkulo/sounds"
[ ! -e "$prefix/bin/sounds" ] || fail "a sounds folder beside the installed executables"

# Loud samples (16-bit mono at 22.05 kHz) the game wrote through SDL's disk driver. The opponent's cue
# at start-up is about a second of speech; the built-in default sound that replaces a missing cue is
# under a quarter of a second.
loud_samples() { od -An -v -td2 -w2 "$1" | awk '$1 > 1000 || $1 < -1000 { n++ } END { print n + 0 }'; }

echo "== the game started from the prefix"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/game.raw" \
  "$prefix/bin/rinkulo" --screenshot "$work/shots/rinkulo" 1800)
[ -s "$work/shots/rinkulo/Form1.png" ] || fail "no screenshot of the game window"
loud=$(loud_samples "$work/game.raw")
echo "the opponent's cue sounded for $loud samples"
[ "$loud" -gt 11025 ] || fail "the game did not find its cues in $prefix/share/rinkulo/sounds"

echo "== the player started from the prefix with a file to play"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/player.raw" \
  "$prefix/bin/tunebox" "$source_dir/tests/player/fixtures/sweep.mp3" --screenshot "$work/shots/tunebox" 800 \
  2> "$work/player.err")
[ -s "$work/shots/tunebox/Mp3.png" ] || fail "no screenshot of the player window"
! grep -q "cannot play" "$work/player.err" || fail "the player did not load its file: $(cat "$work/player.err")"
# 16-bit stereo at 44.1 kHz: a quarter of a second of the sweep at least.
loud=$(loud_samples "$work/player.raw")
echo "the file played for $loud samples"
[ "$loud" -gt 22050 ] || fail "the player did not play its file"

echo "== an audio driver that cannot open"
# The player opens its device only to play, so it is given a file.
for program in rinkulo "tunebox $source_dir/tests/player/fixtures/sweep.mp3"; do
  read -r program file <<< "$program"
  (cd "$work/elsewhere" && SDL_AUDIODRIVER=no-such-driver "$prefix/bin/$program" ${file:+"$file"} \
    --screenshot "$work/shots/silent-$program" 500 2> "$work/$program.err" > /dev/null)
  [ "$(ls "$work/shots/silent-$program" | wc -l)" -gt 0 ] || fail "$program did not start without a sound driver"
  [ "$(grep -c 'no-such-driver' "$work/$program.err")" -eq 1 ] || fail "$program did not say once that sound is silent"
done

echo "== SDL linked plainly"
for program in rinkulo tunebox; do
  readelf -d "$prefix/bin/$program" | grep -q 'NEEDED.*\[libSDL2-2.0.so.0\]' || fail "$program does not link libSDL2"
  ! readelf -d "$prefix/bin/$program" | grep -qi 'mixer' || fail "$program links SDL_mixer"
  ! nm -D --undefined-only "$prefix/bin/$program" | grep -qE ' (dlopen|SDL_LoadObject)' ||
    fail "$program loads a library by hand"
done

echo "== an opening cue that cannot be a cue"
# The game's opening cue, in a sounds folder of the current directory, made each thing it must refuse;
# the game shows its window, says why, and is gone within a second of the screenshot it was asked for.
python3 - "$work/bad" <<'PY'
import os, struct, sys
def wav(path, rate, claimed, present):
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + claimed) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", claimed) + b"\0" * present)
root = sys.argv[1]
for case in ("1hz", "6mhz", "sparse", "zero", "fifo", "truncated", "empty"):
    os.makedirs(f"{root}/{case}/sounds")
    cue = f"{root}/{case}/sounds/mullo.wav"
    if case == "1hz": wav(cue, 1, 500000, 500000)
    elif case == "6mhz": wav(cue, 6000000, 4000, 4000)
    elif case == "sparse": wav(cue, 22050, 4000, 4000); os.truncate(cue, 2 << 30)
    elif case == "zero": os.symlink("/dev/zero", cue)
    elif case == "fifo": os.mkfifo(cue)
    elif case == "truncated": wav(cue, 22050, 40000, 4000)
    else: open(cue, "wb").close()
PY
for case in 1hz 6mhz sparse zero fifo truncated empty; do
  start=$(date +%s%N)
  (cd "$work/bad/$case" && timeout 20 "$prefix/bin/rinkulo" --screenshot "$work/shots/bad-$case" 300 \
    > /dev/null 2> "$work/bad-$case.err") || fail "the game with a $case opening cue did not exit 0"
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "a $case opening cue: refused, window shown, exited 0 after $ms ms"
  [ -s "$work/shots/bad-$case/Form1.png" ] || fail "no game window with a $case opening cue"
  grep -q "mullo.wav is refused" "$work/bad-$case.err" || fail "the $case cue was not refused: $(cat "$work/bad-$case.err")"
  [ "$ms" -lt 3000 ] || fail "the game with a $case opening cue took $ms ms to show its window and exit"
done

echo "== the .deb"
(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" > "$work/cpack.log") ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb --field "$deb"
dpkg-deb --field "$deb" Depends | grep -q "libsdl2-2.0-0" || fail "the package does not depend on SDL"
! dpkg-deb --field "$deb" Depends | grep -qi "mixer" || fail "the package depends on SDL_mixer"
echo "== lintian $(basename "$deb")"
lintian --fail-on error "$deb" || fail "lintian reports an error"
echo "install checks passed"
