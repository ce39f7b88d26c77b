#!/usr/bin/env python3
"""Writes the level towers to content/templates/levels/ (Level_01.json ... Level_50.json).

Each level is one tower template in the layout of content/templates/Tower.json, made from a seed
and a difficulty value in [0, 1]:

- difficulty 0 teaches itself: generous gaps, small turns, no obstacles;
- the first levels are spirals whose trampolines lie all round the tower, so that the way down
  from the start passes over one of them at whatever angle the player drops: a level cannot be
  won by turning the tower away and falling through the gaps without a landing;
- harder levels stand taller, turn further between trampolines, and add spiked bars between
  trampolines (off the line the player falls along, so it has to aim) and beside them;
- a few levels are laid out by hand in design mode (a spiral and two zig-zags), written as copies
  of the trampoline and obstacle templates under the tower's design-time parents.

Run
    tools/gen_levels.py                      # the fifty levels of the game
    tools/gen_levels.py --seed 7 --difficulty 0.5 [--design spiral] --out FILE
and commit the files. The same seed and difficulty always give the same tower.
"""
import argparse
import copy
import json
import math
import random
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
COUNT = 50
# Levels (from 1) laid out as covering spirals, and the first one with bars.
COVERED = 5
FIRST_BARS = 4

RADIUS = 2.0          # the column's radius: trampolines and obstacles mount on its surface
START_ANGLE = 180.0   # the first trampoline faces the camera
FIRST_CLEARANCE = 3.0  # lowest trampoline above the finish
TOP_ROOM = 2.5        # column above the first trampoline

# Half-widths, in degrees seen from the axis, of what the player must keep clear of on the line
# it falls along (radius + 1.1): a trampoline's ring and an obstacle's stun trigger.
TRAMPOLINE_HALF = math.degrees(math.atan2(0.95, RADIUS + 1.1))
OBSTACLE_HALF = math.degrees(math.atan2(1.3, RADIUS + 0.6))
PLAYER_HALF = 10.0
# How high above a trampoline the player's bounce reaches, and how far off a line the player
# falls along a bar must stay when it is in that stretch.
BOUNCE = 4.5
BAR_CLEAR = OBSTACLE_HALF + PLAYER_HALF + 8
# Least angle between a trampoline and those less than 7.5 above it, other than the one the
# player comes from.
ABOVE_CLEAR = TRAMPOLINE_HALF * 2 + PLAYER_HALF + 8
# How far round the tower, in degrees either side of a trampoline's line, a straight drop lands on
# it: the jump trigger's half width (0.85) and the player's radius (0.3) at the line's radius.
CATCH = math.degrees(math.atan2(0.85 + 0.3, RADIUS + 1.1))
# Levels whose first draw played badly, and how many times each was drawn again.
REROLL = {20: 1, 35: 1, 39: 1}
# Design levels: level number (from 1) -> layout.
DESIGN = {8: "spiral", 14: "zigzag", 19: "zigzag-tight", 27: "zigzag", 36: "zigzag-tight",
          45: "zigzag-tight"}


def strip_comments(text):
    """JSON with // comments, as the content files are written, to plain JSON."""
    out, i, in_str = [], 0, False
    while i < len(text):
        c = text[i]
        if in_str:
            out.append(c)
            if c == "\\":
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            out.append(c)
        elif text.startswith("//", i):
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


def load_template(name):
    return json.loads(strip_comments((CONTENT / "templates" / name).read_text()))


def r1(v):
    return round(v, 2)


def wrap(a):
    return a % 360.0


def rel(a, b):
    """Signed angle from b to a in (-180, 180]."""
    d = (a - b + 180.0) % 360.0 - 180.0
    return 180.0 if d == -180.0 else d


# --- the placements ---------------------------------------------------------------------------

def plan(seed, difficulty, design=None, covered=False, bars=None):
    """Trampoline and obstacle placements as (height, angle) lists, first trampoline on top.
    `covered` lays the trampolines as a spiral all round the tower (see covers()); `bars`
    forces obstacles on or off whatever the difficulty."""
    rng = random.Random(seed)
    d = max(0.0, min(1.0, difficulty))
    if design:
        return plan_design(rng, d, design)
    if covered:
        tramps = plan_covered(rng, d)
        n = len(tramps)
    else:
        tramps, n = plan_random(rng, d)
    obstacles = plan_bars(rng, d, tramps, n, d >= 0.1 if bars is None else bars)
    return [(r1(h), r1(a)) for h, a in tramps], [(r1(h), r1(a)) for h, a in obstacles]


