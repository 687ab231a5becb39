#!/usr/bin/env python3
"""Rinkulo builds or settings side by side under one X server with openbox (Xvfb, or Xorg on its dummy
video driver): start-up to the mapped window, peak memory at start and after a match, and CPU in a match
for the program and the X server, each driven as bench/game_vs_tuxpuck.py drives it. The configurations
run in turn, interleaved over the rounds; the figures are medians.

A configuration is LABEL=PROGRAM, optionally followed by ,NAME=VALUE settings for its environment:
  bench/game_builds.py --server xorg today=/tmp/old/build/rinkulo now=build/rinkulo \\
      "no-shm=build/rinkulo,QT_XCB_NO_MITSHM=1"
Each program runs in --build (default build/), where the sounds folder is.
"""

import argparse
import os
import shutil
import statistics
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_vs_tuxpuck as bench  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("configs", nargs="+", help="LABEL=PROGRAM[,NAME=VALUE...]")
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    ap.add_argument("--server", choices=("xvfb", "xorg"), default="xvfb")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=15)
    ap.add_argument("--idle", type=float, default=3)
    ap.add_argument("--out", default="/tmp/game_builds")
    args = ap.parse_args()
    configs = []
    for config in args.configs:
        label, rest = config.split("=", 1)
        program, *settings = rest.split(",")
        configs.append((label, os.path.abspath(program), dict(s.split("=", 1) for s in settings)))
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    build = os.path.abspath(args.build)

    results = {label: [] for label, _, _ in configs}
    s = bench.Session(args.out, server=args.server)
    try:
        for rnd in range(1, args.rounds + 1):
            for label, program, env in configs:
                alone = threading.Barrier(1)  # no other program to keep in step with
                r = bench.run_rinkulo(s, rnd, args.seconds, args.idle, 1, alone, build, program, env)
                results[label].append(r)
                print("round %d %-10s start %.0f ms, %.1f MB at start, %.1f MB after the match, play %.2f%% + X %.2f%%%s"
                      % (rnd, label, r["startup"][0], r["memory_at_start"], r["memory"], r["play"][0], r["play"][1],
                         "" if r["in_match"] else " (NOT IN A MATCH)"), flush=True)
    finally:
        s.close()

    rows = [
        ("start-up to the mapped window (ms)", lambda r: r["startup"][0]),
        ("CPU time until the window is mapped (ms)", lambda r: r["startup"][1]),
        ("peak memory at start (MB)", lambda r: r["memory_at_start"]),
        ("peak memory after the match (MB)", lambda r: r["memory"]),
        ("CPU in a match, the program (% of a core)", lambda r: r["play"][0]),
        ("CPU in a match, the X server (% of a core)", lambda r: r["play"][1]),
    ]
    print("\nmedians of %d round(s) on %s, %g s of play each" % (args.rounds, args.server, args.seconds))
    print("%-44s" % "figure" + "".join("%12s" % label for label, _, _ in configs))
    for name, pick in rows:
        print("%-44s" % name + "".join("%12.2f" % statistics.median(pick(r) for r in results[label])
                                       for label, _, _ in configs))


if __name__ == "__main__":
    main()
