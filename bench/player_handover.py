#!/usr/bin/env python3
"""A second start of the player handing a file to the one already running, on a private session bus:
the time from the second start to its exit, and to the first player's PlaybackStatus turning Playing
(read over MPRIS every few milliseconds, so that figure is good to a few ms). The running player is
stopped before each round. audacious and qmmp are measured the same way when they are installed;
this script never installs them. Players run offscreen (Qt) on SDL's dummy driver.

Usage: bench/player_handover.py [--rounds 10] [--tunebox build/tunebox]
Needs dbus-daemon and dbus-send.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "tests", "player", "fixtures", "sweep.mp3")
WAIT_SECONDS = 10


class Bus:
    """A private session bus, so the players hand over to each other and to nobody else."""

    def __init__(self):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)

    def send(self, dest, path, method, *arguments):
        result = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=" + dest, path, method,
                                 *arguments], env=self.env, capture_output=True, text=True)
        return result.stdout if result.returncode == 0 else None

    def has_owner(self, name):
        reply = self.send("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          "string:" + name)
        return reply is not None and "true" in reply

    def status(self, name):
        reply = self.send(name, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                          "string:org.mpris.MediaPlayer2.Player", "string:PlaybackStatus")
        return reply.split('"')[1] if reply and '"' in reply else None

    def stop(self, name):
        self.send(name, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player.Stop")

    def close(self):
        self.daemon.terminate()
        self.daemon.wait()


def wait_until(condition):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.005)
    return False


def measure(label, command, ready_name, mpris_name, files, rounds, bus, env):
    """Rounds of (to exit, to playing) in milliseconds for one player."""
    first = subprocess.Popen(command + [files[0]], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    figures = []
    try:
        if not wait_until(lambda: bus.has_owner(ready_name)):
            print("%s: the first player never took %s" % (label, ready_name), file=sys.stderr)
            return figures
        time.sleep(1.0)  # past its start-up
        for round_ in range(rounds):
            bus.stop(mpris_name)
            if not wait_until(lambda: bus.status(mpris_name) == "Stopped"):
                break
            start = time.monotonic()
            second = subprocess.Popen(command + [files[1 + round_ % 2]], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            exited = playing = None
            deadline = start + WAIT_SECONDS
            while time.monotonic() < deadline and (exited is None or playing is None):
                if exited is None and second.poll() is not None:
                    exited = time.monotonic() - start
                if playing is None and bus.status(mpris_name) == "Playing":
                    playing = time.monotonic() - start
            if second.poll() is None:
                second.kill()
                second.wait()
            if exited is None or playing is None:
                print("%s: round %d did not finish (exit %s, playing %s)" % (label, round_, exited, playing),
                      file=sys.stderr)
                continue
            figures.append((exited * 1000, playing * 1000))
    finally:
        first.terminate()
        try:
            first.wait(5)
        except subprocess.TimeoutExpired:
            first.kill()
            first.wait()
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--tunebox", default=os.path.join(HERE, "..", "build", "tunebox"))
    options = parser.parse_args()

    players = [("tunebox", [os.path.abspath(options.tunebox)], "com.example.Tunebox",
                "org.mpris.MediaPlayer2.tunebox")]
    absent = []
    for name, command in (("audacious", ["audacious"]), ("qmmp", ["qmmp"])):
        if shutil.which(name):
            players.append((name, command, "org.mpris.MediaPlayer2." + name, "org.mpris.MediaPlayer2." + name))
        else:
            absent.append(name)

    with tempfile.TemporaryDirectory() as folder:
        files = []
        for name in ("one.mp3", "two.mp3", "three.mp3"):
            shutil.copy(FIXTURE, os.path.join(folder, name))
            files.append(os.path.join(folder, name))
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        print("%-10s %8s %8s %8s %8s   (ms over %d rounds)" % ("player", "exit", "exit max", "playing",
                                                              "play max", options.rounds))
        for label, command, ready_name, mpris_name in players:
            bus = Bus()
            env = dict(bus.env, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=runtime,
                       XDG_CACHE_HOME=os.path.join(folder, "cache"))
            try:
                figures = measure(label, command, ready_name, mpris_name, files, options.rounds, bus, env)
            finally:
                bus.close()
            if not figures:
                print("%-10s no figures" % label)
                continue
            exits = [f[0] for f in figures]
            plays = [f[1] for f in figures]
            print("%-10s %8.1f %8.1f %8.1f %8.1f" % (label, statistics.median(exits), max(exits),
                                                     statistics.median(plays), max(plays)))
    for name in absent:
        print("%-10s not installed" % name)


if __name__ == "__main__":
    main()