def plan_covered(rng, d):
    """A spiral turning one way by steps no wider than a straight drop is caught across, far
    enough round that the trampolines below the first lie all round the tower."""
    span = 360.0 - 2 * CATCH  # from just past the first trampoline round to just before it
    steps = math.ceil(span / (2 * CATCH - 0.5))
    step = span / steps
    n = steps + 1
    sign = rng.choice((-1, 1))
    gap = 3.0 - 0.2 * d
    height = FIRST_CLEARANCE + gap * (n - 1)
    tramps = [(height - gap * k, wrap(START_ANGLE + sign * step * k)) for k in range(n)]
    assert covers(tramps), "the spiral leaves a way down past its trampolines"
    return tramps


def covers(tramps):
    """Whether every straight drop from the first trampoline, at any angle but onto the first
    trampoline itself, passes over one of those below it."""
    below = [a for _, a in tramps[1:]]
    start = tramps[0][1]
    for tenth in range(3600):
        a = tenth / 10.0
        if abs(rel(a, start)) <= CATCH:
            continue
        if not any(abs(rel(a, b)) <= CATCH for b in below):
            return False
    return True


def plan_random(rng, d):
    n = round(5 + 15 * d ** 1.1)
    gaps = [3.0 if d < 0.05 else r1(rng.uniform(2.9 - 0.7 * d, 3.1 - 0.5 * d)) for _ in range(n - 1)]
    height = FIRST_CLEARANCE + sum(gaps)
    angle = START_ANGLE
    turn_min, turn_max = 25 + 45 * d, 45 + 130 * d
    tramps = [(height, angle)]
    for g in gaps:
        height -= g
        # The trampolines above the last one must stay off the new line: coming up from the
        # last bounce, the player passes them again while the tower turns to the new one.
        for attempt in range(200):
            turn = rng.uniform(turn_min, turn_max) * rng.choice((-1, 1))
            a = wrap(angle + turn)
            if all(abs(rel(a, ta)) >= ABOVE_CLEAR for th, ta in tramps[:-1] if th - height < 7.5):
                break
        angle = a
        tramps.append((height, angle))
    return tramps, n


def plan_bars(rng, d, tramps, n, bars):
    obstacles = []

    def place(h, angles):
        """The first of the candidate angles at which a bar at height h leaves every descent
        it overlaps a way through; None when none does."""
        for a in angles:
            o = (h, wrap(a))
            if clear_of(o, tramps) and passable(o, tramps):
                return o
        return None

    if bars:
        # Between two trampolines, off the line to the lower one; closer to it as levels harden.
        between = round((n - 1) * (0.2 + 0.55 * d))
        near = OBSTACLE_HALF + PLAYER_HALF + 12 + 45 * (1 - d)
        for k in sorted(rng.sample(range(n - 1), min(between, n - 1))):
            (h0, _), (h1, a1) = tramps[k], tramps[k + 1]
            h = (h0 + h1) / 2 + rng.uniform(-0.25, 0.25)
            o = place(h, [a1 + rng.choice((-1, 1)) * rng.uniform(near, near + 25 + 5 * i)
                          for i in range(40)])
            if o:
                obstacles.append(o)
    if d >= 0.35:
        # Beside a trampoline, at its height: a landing there must be on target.
        beside = round(n * 0.45 * (d - 0.25))
        for k in sorted(rng.sample(range(1, n), min(beside, n - 1))):
            h, a = tramps[k]
            o = place(h + rng.uniform(-0.1, 0.1),
                      [a + rng.choice((-1, 1)) * (TRAMPOLINE_HALF + OBSTACLE_HALF + rng.uniform(6, 14))
                       for _ in range(12)])
            if o:
                obstacles.append(o)
    return [o for o in obstacles if clear_of(o, tramps)]


def passable(obstacle, tramps):
    """On the way from one trampoline down to the next, the player bounces up to BOUNCE above
    the upper one and falls with the lower one under it: a bar in that stretch of height must
    stay off both lines."""
    h, a = obstacle
    for (h0, a0), (h1, a1) in zip(tramps, tramps[1:]):
        if h1 - 0.7 < h < h0 + BOUNCE and abs(rel(a, a1)) < BAR_CLEAR:
            return False
        if h0 - 0.7 < h < h0 + BOUNCE and abs(rel(a, a0)) < BAR_CLEAR:
            return False
    return True


