"""Where the editor places its controls, in window pixels, and how the moving parts
move: the pictures are drawn for exactly these positions. The positions, the meter's
geometry, the about screen's version box and the name field's colour come from the editor's
layout table (editor/EditorLayout.h) and the sizes from the bitmap table
(resources/ResourceTable.h), as mk_art_tables dumps them (tables.py), so the artwork follows
the code that places it."""

import tables


def _read():
    dump = tables.dump()
    scalars = dump["scalars"]
    aggregates = {name: tuple(values) for name, values in dump["aggregates"].items()}
    rows = [(c["tag"], c["table"], c["kind"], c["left"], c["top"], c["bitmap"]) for c in dump["controls"]]

    def scalar(name):
        if name not in scalars:
            raise SystemExit(f"artwork tables: no constant {name}")
        return scalars[name]

    def aggregate(name, size):
        value = aggregates.get(name)
        if value is None or len(value) != size:
            raise SystemExit(f"artwork tables: no constant {name} of {size} numbers")
        return value

    if not any(r[1] == "MainKind" for r in rows) or not any(r[1] == "BarKind" for r in rows):
        raise SystemExit("artwork tables: no control rows found")
    return scalar, aggregate, rows


_scalar, _aggregate, _rows = _read()
_bitmaps = {row.id: row for row in tables.rows()}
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
(QUALITY_ORIGIN,) = [(left, top) for left, top, _ in _main("toggle")]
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


# The Quality toggle: a small lever (the Process lever at QUALITY_SCALE) down for Normal (frame 0)
# and up for High (frame 1), its pivot in the middle of its picture.
QUALITY_SCALE = 0.55


def quality_lever_degrees(frame):
    return (180.0, 0.0)[frame]


def quality_pivot():
    qx, qy = QUALITY_ORIGIN
    return qx + 12, qy + 24
