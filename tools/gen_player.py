#!/usr/bin/env python3
"""Writes the player character: its vertex-coloured body-part meshes (content/meshes/player/),
its material and its template (content/templates/Player.json).

The animated body and the ragdoll are written from one skeleton description, so the two have
the same bones in the same order. Run
    tools/gen_player.py [content-folder]
and commit the files it writes.
"""
import json
import math
import sys
from pathlib import Path

# Colours: a bright body, deep blue shorts and shoes, white gloves and eyes.
# Alpha marks what a look recolours: 0.5 the body (the material's _BodyColor), 0 the shorts and
# the tuft (_AccentColor); 1 keeps the vertex colour. The colours here are the first look's.
BODY = (1.0, 0.32, 0.62, 0.5)
SHORTS = (0.13, 0.28, 0.85, 0.0)
GOLD = (1.0, 0.78, 0.15, 1.0)
GEM = (0.9, 0.1, 0.25, 1.0)
PARTY = (0.2, 0.75, 1.0, 1.0)
PARTY_STRIPE = (1.0, 0.9, 0.2, 1.0)
SHOE = (0.1, 0.14, 0.4, 1.0)
SOLE = (0.95, 0.95, 0.95, 1.0)
GLOVE = (1.0, 1.0, 1.0, 1.0)
EYE = (1.0, 1.0, 1.0, 1.0)
PUPIL = (0.05, 0.05, 0.08, 1.0)
MOUTH = (0.45, 0.05, 0.15, 1.0)
CHEEK = (1.0, 0.55, 0.7, 1.0)


class MeshBuilder:
    def __init__(self):
        self.v, self.n, self.c, self.t = [], [], [], []

    def ellipsoid(self, centre, radii, colour, rings=12, segs=18):
        base = len(self.v)
        for i in range(rings + 1):
            phi = math.pi * i / rings  # from the top pole down
            for j in range(segs + 1):
                a = 2 * math.pi * j / segs
                u = (math.sin(phi) * math.sin(a), math.cos(phi), math.sin(phi) * math.cos(a))
                p = tuple(centre[k] + radii[k] * u[k] for k in range(3))
                nn = tuple(u[k] / radii[k] for k in range(3))
                self._add(p, nn, colour)
        for i in range(rings):
            for j in range(segs):
                a = base + i * (segs + 1) + j
                b = a + segs + 1
                self.quad(a, a + 1, b + 1, b)

    def capsule(self, p0, p1, r, colour, rings=6, segs=16):
        """A capsule from p0 to p1 (its cap centres) of radius r."""
        axis = tuple(p1[k] - p0[k] for k in range(3))
        length = math.sqrt(sum(x * x for x in axis))
        d = tuple(x / length for x in axis)
        # Two unit vectors across the axis.
        helper = (0.0, 0.0, 1.0) if abs(d[2]) < 0.9 else (1.0, 0.0, 0.0)
        e1 = _norm(_cross(d, helper))
        e2 = _cross(e1, d)
        base = len(self.v)
        rows = []
        # Rows from the far pole (p1) down to the near pole (p0).
        for i in range(rings + 1):
            th = (math.pi / 2) * (1 - i / rings)
            rows.append((p1, math.cos(th), math.sin(th)))
        for i in range(rings + 1):
            th = (math.pi / 2) * (i / rings)
            rows.append((p0, math.cos(th), -math.sin(th)))
        for centre, across, along in rows:
            for j in range(segs + 1):
                a = 2 * math.pi * j / segs
                radial = tuple(math.cos(a) * e1[k] + math.sin(a) * e2[k] for k in range(3))
                nn = tuple(across * radial[k] + along * d[k] for k in range(3))
                p = tuple(centre[k] + r * nn[k] for k in range(3))
                self._add(p, nn, colour)
        for i in range(len(rows) - 1):
            for j in range(segs):
                a = base + i * (segs + 1) + j
                b = a + segs + 1
                self.quad(a, a + 1, b + 1, b)

    def box(self, centre, size, colour):
        h = [s / 2 for s in size]
        faces = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 1, 0), (0, 0, -1)),
                 ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (0, 0, -1), (1, 0, 0)),
                 ((0, 0, 1), (-1, 0, 0), (0, 1, 0)), ((0, 0, -1), (1, 0, 0), (0, 1, 0))]
        for nn, u, w in faces:
            base = len(self.v)
            for su, sw in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = tuple(centre[k] + h[k] * (nn[k] + su * u[k] + sw * w[k]) for k in range(3))
                self._add(p, nn, colour)
            self.quad(base, base + 1, base + 2, base + 3)

    def quad(self, a, b, c, d):
        self.tri(a, b, c)
        self.tri(a, c, d)

    def tri(self, a, b, c):
        """Wound so that (b - a) x (c - a) points out of the surface, the engine's front face."""
        va, vb, vc = self.v[a], self.v[b], self.v[c]
        f = _cross([vb[k] - va[k] for k in range(3)], [vc[k] - va[k] for k in range(3)])
        if sum(f[k] * (self.n[a][k] + self.n[b][k] + self.n[c][k]) for k in range(3)) < 0:
            b, c = c, b
        if f == (0, 0, 0):
            return  # a pole's degenerate sliver
        self.t += [a, b, c]

    def frustum(self, y0, y1, r0, r1, colour, segs=24, cap=True, centre=(0, 0, 0)):
        """A cone or cylinder along y from radius r0 at y0 to r1 at y1 (r1 = 0: a cone)."""
        cx, _, cz = centre
        slope = (r0 - r1) / max(1e-6, y1 - y0)
        base = len(self.v)
        for k in range(segs + 1):
            a = 2 * math.pi * k / segs
            c, s_ = math.cos(a), math.sin(a)
            nn = _norm((c, slope, s_))
            self._add((cx + c * r0, y0, cz + s_ * r0), nn, colour)
            self._add((cx + c * r1, y1, cz + s_ * r1), nn, colour)
        for k in range(segs):
            i = base + 2 * k
            self.t += [i, i + 1, i + 2, i + 1, i + 3, i + 2]
        if cap:
            mid = len(self.v)
            self._add((cx, y0, cz), (0, -1, 0), colour)
            for k in range(segs + 1):
                a = 2 * math.pi * k / segs
                self._add((cx + math.cos(a) * r0, y0, cz + math.sin(a) * r0), (0, -1, 0), colour)
            for k in range(segs):
                self.t += [mid, mid + 1 + k, mid + 2 + k]

    def _add(self, p, nn, colour):
        self.v.append([round(x, 4) for x in p])
        self.n.append([round(x, 4) for x in _norm(nn)])
        self.c.append(list(colour))

    def json(self):
        return {"vertices": self.v, "normals": self.n, "colors": self.c, "triangles": self.t}


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(a):
    length = math.sqrt(sum(x * x for x in a)) or 1.0
    return tuple(x / length for x in a)