def clear_of(obstacle, tramps):
    """An obstacle must not overlap a trampoline it is not meant to stand beside."""
    h, a = obstacle
    for th, ta in tramps:
        if abs(th - h) < 1.0 and abs(rel(a, ta)) < TRAMPOLINE_HALF + OBSTACLE_HALF + 4:
            return False
    return True


def plan_design(rng, d, layout):
    """Hand-laid layouts: a steady spiral with bars under its steps, or a zig-zag of wide
    swings drifting round the tower with bars in the middle of the swings."""
    tramps, obstacles = [], []
    if layout == "spiral":
        n, gap, step = 14, 2.3, 38.0
        height = FIRST_CLEARANCE + gap * (n - 1)
        for k in range(n):
            tramps.append((height - gap * k, wrap(START_ANGLE + step * k)))
        for k in range(1, n - 1, 2):
            h, a = tramps[k]
            # Under the step just taken, right where a late turn would let the player drop.
            o = (h - gap / 2, wrap(a - step * 1.6))
            if passable(o, tramps):
                obstacles.append(o)
    else:
        tight = layout.endswith("tight")
        n = 18 if tight else 15
        gap = 2.6 if tight else 2.7
        swing = 150.0 if tight else 120.0
        height = FIRST_CLEARANCE + gap * (n - 1)
        # Swinging back and forth while drifting round the tower, so that a trampoline two
        # steps up is never on the line the player falls along next.
        drift = 60.0
        for k in range(n):
            a = START_ANGLE + (swing / 2 if k % 2 else -swing / 2) + drift * k if k else START_ANGLE
            tramps.append((height - gap * k, wrap(a)))
        for k in range(1, n - 1):
            (h0, a0), (h1, a1) = tramps[k], tramps[k + 1]
            mid = wrap(a0 + rel(a1, a0) / 2)
            # Bars half-way down a swing, in its middle where that leaves a way through, else
            # round the back: the turn has to be done before the player drops to them.
            if k % (2 if tight else 3) == 0:
                h = (h0 + h1) / 2
                for a in (mid, mid + 180, a0 - 90, a1 + 90):
                    if passable((h, wrap(a)), tramps):
                        obstacles.append((h, wrap(a)))
                        break
    return [(r1(h), r1(a)) for h, a in tramps], [(r1(h), r1(a)) for h, a in obstacles]


# --- the tower file ---------------------------------------------------------------------------

def tower_file(name, tramps, obstacles, design):
    top = tramps[0][0]
    H = r1(top + TOP_ROOM)
    half = r1(H / 2)
    tower = {
        "type": "Tower",
        "LEVEL_DESIGN": bool(design),
        "body": {"ref": "Column"},
        "rb": None,
        "shakeEase": [[0, 0, 2, 2], [1, 1, 0, 0]],
        "finishPrefab": "templates/Finish.json",
        "trampolinesParent": {"ref": "TrampolinesParent"},
        "trampolinePrefab": "templates/Trampoline.json",
        "trampolinesLDP": {"ref": "TrampolinesLDP"},
        "obstaclesLDP": {"ref": "ObstaclesLDP"},
        "obstaclesParent": None,
        "obstaclePrefab": "templates/Obstacle.json",
        "trampolineTransforms": [] if design else [{"height": h, "angle": a} for h, a in tramps],
        "obstacleTransforms": [] if design else [{"height": h, "angle": a} for h, a in obstacles],
    }
    foot = [0, H, 0]
    children = [
        {"name": "Column", "transform": {"position": [0, r1(3 * half), 0],
                                         "scale": [2 * RADIUS, half, 2 * RADIUS]},
         "components": [
             {"type": "MeshFilter", "mesh": "procedural:towerColumn"},
             {"type": "MeshRenderer", "material": "materials/vertexColor.json"},
             # Cameras skip what the column hides; the 40-sided column's flat faces stand
             # 0.5 cos(pi / 40) = 0.4985 from its axis.
             {"type": "CylinderOccluder", "radius": 0.498, "capped": True},
             {"type": "MeshCollider", "sharedMesh": "procedural:towerColumn"}]},
        {"name": "Cap", "transform": {"position": [0, r1(2 * H), 0],
                                      "scale": [2 * RADIUS + 0.6, 1.6, 2 * RADIUS + 0.6]},
         "components": [
             {"type": "MeshFilter", "mesh": "builtin:sphere"},
             {"type": "MeshRenderer", "material": "materials/trampolineRing.json"}]},
        {"name": "TrampolinesParent", "transform": {"position": foot}},
        {"name": "TrampolinesLDP", "transform": {"position": foot},
         "children": placed("TrampolinesLDP", "Trampoline", tramps) if design else []},
        {"name": "ObstaclesLDP", "transform": {"position": foot},
         "children": placed("ObstaclesLDP", "Obstacle", obstacles) if design else []},
    ]
    for c in children:
        if not c.get("children"):
            c.pop("children", None)
    return {"name": name, "components": [tower], "children": children}


