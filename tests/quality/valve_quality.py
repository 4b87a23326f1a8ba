#!/usr/bin/python3
"""The valve's two qualities measured from outside, on the plug-in a host loads: rendered with mkhost
(bin-centred tones, 32768-point spectra with a squared Blackman window taken 1.5 s in).

  valve_quality.py lines MKHOST PLUGIN      tones of 1..15 kHz at -12 and 0 dBFS, Compression 9 and
                                            the factory program "Hats Smasher", at 44.1 and 48 kHz
                                            (and 88.2 / 96 kHz): the strongest line that is not a
                                            harmonic of the tone, in Normal, High and Clear
  valve_quality.py passband MKHOST PLUGIN   a -40 dBFS sweep: High's magnitude against Normal's
  valve_quality.py normal MKHOST PLUGIN     Normal renders against those made before Quality existed
                                            (record-normal prints them for a deliberate change)
  valve_quality.py spectrum MKHOST PLUGIN OUT.dat   the spectra of a 9 kHz tone in both qualities
                                            (for the manual's picture)
Each test mode prints its table and exits with status 1 when a line misses its limit.
"""

import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

N = 32768
START_SECONDS = 1.5
# A line is no harmonic when it is more than this many bins from every harmonic (the window's main
# lobe is 6 bins wide on each side).
HARMONIC_HALF_WIDTH = 8
LIMIT_DB = -80.0
SETTINGS = {
    "Compression 9": ["--param", "5=0.9"],
    "Hats Smasher": ["--param", "0=1", "--param", "2=1", "--param", "4=0", "--param", "5=0.775", "--param", "6=0.425"],
}
QUALITIES = {"Normal": ["--param", "1=0"], "High": ["--param", "1=1"], "Clear": ["--param", "0=0.5"]}


