#!/usr/bin/env python3
"""Draws the game's interface pictures (buttons, panels, icons) to content/ui/ as RGBA PNGs.

Every picture is made of signed-distance shapes painted in layers, with anti-aliased edges,
so the files are reproducible without any image library: run
    tools/gen_ui_sprites.py [output-folder]
and commit the files.
"""
import math
import struct
import sys
import zlib
from pathlib import Path


# --- PNG ------------------------------------------------------------------------------------

def write_png(path, w, h, rgba):
    """`rgba` holds floats in [0, 1], premultiplied=False, rows top first."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        row = rgba[y * w * 4:(y + 1) * w * 4]
        raw.extend(max(0, min(255, int(v * 255 + 0.5))) for v in row)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    Path(path).write_bytes(png)


# --- shapes: signed distance in pixels, negative inside ---------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def round_rect(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def segment(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def polygon(pts):
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(pts)
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def arc(cx, cy, r, width, a0, a1):
    """A ring between angles a0..a1 (degrees, counter-clockwise from +x, y down on screen)."""
    def d(x, y):
        ang = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        within = lo <= ang <= hi if lo <= hi else (ang >= lo or ang <= hi)
        if within:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        ends = []
        for a in (a0, a1):
            ex = cx + r * math.cos(math.radians(a))
            ey = cy - r * math.sin(math.radians(a))
            ends.append(math.hypot(x - ex, y - ey) - width / 2)
        return min(ends)
    return d


# --- painting ---------------------------------------------------------------------------------

def hexc(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def vertical(top, bottom, y0, y1):
    """A colour that runs from `top` at y0 to `bottom` at y1."""
    def c(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return c


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [0.0] * (w * h * 4)

    def paint(self, shape, colour, soft=1.0, bounds=None):
        """Composites `colour` (a tuple or a function of x, y) where `shape` is inside; edges are
        blended over `soft` pixels (larger for shadows)."""
        x0, y0, x1, y1 = bounds or (0, 0, self.w, self.h)
        fn = colour if callable(colour) else (lambda x, y, c=colour: c)
        px = self.px
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                d = shape(x + 0.5, y + 0.5)
                if d >= soft / 2:
                    continue
                cov = max(0.0, min(1.0, 0.5 - d / soft))
                r, g, b, a = fn(x + 0.5, y + 0.5)
                a *= cov
                if a <= 0:
                    continue
                i = (y * self.w + x) * 4
                da = px[i + 3]
                oa = a + da * (1 - a)
                for k, c in enumerate((r, g, b)):
                    px[i + k] = (c * a + px[i + k] * da * (1 - a)) / oa
                px[i + 3] = oa

    def save(self, path):
        write_png(path, self.w, self.h, self.px)


SHADOW = hexc("#0b1633", 0.35)
WHITE = hexc("#ffffff")
INK = hexc("#2a3358")


def button(path, w, h, top, bottom, lip):
    """A chunky rounded button: a soft drop shadow, a darker lip below, a gradient face and a
    glossy highlight along its top."""
    c = Canvas(w, h)
    pad, lip_h = 14, 16
    hw, hh = w / 2 - pad, (h - pad * 2 - lip_h) / 2
    r = min(hh, 64)
    cx, cy = w / 2, pad + hh
    c.paint(round_rect(cx, cy + lip_h + 4, hw, hh, r), SHADOW, soft=12)
    c.paint(round_rect(cx, cy + lip_h, hw, hh, r), hexc(lip))
    c.paint(round_rect(cx, cy, hw, hh, r), vertical(hexc(top), hexc(bottom), cy - hh, cy + hh))
    c.paint(round_rect(cx, cy - hh * 0.48, hw - r * 0.45, hh * 0.36, hh * 0.36),
            (1, 1, 1, 0.28))
    c.save(path)


def round_button(path, size, top, bottom, lip):
    c = Canvas(size, size)
    r = size / 2 - 16
    cx, cy = size / 2, size / 2 - 6
    c.paint(circle(cx, cy + 14, r), SHADOW, soft=10)
    c.paint(circle(cx, cy + 10, r), hexc(lip))
    c.paint(circle(cx, cy, r), vertical(hexc(top), hexc(bottom), cy - r, cy + r))
    c.paint(intersect(circle(cx, cy, r - 10), circle(cx, cy - r * 0.9, r * 0.75)), (1, 1, 1, 0.22))
    c.save(path)


def panel(path, w, h):
    """The settings card: white with a tinted header band and a soft shadow."""
    c = Canvas(w, h)
    pad, r = 24, 56
    cx, cy, hw, hh = w / 2, h / 2 - 6, w / 2 - pad, h / 2 - pad - 6
    c.paint(round_rect(cx, cy + 14, hw, hh, r), hexc("#0b1633", 0.4), soft=24)
    c.paint(round_rect(cx, cy, hw, hh, r), vertical(hexc("#ffffff"), hexc("#e9eefb"), 0, h))
    band = intersect(round_rect(cx, cy, hw, hh, r), lambda x, y: y - (pad + 150))
    c.paint(band, vertical(hexc("#5b8cff"), hexc("#3f6ae0"), pad, pad + 150))
    c.save(path)


def pill(path, w, h, colour):
    c = Canvas(w, h)
    c.paint(round_rect(w / 2, h / 2, w / 2 - 4, h / 2 - 4, h / 2 - 4), colour)
    c.save(path)


def solid_pill(path, w, h, top, bottom, rim):
    """An opaque pill with a darker rim: reads the same over any sky or tower behind it."""
    c = Canvas(w, h)
    c.paint(round_rect(w / 2, h / 2, w / 2 - 4, h / 2 - 4, h / 2 - 4), hexc(rim))
    c.paint(round_rect(w / 2, h / 2, w / 2 - 10, h / 2 - 10, h / 2 - 10),
            vertical(hexc(top), hexc(bottom), 10, h - 10))
    c.save(path)


def ribbon(path, w, h, top, bottom, fold):
    """A title ribbon with folded tails."""
    c = Canvas(w, h)
    body_h = h * 0.62
    y0 = (h - body_h) / 2 - 10
    tail = [(0, y0 + 40), (150, y0 + 40), (150, y0 + body_h + 40), (0, y0 + body_h + 40),
            (60, y0 + 40 + body_h / 2)]
    tail_r = [(w - x, y) for x, y in tail]
    for t in (tail, tail_r):
        c.paint(polygon(t), hexc(fold))
    c.paint(polygon([(110, y0 + body_h), (150, y0 + body_h + 40), (150, y0 + body_h)]),
            hexc("#000000", 0.35))
    c.paint(polygon([(w - 110, y0 + body_h), (w - 150, y0 + body_h + 40), (w - 150, y0 + body_h)]),
            hexc("#000000", 0.35))
    c.paint(round_rect(w / 2, y0 + body_h / 2 + 10, w / 2 - 110, body_h / 2, 18), SHADOW, soft=14)
    c.paint(round_rect(w / 2, y0 + body_h / 2, w / 2 - 110, body_h / 2, 18),
            vertical(hexc(top), hexc(bottom), y0, y0 + body_h))
    c.save(path)


# --- icons (white glyphs on transparent, 160 x 160 unless noted) -------------------------------

def icon(path, shape, colour=WHITE, size=160, shadow=True):
    c = Canvas(size, size)
    if shadow:
        c.paint(lambda x, y: shape(x, y - 5), hexc("#0b1633", 0.3), soft=4)
    c.paint(shape, colour)
    c.save(path)


def gear(cx=80, cy=80):
    teeth = []
    for k in range(8):
        a = math.radians(k * 45)
        teeth.append(segment(cx + math.cos(a) * 36, cy + math.sin(a) * 36,
                             cx + math.cos(a) * 54, cy + math.sin(a) * 54, 11))
    body = union(circle(cx, cy, 44), *teeth)
    return subtract(body, circle(cx, cy, 18))


def speaker(cx=80, cy=80):
    return polygon([(cx - 52, cy - 18), (cx - 28, cy - 18), (cx + 4, cy - 46), (cx + 4, cy + 46),
                    (cx - 28, cy + 18), (cx - 52, cy + 18)])


def speaker_on():
    return union(speaker(70), arc(78, 80, 30, 11, -50, 50), arc(78, 80, 54, 11, -50, 50))


def speaker_off():
    return union(speaker(64), segment(96, 58, 136, 102, 8), segment(136, 58, 96, 102, 8))


def star(cx=80, cy=84, r0=66, r1=28):
    pts = []
    for k in range(10):
        a = math.radians(-90 + k * 36)
        r = r0 if k % 2 == 0 else r1
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    base = polygon(pts)
    return lambda x, y: base(x, y) - 3  # slightly rounded points


def mail():
    body = round_rect(80, 82, 62, 44, 10)
    flap = union(segment(26, 48, 80, 92, 7), segment(134, 48, 80, 92, 7))
    return subtract(body, flap)


def reset():
    head = polygon([(122, 22), (142, 70), (94, 64)])
    return union(arc(80, 84, 48, 15, 100, 30), head)


def check():
    return union(segment(40, 84, 70, 114, 14), segment(70, 114, 124, 52, 14))


def cross():
    return union(segment(46, 46, 114, 114, 14), segment(114, 46, 46, 114, 14))


def pause():
    return union(round_rect(56, 80, 15, 50, 7), round_rect(104, 80, 15, 50, 7))


def play():
    tri = polygon([(54, 30), (130, 80), (54, 130)])
    return lambda x, y: tri(x, y) - 6  # rounded corners


def home():
    roof = polygon([(80, 22), (142, 78), (18, 78)])
    house = union(roof, round_rect(80, 100, 44, 38, 6))
    return subtract(house, round_rect(80, 116, 14, 24, 4))


def shop():
    """A shopping bag with two handles."""
    bag = polygon([(30, 58), (130, 58), (140, 140), (20, 140)])
    bag_round = lambda x, y: bag(x, y) - 4
    handles = union(arc(60, 58, 20, 9, 0, 180), arc(100, 58, 20, 9, 0, 180))
    return union(bag_round, handles)


def crown():
    pts = [(22, 124), (22, 56), (52, 86), (80, 36), (108, 86), (138, 56), (138, 124)]
    body = polygon(pts)
    return union(lambda x, y: body(x, y) - 3, circle(22, 52, 9), circle(80, 32, 10),
                 circle(138, 52, 9))


def party_hat():
    cone = polygon([(80, 20), (128, 136), (32, 136)])
    return union(lambda x, y: cone(x, y) - 3, circle(80, 20, 13))


def tile(path, w, h):
    """A shop tile: a white rounded card on a soft shadow, tinted at run time."""
    c = Canvas(w, h)
    c.paint(round_rect(w / 2, h / 2 + 6, w / 2 - 10, h / 2 - 12, 30), hexc("#0b1633", 0.25), soft=6)
    c.paint(round_rect(w / 2, h / 2, w / 2 - 10, h / 2 - 12, 30), WHITE)
    c.save(path)


def frame(path, w, h):
    """The selection mark around a shop tile."""
    c = Canvas(w, h)
    outer = round_rect(w / 2, h / 2, w / 2 - 4, h / 2 - 6, 34)
    inner = round_rect(w / 2, h / 2, w / 2 - 16, h / 2 - 18, 24)
    c.paint(subtract(outer, inner), WHITE)
    c.save(path)


def swatch(path, size=160):
    """A round colour sample with a highlight; white, so run-time tints show true."""
    c = Canvas(size, size)
    r = size / 2 - 8
    c.paint(circle(size / 2, size / 2 + 5, r), hexc("#0b1633", 0.3), soft=4)
    c.paint(circle(size / 2, size / 2, r), WHITE)
    c.paint(intersect(circle(size / 2, size / 2, r - 6),
                      circle(size / 2 - r * 0.45, size / 2 - r * 0.45, r * 0.42)), (1, 1, 1, 0.5))
    c.save(path)


def coin(path, size=128):
    c = Canvas(size, size)
    cx = cy = size / 2
    r = size / 2 - 8
    c.paint(circle(cx, cy + 6, r), hexc("#b86b00"))
    c.paint(circle(cx, cy, r), vertical(hexc("#ffe26b"), hexc("#ffb21e"), cy - r, cy + r))
    c.paint(ring(cx, cy, r * 0.72, 6), hexc("#e08a00", 0.8))
    c.paint(round_rect(cx, cy, 9, r * 0.42, 6), hexc("#e08a00", 0.9))
    c.paint(intersect(circle(cx, cy, r - 4), circle(cx - r * 0.5, cy - r * 0.5, r * 0.45)),
            (1, 1, 1, 0.35))
    c.save(path)


def hand(path, size=220):
    """A pointing hand for the tap-to-play hint: a fist with the index finger raised."""
    c = Canvas(size, size)
    skin_top, skin_bottom, outline = hexc("#ffe0c7"), hexc("#f7b98f"), hexc("#7a3e1d")
    finger = segment(92, 40, 92, 120, 19)
    fist = union(round_rect(112, 150, 52, 44, 30), segment(132, 112, 132, 140, 17),
                 segment(160, 118, 160, 146, 16), segment(62, 132, 80, 170, 17))
    shape = union(finger, fist)
    c.paint(lambda x, y: shape(x, y - 6), hexc("#0b1633", 0.3), soft=6)
    c.paint(lambda x, y: shape(x, y) - 6, outline)
    c.paint(shape, vertical(skin_top, skin_bottom, 20, 200))
    c.paint(round_rect(92, 46, 10, 12, 8), (1, 1, 1, 0.45))
    c.save(path)


def trophy(path, size=260):
    c = Canvas(size, size)
    gold = vertical(hexc("#ffe26b"), hexc("#f5a300"), 30, 230)
    bowl = intersect(circle(130, 50, 80), lambda x, y: 50 - y)
    cup = union(bowl, round_rect(130, 50, 84, 12, 6))
    handles = union(ring(60, 78, 26, 12), ring(200, 78, 26, 12))
    stem = union(round_rect(130, 170, 14, 30, 4), round_rect(130, 212, 56, 16, 8),
                 round_rect(130, 196, 36, 8, 3))
    shape = union(cup, handles, stem)
    c.paint(lambda x, y: shape(x, y - 8), hexc("#0b1633", 0.3), soft=8)
    c.paint(lambda x, y: shape(x, y) - 5, hexc("#b86b00"))
    c.paint(shape, gold)
    c.paint(star(130, 84, 30, 13), hexc("#ffffff", 0.85))
    c.save(path)


def broken_heart(path, size=260):
    c = Canvas(size, size)
    heart = union(circle(92, 100, 54), circle(168, 100, 54),
                  polygon([(44, 124), (216, 124), (130, 224)]))
    crack = union(segment(134, 44, 116, 100, 5), segment(116, 100, 146, 136, 5),
                  segment(146, 136, 122, 180, 5), segment(122, 180, 132, 230, 5))
    shape = subtract(heart, crack)
    c.paint(lambda x, y: shape(x, y - 8), hexc("#0b1633", 0.3), soft=8)
    c.paint(lambda x, y: shape(x, y) - 5, hexc("#8d1530"))
    c.paint(shape, vertical(hexc("#ff7a8a"), hexc("#e0304d"), 40, 230))
    c.save(path)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "content/ui"
    out.mkdir(parents=True, exist_ok=True)
    button(out / "button_green.png", 640, 200, "#5fe08a", "#22b357", "#178041")
    button(out / "button_orange.png", 640, 200, "#ffc94a", "#ff9500", "#c96a00")
    button(out / "button_red.png", 640, 200, "#ff7d8d", "#ef3f5a", "#b32440")
    button(out / "button_blue.png", 640, 170, "#7fb0ff", "#4a7cf0", "#2f55b8")
    round_button(out / "round_blue.png", 180, "#7fb0ff", "#4a7cf0", "#2f55b8")
    round_button(out / "round_white.png", 180, "#ffffff", "#dfe6f5", "#a9b5d1")
    panel(out / "panel.png", 900, 1140)
    pill(out / "pill_dark.png", 420, 110, hexc("#101a3a", 0.55))
    solid_pill(out / "pill_navy.png", 420, 110, "#25346e", "#17224f", "#0b1433")
    solid_pill(out / "pill_fill.png", 420, 60, "#ffffff", "#d9dde8", "#aab2c8")
    round_button(out / "round_level.png", 120, "#ffe27a", "#ffb627", "#c9770a")
    ribbon(out / "ribbon_gold.png", 960, 260, "#ffd24d", "#ffa514", "#d9770b")
    ribbon(out / "ribbon_red.png", 960, 260, "#ff7d8d", "#e33552", "#a81f38")
    icon(out / "icon_gear.png", gear())
    icon(out / "icon_sound_on.png", speaker_on())
    icon(out / "icon_sound_off.png", speaker_off())
    icon(out / "icon_star.png", star())
    icon(out / "icon_mail.png", mail())
    icon(out / "icon_reset.png", reset())
    icon(out / "icon_check.png", check())
    icon(out / "icon_cross.png", cross(), colour=INK, shadow=False)
    icon(out / "icon_pause.png", pause())
    icon(out / "icon_play.png", play())
    icon(out / "icon_home.png", home())
    icon(out / "icon_shop.png", shop())
    icon(out / "icon_crown.png", crown(), colour=hexc("#ffc928"))
    icon(out / "icon_party_hat.png", party_hat(), colour=hexc("#ff5fa2"))
    tile(out / "tile.png", 220, 260)
    frame(out / "tile_frame.png", 220, 260)
    swatch(out / "swatch.png")
    coin(out / "coin.png")
    hand(out / "hand.png")
    trophy(out / "trophy.png")
    broken_heart(out / "heart_broken.png")


if __name__ == "__main__":
    main()