def part_meshes():
    """Body-part meshes in each bone's own frame (T-pose, facing +z)."""
    m = {}

    def new(name):
        m[name] = MeshBuilder()
        return m[name]

    new("hips").ellipsoid((0, 0.0, 0), (0.21, 0.15, 0.16), SHORTS)
    new("spine").ellipsoid((0, 0.13, 0), (0.2, 0.17, 0.155), BODY)
    chest = new("chest")
    chest.ellipsoid((0, 0.12, 0), (0.245, 0.24, 0.175), BODY)
    neck = new("neck")
    neck.capsule((0, 0.0, 0), (0, 0.08, 0), 0.075, BODY)
    head = new("head")
    head.ellipsoid((0, 0.23, 0), (0.27, 0.26, 0.25), BODY, rings=16, segs=24)
    for s in (-1, 1):
        head.ellipsoid((s * 0.095, 0.28, 0.205), (0.07, 0.085, 0.05), EYE, 8, 12)
        head.ellipsoid((s * 0.09, 0.27, 0.245), (0.032, 0.042, 0.02), PUPIL, 6, 10)
        head.ellipsoid((s * 0.17, 0.17, 0.19), (0.045, 0.03, 0.02), CHEEK, 6, 10)
    head.ellipsoid((0, 0.145, 0.235), (0.075, 0.035, 0.025), MOUTH, 6, 12)
    head.ellipsoid((0, 0.5, -0.02), (0.06, 0.07, 0.06), SHORTS, 6, 10)  # a tuft on top
    party = new("hat.party")
    party.frustum(0.0, 0.2, 0.2, 0.12, PARTY, cap=True)
    party.frustum(0.2, 0.26, 0.12, 0.085, PARTY_STRIPE, cap=False)
    party.frustum(0.26, 0.42, 0.085, 0.0, PARTY, cap=False)
    party.ellipsoid((0, 0.44, 0), (0.06, 0.06, 0.06), GLOVE, 6, 10)
    crown = new("hat.crown")
    crown.frustum(0.0, 0.11, 0.2, 0.215, GOLD, cap=True)
    for k in range(5):
        a = 2 * math.pi * k / 5 + math.pi / 2
        crown.frustum(0.1, 0.25, 0.05, 0.0, GOLD, segs=10, cap=False,
                      centre=(math.cos(a) * 0.2, 0, math.sin(a) * 0.2))
        crown.ellipsoid((math.cos(a) * 0.2, 0.26, math.sin(a) * 0.2), (0.025, 0.025, 0.025), GOLD,
                        5, 8)
    crown.ellipsoid((0, 0.055, 0.215), (0.04, 0.04, 0.02), GEM, 6, 10)
    for side, s in (("L", 1), ("R", -1)):
        new("upperarm." + side).capsule((s * 0.03, 0, 0), (s * 0.27, 0, 0), 0.075, BODY)
        new("lowerarm." + side).capsule((s * 0.02, 0, 0), (s * 0.25, 0, 0), 0.068, BODY)
        new("hand." + side).ellipsoid((s * 0.05, 0, 0.01), (0.09, 0.085, 0.08), GLOVE)
        new("upperleg." + side).capsule((0, -0.03, 0), (0, -0.41, 0), 0.1, BODY)
        new("lowerleg." + side).capsule((0, -0.02, 0), (0, -0.4, 0), 0.088, BODY)
        foot = new("foot." + side)
        foot.box((0, -0.02, 0.06), (0.17, 0.11, 0.3), SHOE)
        foot.box((0, -0.085, 0.06), (0.18, 0.03, 0.32), SOLE)
    return m


