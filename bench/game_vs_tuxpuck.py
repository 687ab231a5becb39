#!/usr/bin/env python3
"""Rinkulo next to TuxPuck, Debian's air-hockey game, both at once, each under an Xvfb of its own with
openbox, the two displays swapped every round: start-up to the mapped window, CPU idle (window open,
no match), CPU in a match while the same pointer path sweeps each table (60 moves a second, paced
against the clock and sent through XTest as a mouse would; xdotool clicks and types the way into each
match), for the program and for the X server drawing it, frames a second in a match (XDamage) and, for
Rinkulo, the ticks drawn (frames in which the puck moved), peak memory, and the memory floor: a bare Qt
window with SDL's audio open (bench/bare_window, built with the game's flags). The figures are medians.
CPU is counted as the scheduler does, over every thread (/proc/PID/task/*/schedstat). Each round leaves
screenshots of both matches in the output folder, and Rinkulo's is checked for the Stop button that
only a running match shows.

TuxPuck is installed with apt when missing; it is no dependency of the programs. Run on demand, on a
quiet machine, never in CI.

Usage: bench/game_vs_tuxpuck.py [--build build] [--rounds 3] [--seconds 20] [--idle 10] [--frames 5] [--out DIR]
"""

import argparse
import glob
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xlib  # noqa: E402

TUXPUCK = "/usr/games/tuxpuck"
MOVES_PER_SECOND = 60


def ensure_tools():
    wanted = {"tuxpuck": TUXPUCK, "xvfb": "/usr/bin/Xvfb", "openbox": "/usr/bin/openbox", "xdotool": "/usr/bin/xdotool"}
    missing = [package for package, path in wanted.items() if not os.path.exists(path)]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("Installing: " + " ".join(missing), flush=True)
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(3)
    except subprocess.TimeoutExpired:  # SDL turns the signal into a quit event a match may not heed
        process.kill()
        process.wait()


def cpu_seconds(pid):
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between listing and reading
    return total / 1e9


def wakes(pid):
    """How many times the main thread has been run: each wake is one."""
    try:
        with open("/proc/%d/task/%d/schedstat" % (pid, pid)) as f:
            return int(f.read().split()[2])
    except (OSError, ValueError, IndexError):
        return 0


def peak_memory_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


XORG_DUMMY_CONFIG = """Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
  EndSubSection
EndSection
"""


