#!/usr/bin/env python3
"""Wake-ups and CPU of the player at rest and playing, next to mpv: with no file, paused, after a file has
played to its end, and playing an MP3, each counted over every thread of the process as the scheduler
counts them (context switches and CPU time, /proc/PID/task/*). The player runs offscreen on SDL's dummy
driver and is paused through its desktop media controls on a private session bus; mpv runs as
`mpv --no-config --no-video --ao=null` (--idle=yes with no file, --pause, --keep-open=yes to rest at the
end). Several players may be given, to set builds side by side.

Usage: bench/player_wakeups.py [--seconds 10] [LABEL=TUNEBOX ...]   (default: now=build/tunebox)
Needs sox, mpv and dbus-daemon (the test packages of setup.sh).
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import time

SETTLE_SECONDS = 3.5  # past the audio device's two-second linger, and a player's start-up


def counters(pid):
    """Context switches and CPU seconds of each thread, by thread id."""
    threads = {}
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/status") as f:
                switches = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
            with open(task + "/schedstat") as f:
                cpu = int(f.read().split()[0]) / 1e9
            threads[task] = (switches, cpu)
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between listing and reading
    return threads


def measure(pid, seconds):
    """Wake-ups a second and percent of a core over the seconds; a thread that starts meanwhile counts whole."""
    before = counters(pid)
    time.sleep(seconds)
    after = counters(pid)
    switches = sum(s - before.get(t, (0, 0))[0] for t, (s, _) in after.items())
    cpu = sum(c - before.get(t, (0, 0))[1] for t, (_, c) in after.items())
    return switches / seconds, 100 * cpu / seconds


def make_files(folder):
    wav = os.path.join(folder, "long.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "60", "sine", "200:2000",
                    "sine", "300:3000", "vol", "0.5"], check=True)
    files = {}
    for name, seconds in (("long", 60), ("short", 1)):
        mp3 = os.path.join(folder, name + ".mp3")
        subprocess.run(["mpv", "--no-config", "--really-quiet", "--o=" + mp3, "--of=mp3", "--oac=libmp3lame",
                        "--oacopts=b=128k", "--length=%d" % seconds, wav], check=True)
        files[name] = mp3
    return files


class Bus:
    """A private session bus, so the player's media controls answer only this script."""

    def __init__(self):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()

    def call(self, method):
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--print-reply",
                        "--dest=org.mpris.MediaPlayer2.tunebox", "/org/mpris/MediaPlayer2",
                        "org.mpris.MediaPlayer2.Player." + method],
                       env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address), check=True,
                       stdout=subprocess.DEVNULL)

    def close(self):
        self.daemon.terminate()
        self.daemon.wait()


def run(argv, env, seconds, then=None):
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        if then:
            then()
        time.sleep(SETTLE_SECONDS)
        return measure(process.pid, seconds)
    finally:
        process.terminate()
        process.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("players", nargs="*", help="LABEL=TUNEBOX")
    ap.add_argument("--seconds", type=float, default=10)
    args = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    players = [p.split("=", 1) for p in args.players] or [["now", os.path.join(here, "..", "build", "tunebox")]]

    folder = tempfile.mkdtemp()
    files = make_files(folder)
    bus = Bus()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy", DBUS_SESSION_BUS_ADDRESS=bus.address)
    env.pop("TOOLKIT_MANUAL_TIMERS", None)
    mpv = ["mpv", "--no-config", "--no-video", "--ao=null", "--really-quiet"]
    rows = []
    try:
        for label, tunebox in players:
            tunebox = os.path.abspath(tunebox)
            rows.append((label, [
                run([tunebox], env, args.seconds),
                run([tunebox, files["long"]], env, args.seconds, lambda: bus.call("Pause")),
                run([tunebox, files["short"]], env, args.seconds),
                run([tunebox, files["long"]], env, args.seconds),
            ]))
        rows.append(("mpv", [
            run(mpv + ["--idle=yes"], env, args.seconds),
            run(mpv + ["--pause", files["long"]], env, args.seconds),
            run(mpv + ["--keep-open=yes", files["short"]], env, args.seconds),
            run(mpv + [files["long"]], env, args.seconds),
        ]))
    finally:
        bus.close()

    print("wake-ups a second / CPU %% of a core, over %g s each (goal at rest: at most 2 a second)" % args.seconds)
    print("%-10s" % "" + "".join("%22s" % state for state in ("no file", "paused", "after the end", "playing")))
    for label, figures in rows:
        print("%-10s" % label + "".join("%14.1f /%5.2f%%" % figure for figure in figures))


if __name__ == "__main__":
    main()
