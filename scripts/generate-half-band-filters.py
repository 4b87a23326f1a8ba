#!/usr/bin/python3
"""Writes engine/HalfBandTables.h: the coefficients of the two polyphase half-band filters that
take the valve shaper to four times the sample rate and back in High quality.

Each filter is H(z) = (A0(z^2) + z^-1 A1(z^2)) / 2 with A0 and A1 cascades of first-order
allpass sections (c + z^-1) / (1 + c z^-1) at the lower rate: an elliptic half-band filter,
minimum phase in effect (no added latency, a few samples of group delay at low frequencies),
with a passband flat to far below 0.001 dB and an equiripple stopband. The coefficients come from
the closed form of the elliptic half-band design (the nome q of the transition band, theta
series), taken at double precision: the filter is what the rounded coefficients make of it, and
the figures below are computed from those.

  stage  rates          coefficients  transition (of the higher rate)  stopband
  1      1x <-> 2x      10            0.245 .. 0.255                    86.8 dB
  2      2x <-> 4x       2            0.130 .. 0.370                    60.3 dB

Why these (python3 scripts/generate-half-band-filters.py --figures prints the table that led to
them: stopband, transition edges and the strongest non-harmonic line of the shaper at its
ceiling, tones 1..15 kHz at 44.1 and 48 kHz):
- Four times, not two: at twice the rate the shaper's own harmonics fold back to about -70 dB on
  a 9 kHz tone at the ceiling, at four times to -85 dB at worst (13 to 15 kHz), which is the
  limit of the factor (larger filters do not lower it).
- Stage 1's stopband starts at 22.49 kHz at 44.1 kHz (24.48 kHz at 48 kHz): harmonics above
  half the rate but inside the transition band fold back through it, so it is narrow; ten
  coefficients give 87 dB there (eight: 69 dB).
- Stage 2 only has to keep the images of stage 1's band (0 .. 22.5 kHz) apart from the band:
  a wide transition, two coefficients (60 dB, below the fold-back of the factor itself).
- Even counts give the two branches the same number of sections, so both branches of both
  channels step in one register of four lanes.

Usage: python3 scripts/generate-half-band-filters.py [--figures]
"""

import math
import os
import subprocess
import sys

STAGES = [  # (name, coefficients, transition width as a fraction of the higher rate)
    ("kHalfBandStage1", 10, 0.01),
    ("kHalfBandStage2", 2, 0.24),
]


def nome(transition):
    """k and the nome q of the elliptic half-band with this transition width."""
    k = math.tan((1 - 2 * transition) * math.pi / 4) ** 2
    root = (1 - k * k) ** 0.25
    e = 0.5 * (1 - root) / (1 + root)
    e4 = e**4
    return k, e * (1 + e4 * (2 + e4 * (15 + 150 * e4)))


def coefficients(count, transition):
    k, q = nome(transition)
    order = 2 * count + 1
    result = []
    for index in range(1, count + 1):
        numerator, i, sign = 0.0, 0, 1
        while True:
            term = q ** (i * (i + 1)) * math.sin((2 * i + 1) * index * math.pi / order) * sign
            numerator += term
            sign, i = -sign, i + 1
            if abs(term) < 1e-100:
                break
        denominator, i, sign = 0.0, 1, -1
        while True:
            term = q ** (i * i) * math.cos(2 * i * index * math.pi / order) * sign
            denominator += term
            sign, i = -sign, i + 1
            if abs(term) < 1e-100:
                break
        w = numerator * q**0.25 / (denominator + 0.5)
        w2 = w * w
        x = math.sqrt((1 - w2 * k) * (1 - w2 / k)) / (1 + w2)
        result.append((1 - x) / (1 + x))
    return result


def response(coefs, frequencies):
    """H at frequencies (fractions of the higher rate)."""
    import numpy as np

    z = np.exp(2j * np.pi * np.asarray(frequencies))
    branches = [np.ones_like(z), np.ones_like(z)]
    for i, c in enumerate(coefs):
        branches[i % 2] = branches[i % 2] * (c + z**-2) / (1 + c * z**-2)
    return 0.5 * (branches[0] + z**-1 * branches[1])


def stopband_db(coefs, transition):
    import numpy as np

    f = np.linspace(0.25 + transition / 2, 0.5, 20001)
    return -20 * math.log10(np.abs(response(coefs, f)).max())


