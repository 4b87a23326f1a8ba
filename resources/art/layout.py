"""Where the editor places its controls, in window pixels, and how the moving parts
move: the pictures are drawn for exactly these positions. The positions, the meter's
geometry, the about screen's version box and the name field's colour are read from the
editor's layout table (editor/EditorLayout.h) and the sizes from the bitmap table
(resources/ResourceTable.h), so the artwork follows the code that places it."""

import os
import re

from headertable import read_bitmap_table

_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LAYOUT_HEADER = os.path.normpath(os.path.join(_SOURCE, "editor", "EditorLayout.h"))
TABLE_HEADER = os.path.normpath(os.path.join(_SOURCE, "resources", "ResourceTable.h"))

_NUMBER = r"-?\d+(?:\.\d+)?f?"
_SCALAR = re.compile(r"constexpr\s+(?:int|float|double)\s+(k\w+)\s*=\s*(" + _NUMBER + r")\s*;")
_AGGREGATE = re.compile(r"constexpr\s+(?:Size|Box|Rgb)\s+(k\w+)\s*\{([^}]*)\}\s*;")
# The first five fields of a control row: tag, kind, left, top (or topUp), bitmap id.
_ROW = re.compile(r"\{\s*(k\w+)\s*,\s*(MainKind|BarKind)::(\w+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(k\w+|0)\b")
_ID = re.compile(r"constexpr\s+int\s+(kBitmap\w+)\s*=\s*(\d+)\s*;")


def _number(text):
    text = text.strip().rstrip("f")
    return float(text) if "." in text else int(text)


def _read():
    with open(LAYOUT_HEADER, encoding="utf-8") as f:
        text = f.read()
    with open(TABLE_HEADER, encoding="utf-8") as f:
        ids = {name: int(value) for name, value in _ID.findall(f.read())}
    scalars = {name: _number(value) for name, value in _SCALAR.findall(text)}
    aggregates = {name: tuple(_number(v) for v in body.split(",")) for name, body in _AGGREGATE.findall(text)}
    rows = [(tag, table, kind, int(a), int(b), ids.get(bitmap, 0)) for tag, table, kind, a, b, bitmap in
            _ROW.findall(text)]

    def scalar(name):
        if name not in scalars:
            raise SystemExit(f"{LAYOUT_HEADER}: no constant {name}")
        return scalars[name]

    def aggregate(name, size):
        value = aggregates.get(name)
        if value is None or len(value) != size:
            raise SystemExit(f"{LAYOUT_HEADER}: no constant {name} of {size} numbers")
        return value

    if not any(r[1] == "MainKind" for r in rows) or not any(r[1] == "BarKind" for r in rows):
        raise SystemExit(f"{LAYOUT_HEADER}: no control rows found")
    return scalar, aggregate, rows


_scalar, _aggregate, _rows = _read()
_bitmaps = {row.id: row for row in read_bitmap_table(TABLE_HEADER)}
WINDOW_HEIGHT = next(row.height for row in _bitmaps.values() if row.name == "background")


def _main(kind):
    return [(left, top, _bitmaps[bitmap].name) for _, table, k, left, top, bitmap in _rows
            if table == "MainKind" and k == kind]


def _bar(kind):
    return [(left, WINDOW_HEIGHT - top_up, bitmap) for _, table, k, left, top_up, bitmap in _rows
            if table == "BarKind" and k == kind]


def _bar_box(kind, size_name):
    (left, top, _), = _bar(kind)
    width, height = _aggregate(size_name, 2)
    return (left, top, left + width, top + height)


# Where the controls sit in the window (left, top); sizes come from the bitmap table.
KNOB_ORIGIN = {name: (left, top) for left, top, name in _main("knob")}
(SWITCH_ORIGIN,) = [(left, top) for left, top, _ in _main("processSwitch")]
(METER_FACE_ORIGIN,) = [(left, top) for left, top, _ in _main("meter")]
METER_COVER_ORIGIN = (_scalar("kMeterCoverX"), _scalar("kMeterCoverY"))
NEEDLE_PIVOT = (_scalar("kNeedlePivotX"), _scalar("kNeedlePivotY"))
NEEDLE_INNER_RADIUS = float(_scalar("kNeedleInnerRadius"))
NEEDLE_OUTER_RADIUS = float(_scalar("kNeedleOuterRadius"))
BUTTON_ORIGIN = {_bitmaps[bitmap].name: (left, top) for kind in ("fileButton", "memoryButton")
                 for left, top, bitmap in _bar(kind)}
((ROCKER_ORIGIN, _),) = [((left, top), bitmap) for left, top, bitmap in _bar("rocker")]
NAME_FIELD = _bar_box("nameField", "kNameFieldSize")
PROGRAM_MENU = _bar_box("programMenu", "kProgramMenuSize")
ABOUT_VERSION_RECT = _aggregate("kAboutVersionBox", 4)
BAR_TOP = WINDOW_HEIGHT - _scalar("kPresetBarHeight")
NAME_FIELD_COLOUR = tuple(c / 255 for c in _aggregate("kNameFieldColour", 3))

# Knob scales: pointer angle in degrees clockwise from straight up for values 0 and 1.
SWEEP_START, SWEEP_END = -135.0, 135.0


def pointer_angle(value):
    return SWEEP_START + (SWEEP_END - SWEEP_START) * value


SWITCH_LEVER_TILT = 55.0
SWITCH_LEVER_LENGTH = 20.0


def switch_lever_degrees(frame):
    """Frame 0 leans to Valve (left), 1 stands up at Clear, 2 leans to Off (right)."""
    return (-SWITCH_LEVER_TILT, 0.0, SWITCH_LEVER_TILT)[frame]


def switch_pivot():
    sx, sy = SWITCH_ORIGIN
    return sx + 53, sy + 43
