#!/usr/bin/env bash
# Follows the README's install from a build folder of its own, made by `./setup.sh DIR` alone: installs
# into a temporary prefix and checks it as a desktop and a user would: launchers and metadata validate,
# every icon size is there, the windows' X11 class is the one the launchers name, both programs start
# from a moved copy of the prefix (the game in a folder without sounds, so its cues can only come from
# the installed data folder), a driver that cannot open falls back to silence, an opening cue that
# cannot be one neither crashes nor holds up the game, the programs are hardened, and cpack's .deb
# holds what the install holds, passes lintian without a warning and, run as root, installs with apt,
# runs and purges leaving nothing. The build folder holds only the
# two programs and what installs with them, so the build takes a minute or two on two cores.
# Usage: tests/install/check_install.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
xvfb_pid=""
installed_package=false
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
  # A package this test installed never outlives it, whatever failed.
  ! $installed_package || DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq rinkulo > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAILED: $*" >&2; exit 1; }
source_state() { git -C "$source_dir" status --porcelain --ignored 2>/dev/null || true; }

before=$(source_state)
echo "== ./setup.sh into a build folder of its own"
build=$work/build
"$source_dir/setup.sh" "$build" > "$work/setup.log" 2>&1 || { tail -n 40 "$work/setup.log"; fail "./setup.sh"; }
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install after ./setup.sh"; }
[ "$(source_state)" = "$before" ] || fail "building or installing wrote into the source tree"
(cd "$work/prefix" && find . ! -type d | sed 's|^\./||' | sort) > "$work/installed.txt"
for file in bin/rinkulo bin/tunebox share/man/man6/rinkulo.6.gz share/man/man1/tunebox.1.gz \
  share/doc/rinkulo/copyright share/doc/rinkulo/changelog.Debian.gz; do
  grep -qxF "$file" "$work/installed.txt" || fail "$file is not installed"
done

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
    # The PNG header's width and height: each icon is drawn at the size of its folder.
    [ "$(od -An --endian=big -tu4 -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] ||
      fail "$icon is not $size px square"
  done
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "no scalable icon of $id"
done
for file in "$prefix"/share/man/man*/*.gz; do
  # Dates as man and lintian read them: ISO 8601.
  zcat "$file" | grep -E '^\.TH [A-Z]+ [0-9] [0-9]{4}-[0-9]{2}-[0-9]{2} ' > /dev/null || fail "$file has no ISO date in .TH"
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

echo "== hardened"
for program in rinkulo tunebox; do
  exe=$prefix/bin/$program
  readelf -h "$exe" | grep 'Type:.*DYN' > /dev/null || fail "$program is not position independent"
  readelf -lW "$exe" | grep GNU_RELRO > /dev/null || fail "$program has no read-only relocations"
  readelf -dW "$exe" | grep -E 'FLAGS.*(BIND_NOW| NOW)' > /dev/null || fail "$program is not bound at load (-z now)"
  imports=$(nm -D --undefined-only "$exe")
  grep -q ' __stack_chk_fail' <<< "$imports" || fail "$program has no stack protector"
  grep -qE ' __[a-z0-9_]+_chk(@|$)' <<< "$imports" || fail "$program calls no fortified function"
done

echo "== the windows' X11 class is the launchers' StartupWMClass"
# An X display of this test's own; each program is stopped once a window of it shows (within 30 s).
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
xvfb_pid=$!
read -r display < "$work/display" || true
[ -n "$display" ] || fail "Xvfb did not start"
for program in rinkulo:com.example.Rinkulo tunebox:com.example.Tunebox; do
  id=${program#*:}
  program=${program%%:*}
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$id.desktop")
  [ -n "$wm_class" ] || fail "$id.desktop names no StartupWMClass"
  (cd "$work/elsewhere" && DISPLAY=:$display QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus exec "$prefix/bin/$program" \
    --screenshot "$work/shots/x11-$program" 60000 > /dev/null 2>&1) &
  pid=$!
  seen=""
  for _ in $(seq 300); do
    seen=$(for window in $(DISPLAY=:$display xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
      DISPLAY=:$display xprop -id "$window" WM_CLASS 2>/dev/null
    done | sed -n 's/^WM_CLASS(STRING) = //p' | head -n 1)
    [ -z "$seen" ] || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" || true
  echo "$program: WM_CLASS $seen, StartupWMClass=$wm_class"
  [ "$seen" = "\"$wm_class\", \"$wm_class\"" ] || fail "$program's windows are of class $seen, not $wm_class"
done

echo "== the .deb, as the README builds it"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb --field "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
for package in libsdl2-2.0-0 fonts-comic-neue fonts-liberation2; do
  grep -qE "(^|, )$package( |,|$)" <<< "$depends" || fail "the package does not depend on $package"
done
! grep -qi "mixer" <<< "$depends" || fail "the package depends on SDL_mixer"
# The package holds exactly what the install into a prefix holds, under /usr.
dpkg-deb -c "$deb" | grep -v '^d' | sed -E 's/^([^ ]+ +){5}//; s|^\./usr/||' | sort > "$work/packaged.txt"
diff -u "$work/installed.txt" "$work/packaged.txt" || fail "the .deb does not hold what cmake --install installs"
echo "== lintian -I --pedantic $(basename "$deb")"
lintian -I --pedantic "$deb" 2> /dev/null | tee "$work/lintian.txt"
! grep -qE '^[EW]: ' "$work/lintian.txt" || fail "lintian reports an error or a warning"
! grep -q hardening "$work/lintian.txt" || fail "lintian reports the programs unhardened"

# The package installed as a user installs it, both programs started from it, and purged without a
# trace. Only as root, and only where no rinkulo package is installed already: a user's own is never
# touched.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' rinkulo 2>/dev/null | grep -q 'install ok installed'; then
  echo "== apt install, start, apt purge"
  installed_package=true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt install of the package"; }
  for program in rinkulo tunebox; do
    (cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
      "/usr/bin/$program" --screenshot "$work/shots/package-$program" > /dev/null 2>&1) ||
      fail "the packaged $program did not run"
    ls "$work/shots/package-$program"/*.png > /dev/null 2>&1 || fail "the packaged $program showed no window"
  done
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq rinkulo > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt purge of the package"; }
  installed_package=false
  ! dpkg-query -W -f='${Status}' rinkulo 2>/dev/null | grep -q 'installed' || fail "rinkulo is still installed"
  while read -r file; do
    [ ! -e "/usr/$file" ] || fail "/usr/$file is left behind after the purge"
  done < "$work/packaged.txt"
  echo "installed, both programs ran, purged leaving nothing"
fi
echo "install checks passed"
