#!/usr/bin/env python3
"""Writes the game's interface and effect sounds to content/audio/ as 16-bit mono PCM WAV.

The sounds are synthesised (no recordings), so they are reproducible: run
    tools/gen_sounds.py [output-folder]
and commit the files. A fixed seed keeps the noise-based sounds identical run to run.
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def envelope(t, attack, decay):
    """Fast linear attack, exponential decay."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def click(freq, length=0.045):
    out = []
    for i in range(int(RATE * length)):
        t = i / RATE
        s = math.sin(2 * math.pi * freq * t) * 0.6 + math.sin(2 * math.pi * freq * 2.01 * t) * 0.25
        out.append(s * envelope(t, 0.001, 0.010))
    return out


def boing(start, end, length=0.38):
    out, phase = [], 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        f = end + (start - end) * math.exp(-t * 9.0)
        f *= 1.0 + 0.03 * math.sin(2 * math.pi * 18 * t)  # the spring's wobble
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * envelope(t, 0.004, 0.12))
    return out


def pop(length=0.09):
    out, phase = [], 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        f = 900.0 * math.exp(-t * 30.0) + 180.0
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * envelope(t, 0.002, 0.025))
    return out


def whoosh(length=0.34, seed=7):
    """Air rushing past: noise through a resonant band-pass that sweeps up and back down."""
    rnd = random.Random(seed)
    out, low, band = [], 0.0, 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        x = t / length
        centre = 250.0 + 900.0 * math.sin(math.pi * x) ** 1.5
        f = 2 * math.sin(math.pi * centre / RATE)
        q = 0.35  # low damping: a breathy, pitched rush rather than hiss
        noise = rnd.uniform(-1, 1)
        high = noise - low - q * band
        band += f * high
        low += f * band
        out.append(band * math.sin(math.pi * x) ** 2)
    return out


def bell(freq, t, decay, partials=((1.0, 1.0), (2.0, 0.35), (3.01, 0.12))):
    """A struck tone: a few partials, the higher ones dying sooner."""
    s = 0.0
    for k, (ratio, gain) in enumerate(partials):
        s += gain * math.sin(2 * math.pi * freq * ratio * t) * math.exp(-t / (decay / (1 + k)))
    return s


def land(base=392.0, length=0.36):
    """The bounce on a trampoline: a soft low thump and a round mallet note that bends up into
    pitch as the net springs back. The game raises its pitch along a scale with the combo."""
    out, phase = [], 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        bend = 1.0 - 0.22 * math.exp(-t * 45.0)
        phase += 2 * math.pi * base * bend / RATE
        tone = math.sin(phase) + 0.28 * math.sin(2 * phase) * math.exp(-t * 18.0)
        thump = math.sin(2 * math.pi * 95.0 * t) * math.exp(-t * 32.0)
        out.append(tone * envelope(t, 0.003, 0.11) * 0.8 + thump * 0.55)
    return out


def stun(length=0.55, seed=3):
    """A cartoon bonk: a hard knock, then a wobbling tone that sags down."""
    rnd = random.Random(seed)
    out, phase, low = [], 0.0, 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        knock = rnd.uniform(-1, 1) * math.exp(-t * 60.0)
        low += 0.25 * (knock - low)
        f = 330.0 * math.exp(-t * 2.2) * (1.0 + 0.06 * math.sin(2 * math.pi * 11 * t))
        phase += 2 * math.pi * f / RATE
        tone = (math.sin(phase) + 0.3 * math.sin(3 * phase)) * envelope(t, 0.01, 0.2)
        out.append(low * 1.6 + 0.55 * tone + 0.5 * math.sin(2 * math.pi * 70 * t) * math.exp(-t * 25))
    return out


def chime(notes, length):
    """Notes struck one after another, each ringing on under the next."""
    out = [0.0] * int(RATE * length)
    for start, freq, gain, decay in notes:
        first = int(RATE * start)
        for i in range(first, len(out)):
            t = (i - first) / RATE
            out[i] += gain * bell(freq, t, decay) * min(1.0, t / 0.004)
    fade = int(RATE * 0.05)
    for k in range(fade):
        out[-1 - k] *= k / fade
    return out


def coin():
    """The pick-up chime: a quick step up a fourth."""
    return chime([(0.0, 987.77, 0.7, 0.06), (0.07, 1318.5, 1.0, 0.16)], 0.34)


def win():
    """A bright rising fanfare that lands on a ringing major chord."""
    c5, e5, g5, c6, e6, g6 = 523.25, 659.25, 783.99, 1046.5, 1318.5, 1567.98
    return chime([(0.00, c5, 0.7, 0.18), (0.10, e5, 0.7, 0.18), (0.20, g5, 0.7, 0.18),
                  (0.30, c6, 0.9, 0.5), (0.30, e5, 0.45, 0.6), (0.30, g5, 0.45, 0.6),
                  (0.42, e6, 0.35, 0.45), (0.52, g6, 0.3, 0.4)], 1.25)


def lose():
    """A gentle two-note sigh downwards with a soft vibrato; sorry, not harsh."""
    out = []
    for freq, length in ((392.0, 0.3), (311.13, 0.55)):
        phase = 0.0
        for i in range(int(RATE * length)):
            t = i / RATE
            f = freq * (1.0 + 0.012 * math.sin(2 * math.pi * 5.5 * t)) * (1.0 - 0.04 * t)
            phase += 2 * math.pi * f / RATE
            s = math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.1 * math.sin(3 * phase)
            out.append(s * min(1.0, t / 0.02) * math.exp(-t / (length * 0.7)))
    return out


SOUNDS = {
    "click.wav": click(1400.0),
    "click_soft.wav": click(950.0, 0.05),
    "pop.wav": pop(),
    "boing.wav": boing(520.0, 220.0),
    "land.wav": land(),
    "whoosh.wav": whoosh(),
    "stun.wav": stun(),
    "coin.wav": coin(),
    "win.wav": win(),
    "lose.wav": lose(),
}


def write(path, samples, peak=0.8):
    top = max(1e-9, max(abs(s) for s in samples))
    frames = b"".join(struct.pack("<h", int(round(s / top * peak * 32767))) for s in samples)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    root = Path(__file__).resolve().parent.parent
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "content" / "audio"
    out.mkdir(parents=True, exist_ok=True)
    for name, samples in SOUNDS.items():
        write(out / name, samples)
        print(f"{out / name}: {len(samples) / RATE:.3f} s")


if __name__ == "__main__":
    main()