def shaper_lines(stage1, stage2, tones=range(1000, 15001, 1000)):
    """The strongest non-harmonic line of the shaper (ceiling 1, peak 1) through both stages,
    over tones of 1..15 kHz (bin-centred), at 44.1 and at 48 kHz: the worst (dB below the tone)."""
    import numpy as np
    from scipy import signal

    n = 32768

    def cascade(x, coefs):
        for c in coefs:
            x = signal.lfilter([c, 1.0], [1.0, c], x)
        return x

    def up(x, coefs):
        y = np.empty(2 * len(x))
        y[0::2] = cascade(x, coefs[0::2])
        y[1::2] = cascade(x, coefs[1::2])
        return y

    def down(y, coefs):
        odd = np.concatenate([[0.0], y[1::2][:-1]])
        return 0.5 * (cascade(y[0::2], coefs[0::2]) + cascade(odd, coefs[1::2]))

    def shape(y):
        return np.where(y >= 0, np.arctan(y), np.tanh(0.64 * y) / 0.64)

    worst = []
    for rate in (44100, 48000):
        line = -400.0
        for tone in tones:
            k = round(tone * n / rate)
            x = np.sin(2 * np.pi * k * np.arange(n + 4000) / n)
            y = down(down(shape(up(up(x, stage1), stage2)), stage2), stage1)[-n:]
            p = 20 * np.log10(np.abs(np.fft.rfft(y * np.blackman(n) ** 2)) + 1e-300)
            keep = np.ones(len(p), bool)
            for h in range(0, len(p) // k + 2):
                keep[max(0, h * k - 8) : h * k + 9] = False
            line = max(line, p[keep].max() - p[k])
        worst.append(line)
    return worst


def figures():
    print("stage 1 candidates (stage 2: 2 coefficients, 0.24), shaper at its ceiling, tones 1..15 kHz")
    print(" coefs  transition  stopband  stop edge 44.1/48 kHz   worst line 44.1 / 48 kHz   (tones 7.6, 11.3, 11.4 kHz)")
    stage2 = coefficients(2, 0.24)
    for count, transition in ((6, 0.03), (8, 0.02), (8, 0.01), (10, 0.01), (12, 0.01)):
        c = coefficients(count, transition)
        edge = 0.25 + transition / 2
        lines = shaper_lines(c, stage2)
        between = shaper_lines(c, stage2, (7600, 11300, 11400))
        print(
            f"  {count:4d}  {transition:9.3f}  {stopband_db(c, transition):6.1f} dB  "
            f"{edge * 88.2:6.2f} / {edge * 96:6.2f}       {lines[0]:6.1f} / {lines[1]:6.1f} dB"
            f"        {between[0]:6.1f} / {between[1]:6.1f} dB"
        )
    print("stage 2 candidates (stage 1 as chosen)")
    stage1 = coefficients(10, 0.01)
    for count in (2, 4):
        c = coefficients(count, 0.24)
        lines = shaper_lines(stage1, c)
        print(f"  {count:4d}  {0.24:9.3f}  {stopband_db(c, 0.24):6.1f} dB  {lines[0]:6.1f} / {lines[1]:6.1f} dB")


def write_table():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    path = os.path.join(root, "engine", "HalfBandTables.h")
    lines = [
        "// Generated by scripts/generate-half-band-filters.py: do not edit by hand. The allpass",
        "// coefficients of the polyphase half-band filters of the valve shaper's High quality; the",
        "// script says how they were chosen. Even entries belong to the first branch, odd to the second.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace halfBand {",
        "",
    ]
    for name, count, transition in STAGES:
        c = coefficients(count, transition)
        k = name[len("kHalfBand") :]
        lines.append(f"// {count} coefficients, transition {0.25 - transition / 2:.3f} .. {0.25 + transition / 2:.3f} of the higher rate,")
        lines.append(f"// stopband {stopband_db(c, transition):.1f} dB.")
        lines.append(f"constexpr int32_t k{k}Coefficients = {count};")
        values = ", ".join(f"{v.hex()} /* {v!r} */" for v in c)
        lines.append(f"constexpr double {name}[k{k}Coefficients] = {{{values}}};")
        lines.append("")
    lines.append("}  // namespace halfBand")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    subprocess.run(["clang-format", "-i", path], check=True)


if __name__ == "__main__":
    if "--figures" in sys.argv[1:]:
        figures()
    else:
        write_table()