# The skeleton: name, local position, mesh, and for the ragdoll: mass, collider, joint, sides.
# Sides: (left/right "None" | "Left" | "Right", upper/lower "Up" | "Down").
def skeleton():
    bones = []

    def bone(name, parent, pos, mesh, body=None):
        bones.append({"name": name, "parent": parent, "pos": pos, "mesh": mesh, "body": body})

    bone("Hips", None, [0, 1, 0], "hips",
         {"mass": 1.2, "collider": {"type": "CapsuleCollider", "radius": 0.17, "height": 0.44,
                                    "direction": 0},
          "sides": ("None", "Down")})
    bone("Spine", "Hips", [0, 0.12, 0], "spine")
    bone("Chest", "Spine", [0, 0.25, 0], "chest",
         {"mass": 1.1, "collider": {"type": "CapsuleCollider", "radius": 0.2, "height": 0.64,
                                    "direction": 1, "center": [0, 0.02, 0]},
          "joint": {"type": "ConeTwistJoint", "anchor": [0, -0.25, 0], "axis": [0, 1, 0],
                    "swing1Limit": 25, "swing2Limit": 25, "twistLimit": 15, "damping": 0.1},
          "sides": ("None", "Up")})
    bone("Neck", "Chest", [0, 0.28, 0], "neck")
    bone("Head", "Neck", [0, 0.08, 0], "head",
         {"mass": 0.55, "collider": {"type": "SphereCollider", "radius": 0.25,
                                     "center": [0, 0.23, 0]},
          "joint": {"type": "ConeTwistJoint", "anchor": [0, -0.04, 0], "axis": [0, 1, 0],
                    "swing1Limit": 35, "swing2Limit": 35, "twistLimit": 35, "damping": 0.1},
          "sides": ("None", "Up")})
    for side, s in (("L", 1), ("R", -1)):
        lr = "Left" if s > 0 else "Right"
        bone("UpperArm." + side, "Chest", [s * 0.24, 0.17, 0], "upperarm." + side,
             {"mass": 0.35,
              "collider": {"type": "CapsuleCollider", "radius": 0.075, "height": 0.4,
                           "direction": 0, "center": [s * 0.15, 0, 0]},
              "joint": {"type": "ConeTwistJoint", "anchor": [0, 0, 0], "axis": [s, 0, 0],
                        "swing1Limit": 70, "swing2Limit": 80, "twistLimit": 30,
                        "damping": 0.05},
              "sides": (lr, "Up")})
        # Elbows bend the way the clips bend them: about z, the forearm swinging down.
        lim = [-130, 5] if s > 0 else [-5, 130]
        bone("LowerArm." + side, "UpperArm." + side, [s * 0.3, 0, 0], "lowerarm." + side,
             {"mass": 0.3,
              "collider": {"type": "CapsuleCollider", "radius": 0.075, "height": 0.5,
                           "direction": 0, "center": [s * 0.2, 0, 0]},
              "joint": {"type": "HingeJoint", "anchor": [0, 0, 0], "axis": [0, 0, 1],
                        "useLimits": True, "minAngle": lim[0], "maxAngle": lim[1]},
              "sides": (lr, "Up")})
        bone("Hand." + side, "LowerArm." + side, [s * 0.28, 0, 0], "hand." + side)
    for side, s in (("L", 1), ("R", -1)):
        lr = "Left" if s > 0 else "Right"
        bone("UpperLeg." + side, "Hips", [s * 0.12, -0.06, 0], "upperleg." + side,
             {"mass": 0.5,
              "collider": {"type": "CapsuleCollider", "radius": 0.1, "height": 0.5,
                           "direction": 1, "center": [0, -0.22, 0]},
              "joint": {"type": "ConeTwistJoint", "anchor": [0, 0, 0], "axis": [0, -1, 0],
                        "swing1Limit": 55, "swing2Limit": 55, "twistLimit": 15,
                        "damping": 0.05},
              "sides": (lr, "Down")})
        # Knees fold the shin backwards: positive turns about x.
        bone("LowerLeg." + side, "UpperLeg." + side, [0, -0.44, 0], "lowerleg." + side,
             {"mass": 0.4,
              "collider": {"type": "CapsuleCollider", "radius": 0.09, "height": 0.56,
                           "direction": 1, "center": [0, -0.25, 0.02]},
              "joint": {"type": "HingeJoint", "anchor": [0, 0, 0], "axis": [1, 0, 0],
                        "useLimits": True, "minAngle": 0, "maxAngle": 135},
              "sides": (lr, "Down")})
        bone("Foot." + side, "LowerLeg." + side, [0, -0.42, 0], "foot." + side)
    return bones


