#!/usr/bin/python3
"""The programs heard through a private PipeWire server, next to mpv on the same server: how long
resuming a paused file takes to be heard, how long a game cue takes from its request, whether the
game's audio device is still open or has rested, and the CPU and wake-ups of playing an MP3.

The server is the tests' own (tests/sound/sound_server.sh: a runtime folder and session bus of its
own, pipewire, wireplumber with its null sink auto_null, pipewire-pulse); its monitor is recorded
with parec and each sample is given the moment it was heard, from the times the recording arrives.
Every program runs with its default audio output, as a user's does.

- Resume: each player plays a tone on the right channel only and is paused 4 s; at the moment of
  the request a reference client (paplay) plays a click on the left channel. The figure is the
  onset of the player's sound minus the onset of the click, and tunebox's against mpv's; the
  request's own figure (onset minus the moment of the request) is given too. Tunebox is asked over
  MPRIS on the bus, mpv over its IPC socket (--input-ipc-server). The players take turns, a fresh
  process each time, in the other order each round.
- Cue: build/game_cue_requests asks the game's cue routine for a cue when told; the figure is the
  onset minus the moment of the request, the device still open (0.3 s after the last cue ended) and
  after it has rested (6 s, past its close).
- Playing: CPU (% of a core) and wake-ups a second over every thread (as bench/player_wakeups.py
  counts them), playing a 60 s MP3, with the three threads that wake most; beside it the CPU the
  player costs the sound server (its pipewire, wireplumber and pipewire-pulse processes during the
  run, less what they use idle over as long just before), and the two added up. The players and
  the idle server take turns, round after round.
- Gapless: a 441 Hz tone of 66150 frames at 44.1 kHz cut into three queued files (WAV, FLAC, and the
  MP3s of tests/player/fixtures, whose Info frames give the encoder's delay and padding), played by
  each player to its end: tunebox with the three on its command line, mpv with --gapless-audio=yes;
  and the uncut file as a cue sheet's three tracks.
  The figures are in samples of the 48 kHz monitor: the tone as heard less its length (what all joins
  added, or took away), and the longest run of silence inside it (over a few samples, where the tone
  never is). The goal is no gap: 0 and 0.
- Recovery: the sound tests' own scenarios (build/player_sound_tests, build/game_sound_tests: a
  server restart, a server that hangs a few seconds (the player's), and a server that comes after
  the program, each test on a server of its own), run --runs times; the figures are what they
  record: sound back after the server's return, a cue after its request, the desktop told Paused
  after the server went or hung, and the longest the window thread was held. The goal for each
  sound is 1 s; the tests themselves only bound them to catch a hang.

Usage: bench/sound_server.py [--runs 5] [--seconds 10] [--build build] [resume cue playing gapless recovery ...]
Needs the test packages of setup.sh (pipewire, wireplumber, pipewire-pulse, pulseaudio-utils, sox,
mpv, python3-gi).
"""

import argparse
import array
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from gi.repository import Gio, GLib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from player_wakeups import measure  # noqa: E402  (the same count of wake-ups and CPU)

SERVER_SCRIPT = os.path.join(HERE, "..", "tests", "sound", "sound_server.sh")
RATE = 48000
WINDOW = RATE // 200  # 5 ms, as the tests' onsets


