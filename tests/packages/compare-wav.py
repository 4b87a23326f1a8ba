"""compare-wav.py A.wav B.wav TOLERANCE: exit 0 when both hold the same number of 32-bit float
samples that differ by at most TOLERANCE, and A is not silent."""
import struct
import sys


def float_samples(path):
    try:
        data = open(path, "rb").read()
    except OSError as error:
        sys.exit(f"{path}: {error.strerror}")
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if chunk == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", data, pos + 8)
        elif chunk == b"data":
            if not fmt or fmt[5] != 32:
                sys.exit(f"{path}: not 32-bit samples")
            return struct.unpack_from(f"<{size // 4}f", data, pos + 8)
        pos += 8 + size + (size & 1)
    sys.exit(f"{path}: no data chunk")


a, b, tolerance = float_samples(sys.argv[1]), float_samples(sys.argv[2]), float(sys.argv[3])
if len(a) != len(b):
    sys.exit(f"{len(a)} samples against {len(b)}")
worst = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
loudest = max((abs(x) for x in a), default=0.0)
print(f"{len(a)} samples, largest difference {worst:.3g}, peak {loudest:.3g}")
sys.exit(0 if worst <= tolerance and loudest > 1e-3 else 1)