def mesh_components(b):
    return [{"type": "MeshFilter", "mesh": "meshes/player/" + b["mesh"] + ".json"},
            {"type": "MeshRenderer", "material": "materials/player.json"}]


def build_tree(bones, prefix, ragdoll):
    """The bone objects as nested template objects; ids are prefix + bone name."""
    by_parent = {}
    for b in bones:
        by_parent.setdefault(b["parent"], []).append(b)

    def node(b):
        comps = mesh_components(b)
        obj = {"name": b["name"], "id": prefix + b["name"], "transform": {"position": b["pos"]}}
        body = b["body"]
        if ragdoll and body:
            obj["tag"] = "Player"
            comps.append({"type": "Rigidbody", "mass": body["mass"], "drag": 0.05,
                          "angularDrag": 0.1, "interpolation": 1,
                          "collisionDetectionMode": 1})
            comps.append(dict(body["collider"]))
            if "joint" in body:
                joint = dict(body["joint"])
                joint["connectedBody"] = {"ref": prefix + parent_body(bones, b)}
                comps.append(joint)
            comps.append({"type": "BodyPartProperties",
                          "sideVer": ["None", "Left", "Right"].index(body["sides"][0]),
                          "sideHor": ["Up", "Down"].index(body["sides"][1])})
        obj["components"] = comps
        kids = [node(c) for c in by_parent.get(b["name"], [])]
        if b["name"] == "Head":
            # Hats on top of the head, switched off; the chosen look switches one on.
            for hat, tilt in (("Party", [0, 0, -12]), ("Crown", [0, 0, 6])):
                kids.append({"name": "Hat." + hat, "id": prefix + "Hat." + hat, "active": False,
                             "transform": {"position": [0, 0.44, -0.01], "rotation": tilt},
                             "components": [
                                 {"type": "MeshFilter",
                                  "mesh": "meshes/player/hat." + hat.lower() + ".json"},
                                 {"type": "MeshRenderer", "material": "materials/player.json"}]})
        if kids:
            obj["children"] = kids
        return obj

    return node(by_parent[None][0])


def parent_body(bones, b):
    """The nearest ancestor bone that carries a body."""
    names = {x["name"]: x for x in bones}
    p = names[b["parent"]]
    while not p["body"]:
        p = names[p["parent"]]
    return p["name"]


# The whole character's size: both bodies are built at full size and shown at this scale.
SCALE = 0.6