def write_wav(path, rate, samples):
    """Stereo 32-bit float WAV, both channels the same."""
    data = np.repeat(samples.astype("<f4"), 2).tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32)
    with open(path, "wb") as f:
        f.write(header + b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    """The channels of a float WAV (32 or 64 bit), as arrays."""
    with open(path, "rb") as f:
        raw = f.read()
    pos, channels, bits = 12, 2, 32
    while pos + 8 <= len(raw):
        kind, size = raw[pos : pos + 4], struct.unpack("<I", raw[pos + 4 : pos + 8])[0]
        body = raw[pos + 8 : pos + 8 + size]
        if kind == b"fmt ":
            channels, bits = struct.unpack("<H", body[2:4])[0], struct.unpack("<H", body[14:16])[0]
        elif kind == b"data":
            x = np.frombuffer(body, dtype="<f4" if bits == 32 else "<f8")
            return x.reshape(-1, channels).T.astype(np.float64)
        pos += 8 + size + (size & 1)
    raise RuntimeError(path + ": no data")


def render(mkhost, plugin, rate, samples, options, work):
    source, result = os.path.join(work, "in.wav"), os.path.join(work, "out.wav")
    write_wav(source, rate, samples)
    subprocess.run([mkhost, "render", plugin, source, result, "--sample-rate", str(rate)] + options, check=True,
                   stdout=subprocess.DEVNULL)
    return read_wav(result)


def tone(rate, frequency, level_db, seconds=2.5):
    """A bin-centred sine and its bin."""
    k = round(frequency * N / rate)
    t = np.arange(int(seconds * rate))
    return 10 ** (level_db / 20) * np.sin(2 * np.pi * k * t / N), k


def spectrum_db(x, rate):
    start = int(START_SECONDS * rate)
    s = np.abs(np.fft.rfft(x[start : start + N] * np.blackman(N) ** 2))
    return 20 * np.log10(s + 1e-300)


def worst_line(x, k, rate):
    """The strongest non-harmonic line against the tone (dB) and its frequency."""
    p = spectrum_db(x, rate)
    keep = np.ones(len(p), bool)
    for h in range(0, len(p) // k + 2):
        keep[max(0, h * k - HARMONIC_HALF_WIDTH) : h * k + HARMONIC_HALF_WIDTH + 1] = False
    masked = np.where(keep, p, -1e9)
    i = int(np.argmax(masked))
    return masked[i] - p[k], i * rate / N


def lines(mkhost, plugin):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for setting, setting_options in SETTINGS.items():
            for rate in (44100, 48000, 88200, 96000):
                tones = range(1000, 15001, 1000) if rate in (44100, 48000) else (1000, 5000, 9000, 15000)
                print(f"{setting} at {rate} Hz: strongest non-harmonic line (dB below the tone) -12 / 0 dBFS")
                print("   tone      Normal            High              Clear")
                for frequency in tones:
                    row = f"  {frequency / 1000:4.0f} kHz"
                    for level in (-12, 0):
                        x, k = tone(rate, frequency, level)
                        found = {}
                        for quality, quality_options in QUALITIES.items():
                            out = render(mkhost, plugin, rate, x, setting_options + quality_options, work)
                            found[quality] = max(worst_line(channel, k, rate)[0] for channel in out)
                        row += f"  {found['Normal']:6.1f} {found['High']:6.1f} {found['Clear']:6.1f} |"
                        # The compressor's own lines (its gain follows the tone's power, as in
                        # Clear) are not the shaper's: High has to reach -80 dB or Clear's floor.
                        limit = max(LIMIT_DB, found["Clear"] + 1.0)
                        if found["High"] > limit:
                            failures.append(f"{setting}, {rate} Hz, {frequency} Hz at {level} dBFS: "
                                            f"{found['High']:.1f} dB (limit {limit:.1f})")
                    print(row)
    for f in failures:
        print("FAILED:", f)
    return not failures


def passband(mkhost, plugin):
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for rate, top in ((44100, 18000), (48000, 20000)):
            seconds = 4.0
            t = np.arange(int(seconds * rate)) / rate
            # a linear sweep from 20 Hz to half the rate over the whole signal, at -40 dBFS
            f0, f1 = 20.0, rate / 2
            sweep = 0.01 * np.sin(2 * np.pi * (f0 * t + (f1 - f0) * t * t / (2 * seconds)))
            out = {}
            for quality in ("Normal", "High"):
                y = render(mkhost, plugin, rate, sweep, QUALITIES[quality], work)[0]
                out[quality] = np.abs(np.fft.rfft(y))
            freqs = np.fft.rfftfreq(len(sweep), 1 / rate)
            worst, at = 0.0, 0.0
            print(f"{rate} Hz, -40 dBFS sweep: High against Normal (dB, 500 Hz bands)")
            edges = np.arange(0, top + 1, 500)
            row = ""
            for lo, hi in zip(edges[:-1], edges[1:]):
                band = (freqs >= max(lo, 40)) & (freqs < hi)
                d = 10 * np.log10(np.sum(out["High"][band] ** 2) / np.sum(out["Normal"][band] ** 2))
                row += f" {hi / 1000:g}k:{d:+.3f}"
                if abs(d) > abs(worst):
                    worst, at = d, hi
            print(row)
            print(f"  largest difference up to {top} Hz: {worst:+.5f} dB (band ending at {at:.0f} Hz)")
            ok = ok and abs(worst) <= 0.1
    return ok


# Normal renders as the plug-in made them before it had a Quality parameter: the SHA-256 of the
# 64-bit samples of the host's generated signal (2 s), per case. A change here is a change of
# every stored project's sound.
NORMAL_CASES = [
    ("start-up, 44.1 kHz, 32-bit", ["--sample-rate", "44100"]),
    ("start-up, 48 kHz, 64-bit", ["--sample-rate", "48000", "--double"]),
    ("Compression 9, 44.1 kHz, 32-bit", ["--sample-rate", "44100", "--param", "5=0.9"]),
    ("Hats Smasher, 48 kHz, 32-bit, blocks of 64", ["--sample-rate", "48000", "--block", "64"] + SETTINGS["Hats Smasher"]),
    ("heavy curve 6, 96 kHz, 64-bit", ["--sample-rate", "96000", "--double", "--param", "2=1", "--param", "5=0.8"]),
]
NORMAL_HASHES = {
    "start-up, 44.1 kHz, 32-bit": "44ab00673f8360b952104116908f2cc405b51e7f13271a40642d9e43bf08d75f",
    "start-up, 48 kHz, 64-bit": "e6c16dcc567ef809154a606da0455093b1c9d58b77451ae405fd1266336f80e7",
    "Compression 9, 44.1 kHz, 32-bit": "55e48787bf80914a3dde230bbc7df6dea1384ef0ac3be1d52a63e8059d5cea22",
    "Hats Smasher, 48 kHz, 32-bit, blocks of 64": "0114a2a7c33aebb020e4668a5a6aa87fa7f6965c07edcf7c50bc039778799170",
    "heavy curve 6, 96 kHz, 64-bit": "8f0ba74c149616d376dcddd84d074cc3a27658ce17e7f7f25f3eca66eb1ff80a",
}


def normal_hashes(mkhost, plugin):
    import hashlib

    result = {}
    with tempfile.TemporaryDirectory() as work:
        signal = os.path.join(work, "signal.wav")
        subprocess.run([mkhost, "generate", signal, "--seconds", "2"], check=True, stdout=subprocess.DEVNULL)
        for name, options in NORMAL_CASES:
            out = os.path.join(work, "out.wav")
            subprocess.run([mkhost, "render", plugin, signal, out, "--out-format", "f64"] + options, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            result[name] = hashlib.sha256(read_wav(out).tobytes()).hexdigest()
    return result


def normal(mkhost, plugin):
    ok = True
    for name, digest in normal_hashes(mkhost, plugin).items():
        same = NORMAL_HASHES.get(name) == digest
        print(f"  {'same' if same else 'CHANGED'}: {name} ({digest[:16]})")
        ok = ok and same
    return ok


def spectrum(mkhost, plugin, target):
    rate = 44100
    with tempfile.TemporaryDirectory() as work:
        x, k = tone(rate, 9000, 0)
        columns = []
        for quality in ("Normal", "High"):
            out = render(mkhost, plugin, rate, x, SETTINGS["Compression 9"] + QUALITIES[quality], work)[0]
            p = spectrum_db(out, rate)
            columns.append(p - p[k])
    freqs = np.arange(len(columns[0])) * rate / N
    with open(target, "w") as f:
        f.write("# frequency (Hz), Normal, High (dB against the 9 kHz tone)\n")
        for i in range(0, len(freqs), 2):
            f.write(f"{freqs[i]:.1f} {max(columns[0][i], -160):.2f} {max(columns[1][i], -160):.2f}\n")
    return True


if __name__ == "__main__":
    mode, mkhost, plugin = sys.argv[1:4]
    if mode == "lines":
        sys.exit(0 if lines(mkhost, plugin) else 1)
    if mode == "passband":
        sys.exit(0 if passband(mkhost, plugin) else 1)
    if mode == "normal":
        sys.exit(0 if normal(mkhost, plugin) else 1)
    if mode == "record-normal":
        for name, digest in normal_hashes(mkhost, plugin).items():
            print(f'    "{name}": "{digest}",')
        sys.exit(0)
    if mode == "spectrum":
        sys.exit(0 if spectrum(mkhost, plugin, sys.argv[4]) else 1)
    sys.exit(2)
