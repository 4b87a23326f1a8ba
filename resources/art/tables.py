"""The tables the artwork is drawn from, as mk_art_tables (ArtTables.cpp) writes them from the
C++ tables themselves (resources/ResourceTable.h, editor/EditorLayout.h, gui/Zoom.h): the
bitmap rows, the editor's control rows, its layout constants and the zoom levels. load() reads the dump once, before the
drawing modules are imported; they read it through rows() and dump()."""

import json
from collections import namedtuple

Bitmap = namedtuple("Bitmap", "id width height frames name")

_dump = None
_path = None


def load(path):
    global _dump, _path
    with open(path, encoding="utf-8") as f:
        _dump = json.load(f)
    _path = path
    rows()  # checked now, before anything is drawn


def dump():
    if _dump is None:
        raise SystemExit("the artwork tables are not loaded (make_artwork.py --tables DUMP.json)")
    return _dump


def zoom_levels():
    """The toolkit's zoom levels in percent (gui/Zoom.h), rising from 100."""
    levels = dump().get("zoomLevels", [])
    if not levels or levels[0] != 100 or sorted(set(levels)) != levels:
        raise SystemExit(f"{_path}: the zoom levels must rise from 100")
    return levels


def rows():
    bitmaps = [Bitmap(b["id"], b["width"], b["height"], b["frames"], b["name"]) for b in dump()["bitmaps"]]
    if not bitmaps:
        raise SystemExit(f"{_path}: no bitmap rows")
    ids = [r.id for r in bitmaps]
    names = [r.name for r in bitmaps]
    if len(set(ids)) != len(ids) or len(set(names)) != len(names):
        raise SystemExit(f"{_path}: ids and names must be unique")
    for r in bitmaps:
        if r.frames < 1 or r.height % r.frames:
            raise SystemExit(f"{_path}: {r.name}: height {r.height} is not {r.frames} equal frames")
    return bitmaps
