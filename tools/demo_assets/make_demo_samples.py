#!/usr/bin/env python3
"""Draws the demo's sound effects and writes them as 16-bit mono WAV files at
the OKI's rate (1 MHz / 132, 7,576 Hz), for oki-encode to turn into the
sample ROM. Phrase n of the ROM is the n-th file of PHRASES.

  laser.wav  phrase 1, the shot: a tone falling from 1,200 to 200 Hz, 0.15 s
  hit.wav    phrase 2, an enemy hit: low-passed noise whose band falls as it
             dies away over a thump, 0.6 s
  coin.wav   phrase 3, a coin: a chime on B5, then on E6, 0.45 s

Everything is computed (the noise from a fixed seed), so every build makes
the same files. 4-bit ADPCM follows a signal only as fast as its largest
step: the tones stay at or below 1.3 kHz (the loudest, the chime's E6, at
a peak the step still follows), the noise is low-passed, and every sound
rises over 1-2 ms instead of starting at full level. oki-encode -v gives
each phrase's signal-to-noise ratio: 20 to 23 dB.

Usage: make_demo_samples.py OUT_DIR
"""
import math
import os
import struct
import sys

RATE = 7576
PHRASES = ("laser.wav", "hit.wav", "coin.wav")


def rise(i, samples):
    """A linear rise over the first samples, then 1."""
    return min(1.0, (i + 1) / samples)


def laser():
    length = int(0.15 * RATE)
    out, phase = [], 0.0
    for i in range(length):
        t = i / RATE
        frequency = 1200.0 * (200.0 / 1200.0) ** (t / 0.15)
        phase += 2 * math.pi * frequency / RATE
        tone = math.sin(phase) + 0.15 * math.sin(2 * phase)
        out.append(tone * math.exp(-t / 0.07) * rise(i, 12))
    return out


def hit():
    length = int(0.6 * RATE)
    seed, low1, low2 = 0x2545F491, 0.0, 0.0
    out = []
    for i in range(length):
        t = i / RATE
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = seed / float(0x40000000) - 1.0
        # Two one-pole low-passes whose corner falls from 1.6 kHz to 250 Hz.
        corner = 250.0 + 1350.0 * math.exp(-t / 0.12)
        k = 1.0 - math.exp(-2 * math.pi * corner / RATE)
        low1 += k * (noise - low1)
        low2 += k * (low1 - low2)
        thump = math.sin(2 * math.pi * (70.0 * t - 25.0 * t * t)) * math.exp(-t / 0.06)
        out.append((2.2 * low2 * math.exp(-t / 0.16) + 0.8 * thump) * rise(i, 8))
    return out


def coin():
    length = int(0.45 * RATE)
    switch = int(0.07 * RATE)
    out = []
    for i in range(length):
        if i < switch:
            t, frequency, decay = i / RATE, 987.77, 0.05
        else:
            t, frequency, decay = (i - switch) / RATE, 1318.51, 0.11
        phase = 2 * math.pi * frequency * t
        out.append(math.sin(phase) * math.exp(-t / decay) * rise(i if i < switch else i - switch, 8))
    return out


def write_wav(path, samples, peak):
    scale = peak / max(abs(v) for v in samples)
    data = b"".join(struct.pack("<h", int(round(v * scale))) for v in samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(data))
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(header + data)
    os.replace(temporary, path)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, samples, peak in (("laser.wav", laser(), 26000), ("hit.wav", hit(), 30000),
                                ("coin.wav", coin(), 22000)):
        write_wav(os.path.join(argv[1], name), samples, peak)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
