#!/usr/bin/env bash
# A private PipeWire sound server for the tests and benchmarks that play through a real one: a session
# bus, pipewire, wireplumber (which makes the null sink auto_null when there is no sound card) and
# pipewire-pulse, all in a runtime folder of the caller's own, so that nothing outside is read, written
# or heard.
#
#   sound_server.sh start DIR   starts what is not running in DIR (a 0700 folder of ours) and waits
#                               until auto_null takes streams; starting again after stop brings the
#                               same server back on the same bus
#   sound_server.sh stop DIR    stops the server (its three daemons); the bus stays
#   sound_server.sh bus DIR     starts only the bus, for a program that comes before the server
#   sound_server.sh end DIR     stops the server and the bus
#   sound_server.sh freeze DIR  stops the three daemons with SIGSTOP: a server that hangs, its
#                               sockets still open
#   sound_server.sh thaw DIR    lets them go on (SIGCONT)
#
# A client finds it with XDG_RUNTIME_DIR=DIR and DBUS_SESSION_BUS_ADDRESS=unix:path=DIR/bus. Status 77
# when pipewire is not installed, 1 with the daemons' logs on stderr when it does not come up in time.
# Each daemon ends by itself after SOUND_SERVER_LIFETIME seconds (600 by default), so a caller that
# dies does not leave it running for good.
set -uo pipefail

command="${1:-}"
dir="${2:-}"
if [ -z "$dir" ] || [ ! -d "$dir" ]; then
  echo "usage: $0 start|stop|bus|end|freeze|thaw DIR (an existing folder)" >&2
  exit 2
fi
dir=$(cd "$dir" && pwd)
lifetime="${SOUND_SERVER_LIFETIME:-600}"
daemons=(pipewire wireplumber pipewire-pulse)

# Only the folder's owner may reach the server through it.
if [ "$(stat -c '%u %a' "$dir")" != "$(id -u) 700" ]; then
  echo "$0: $dir must be ours and 0700" >&2
  exit 2
fi

export XDG_RUNTIME_DIR="$dir"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
# The daemons' state (wireplumber remembers volumes) and configuration stay in the folder too.
export XDG_STATE_HOME="$dir/state" XDG_CONFIG_HOME="$dir/config"
unset PULSE_SERVER PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_STATE_HOME" "$XDG_CONFIG_HOME"
# Made before anything starts: pipewire-pulse looks for it and then makes it, and a client of the pulse
# protocol (pactl below, the program under test) that makes it in between stops the server from starting.
mkdir -p -m 0700 "$dir/pulse"

alive() {  # alive NAME: the daemon NAME started here runs
  [ -f "$dir/$1.pid" ] && kill -0 "$(cat "$dir/$1.pid")" 2>/dev/null
}

halt() {  # halt NAME...: ends each and waits until it has gone (2 s, then kills it)
  local name pid
  for name in "$@"; do
    alive "$name" && kill -TERM "$(cat "$dir/$name.pid")" 2>/dev/null
  done
  for name in "$@"; do
    [ -f "$dir/$name.pid" ] || continue
    pid=$(cat "$dir/$name.pid")
    for _ in $(seq 40); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null
    rm -f "$dir/$name.pid"
  done
}

signal_daemons() {  # signal_daemons SIGNAL: to each daemon itself, which runs under its timeout
  local name pid child
  for name in "${daemons[@]}"; do
    [ -f "$dir/$name.pid" ] || continue
    pid=$(cat "$dir/$name.pid")
    for child in $(cat "/proc/$pid/task/$pid/children" 2>/dev/null); do
      kill "-$1" "$child" 2>/dev/null
    done
  done
}

launch() {  # launch NAME COMMAND...: in the background, out of the caller's process group
  local name="$1"
  shift
  setsid timeout -k 2 "$lifetime" "$@" >>"$dir/$name.log" 2>&1 < /dev/null &
  echo $! > "$dir/$name.pid"
}

ready() {  # the null sink is there and the pulse server answers
  timeout 2 pactl list short sinks 2>/dev/null | grep -q $'\tauto_null\t'
}

start_bus() {
  if ! alive dbus; then
    rm -f "$dir/bus"
    launch dbus dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS"
    for _ in $(seq 500); do [ -S "$dir/bus" ] && break; sleep 0.02; done
  fi
}

case "$command" in
  bus)
    start_bus
    ;;
  start)
    for tool in pipewire wireplumber pipewire-pulse pactl parec dbus-daemon; do
      if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is not installed (setup.sh --tests installs it)" >&2
        exit 77
      fi
    done
    start_bus
    alive pipewire || launch pipewire pipewire
    # wireplumber and pipewire-pulse connect to pipewire's socket, which it makes at once.
    for _ in $(seq 500); do [ -S "$dir/pipewire-0" ] && break; sleep 0.02; done
    alive wireplumber || launch wireplumber wireplumber
    alive pipewire-pulse || launch pipewire-pulse pipewire-pulse
    # Bounds that catch a server that will not come, not a slow one: two busy cores under
    # ThreadSanitizer take several seconds.
    deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ]; do
      ready && exit 0
      sleep 0.1
    done
    echo "$0: the sound server did not come up in 30 s; its logs:" >&2
    for name in dbus "${daemons[@]}"; do
      echo "--- $name$(alive "$name" || echo ' (not running)')" >&2
      tail -n 20 "$dir/$name.log" >&2 2>/dev/null
    done
    exit 1
    ;;
  stop)
    signal_daemons CONT
    halt pipewire-pulse wireplumber pipewire
    ;;
  end)
    signal_daemons CONT
    halt pipewire-pulse wireplumber pipewire dbus
    ;;
  freeze)
    signal_daemons STOP
    ;;
  thaw)
    signal_daemons CONT
    ;;
  *)
    echo "usage: $0 start|stop|bus|end|freeze|thaw DIR" >&2
    exit 2
    ;;
esac
