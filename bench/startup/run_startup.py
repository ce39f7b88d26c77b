#!/usr/bin/env python3
"""Start-up against a bare SDL2 + GLES 3 program: alternating runs, medians and ratios of wall
time and peak memory (resident set), for the first frame and for --version; then peak memory
and frame rate of long headless runs with the real renderer (memory must stay flat).

usage: run_startup.py [--runs N] [--build DIR] [--long-frames N]"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def run(cmd, env):
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(cmd)} failed: {err.strip()}")
    return wall, usage.ru_maxrss / 1024.0, usage.ru_utime + usage.ru_stime  # KiB -> MiB


def pair(name, ours, bare, runs, env):
    t = {"ours": [], "bare": []}
    m = {"ours": [], "bare": []}
    c = {"ours": [], "bare": []}
    for cmd in (ours, bare):  # one warm-up each (page cache, shader cache)
        run(cmd, env)
    for _ in range(runs):
        for key, cmd in (("ours", ours), ("bare", bare)):
            wall, rss, cpu = run(cmd, env)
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
    a = ap.parse_args()
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    zel = os.path.join(a.build, "zelvora")
    bare = os.path.join(a.build, "bench", "bare_window")
    print(f"start-up, median of {a.runs} alternating runs each")
    pair("first frame: zelvora --headless --scene trail --frames 1  vs  bare SDL2 + GLES 3 frame",
         [zel, "--headless", "--scene", "trail", "--frames", "1"], [bare], a.runs, env)
    pair("version: zelvora --version  vs  SDL initialised and quit",
         [zel, "--version"], [bare, "--sdl-only"], a.runs, env)
    print("long headless runs, real renderer (median of 3)")
    base = None
    for frames in (300, a.long_frames):
        walls, peaks = [], []
        for _ in range(3):
            wall, rss, _ = run([zel, "--headless", "--scene", "trail", "--frames", str(frames)],
                               env)
            walls.append(wall)
            peaks.append(rss)
        peak = statistics.median(peaks)
        base = base or peak
        print(f"  {frames:>6} frames  peak {peak:7.1f}MiB ({(peak / base - 1) * 100:+.1f}%)"
              f"  {frames / statistics.median(walls):7.0f} frames/s (start-up included)")


if __name__ == "__main__":
    main()
