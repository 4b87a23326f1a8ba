#!/usr/bin/python3
"""Draws every bitmap of the resource table and writes, into one output directory:
  <name>.bmp            one 24-bit bitmap per table row,
  bitmaps.rc            the Windows resource script (id BITMAP "file"),
  EmbeddedBitmaps.cpp   the same file bytes as C++ arrays for the native build,
  ArtworkPlacement.h    the window position each picture was drawn for (for the tests),
  ZoomedBitmaps.cpp     every picture at each zoom level above 100 % (see zoomed.py).
With --preview DIR it also writes, for review, panel.png and panel-2.png (the assembled
window in two states), about.png (with the version text) and sheet.png (every resource
with its frames side by side).

The tables come from mk_art_tables (ArtTables.cpp), which dumps the C++ tables as JSON.

Usage: make_artwork.py --tables DUMP.json --out DIR [--preview DIR --version X.Y.Z]"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of build output
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tables  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tables", required=True, help="the JSON that mk_art_tables wrote")
    parser.add_argument("--out", required=True)
    parser.add_argument("--preview")
    parser.add_argument("--version", default="", help="the version text of the about preview")
    args = parser.parse_args()

    tables.load(args.tables)
    # The drawing modules read the tables when they are imported.
    from bmpfile import bmp_bytes
    from compose import render_all
    from outputs import embedded_source, placement_header, resource_script, write_if_changed
    from preview import write_previews
    from zoomed import packed_picture, zoomed_source

    rows = tables.rows()
    pictures = render_all(rows)
    os.makedirs(args.out, exist_ok=True)
    files = {row.name: bmp_bytes(pictures[row.name]) for row in rows}
    for row in rows:
        write_if_changed(os.path.join(args.out, row.name + ".bmp"), files[row.name])
    write_if_changed(os.path.join(args.out, "bitmaps.rc"), resource_script(rows, args.out))
    write_if_changed(os.path.join(args.out, "EmbeddedBitmaps.cpp"), embedded_source(rows, files))
    write_if_changed(os.path.join(args.out, "ArtworkPlacement.h"), placement_header(rows))
    packed = {}
    for level in tables.zoom_levels()[1:]:
        drawn = render_all(rows, level)
        for row in rows:
            packed[(level, row.name)] = packed_picture(drawn[row.name], row.frames)
    write_if_changed(os.path.join(args.out, "ZoomedBitmaps.cpp"), zoomed_source(rows, packed))

    if args.preview:
        write_previews(rows, pictures, args.preview, args.version)


if __name__ == "__main__":
    main()
