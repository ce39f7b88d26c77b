#!/usr/bin/env python3
"""Writes content/templates/TowerDesign.json: a tower in design mode, whose trampolines and
obstacles are hand-placed copies of templates/Trampoline.json and templates/Obstacle.json
under its TrampolinesLDP and ObstaclesLDP, instead of placements the tower builds from.

Each copy stands where the tower would mount it: at (0, height, 0) under its parent, turned by
its angle, with its body at (0, 0, R) for a column of radius R. References inside a copy are
paths below the copied root; they are rewritten to paths below the tower's root.

    tools/gen_tower_design.py [output-file]
"""
import copy
import json
import sys
from pathlib import Path

CONTENT = Path(__file__).resolve().parent.parent / "content"

# A spiral the player follows down, turning a little further every bounce, with spikes just
# off the way round.
COLUMN_SCALE = [4.0, 10.0, 4.0]
TRAMPOLINES = [(17.6 - 2.1 * i, (180 + 48 * i) % 360) for i in range(8)]
OBSTACLES = [(15.4, 250.0), (11.2, 340.0), (7.0, 70.0), (2.8, 160.0)]


def read_json(path):
    """Template files are JSON with whole-line // comments."""
    text = "\n".join(l for l in path.read_text().splitlines() if not l.lstrip().startswith("//"))
    return json.loads(text)


def rewrite_refs(node, root_name, prefix):
    if isinstance(node, dict):
        if set(node) == {"ref"} and isinstance(node["ref"], str):
            ref = node["ref"]
            node["ref"] = prefix if ref == root_name else prefix + "/" + ref
            return
        for v in node.values():
            rewrite_refs(v, root_name, prefix)
    elif isinstance(node, list):
        for v in node:
            rewrite_refs(v, root_name, prefix)


def placed(template, name, parent, height, angle, radius):
    obj = copy.deepcopy(template)
    rewrite_refs(obj, template["name"], parent + "/" + name)
    obj["name"] = name
    obj["transform"] = {"position": [0, round(height, 3), 0], "rotation": [0, angle, 0]}
    body = next(c for c in obj["children"] if c["name"] == "body")
    body["transform"] = {"position": [0, 0, radius]}
    return obj


def compact(node, indent=0):
    """JSON with every value that fits in a line on one line."""
    flat = json.dumps(node)
    pad = " " * indent
    if len(flat) + indent <= 96 or not isinstance(node, (dict, list)) or not node:
        return flat
    inner = " " * (indent + 2)
    if isinstance(node, dict):
        items = [inner + json.dumps(k) + ": " + compact(v, indent + 2).lstrip() for k, v in node.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [inner + compact(v, indent + 2).lstrip() for v in node]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else CONTENT / "templates" / "TowerDesign.json"
    trampoline = read_json(CONTENT / "templates" / "Trampoline.json")
    obstacle = read_json(CONTENT / "templates" / "Obstacle.json")
    sx, sy, _ = COLUMN_SCALE
    radius = 0.5 * sx
    foot = 2 * sy
    tower = {
        "name": "TowerDesign",
        "components": [{
            "type": "Tower", "LEVEL_DESIGN": True, "body": {"ref": "Column"}, "rb": None,
            "shakeEase": [[0, 0, 2, 2], [1, 1, 0, 0]],
            "finishPrefab": "templates/Finish.json",
            "trampolinesParent": {"ref": "TrampolinesParent"},
            "trampolinePrefab": "templates/Trampoline.json",
            # Filled, but a design-mode tower takes its hand-placed objects instead.
            "trampolineTransforms": [{"height": 5, "angle": 0}],
            "trampolinesLDP": {"ref": "TrampolinesLDP"},
            "obstaclesLDP": {"ref": "ObstaclesLDP"},
            "obstaclesParent": None,
            "obstaclePrefab": "templates/Obstacle.json",
            "obstacleTransforms": [],
        }],
        "children": [
            {"name": "Column", "transform": {"position": [0, 3 * sy, 0], "scale": COLUMN_SCALE},
             "components": [
                 {"type": "MeshFilter", "mesh": "procedural:towerColumn"},
                 {"type": "MeshRenderer", "material": "materials/vertexColor.json"},
                 # What the column hides is not drawn (its flat faces: 0.5 cos(pi / 40)).
                 {"type": "CylinderOccluder", "radius": 0.498, "capped": True},
                 {"type": "MeshCollider", "sharedMesh": "procedural:towerColumn"}]},
            {"name": "Cap", "transform": {"position": [0, 4 * sy, 0],
                                          "scale": [sx + 0.6, 1.6, sx + 0.6]},
             "components": [
                 {"type": "MeshFilter", "mesh": "builtin:sphere"},
                 {"type": "MeshRenderer", "material": "materials/capGold.json"}]},
            {"name": "TrampolinesParent", "transform": {"position": [0, foot, 0]}},
            {"name": "TrampolinesLDP", "transform": {"position": [0, foot, 0]},
             "children": [placed(trampoline, "Step_%d" % i, "TrampolinesLDP", h, a, radius)
                          for i, (h, a) in enumerate(TRAMPOLINES)]},
            {"name": "ObstaclesLDP", "transform": {"position": [0, foot, 0]},
             "children": [placed(obstacle, "Spikes_%d" % i, "ObstaclesLDP", h, a, radius)
                          for i, (h, a) in enumerate(OBSTACLES)]},
        ],
    }
    text = compact(tower)
    header = ("// A tower in design mode, written by tools/gen_tower_design.py: the hand-placed\n"
              "// trampolines and obstacles under TrampolinesLDP and ObstaclesLDP are taken as they\n"
              "// stand (the placement list is ignored). Layout as in Tower.json.\n")
    out.write_text(header + text + "\n")


if __name__ == "__main__":
    main()