class Session:
    """One X server with openbox, and the programs started on it: Xvfb, or with server="xorg" a real Xorg
    on its dummy video driver (xserver-xorg-video-dummy), as a desktop's server draws without a screen."""

    def __init__(self, out, server="xvfb"):
        self.out = out
        self.display = ":%d" % next(n for n in range(91, 200) if not os.path.exists("/tmp/.X%d-lock" % n))
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb")
        self.env.pop("TOOLKIT_MANUAL_TIMERS", None)
        if server == "xorg":
            config = os.path.join(out, "xorg-dummy.conf")
            with open(config, "w") as f:
                f.write(XORG_DUMMY_CONFIG)
            argv = ["Xorg", self.display, "-config", config, "-noreset", "-nolisten", "tcp", "-logfile",
                    os.path.join(out, "xorg.log")]
        else:
            argv = ["Xvfb", self.display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"]
        self.xvfb = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while True:
            try:
                self.x = xlib.Display(self.display)
                break
            except RuntimeError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)

    def close(self):
        self.x.close()
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def window(self, name):
        return self.xdotool("search", "--sync", "--onlyvisible", "--name", name).split()[0]

    def origin(self, window):
        """The top left of the window's inside, on the screen (xdotool counts a window manager's frame twice)."""
        info = subprocess.run(["xwininfo", "-id", window], env=self.env, check=True, capture_output=True,
                              text=True).stdout
        values = dict(line.strip().split(":", 1) for line in info.splitlines() if "Absolute upper-left" in line)
        return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])

    def click(self, window, x, y):
        ox, oy = self.origin(window)
        self.xdotool("mousemove", ox + x, oy + y, "sleep", 0.15, "mousedown", 1, "sleep", 0.1, "mouseup", 1)
        time.sleep(0.4)

    def launch(self, argv, cwd, env=None):
        self.x.watch_maps()
        started = time.monotonic()
        process = subprocess.Popen(argv, cwd=cwd, env=dict(self.env, **(env or {})), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        mapped = self.x.wait_for_map(20)
        if mapped is None:
            raise RuntimeError("%s mapped no window" % argv[0])
        # The CPU time spent until then is the steadier figure on a busy machine.
        return process, ((mapped - started) * 1000, cpu_seconds(process.pid) * 1000)

    def cpu(self, pid, seconds, action=None):
        """Percent of a core used by the program and by the X server over the seconds, or over the action,
        and the wakes a second of the program's main thread."""
        program0, server0, wakes0, t0 = cpu_seconds(pid), cpu_seconds(self.xvfb.pid), wakes(pid), time.monotonic()
        if action:
            action()
        else:
            time.sleep(seconds)
        elapsed = time.monotonic() - t0
        return (100 * (cpu_seconds(pid) - program0) / elapsed, 100 * (cpu_seconds(self.xvfb.pid) - server0) / elapsed,
                (wakes(pid) - wakes0) / elapsed)

    def sweep(self, table, seconds):
        """The same path over any table: two slow sines over the player's half, (x, y, w, h) on screen."""
        x, y, w, h = table
        start = time.monotonic()
        for k in range(int(seconds * MOVES_PER_SECOND)):
            t = k / MOVES_PER_SECOND
            u = 0.5 + 0.42 * math.sin(2 * math.pi * 0.37 * t)
            v = 0.5 + 0.42 * math.sin(2 * math.pi * 0.53 * t + 1.0)
            time.sleep(max(0.0, start + t - time.monotonic()))
            self.x.move_pointer(round(x + u * w), round(y + v * h))


def frame_figures(s, window, seconds, puck_area=None, puck_colour=None):
    """Frames a second over the seconds, and where a puck is given, the frames in which it moved, a second."""
    moved = []
    last = [None]

    def look(_):
        at = s.x.find_colour(*puck_area, puck_colour)
        moved.append(at is not None and at != last[0])
        last[0] = at

    times = s.x.frames(window, seconds, look if puck_area else None)
    return len(times) / seconds, (sum(moved) / seconds if puck_area else float("nan"))


def run_tuxpuck(s, rnd, seconds, idle, frames, together):
    together.wait()
    process, startup = s.launch([TUXPUCK], cwd="/tmp")
    window = s.window("^TuxPuck")
    time.sleep(8)  # the title zooms in and takes clicks only once it stands
    s.click(window, 320, 240)  # past the title to the main menu
    time.sleep(3)
    together.wait()
    idle_cpu = s.cpu(process.pid, idle)
    s.xdotool("key", "--window", window, "Return")  # Play Match
    time.sleep(1)
    s.xdotool("key", "--window", window, "Return")  # against Tux
    time.sleep(3)
    ox, oy = s.origin(window)
    table = (ox + 100, oy + 330, 440, 130)  # the near half of the table in its 640 x 480 window
    together.wait()
    play_cpu = s.cpu(process.pid, seconds, lambda: s.sweep(table, seconds))
    together.wait()
    sweeping = threading.Thread(target=s.sweep, args=(table, frames))
    sweeping.start()
    fps, _ = frame_figures(s, window, frames)
    sweeping.join()
    shot = os.path.join(s.out, "tuxpuck_round%d.png" % rnd)
    s.x.grab().save(shot)
    memory = peak_memory_mb(process.pid)
    stop(process)
    return {"startup": startup, "idle": idle_cpu, "play": play_cpu, "memory": memory, "shot": shot, "fps": fps,
            "drawn": float("nan")}


RINK_FIELD = (0xC4, 0xF2, 0xF6)
STOP_GREEN = (0x80, 0xFF, 0x80)


PUCK_GREY = (0xC0, 0xC0, 0xC0)


def run_rinkulo(s, rnd, seconds, idle, frames, together, build, program=None, env=None):
    """`program` is another rinkulo than the build's (run from the build, for its sounds), with `env` added."""
    together.wait()
    process, startup = s.launch([program or os.path.join(build, "rinkulo")], cwd=build, env=env)
    game = s.window("^Rinkulo")
    time.sleep(2)
    together.wait()
    idle_cpu = s.cpu(process.pid, idle)
    memory_at_start = peak_memory_mb(process.pid)
    # Places in the form's pixels; the form starts below the menu bar, the table 8 pixels lower.
    ox, oy = s.origin(game)
    shot = s.x.grab()
    table_top = next(y for y in range(oy, oy + 100) if shot.pixel(ox + 100, y) == RINK_FIELD)
    menu = table_top - 8 - oy
    s.click(game, 60, menu + 452)  # Login
    login = s.window("^Login As")
    s.xdotool("type", "--window", login, "Bench")
    s.click(login, 222, 160)  # the chef's picture
    s.click(login, 250, 245)  # Apply
    s.click(login, 250, 245)  # Close
    time.sleep(0.5)
    s.click(game, 288, menu + 168 + 4 * 15 + 7)  # nine games, so no result window comes mid-run
    s.click(game, 60, menu + 452)  # Start
    time.sleep(1)
    table = (ox + 32, table_top + 385 // 2, 233, 385 // 2)
    together.wait()
    play_cpu = s.cpu(process.pid, seconds, lambda: s.sweep(table, seconds))
    together.wait()
    sweeping = threading.Thread(target=s.sweep, args=(table, frames))
    sweeping.start()
    fps, drawn = frame_figures(s, game, frames, (ox + 32, table_top, 233, 385), PUCK_GREY)
    sweeping.join()
    shot = s.x.grab()
    path = os.path.join(s.out, "rinkulo_round%d.png" % rnd)
    shot.save(path)
    in_match = sum(shot.pixel(ox + 60 + dx, oy + menu + 452 + dy) == STOP_GREEN
                   for dx in range(-10, 11) for dy in range(-4, 5)) > 20
    memory = peak_memory_mb(process.pid)
    stop(process)
    return {"startup": startup, "idle": idle_cpu, "play": play_cpu, "memory": memory, "shot": path,
            "in_match": in_match, "memory_at_start": memory_at_start, "fps": fps, "drawn": drawn}


def run_bare_window(s, build):
    """Peak memory of the bare Qt window with SDL's audio open, once it has run a while, and its start-up."""
    process, startup = s.launch([os.path.join(build, "bare_window")], cwd=build)
    time.sleep(3)
    memory = peak_memory_mb(process.pid)
    stop(process)
    return {"memory": memory, "startup": startup}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--idle", type=float, default=10)
    ap.add_argument("--frames", type=float, default=5, help="seconds of play over which frames are counted")
    ap.add_argument("--out", default="/tmp/game_vs_tuxpuck")
    args = ap.parse_args()
    ensure_tools()
    build = os.path.abspath(args.build)
    for program in ("rinkulo", "bare_window"):
        if not os.path.exists(os.path.join(build, program)):
            sys.exit("no %s/%s: build the project with its benchmarks first" % (build, program))
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)

    results = {"Rinkulo": [], "TuxPuck": []}
    floors = []
    sessions = [Session(args.out), None]
    sessions[1] = Session(args.out)
    try:
        for rnd in range(1, args.rounds + 1):
            # The displays change places every round, so neither game keeps the first-started server.
            ours, theirs = sessions if rnd % 2 else sessions[::-1]
            together = threading.Barrier(2, timeout=120)
            outcome = {}

            def play(name, runner, *extra):
                try:
                    outcome[name] = runner(*extra)
                except BaseException as error:  # a failed side must not leave the other at a barrier
                    together.abort()
                    outcome[name] = error

            threads = [threading.Thread(target=play, args=("Rinkulo", run_rinkulo, ours, rnd, args.seconds, args.idle,
                                                           args.frames, together, build)),
                       threading.Thread(target=play, args=("TuxPuck", run_tuxpuck, theirs, rnd, args.seconds,
                                                           args.idle, args.frames, together))]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            for name in ("Rinkulo", "TuxPuck"):
                if isinstance(outcome[name], BaseException):
                    raise outcome[name]
                results[name].append(outcome[name])
            floors.append(run_bare_window(ours, build))
            r, t = results["Rinkulo"][-1], results["TuxPuck"][-1]
            print("round %d (Rinkulo on %s): Rinkulo play %.2f%% + X %.2f%%, idle %.2f%% + X %.2f%%, %.1f frames/s, "
                  "%.1f drawn ticks/s, start %.0f ms (CPU %.0f ms), %.1f MB (floor %.1f MB)%s; TuxPuck play %.2f%% + X "
                  "%.2f%%, idle %.2f%% + X %.2f%%, %.1f frames/s, start %.0f ms (CPU %.0f ms), %.1f MB"
                  % (rnd, ours.display, r["play"][0], r["play"][1], r["idle"][0], r["idle"][1], r["fps"], r["drawn"],
                     r["startup"][0], r["startup"][1], r["memory"], floors[-1]["memory"],
                     "" if r["in_match"] else " (NOT IN A MATCH)", t["play"][0], t["play"][1], t["idle"][0],
                     t["idle"][1], t["fps"], t["startup"][0], t["startup"][1], t["memory"]), flush=True)
    finally:
        for s in sessions:
            s.close()

    def median(name, pick):
        return statistics.median(pick(r) for r in results[name])

    rows = [
        ("CPU in a match, the program (% of a core)", lambda r: r["play"][0], 0.75),
        ("CPU in a match, the X server (% of a core)", lambda r: r["play"][1], None),
        ("CPU in a match, program and X server", lambda r: r["play"][0] + r["play"][1], None),
        ("main thread wakes a second in a match", lambda r: r["play"][2], None),
        ("CPU idle, the program (% of a core)", lambda r: r["idle"][0], 0.6),
        ("CPU idle, the X server (% of a core)", lambda r: r["idle"][1], None),
        ("main thread wakes a second idle", lambda r: r["idle"][2], None),
        ("frames a second in a match", lambda r: r["fps"], None),
        ("ticks drawn a second (the puck moved)", lambda r: r["drawn"], None),
        ("start-up to the mapped window (ms)", lambda r: r["startup"][0], None),
        ("CPU time until the window is mapped (ms)", lambda r: r["startup"][1], None),
        ("peak memory (MB)", lambda r: r["memory"], None),
    ]
    print("\nmedians of %d round(s), %g s of play each; screenshots in %s" % (args.rounds, args.seconds, args.out))
    print("%-44s %9s %9s %7s  %s" % ("figure", "Rinkulo", "TuxPuck", "ratio", "goal"))
    for label, pick, goal in rows:
        ours, theirs = median("Rinkulo", pick), median("TuxPuck", pick)
        ratio = ours / theirs if theirs > 0 else float("nan")
        print("%-44s %9.2f %9.2f %6.2fx  %s" % (label, ours, theirs, ratio, "<= %.2fx" % goal if goal else ""))
    floor = statistics.median(f["memory"] for f in floors)
    memory = median("Rinkulo", lambda r: r["memory"])
    print("%-44s %9.2f" % ("bare Qt window with SDL audio, peak (MB)", floor))
    print("%-44s %9.2f" % ("bare Qt window, start-up to mapped (ms)", statistics.median(f["startup"][0] for f in floors)))
    print("%-44s %9.2f" % ("bare Qt window, CPU until mapped (ms)", statistics.median(f["startup"][1] for f in floors)))
    print("%-44s %9.2f  <= 3 MB" % ("Rinkulo above it (MB)", memory - floor))
    print("%-44s %9s" % ("Rinkulo in a match in every round", all(r["in_match"] for r in results["Rinkulo"])))


if __name__ == "__main__":
    main()
