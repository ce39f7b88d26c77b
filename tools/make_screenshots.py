#!/usr/bin/env python3
"""Renders the README's pictures of the game's screens into docs/ with `zelvora --screenshot`.

    tools/make_screenshots.py [path/to/zelvora]

The main menu is the first frames of a fresh start. The settings panel is a replay of one tap
on the settings button. The in-game, win and loss screens come from one run of the built-in
bot (--autoplay --record): its recorded taps say when each level ended, and replaying the
recording up to a frame shows that moment again, frame for frame.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOCS = ROOT / "docs"
WIDTH, HEIGHT = 540, 960
FRAME = 1.0 / 60.0
SEED = 7


def fnv1a(data):
    h = 1469598103934665603
    for b in data:
        h ^= b
        h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def version(exe):
    out = subprocess.run([exe, "--version"], capture_output=True, text=True, check=True).stdout
    return out.split()[-1]


def write_replay(path, exe, frames, taps):
    """A replay of mouse taps: each (frame, x, y) presses there and releases a frame later.
    Positions are pixels from the lower-left corner of a 540 x 960 screen."""
    text = "zelvora-replay 1\n"
    text += f"program {version(exe)}\nscene game\nseed {SEED}\nscreen {WIDTH} {HEIGHT}\n"
    text += f"frames {frames}\nt 1 {FRAME:.9g}\n"
    for frame, x, y in taps:
        text += f"e {frame} down mouse 0 0 0 {x} {y}\n"
        text += f"e {frame + 1} up mouse 0 0 0 {x} {y}\n"
    text += "check %016x\n" % fnv1a(text.encode())
    Path(path).write_text(text)


def run(exe, data, *args):
    cmd = [exe, "--headless", "--data-dir", str(data), *map(str, args)]
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def shot(exe, name, *args):
    with tempfile.TemporaryDirectory() as data:
        run(exe, data, "--screenshot", DOCS / name, *args)
    print("wrote", DOCS / name)


def taps_of(recording):
    """(frame, x, y) of every press in a recording."""
    out = []
    for line in Path(recording).read_text().splitlines():
        w = line.split()
        if w and w[0] == "e" and w[2] == "down":
            out.append((int(w[1]), float(w[7]), float(w[8])))
    return out


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build/release/zelvora")
    DOCS.mkdir(exist_ok=True)
    shot(exe, "game-menu.png", "--frames", 90, "--seed", SEED)

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        # The settings button sits in the top-left corner.
        write_replay(tmp / "settings.replay", exe, 80, [(40, 55, 905)])
        shot(exe, "game-settings.png", "--replay", tmp / "settings.replay")

        # One long bot run, recorded; its taps after the first start are end-screen buttons.
        rec = tmp / "bot.replay"
        with tempfile.TemporaryDirectory() as data:
            log = run(exe, data, "--null-renderer", "--autoplay", "--seed", SEED,
                      "--frames", 60 * 60 * 6, "--record", rec)
        results = [l for l in log.splitlines() if l.startswith("level ")]
        taps = taps_of(rec)
        # Taps on the end screens' button (bottom middle); the others are starts.
        ends = [t for t in taps if abs(t[1] - WIDTH / 2) < 160 and t[2] < 380]
        outcome = [("won" in r) for r in results]
        if not ends or len(outcome) < len(ends):
            sys.exit("the bot's run ended no level:\n" + log)
        win = next((e for e, won in zip(ends, outcome) if won), None)
        loss = next((e for e, won in zip(ends, outcome) if not won), None)
        if win:
            # Half a second before the next-level tap: the win screen is up, the camera moving.
            shot(exe, "game-win.png", "--replay", rec, "--frames", win[0] - 30)
            # Two seconds before the finish: the character on its way down, combo showing.
            start = max(t[0] for t in taps if t[0] < win[0] - 60)
            shot(exe, "game-play.png", "--replay", rec,
                 "--frames", max(start + 120, win[0] - 90 - 60 * 3))
        if loss:
            shot(exe, "game-lose.png", "--replay", rec, "--frames", loss[0] - 30)
        for r in results:
            print(r)


if __name__ == "__main__":
    main()
