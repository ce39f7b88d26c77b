#!/usr/bin/env python3
"""Start-up against a bare SDL2 + GLES 3 program: alternating runs, medians and ratios of wall
time, CPU time and peak memory (resident set) of the measured program itself, for the first
frame of the game scene (a later start, and a first start with a new data folder), of the trail
scene, and for --version; then peak memory and frame rate of long headless runs with the real
renderer (memory must stay flat), the game scene with the bot playing level after level.

Each program is started by bench/measure_child, which reports that process's own peak memory
and CPU time (measured from here, a child's peak would include this script's own size).

usage: run_startup.py [--runs N] [--build DIR] [--long-frames N] [--levels N]"""
import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def run(measure, cmd, env):
    start = time.perf_counter()
    p = subprocess.run([measure] + cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    wall = time.perf_counter() - start
    err = p.stderr.decode(errors="replace")
    if p.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed: {err.strip()}")
    m = re.search(r"^measure_child (\d+) ([\d.]+) ([\d.]+)$", err, re.M)
    if not m:
        sys.exit(f"{' '.join(cmd)}: no figures from measure_child: {err.strip()}")
    rss_kib, utime, stime = int(m.group(1)), float(m.group(2)), float(m.group(3))
    return wall, rss_kib / 1024.0, utime + stime, p.stdout.decode(errors="replace")


def pair(measure, name, ours, bare, runs, env):
    """`ours` is a command, or a function giving each run its command (a new data folder)."""
    t = {"ours": [], "bare": []}
    m = {"ours": [], "bare": []}
    c = {"ours": [], "bare": []}
    command = ours if callable(ours) else lambda: ours
    for cmd in (command(), bare):  # one warm-up each (page cache, shader cache, stored bakes)
        run(measure, cmd, env)
    for _ in range(runs):
        for key, cmd in (("ours", command()), ("bare", bare)):
            wall, rss, cpu, _ = run(measure, cmd, env)
            t[key].append(wall)
            m[key].append(rss)
            c[key].append(cpu)
    to, tb = statistics.median(t["ours"]), statistics.median(t["bare"])
    mo, mb = statistics.median(m["ours"]), statistics.median(m["bare"])
    co, cb = statistics.median(c["ours"]), statistics.median(c["bare"])
    print(f"{name}")
    print(f"  {'':14}{'zelvora':>12}{'bare':>12}{'ratio':>9}")
    print(f"  {'wall time':14}{to * 1000:>10.1f}ms{tb * 1000:>10.1f}ms{to / tb:>8.2f}x")
    print(f"  {'peak memory':14}{mo:>9.1f}MiB{mb:>9.1f}MiB{mo / mb:>8.2f}x")
    # CPU time (all threads) is steadier than wall time on a loaded machine.
    print(f"  {'cpu time':14}{co * 1000:>10.1f}ms{cb * 1000:>10.1f}ms{co / cb:>8.2f}x")
    return to / tb, mo / mb


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--long-frames", type=int, default=10000)
    ap.add_argument("--levels", type=int, default=50,
                    help="level changes of the bot in the long game-scene run")
    a = ap.parse_args()
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    zel = os.path.join(a.build, "zelvora")
    bare = os.path.join(a.build, "bench", "bare_window")
    measure = os.path.join(a.build, "bench", "measure_child")
    # A data folder of the runs' own: the player's progress and the stored bakes (font, parsed
    # meshes), as on a phone after its first start.
    data = tempfile.mkdtemp(prefix="zelvora-startup-")
    zelvora = [zel, "--data-dir", data]
    print(f"start-up, median of {a.runs} alternating runs each")
    pair(measure,
         "first frame: zelvora --headless --scene game --frames 1  vs  bare SDL2 + GLES 3 frame",
         zelvora + ["--headless", "--scene", "game", "--frames", "1"], [bare], a.runs, env)
    # The first start ever: nothing stored yet (preferences, font bake, parsed meshes).
    pair(measure,
         "first frame, new data folder each run: zelvora --headless --scene game --frames 1"
         "  vs  bare SDL2 + GLES 3 frame",
         lambda: [zel, "--data-dir", tempfile.mkdtemp(dir=data), "--headless", "--scene", "game",
                  "--frames", "1"], [bare], a.runs, env)
    pair(measure,
         "first frame: zelvora --headless --scene trail --frames 1  vs  bare SDL2 + GLES 3 frame",
         zelvora + ["--headless", "--scene", "trail", "--frames", "1"], [bare], a.runs, env)
    pair(measure, "version: zelvora --version  vs  SDL initialised and quit",
         [zel, "--version"], [bare, "--sdl-only"], a.runs, env)

    print("long headless runs, real renderer (median of 3)")
    base = None
    for frames in (300, a.long_frames):
        walls, peaks = [], []
        for _ in range(3):
            wall, rss, _, _ = run(measure, zelvora + ["--headless", "--scene", "trail", "--frames",
                                                      str(frames)], env)
            walls.append(wall)
            peaks.append(rss)
        peak = statistics.median(peaks)
        base = base or peak
        print(f"  trail {frames:>6} frames  peak {peak:7.1f}MiB ({(peak / base - 1) * 100:+.1f}%)"
              f"  {frames / statistics.median(walls):7.0f} frames/s (start-up included)")

    # The bot prints a line for every level it ends: each run is stopped (SIGTERM, which the
    # game takes as a quit) once it has ended the first level, or --levels of them.
    def game(levels):
        cmd = [measure, zel, "--data-dir", tempfile.mkdtemp(dir=data), "--headless", "--scene",
               "game", "--autoplay", "--seed", "7", "--frames", "10000000"]
        start = time.perf_counter()
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                             text=True)
        ended = 0
        for line in p.stdout:
            if re.match(r"level \d+: ", line):
                ended += 1
                if ended == levels:
                    p.send_signal(signal.SIGTERM)
        err = p.stderr.read()
        p.wait()
        wall = time.perf_counter() - start
        m = re.search(r"^measure_child (\d+) ", err, re.M)
        if p.returncode != 0 or not m or ended < levels:
            sys.exit(f"{' '.join(cmd)} failed after {ended} levels: {err.strip()}")
        return wall, int(m.group(1)) / 1024.0

    # The long run is minutes of rendering: the first level's peak is a median of 3, the long
    # run's a single run.
    print(f"game scene with the bot, real renderer, stopped after its level ends")
    base = None
    for levels, repeats in ((1, 3), (a.levels, 1)):
        walls, peaks = [], []
        for _ in range(repeats):
            wall, rss = game(levels)
            walls.append(wall)
            peaks.append(rss)
        peak = statistics.median(peaks)
        base = base or peak
        print(f"  {levels:>3} level(s)  peak {peak:7.1f}MiB ({(peak / base - 1) * 100:+.1f}%)"
              f"  {statistics.median(walls):6.1f}s")

if __name__ == "__main__":
    main()
