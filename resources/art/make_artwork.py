#!/usr/bin/python3
"""Draws every bitmap of the resource table and writes, into one output directory:
  <name>.bmp            one 24-bit bitmap per table row,
  bitmaps.rc            the Windows resource script (id BITMAP "file"),
  EmbeddedBitmaps.cpp   the same file bytes as C++ arrays for the native build.
With --preview DIR it also writes, for review, panel.png and panel-2.png (the assembled
window in two states), about.png (with the version text) and sheet.png (every resource
with its frames side by side).

Usage: make_artwork.py --table resources/ResourceTable.h --out DIR [--preview DIR]"""

import argparse
import math
import os
import sys

import cairo

sys.dont_write_bytecode = True  # keep the source tree free of build output
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pictures as art  # noqa: E402
from bmpfile import bmp_bytes  # noqa: E402
from headertable import read_bitmap_table  # noqa: E402


def new_surface(width, height):
    return cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)


def crop(background, x, y, width, height):
    surface = new_surface(width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_surface(background, -x, -y)
    ctx.paint()
    return surface


def strip(background, origin, row, draw_frame):
    """A vertical strip of frames, each one the background under the control with the
    control's state drawn over it."""
    frame_h = row.height // row.frames
    surface = new_surface(row.width, row.height)
    ctx = cairo.Context(surface)
    for i in range(row.frames):
        ctx.save()
        ctx.translate(0, i * frame_h)
        ctx.rectangle(0, 0, row.width, frame_h)
        ctx.clip()
        ctx.set_source_surface(background, -origin[0], -origin[1])
        ctx.paint()
        draw_frame(ctx, i)
        ctx.restore()
    return surface


def render(row, background):
    name = row.name
    frame_h = row.height // row.frames
    if name == "background":
        return background
    if name == "meter_cover":
        return crop(background, *art.METER_COVER_ORIGIN, row.width, row.height)
    if name == "meter_face":
        surface = new_surface(row.width, row.height)
        art.meter_face(cairo.Context(surface), row.width, row.height)
        return surface
    if name == "knob_ratio":
        last = max(row.frames - 1, 1)
        return strip(background, art.KNOB_ORIGIN[name], row,
                     lambda ctx, i: art.pointer_knob(ctx, row.width / 2, frame_h / 2, row.width * 0.27,
                                                     art.pointer_angle(i / last)))
    if name.startswith("knob_"):
        radius = row.width * 0.27
        last = max(row.frames - 1, 1)
        return strip(background, art.KNOB_ORIGIN[name], row,
                     lambda ctx, i: art.knob(ctx, row.width / 2, frame_h / 2, radius,
                                             art.pointer_angle(i / last)))
    if name == "process_switch":
        sx, sy = art.SWITCH_ORIGIN
        px, py = art.switch_pivot()
        return strip(background, art.SWITCH_ORIGIN, row,
                     lambda ctx, i: art.toggle_lever(ctx, px - sx, py - sy, art.switch_lever_degrees(i),
                                                     art.SWITCH_LEVER_LENGTH))
    if name.startswith("button_"):
        kind = art.BUTTON_KIND[name]

        def button(ctx, i):
            art.button_body(ctx, row.width, frame_h, i)
            art.button_symbol(ctx, kind, row.width, frame_h, i)
        return strip(background, art.BUTTON_ORIGIN[name], row, button)
    if name == "rocker":
        return strip(background, art.ROCKER_ORIGIN, row,
                     lambda ctx, i: art.rocker(ctx, row.width, frame_h, i))
    if name == "about":
        surface = new_surface(row.width, row.height)
        art.about(cairo.Context(surface), row.width, row.height)
        return surface
    raise SystemExit(f"no picture for table row '{name}'")


def render_all(rows):
    bg_row = next(r for r in rows if r.name == "background")
    background = new_surface(bg_row.width, bg_row.height)
    art.paint_background(cairo.Context(background), bg_row.width, bg_row.height)
    pictures = {}
    for row in rows:
        surface = render(row, background)
        if (surface.get_width(), surface.get_height()) != (row.width, row.height):
            raise SystemExit(f"{row.name}: drawn {surface.get_width()}x{surface.get_height()}, "
                             f"table says {row.width}x{row.height}")
        pictures[row.name] = surface
    return pictures


def write_if_changed(path, data):
    """Leaves an unchanged file alone so that its dependants are not rebuilt."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def c_string_lines(data, per_line=96):
    """The bytes as C string literal lines; octal escapes always take three digits, so
    a following digit can never extend them."""
    plain = set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !#%&()*+,-./:;<=>[]^_{|}~")
    lines = []
    for start in range(0, len(data), per_line):
        chunk = data[start:start + per_line]
        lines.append('"' + "".join(chr(b) if b in plain else "\\%03o" % b for b in chunk) + '"')
    return lines


def embedded_source(rows, files):
    out = ["// Generated by resources/art/make_artwork.py from resources/ResourceTable.h.",
           '#include "resources/EmbeddedBitmaps.h"', "", "namespace {", ""]
    for row in rows:
        out.append(f"// {row.name}.bmp, {len(files[row.name])} bytes")
        out.append(f"const unsigned char kBitmap{row.id}[] =")
        out += ["    " + line for line in c_string_lines(files[row.name])]
        out[-1] += ";"
        out.append("")
    out += ["struct EmbeddedBitmap {", "    int id;", "    const unsigned char* data;", "    size_t size;", "};", "",
            "// The literals carry a terminating zero that is not part of the file.",
            "const EmbeddedBitmap kEmbeddedBitmaps[] = {"]
    out += [f"    {{{row.id}, kBitmap{row.id}, sizeof(kBitmap{row.id}) - 1}}," for row in rows]
    out += ["};", "", "}  // namespace", "",
            "bool embeddedBitmapData(int id, const unsigned char** data, size_t* size) {",
            "    for (const EmbeddedBitmap& bitmap : kEmbeddedBitmaps) {",
            "        if (bitmap.id == id) {",
            "            if (data) *data = bitmap.data;",
            "            if (size) *size = bitmap.size;",
            "            return true;",
            "        }",
            "    }",
            "    return false;",
            "}", ""]
    return "\n".join(out).encode()


def resource_script(rows, out_dir):
    lines = ["// Generated by resources/art/make_artwork.py from resources/ResourceTable.h."]
    for row in rows:
        path = os.path.join(os.path.abspath(out_dir), row.name + ".bmp").replace("\\", "/")
        lines.append(f'{row.id} BITMAP "{path}"')
    return ("\n".join(lines) + "\n").encode()


# ---------------------------------------------------------------------------------
# Review pictures


def frame_of(surface, frames, index):
    h = surface.get_height() // frames
    return crop(surface, 0, index * h, surface.get_width(), h)


def draw_needle(ctx, reading):
    """The needle as the meter draws it, clipped to the face."""
    fx, fy = art.METER_FACE_ORIGIN
    px, py = art.NEEDLE_PIVOT
    a = math.radians(120 - 60 * reading)
    ctx.save()
    ctx.rectangle(fx, fy, 100, 43)
    ctx.clip()
    ctx.move_to(px + 0.5 + 3 * math.cos(a), py + 0.5 - 3 * math.sin(a))
    ctx.line_to(px + 0.5 + art.NEEDLE_OUTER_RADIUS * math.cos(a), py + 0.5 - art.NEEDLE_OUTER_RADIUS * math.sin(a))
    ctx.set_source_rgb(170 / 255, 165 / 255, 160 / 255)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.restore()


def panel_preview(rows, pictures, knob_values, switch_frame, reading):
    table = {r.name: r for r in rows}
    bg = pictures["background"]
    surface = new_surface(bg.get_width(), bg.get_height())
    ctx = cairo.Context(surface)
    ctx.set_source_surface(bg)
    ctx.paint()

    def place(name, index, origin):
        row = table[name]
        ctx.set_source_surface(frame_of(pictures[name], row.frames, index), *origin)
        ctx.paint()

    for name, value in knob_values.items():
        row = table[name]
        place(name, int((row.frames - 1) * value + 0.5), art.KNOB_ORIGIN[name])
    place("process_switch", switch_frame, art.SWITCH_ORIGIN)
    place("meter_face", 0, art.METER_FACE_ORIGIN)
    draw_needle(ctx, reading)
    for name, origin in art.BUTTON_ORIGIN.items():
        place(name, 0, origin)
    place("rocker", 0, art.ROCKER_ORIGIN)
    x0, y0, x1, y1 = art.NAME_FIELD
    art.fill_text(ctx, art.SANS, "Factory Default", 10, (x0 + x1) / 2, (y0 + y1) / 2,
                  (76 / 255, 76 / 255, 72 / 255))
    return surface


def about_preview(about):
    """The about picture with the version text as the editor writes it."""
    surface = crop(about, 0, 0, about.get_width(), about.get_height())
    ctx = cairo.Context(surface)
    x0, y0, x1, y1 = art.ABOUT_VERSION_RECT
    art.fill_text(ctx, art.SANS, "v. 1.1.1", 12, x0 + 1, (y0 + y1) / 2, (200 / 255, 200 / 255, 200 / 255), "left")
    return surface


def contact_sheet(rows, pictures):
    pad, label_h = 10, 14
    cells = []
    for row in rows:
        frame_h = row.height // row.frames
        columns = row.frames if row.width * row.frames <= 1100 else math.ceil(1100 / row.width)
        lines = math.ceil(row.frames / columns)
        cells.append((row, frame_h, columns, lines, row.width * columns + (columns - 1) * 2,
                      frame_h * lines + (lines - 1) * 2))
    width = max(c[4] for c in cells) + 2 * pad
    height = sum(c[5] + label_h + pad for c in cells) + pad
    surface = new_surface(width, height)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(0.5, 0.5, 0.5)
    ctx.paint()
    y = pad
    for row, frame_h, columns, lines, w, h in cells:
        art.fill_text(ctx, art.SANS_BOLD, f"{row.id} {row.name}  {row.width}x{row.height}, {row.frames} frames",
                      10, pad, y + 5, (0, 0, 0), "left")
        y += label_h
        for i in range(row.frames):
            cx = pad + (i % columns) * (row.width + 2)
            cy = y + (i // columns) * (frame_h + 2)
            ctx.set_source_surface(frame_of(pictures[row.name], row.frames, i), cx, cy)
            ctx.paint()
        y += h + pad
    return surface


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--table", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--preview")
    args = parser.parse_args()

    rows = read_bitmap_table(args.table)
    pictures = render_all(rows)
    os.makedirs(args.out, exist_ok=True)
    files = {row.name: bmp_bytes(pictures[row.name]) for row in rows}
    for row in rows:
        write_if_changed(os.path.join(args.out, row.name + ".bmp"), files[row.name])
    write_if_changed(os.path.join(args.out, "bitmaps.rc"), resource_script(rows, args.out))
    write_if_changed(os.path.join(args.out, "EmbeddedBitmaps.cpp"), embedded_source(rows, files))

    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        values = {"knob_time": 0.5, "knob_compression": 0.5, "knob_output": 0.0, "knob_ratio": 0.5}
        panel_preview(rows, pictures, values, 0, 0.5).write_to_png(os.path.join(args.preview, "panel.png"))
        values = {"knob_time": 0.0, "knob_compression": 1.0, "knob_output": 0.75, "knob_ratio": 1.0}
        panel_preview(rows, pictures, values, 2, 0.94).write_to_png(os.path.join(args.preview, "panel-2.png"))
        contact_sheet(rows, pictures).write_to_png(os.path.join(args.preview, "sheet.png"))
        about_preview(pictures["about"]).write_to_png(os.path.join(args.preview, "about.png"))


if __name__ == "__main__":
    main()