def placed(parent, kind, placements):
    """Copies of a template placed by hand: what a designer does in design mode. References
    inside a copy are paths below its template's root, so they get the copy's path in front."""
    template = load_template(kind + ".json")
    out = []
    for i, (h, a) in enumerate(placements):
        obj = copy.deepcopy(template)
        name = "%s_%d" % (kind, i)
        prefix = "%s/%s" % (parent, name)
        rewrite_refs(obj, template["name"], prefix)
        obj["name"] = name
        obj["transform"] = {"position": [0, h, 0], "rotation": [0, a, 0]}
        body = next(c for c in obj["children"] if c["name"] == "body")
        body.setdefault("transform", {})["position"] = [0, 0, RADIUS]
        out.append(obj)
    return out


def rewrite_refs(node, root_name, prefix):
    if isinstance(node, dict):
        node.pop("id", None)
        if set(node) == {"ref"} and isinstance(node["ref"], str):
            r = node["ref"]
            node["ref"] = prefix if r == root_name else prefix + "/" + re.sub(
                "^" + re.escape(root_name) + "/", "", r)
            return
        for v in node.values():
            rewrite_refs(v, root_name, prefix)
    elif isinstance(node, list):
        for v in node:
            rewrite_refs(v, root_name, prefix)


def dump(name, header, obj):
    text = json.dumps(obj, indent=1)
    # Short arrays of numbers on one line, as the hand-written content files have them.
    text = re.sub(r"\[\s+([-\d.,\s]+?)\s+\]", lambda m: "[" + ", ".join(
        s.strip() for s in m.group(1).split(",")) + "]", text)
    return "".join("// " + line + "\n" for line in header) + text + "\n"


def level(number):
    """The game's level `number` (from 1): its seed, difficulty, layout, whether it is a covering
    spiral and whether it has bars."""
    # A gentle start, then a steady climb all the way to the last level.
    if number <= COVERED:
        d = 0.1 * (number - 1) / COVERED
    else:
        d = 0.1 + 0.9 * ((number - COVERED) / (COUNT - COVERED)) ** 0.9
    return (1000 + number + 100 * REROLL.get(number, 0), d, DESIGN.get(number),
            number <= COVERED, number >= FIRST_BARS)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seed", type=int)
    ap.add_argument("--difficulty", type=float)
    ap.add_argument("--design", choices=["spiral", "zigzag", "zigzag-tight"])
    ap.add_argument("--out", help="file for one level, folder for all (default: the game's)")
    a = ap.parse_args(argv)
    if a.seed is not None or a.difficulty is not None:
        if a.seed is None or a.difficulty is None or not a.out:
            ap.error("one level needs --seed, --difficulty and --out")
        t, o = plan(a.seed, a.difficulty, a.design)
        Path(a.out).write_text(dump("Level", ["A tower from seed %d, difficulty %.2f." %
                                              (a.seed, a.difficulty)],
                                    tower_file("Tower", t, o, a.design)))
        return 0
    out = Path(a.out) if a.out else CONTENT / "templates" / "levels"
    out.mkdir(parents=True, exist_ok=True)
    for number in range(1, COUNT + 1):
        seed, d, design, covered, bars = level(number)
        t, o = plan(seed, d, design, covered, bars)
        header = ["Level %d of %d, written by tools/gen_levels.py (seed %d, difficulty %.2f%s):" %
                  (number, COUNT, seed, d, ", design layout " + design if design
                   else ", a spiral all round the tower" if covered else ""),
                  "%d trampolines, %d obstacles. Do not edit by hand; change the generator." %
                  (len(t), len(o))]
        (out / ("Level_%02d.json" % number)).write_text(
            dump("Level_%02d" % number, header, tower_file("Level_%02d" % number, t, o, design)))
        print("Level_%02d: difficulty %.2f, %2d trampolines, %2d obstacles%s" %
              (number, d, len(t), len(o), ", " + design if design else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
