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


def whoosh(length=0.32, seed=7):
    rnd = random.Random(seed)
    out, low = [], 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        cut = 0.05 + 0.25 * math.sin(math.pi * t / length)  # sweep the low-pass open and shut
        low += cut * (rnd.uniform(-1, 1) - low)
        out.append(low * 2.2 * math.sin(math.pi * t / length))
    return out


def arpeggio(freqs, note=0.11):
    out = []
    for k, f in enumerate(freqs):
        for i in range(int(RATE * note * (2.5 if k == len(freqs) - 1 else 1))):
            t = i / RATE
            s = math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * f * 3 * t)
            out.append(s * 0.5 * envelope(t, 0.003, 0.09 if k < len(freqs) - 1 else 0.25))
    return out


SOUNDS = {
    "click.wav": click(1400.0),
    "click_soft.wav": click(950.0, 0.05),
    "pop.wav": pop(),
    "boing.wav": boing(520.0, 220.0),
    "whoosh.wav": whoosh(),
    "win.wav": arpeggio([523.25, 659.25, 783.99, 1046.5]),
    "lose.wav": arpeggio([392.0, 329.63, 261.63, 196.0], 0.14),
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
