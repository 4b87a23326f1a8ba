"""Reads the bitmap table out of resources/ResourceTable.h, so that the pictures, the
resource script and the embedded copies follow the same rows as the C++ code."""

import re
from collections import namedtuple

Bitmap = namedtuple("Bitmap", "id width height frames name")

_CONSTANT = re.compile(r"constexpr\s+int\s+(k\w+)\s*=\s*(\d+)\s*;")
_ROW = re.compile(r"\{\s*(k\w+|\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*\"(\w+)\"\s*\}")


def read_bitmap_table(header_path):
    with open(header_path, encoding="utf-8") as f:
        text = f.read()
    constants = {name: int(value) for name, value in _CONSTANT.findall(text)}
    start = text.index("kBitmapResources[]")
    rows = []
    for ident, width, height, frames, name in _ROW.findall(text[start:]):
        bitmap_id = int(ident) if ident.isdigit() else constants[ident]
        rows.append(Bitmap(bitmap_id, int(width), int(height), int(frames), name))
    if not rows:
        raise SystemExit(f"{header_path}: no bitmap rows found")
    ids = [r.id for r in rows]
    names = [r.name for r in rows]
    if len(set(ids)) != len(ids) or len(set(names)) != len(names):
        raise SystemExit(f"{header_path}: ids and names must be unique")
    for r in rows:
        if r.frames < 1 or r.height % r.frames:
            raise SystemExit(f"{header_path}: {r.name}: height {r.height} is not {r.frames} equal frames")
    return rows