def template(bones):
    trail = {"type": "TrailRenderer", "time": 0.35, "startWidth": 0.22, "endWidth": 0.0,
             "startColor": [1.0, 0.85, 0.3, 0.9], "endColor": [1.0, 0.35, 0.65, 0.0],
             "minVertexDistance": 0.05,
             # Named here so it loads with the level, not at the first combo that lights it.
             "material": "builtin:trail"}
    return {
        "name": "Player",
        # Facing the camera, which looks at the tower along +z.
        "transform": {"position": [0, 0, 0], "rotation": [0, 180, 0]},
        "components": [
            {"type": "Rigidbody", "mass": 1, "drag": 1, "interpolation": 1,
             "collisionDetectionMode": 2, "constraints": 2 | 8 | 16 | 32 | 64},
            {"type": "Player", "rb": {"ref": "Player"}, "jumpParticle": {"ref": "JumpDust"},
             "stunParticle": {"ref": "StunStars"}, "animator": {"ref": "CharAnimation"},
             "charAnimation": {"ref": "CharAnimation"}, "charRagdoll": {"ref": "CharRagdoll"},
             "animHip": {"ref": "anim.Hips"}, "ragdollHip": {"ref": "rag.Hips"},
             "trails": [{"ref": "TrailL"}, {"ref": "TrailR"}]},
        ],
        "children": [
            {"name": "CharAnimation", "id": "CharAnimation", "transform": {"scale": SCALE},
             "components": [{"type": "Animator",
                             "controller": "animations/player.controller.json"},
                            {"type": "CharAnimated"}],
             "children": [
                 build_tree(bones, "anim.", False),
                 # The animated body's collider: part of the root's body, and switched off
                 # with the animated body so the ragdoll never meets it.
                 {"name": "BodyCollider", "tag": "Player",
                  "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 2.0,
                                  "direction": 1, "center": [0, 1.05, 0]},
                                 {"type": "BodyPartProperties", "sideVer": 0, "sideHor": 0}]},
             ]},
            # Active in the file so its joints take their frames from this rest pose; the
            # player switches it off before the first frame.
            {"name": "CharRagdoll", "id": "CharRagdoll", "transform": {"scale": SCALE},
             "children": [build_tree(bones, "rag.", True)]},
            {"name": "StunStars", "id": "StunStars",
             "components": [
                 {"type": "ParticleSystem", "duration": 0.25, "loop": False,
                  "playOnAwake": False, "startLifetime": 0.7, "startSpeed": 2.5,
                  "startSize": 0.22, "endSizeScale": 0.2, "startColor": [1.0, 0.92, 0.25, 1],
                  "emissionRate": 40, "burstCount": 14, "gravityModifier": -0.2,
                  "coneAngle": 70, "maxParticles": 60},
                 {"type": "FollowBodyPart", "bodyPartToFollow": {"ref": "rag.Head"}}]},
            {"name": "JumpDust", "id": "JumpDust", "transform": {"rotation": [90, 0, 0]},
             "components": [
                 {"type": "ParticleSystem", "duration": 0.2, "loop": False,
                  "playOnAwake": False, "startLifetime": 0.4, "startSpeed": 1.5,
                  "startSize": 0.15, "startColor": [1, 1, 1, 0.7], "emissionRate": 0,
                  "burstCount": 10, "coneAngle": 80, "maxParticles": 20}]},
            {"name": "TrailL", "id": "TrailL", "active": False,
             # The follower first: it moves the object before the trail records it.
             "components": [{"type": "FollowBodyPart", "bodyPartToFollow": {"ref": "anim.Hand.L"}},
                            dict(trail)]},
            {"name": "TrailR", "id": "TrailR", "active": False,
             "components": [{"type": "FollowBodyPart", "bodyPartToFollow": {"ref": "anim.Hand.R"}},
                            dict(trail)]},
        ],
    }


def main():
    content = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "content")
    meshes = content / "meshes" / "player"
    meshes.mkdir(parents=True, exist_ok=True)
    for name, mb in part_meshes().items():
        (meshes / (name + ".json")).write_text(json.dumps(mb.json(), separators=(",", ":")) + "\n")
    (content / "materials").mkdir(exist_ok=True)
    (content / "materials" / "player.json").write_text(
        "// The player's body: the meshes' vertex colours, with the body and the shorts painted in\n"
        "// the chosen look's colours (the shop sets them per character).\n" +
        json.dumps({"shader": "Character",
                    "properties": {"_Color": [1, 1, 1, 1], "_BodyColor": list(BODY[:3]) + [1],
                                   "_AccentColor": list(SHORTS[:3]) + [1]}}, indent=2) + "\n")
    (content / "templates").mkdir(exist_ok=True)
    text = json.dumps(template(skeleton()), indent=1)
    header = ("// The player character, written by tools/gen_player.py: the root body, the animated\n"
              "// body with its animator, the ragdoll with bodies and joints (switched off by the\n"
              "// player before its first frame), the stun stars and the hand trails.\n")
    (content / "templates" / "Player.json").write_text(header + text + "\n")


if __name__ == "__main__":
    main()
