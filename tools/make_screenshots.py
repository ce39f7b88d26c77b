#!/usr/bin/env python3
"""Renders the README's pictures of the game into docs/ with `zelvora --screenshot`.

    tools/make_screenshots.py [path/to/zelvora]

The main menu is the first frames of a fresh start, the settings panel a replay of one tap on
the settings button, the shop a replay of taps that buy a look and a trail. The in-game and win
screens come from a recorded run of the built-in bot (--autoplay --record), replayed up to the
moment wanted; the loss screen from a replay of rough
swipes on level 40. The "How to play" pictures (play-*.png) come from a bot run on level 23:
a combo of four at the top of a bounce, a stun, and the win camera at the end of its move. The
theme pictures (theme-*.png) are the main menus of levels 1, 6, 11 and 16, one theme each.
"""
import json
import random
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOCS = ROOT / "docs"
WIDTH, HEIGHT = 540, 960
FRAME = 1.0 / 60.0
SEED = 7


def fnv1a(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def version(exe):
    out = subprocess.run([exe, "--version"], capture_output=True, text=True, check=True).stdout
    return out.split()[-1]


def line(obj):
    return json.dumps(obj, separators=(",", ":")) + "\n"


def sealed(body):
    """The replay text: its lines and the closing check line over them."""
    return body + line({"check": "%016x" % fnv1a(body.encode())})


def prefs_at(level, gold=0):
    """The stored preferences of a game at `level` (counted from 0) with `gold` saved up."""
    return {"AUDIO": 1, "LevelNumber": level, "TotalGold": gold}


def write_replay(path, exe, frames, taps, drags=(), level=None, gold=0):
    """A replay of mouse taps and drags, started from `level` (None: nothing stored) with `gold`
    saved up. Each tap
    (frame, x, y) presses there and releases a frame later; each drag is a list of (frame, x, y),
    pressed at the first and released at the last. Positions are pixels from the lower-left
    corner of a 540 x 960 screen."""
    events = []
    for frame, x, y in taps:
        events += [(frame, "down", x, y), (frame + 1, "up", x, y)]
    for path_ in drags:
        events.append((path_[0][0], "down", path_[0][1], path_[0][2]))
        events += [(f, "move", x, y) for f, x, y in path_[1:-1]]
        events.append((path_[-1][0], "up", path_[-1][1], path_[-1][2]))
    events.sort(key=lambda e: e[0])
    text = line({"format": "zelvora-replay", "version": 2, "program": version(exe),
                 "scene": "game", "seed": SEED, "screen": [WIDTH, HEIGHT], "frames": frames,
                 "prefs": {} if level is None else prefs_at(level, gold)})
    text += line({"t": 1, "seconds": FRAME})
    for frame, kind, x, y in events:
        text += line({"e": frame, "kind": kind, "device": "mouse", "button": 0, "touch": 0,
                      "finger": 0, "x": float(x), "y": float(y)})
    Path(path).write_text(sealed(text))


def rough_drags(first, last, seed):
    """Sideways swipes of random length and speed, as a careless player makes them."""
    rnd = random.Random(seed)
    drags, f = [], first
    while f < last:
        x, dx, n = rnd.choice([100, 440]), rnd.choice([-1, 1]) * rnd.randint(4, 14), rnd.randint(10, 50)
        path_ = [(f, x, 384)]
        for k in range(1, n):
            x = max(5, min(535, x + dx))
            path_.append((f + k, x, 384))
        drags.append(path_ + [(f + n, x, 384)])  # lifted where it stopped
        f += n + rnd.randint(5, 60)
    return drags


def stored_level(data, level):
    """A preferences file that starts the game at `level` (counted from 0)."""
    values = json.dumps(prefs_at(level), separators=(",", ":"))
    Path(data, "prefs.json").write_text(
        '{"format":"zelvora-prefs","version":1,"values":%s,"crc32":"%08x"}\n'
        % (values, zlib.crc32(values.encode())))


def run(exe, data, *args):
    cmd = [exe, "--headless", "--data-dir", str(data), *map(str, args)]
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def shot(exe, name, *args, level=None):
    with tempfile.TemporaryDirectory() as data:
        if level is not None:
            stored_level(data, level)
        run(exe, data, "--screenshot", DOCS / name, *args)
    print("wrote", DOCS / name)


def cut_replay(recording, out, before, frames):
    """A copy of a recording without its events from frame `before` on, `frames` long: the
    moment after the bot's last tap plays on untouched."""
    text = ""
    for l in Path(recording).read_text().splitlines():
        obj = json.loads(l)
        if "check" in obj or obj.get("e", 0) >= before:
            continue
        if "format" in obj:
            obj["frames"] = frames
        text += line(obj)
    Path(out).write_text(sealed(text))


def taps_of(recording):
    """(frame, x, y) of every press in a recording."""
    out = []
    for l in Path(recording).read_text().splitlines():
        obj = json.loads(l)
        if obj.get("kind") == "down":
            out.append((obj["e"], obj["x"], obj["y"]))
    return out


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build/release/zelvora")
    DOCS.mkdir(exist_ok=True)
    # Once the menu's words and the tutorial hand have come in.
    shot(exe, "game-menu.png", "--frames", 130, "--seed", SEED)

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        # The settings button sits in the top-left corner.
        write_replay(tmp / "settings.replay", exe, 80, [(40, 55, 905)])
        shot(exe, "game-settings.png", "--replay", tmp / "settings.replay")
        # The shop (the button under the settings button) with gold saved up: the party look and
        # the fire trail bought, the character wearing them at once.
        write_replay(tmp / "shop.replay", exe, 165, [(40, 55, 820), (70, 213, 655), (100, 442, 539)],
                     level=3, gold=1500)
        shot(exe, "game-shop.png", "--replay", tmp / "shop.replay")

        # A bot run, recorded: its taps on the end screens' button (bottom middle) say when
        # each level was won; replaying the recording up to a frame shows that moment again.
        rec = tmp / "bot.replay"
        with tempfile.TemporaryDirectory() as data:
            log = run(exe, data, "--null-renderer", "--autoplay", "--seed", SEED,
                      "--frames", 60 * 30, "--record", rec)
        results = [l for l in log.splitlines() if l.startswith("level ")]
        taps = taps_of(rec)
        starts = [t[0] for t in taps if abs(t[1] - WIDTH / 2) < 2 and abs(t[2] - HEIGHT / 2) < 2]
        ends = [t[0] for t in taps if abs(t[1] - WIDTH / 2) < 2 and t[2] < 380]
        if not results or "won" not in results[0] or not ends:
            sys.exit("the bot did not win the first level:\n" + log)
        # The win screen once the camera has ended its move: the run without the next-level tap.
        cut_replay(rec, tmp / "win.replay", ends[0], ends[0] + 40)
        shot(exe, "game-win.png", "--replay", tmp / "win.replay")
        # A few seconds down the first tower, a combo showing.
        shot(exe, "game-play.png", "--replay", rec, "--frames", min(starts[0] + 260, ends[0] - 120))

        # Level 40, swiped at carelessly: a stunned character is thrown off past the finish.
        write_replay(tmp / "lose.replay", exe, 1500, [(30, 270, 480)], rough_drags(60, 1440, 0),
                     level=39)
        shot(exe, "game-lose.png", "--replay", tmp / "lose.replay")
        for r in results:
            print(r)

        # Level 23 played by the bot: the frames below are moments of this run (it prints the
        # line checked here); when the game plays differently, pick them again.
        rec = tmp / "level23.replay"
        with tempfile.TemporaryDirectory() as data:
            stored_level(data, 22)
            log = run(exe, data, "--null-renderer", "--autoplay", "--seed", SEED,
                      "--frames", 60 * 45, "--record", rec)
        expected = "level 23: won in 21.58 s, 10 landings, 3 stuns, best combo 6"
        if expected not in log:
            sys.exit(f"the level 18 run changed (wanted '{expected}'):\n{log}")
        # The recording carries the stored level it started from.
        shot(exe, "play-combo.png", "--replay", rec, "--frames", 400)
        shot(exe, "play-stun.png", "--replay", rec, "--frames", 800)
        won = [t[0] for t in taps_of(rec) if abs(t[1] - WIDTH / 2) < 2 and t[2] < 380]
        cut_replay(rec, tmp / "win23.replay", won[0], won[0] + 40)
        shot(exe, "play-win.png", "--replay", tmp / "win23.replay")

    # One level of each of four themes, side by side in the README.
    for level in (1, 6, 11, 16):
        shot(exe, "theme-%02d.png" % level, "--frames", 150, "--seed", SEED, level=level - 1)


if __name__ == "__main__":
    main()