class Server:
    """The tests' private sound server, and the environment that reaches it."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="sound-server-")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.folder,
                        DBUS_SESSION_BUS_ADDRESS="unix:path=%s/bus" % self.folder, QT_QPA_PLATFORM="offscreen")
        for name in ("SDL_AUDIODRIVER", "PULSE_SERVER", "PIPEWIRE_REMOTE", "TOOLKIT_MANUAL_TIMERS", "DISPLAY"):
            self.env.pop(name, None)
        self.env["SOUND_SERVER_LIFETIME"] = "3600"
        status = subprocess.run([SERVER_SCRIPT, "start", self.folder], env=self.env).returncode
        if status != 0:
            sys.exit("the sound server did not start (status %d)" % status)

    def close(self):
        subprocess.run([SERVER_SCRIPT, "end", self.folder], env=self.env)
        subprocess.run(["rm", "-rf", self.folder])


class Recorder:
    """The null sink's monitor, 48 kHz stereo, each frame with the moment it was heard."""

    def __init__(self, env):
        self.process = subprocess.Popen(["parec", "-d", "auto_null.monitor", "--raw", "--format=s16le",
                                         "--rate=%d" % RATE, "--channels=2", "--latency-msec=10"],
                                        env=env, stdout=subprocess.PIPE)
        self.data = bytearray()
        self.reads = []  # (frames so far, the moment they arrived) after each read
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        while self.frames() == 0:
            time.sleep(0.01)

    def _read(self):
        while True:
            chunk = os.read(self.process.stdout.fileno(), 1 << 16)
            arrived = time.monotonic()
            if not chunk:
                return
            with self.lock:
                self.data += chunk
                self.reads.append((len(self.data) // 4, arrived))

    def moment(self, frame):
        """When a frame was heard: the arrival of the reads of the next second, less the frames that came
        after it, the least delayed of them. Local, because the server may drop frames between streams."""
        with self.lock:
            reads = self.reads
            later = [arrived - (frames - frame) / RATE for frames, arrived in reads
                     if frame <= frames <= frame + RATE]
            if not later:
                frames, arrived = reads[-1]
                return arrived - (frames - frame) / RATE
            return min(later)

    def frame(self, moment):
        """The first frame heard at or after a moment."""
        with self.lock:
            reads = list(self.reads)
        for frames, arrived in reads:
            if arrived >= moment:
                guess = max(0, frames - int((arrived - moment) * RATE) - RATE // 10)
                while guess < frames and self.moment(guess) < moment:
                    guess += WINDOW
                return guess
        return reads[-1][0] if reads else 0

    def frames(self):
        with self.lock:
            return len(self.data) // 4

    def onset(self, channel, since, threshold_db=-50):
        """The moment of the first 5 ms on the channel above the threshold after `since`, or None."""
        with self.lock:
            samples = array.array("h", self.data[: len(self.data) // 4 * 4])
        threshold = (10 ** (threshold_db / 10)) * WINDOW * 32768.0 ** 2
        first = self.frame(since)
        channel_samples = samples[channel::2]
        for i in range(first, len(channel_samples) - WINDOW, WINDOW):
            if sum(x * x for x in channel_samples[i:i + WINDOW]) > threshold:
                # To the sample: the first one past -40 dB of full scale in or just before the window.
                for j in range(max(first, i - WINDOW), i + WINDOW):
                    if abs(channel_samples[j]) > 328:
                        return self.moment(j)
                return self.moment(i)
        return None

    def close(self):
        self.process.terminate()
        self.process.wait()


def make_files(folder):
    files = {}
    # A click on the left channel only, for the reference client; a tone on the right only, for the players.
    files["click"] = os.path.join(folder, "click.wav")
    subprocess.run(["sox", "-D", "-n", "-r", "48000", "-c", "2", "-b", "16", files["click"], "synth", "0.05", "sine",
                    "2000", "gain", "-6", "remix", "1", "0"], check=True)
    files["tone"] = os.path.join(folder, "tone.wav")
    subprocess.run(["sox", "-D", "-n", "-r", "48000", "-c", "2", "-b", "16", files["tone"], "synth", "120", "sine",
                    "1000", "gain", "-10", "remix", "0", "1"], check=True)
    wav = os.path.join(folder, "long.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "60", "sine", "200:2000",
                    "sine", "300:3000", "vol", "0.5"], check=True)
    files["mp3"] = os.path.join(folder, "long.mp3")
    subprocess.run(["mpv", "--no-config", "--really-quiet", "--o=" + files["mp3"], "--of=mp3", "--oac=libmp3lame",
                    "--oacopts=b=128k", wav], check=True)
    return files


class Tunebox:
    """The player, paused and resumed over MPRIS as the desktop's media keys do."""

    def __init__(self, path, server, file):
        self.process = subprocess.Popen([path, file], env=server.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        self.bus = Gio.DBusConnection.new_for_address_sync(server.env["DBUS_SESSION_BUS_ADDRESS"], flags, None, None)
        deadline = time.monotonic() + 10
        while not self._has_name():
            if time.monotonic() > deadline:
                sys.exit("tunebox did not take its name on the bus")
            time.sleep(0.05)

    def _has_name(self):
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", GLib.Variant("(s)", ("org.mpris.MediaPlayer2.tunebox",)),
                                   None, Gio.DBusCallFlags.NONE, -1, None)
        return reply.unpack()[0]

    def _call(self, method):
        self.bus.call_sync("org.mpris.MediaPlayer2.tunebox", "/org/mpris/MediaPlayer2",
                           "org.mpris.MediaPlayer2.Player", method, None, None, Gio.DBusCallFlags.NONE, -1, None)

    def pause(self):
        self._call("Pause")

    def resume(self):
        self._call("Play")

    def close(self):
        self.bus.close_sync(None)
        self.process.terminate()
        self.process.wait()


class Mpv:
    """mpv with its default audio output, paused and resumed over its IPC socket."""

    def __init__(self, server, file):
        self.socket_path = os.path.join(server.folder, "mpv.socket")
        self.process = subprocess.Popen(["mpv", "--no-config", "--no-video", "--really-quiet",
                                         "--input-ipc-server=" + self.socket_path, file], env=server.env)
        deadline = time.monotonic() + 10
        while True:
            try:
                self.socket = socket.socket(socket.AF_UNIX)
                self.socket.connect(self.socket_path)
                break
            except OSError:
                if time.monotonic() > deadline:
                    sys.exit("mpv's IPC socket did not open")
                time.sleep(0.05)

    def _set_pause(self, paused):
        self.socket.sendall(b'{"command": ["set_property", "pause", %s]}\n' % (b"true" if paused else b"false"))

    def pause(self):
        self._set_pause(True)

    def resume(self):
        self._set_pause(False)

    def close(self):
        self.socket.close()
        self.process.terminate()
        self.process.wait()


def median_ms(values):
    values = [v for v in values if v is not None]
    return "%6.1f ms" % (1000 * statistics.median(values)) if values else "   none "


def resume(args, server, files):
    print("resume after a 4 s pause, the players interleaved, median of %d (range):" % args.runs)
    players = [("tunebox", lambda: Tunebox(os.path.join(args.build, "tunebox"), server, files["tone"])),
               ("mpv", lambda: Mpv(server, files["tone"]))]
    relative = {label: [] for label, _ in players}
    absolute = {label: [] for label, _ in players}
    recorder = Recorder(server.env)
    try:
        for run in range(args.runs):
            # Each round in the other order, so that neither player always comes first.
            for label, start in (players if run % 2 == 0 else players[::-1]):
                player = start()
                try:
                    time.sleep(1.5)
                    player.pause()
                    time.sleep(4)
                    click = subprocess.Popen(["paplay", files["click"]], env=server.env)
                    asked = time.monotonic()
                    player.resume()
                    time.sleep(1)
                    click.wait()
                finally:
                    player.close()
                heard = recorder.onset(1, asked - 0.3)
                reference = recorder.onset(0, asked - 0.3)
                if heard is not None and heard < asked - 0.05:
                    sys.exit("%s sounded %.0f ms before the request to resume" % (label, 1000 * (asked - heard)))
                relative[label].append(heard - reference if heard is not None and reference is not None else None)
                absolute[label].append(heard - asked if heard is not None else None)
                if args.verbose and heard is not None:
                    print("  %s: heard %+.1f ms after the request, the reference %s" %
                          (label, 1000 * (heard - asked),
                           "%+.1f ms" % (1000 * (reference - asked)) if reference is not None else "unheard"))
    finally:
        recorder.close()
    print("%-10s %26s %18s" % ("", "after the reference click", "after the request"))
    for label, _ in players:
        spread = [1000 * v for v in relative[label] if v is not None]
        print("%-10s %13s (%+5.1f..%+5.1f) %18s" % (label, median_ms(relative[label]), min(spread, default=0),
                                                    max(spread, default=0), median_ms(absolute[label])))
    found = {label: [v for v in values if v is not None] for label, values in relative.items()}
    if found["tunebox"] and found["mpv"]:
        print("tunebox after mpv: %+.1f ms against the reference (goal at most +5 ms)"
              % (1000 * (statistics.median(found["tunebox"]) - statistics.median(found["mpv"]))))


def cue(args, server, files):
    print("a cue from its request until it is heard, median of %d (max):" % args.runs)
    driver = subprocess.Popen([os.path.join(args.build, "game_cue_requests")], env=server.env, cwd=args.build,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    recorder = Recorder(server.env)
    name = "sounds\\mullo.wav"
    cue_seconds = 1.19

    def ask():
        driver.stdin.write(name + "\n")
        driver.stdin.flush()
        asked = float(driver.stdout.readline())
        time.sleep(0.5)
        heard = recorder.onset(0, asked)
        time.sleep(cue_seconds)
        return heard - asked if heard is not None else None

    figures = {"open": [], "rested": []}
    try:
        if driver.stdout.readline().strip() != "ready":
            sys.exit("game_cue_requests did not start")
        ask()  # loads the cue
        for _ in range(args.runs):
            time.sleep(0.3)
            figures["open"].append(ask())
            time.sleep(6)
            figures["rested"].append(ask())
    finally:
        driver.stdin.close()
        driver.wait()
        recorder.close()
    for case, values in figures.items():
        found = [v for v in values if v is not None]
        print("  device %-8s %s (max %s)" % (case, median_ms(values), median_ms([max(found)]) if found else "-"))


def thread_switches(pid):
    """Context switches of each thread by its name (threads of one name added together)."""
    switches = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                name = f.read().strip()
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                count = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
            switches[name] = switches.get(name, 0) + count
        except (OSError, ValueError):
            pass
    return switches


SERVER_DAEMONS = ("pipewire", "wireplumber", "pipewire-pulse")


def server_pids(server):
    """The sound server's daemons: each runs under the timeout that sound_server.sh starts it with."""
    pids = []
    for name in SERVER_DAEMONS:
        try:
            with open(os.path.join(server.folder, name + ".pid")) as f:
                wrapper = int(f.read())
            with open("/proc/%d/task/%d/children" % (wrapper, wrapper)) as f:
                pids += [int(child) for child in f.read().split()]
        except (OSError, ValueError):
            pass
    return pids


def cpu_seconds(pids):
    """CPU time the processes have used, all their threads."""
    ticks = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])  # utime, stime
        except (OSError, ValueError, IndexError):
            pass
    return ticks / os.sysconf("SC_CLK_TCK")


def playing(args, server, files):
    print("playing a 60 s MP3 over %g s, the players interleaved with the server idle, median of %d rounds:"
          % (args.seconds, args.runs))
    players = [("tunebox", [os.path.join(args.build, "tunebox"), files["mp3"]]),
               ("mpv", ["mpv", "--no-config", "--no-video", "--really-quiet", files["mp3"]])]
    daemons = server_pids(server)
    if len(daemons) != len(SERVER_DAEMONS):
        sys.exit("the sound server's daemons were not found")
    figures = {label: {"own": [], "server": [], "wakeups": []} for label, _ in players}
    by_thread = {label: {} for label, _ in players}
    for run in range(args.runs):
        # The server's own CPU with no player, over as long as a player's run: what each run is less.
        time.sleep(1)
        before = cpu_seconds(daemons)
        time.sleep(args.seconds)
        idle = cpu_seconds(daemons) - before
        for label, argv in (players if run % 2 == 0 else players[::-1]):
            process = subprocess.Popen(argv, env=server.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                time.sleep(2.5)
                switches = thread_switches(process.pid)
                server_before = cpu_seconds(daemons)
                rate, percent = measure(process.pid, args.seconds)
                caused = cpu_seconds(daemons) - server_before - idle
                for name, count in thread_switches(process.pid).items():
                    by_thread[label].setdefault(name, []).append((count - switches.get(name, 0)) / args.seconds)
            finally:
                process.terminate()
                process.wait()
            figures[label]["own"].append(percent)
            figures[label]["server"].append(100 * caused / args.seconds)
            figures[label]["wakeups"].append(rate)
    print("%-10s %10s %10s %10s %12s" % ("", "its own", "server's", "in all", "wake-ups/s"))
    totals = {}
    for label, _ in players:
        f = figures[label]
        own, share, wakeups = (statistics.median(f[k]) for k in ("own", "server", "wakeups"))
        totals[label] = statistics.median([a + b for a, b in zip(f["own"], f["server"])])
        busiest = sorted(((statistics.median(v), k) for k, v in by_thread[label].items()), reverse=True)[:3]
        print("%-10s %8.2f %% %8.2f %% %8.2f %% %12.1f   (%s)" % (
            label, own, share, totals[label], wakeups, ", ".join("%s %.0f" % (name, r) for r, name in busiest)))
    print("tunebox / mpv CPU with the server's share: %.2fx (goal at most 0.5x; wake-ups at most 75 a second)"
          % (totals["tunebox"] / totals["mpv"]))


CUT_FRAMES = [20000, 25000, 21150]  # as tools/make_player_fixtures.sh cuts the MP3s
FIXTURES = os.path.join(HERE, "..", "tests", "player", "fixtures")


def make_cut_files(folder):
    """The tone in three parts of each kind: {kind: [paths]}."""
    whole = os.path.join(folder, "whole.wav")
    subprocess.run(["sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", whole, "synth",
                    "%g" % (sum(CUT_FRAMES) / 44100), "sine", "441", "gain", "-10"], check=True)
    kinds = {"wav": [], "flac": []}
    start = 0
    for index, frames in enumerate(CUT_FRAMES):
        for kind in kinds:
            part = os.path.join(folder, "cut%d.%s" % (index + 1, kind))
            subprocess.run(["sox", "-D", whole, part, "trim", "%ds" % start, "%ds" % frames], check=True)
            kinds[kind].append(part)
        start += frames
    kinds["mp3"] = [os.path.join(FIXTURES, "cut%d.mp3" % (index + 1)) for index in range(len(CUT_FRAMES))]
    # The uncut file as a cue sheet's three tracks, cut where a cue's frame (588 samples) allows.
    sheet = os.path.join(folder, "tracks.cue")
    with open(sheet, "w") as f:
        f.write("FILE whole.wav WAVE\n")
        for number, cue in enumerate([0, 34, 76]):
            f.write("TRACK %02d AUDIO\nINDEX 01 %02d:%02d:%02d\n" % (number + 1, cue // 4500, cue // 75 % 60, cue % 75))
    kinds["cue"] = [sheet]
    return kinds


def heard_gap(recorder, since):
    """The tone heard after `since`: its length less the uncut tone's, and its longest silence, in
    monitor samples. None when nothing was heard."""
    with recorder.lock:
        samples = array.array("h", recorder.data[: len(recorder.data) // 4 * 4])[0::2]
    first = recorder.frame(since)
    loud = [i for i in range(first, len(samples)) if abs(samples[i]) > 328]
    if not loud:
        return None
    onset, end = loud[0], loud[-1]
    # The tone crosses zero in under 3 samples at 48 kHz; a longer quiet run is a gap.
    longest, run = 0, 0
    for value in samples[onset:end + 1]:
        run = run + 1 if abs(value) <= 100 else 0
        longest = max(longest, run)
    expected = sum(CUT_FRAMES) * RATE / 44100
    return (end - onset + 1) - expected, longest if longest > 3 else 0


def gapless(args, server, files):
    print("gapless: a tone cut into three queued files (or a cue sheet's three tracks of one file), in samples "
          "of the 48 kHz monitor, median of %d "
          "(added to the tone / longest silence inside; goal 0 / 0):" % args.runs)
    folder = tempfile.mkdtemp(prefix="gapless-")
    try:
        kinds = make_cut_files(folder)
        for kind, parts in kinds.items():
            line = []
            for label, argv in [("tunebox", [os.path.join(args.build, "tunebox")] + parts),
                                ("mpv", ["mpv", "--no-config", "--no-video", "--gapless-audio=yes",
                                         "--really-quiet"] + parts)]:
                # mpv takes a cue sheet for chapters of one file, which joins nothing.
                if label == "mpv" and kind == "cue":
                    continue
                added, silences = [], []
                for _ in range(args.runs):
                    recorder = Recorder(server.env)
                    since = time.monotonic()
                    process = subprocess.Popen(argv, env=server.env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
                    try:
                        # mpv ends with its queue; tunebox rests at the end of its last file.
                        time.sleep(sum(CUT_FRAMES) / 44100 + 2.5)
                    finally:
                        process.terminate()
                        process.wait()
                        recorder.close()
                    figure = heard_gap(recorder, since)
                    if figure is None:
                        print("  %s on %s: nothing heard" % (label, kind))
                        continue
                    added.append(figure[0])
                    silences.append(figure[1])
                    if args.verbose:
                        print("  %s %s: %+.0f samples, longest silence %d" % (label, kind, figure[0], figure[1]))
                line.append("%-8s %+7.0f / %5.0f" % (label, statistics.median(added) if added else float("nan"),
                                                     statistics.median(silences) if silences else float("nan")))
            print("  %-5s %s" % (kind, "    ".join(line)))
    finally:
        subprocess.run(["rm", "-rf", folder])


RECOVERY_GOAL_MS = 1000


def recovery(args, server, files):
    print("recovery on a server of each test's own, median of %d (range), goal %d ms for a sound:" %
          (args.runs, RECOVERY_GOAL_MS))
    figures = {}
    scenarios = [("player_sound_tests", "*Restarts*"), ("player_sound_tests", "*Stalled*"),
                 ("player_sound_tests", "*LateServer*"),
                 ("game_sound_tests", "*Restarts*"), ("game_sound_tests", "*LateServer*")]
    folder = tempfile.mkdtemp(prefix="recovery-")
    try:
        for _ in range(args.runs):
            for program, pattern in scenarios:
                report = os.path.join(folder, "report.json")
                env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
                for name in ("SDL_AUDIODRIVER", "TOOLKIT_MANUAL_TIMERS"):
                    env.pop(name, None)
                status = subprocess.run([os.path.join(args.build, program), "--gtest_filter=" + pattern,
                                         "--gtest_output=json:" + report], env=env, cwd=args.build,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
                if status != 0:
                    print("  %s %s failed (status %d)" % (program, pattern, status))
                with open(report) as f:
                    for suite in json.load(f)["testsuites"]:
                        for test in suite["testsuite"]:
                            for key, value in test.items():
                                if key.endswith("_ms") and isinstance(value, (int, str)):
                                    label = "%s %s" % (test["name"], key)
                                    figures.setdefault(label, []).append(int(value))
    finally:
        subprocess.run(["rm", "-rf", folder])
    for label, values in sorted(figures.items()):
        print("  %-72s %6.0f ms (%d..%d)" % (label, statistics.median(values), min(values), max(values)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("parts", nargs="*", help="resume, cue, playing, gapless, recovery (all by default)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--verbose", action="store_true", help="each measurement")
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    every = {"resume": resume, "cue": cue, "playing": playing, "gapless": gapless, "recovery": recovery}
    parts = args.parts or list(every)
    for part in parts:
        if part not in every:
            ap.error("no such part: " + part)
    folder = tempfile.mkdtemp()
    files = make_files(folder)
    server = Server()
    try:
        for part in parts:
            every[part](args, server, files)
    finally:
        server.close()
        subprocess.run(["rm", "-rf", folder])


if __name__ == "__main__":
    main()
