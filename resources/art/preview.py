"""Review pictures, not used by the build: the assembled window in a given state, the
about picture with its version text, and a contact sheet of every image."""

import math
import os

import cairo

import layout
import paint
from compose import crop, new_surface


def frame_of(surface, frames, index):
    h = surface.get_height() // frames
    return crop(surface, 0, index * h, surface.get_width(), h)


def draw_needle(ctx, reading):
    """The needle as the meter draws it, clipped to the face."""
    fx, fy = layout.METER_FACE_ORIGIN
    px, py = layout.NEEDLE_PIVOT
    a = math.radians(120 - 60 * reading)
    ctx.save()
    ctx.rectangle(fx, fy, 100, 43)
    ctx.clip()
    for r in (layout.NEEDLE_INNER_RADIUS, layout.NEEDLE_OUTER_RADIUS):
        ctx.line_to(px + 0.5 + r * math.cos(a), py + 0.5 - r * math.sin(a))
    ctx.set_source_rgb(170 / 255, 165 / 255, 160 / 255)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.restore()


def panel_preview(rows, pictures, knob_values, switch_frame, reading, quality_frame=0):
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
        place(name, int((row.frames - 1) * value + 0.5), layout.KNOB_ORIGIN[name])
    place("process_switch", switch_frame, layout.SWITCH_ORIGIN)
    place("quality_switch", quality_frame, layout.QUALITY_ORIGIN)
    place("meter_face", 0, layout.METER_FACE_ORIGIN)
    draw_needle(ctx, reading)
    for name, origin in layout.BUTTON_ORIGIN.items():
        place(name, 0, origin)
    place("rocker", 0, layout.ROCKER_ORIGIN)
    x0, y0, x1, y1 = layout.NAME_FIELD
    paint.fill_text(ctx, paint.SANS, "Factory Default", 10, (x0 + x1) / 2, (y0 + y1) / 2,
                  (76 / 255, 76 / 255, 72 / 255))
    return surface


def about_preview(about, version):
    """The about picture with the version text as the editor writes it."""
    surface = crop(about, 0, 0, about.get_width(), about.get_height())
    ctx = cairo.Context(surface)
    x0, y0, _, y1 = layout.ABOUT_VERSION_RECT
    grey = (200 / 255, 200 / 255, 200 / 255)
    paint.fill_text(ctx, paint.SANS, "v. " + version, 12, x0 + 1, (y0 + y1) / 2, grey, "left")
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
    for row, frame_h, columns, _, _, h in cells:
        paint.fill_text(ctx, paint.SANS_BOLD, f"{row.id} {row.name}  {row.width}x{row.height}, {row.frames} frames",
                      10, pad, y + 5, (0, 0, 0), "left")
        y += label_h
        for i in range(row.frames):
            cx = pad + (i % columns) * (row.width + 2)
            cy = y + (i // columns) * (frame_h + 2)
            ctx.set_source_surface(frame_of(pictures[row.name], row.frames, i), cx, cy)
            ctx.paint()
        y += h + pad
    return surface


def write_previews(rows, pictures, out_dir, version):
    os.makedirs(out_dir, exist_ok=True)
    values = {"knob_time": 0.5, "knob_compression": 0.5, "knob_output": 0.0, "knob_ratio": 0.5}
    panel_preview(rows, pictures, values, 0, 0.5).write_to_png(os.path.join(out_dir, "panel.png"))
    values = {"knob_time": 0.0, "knob_compression": 1.0, "knob_output": 0.75, "knob_ratio": 1.0}
    panel_preview(rows, pictures, values, 2, 0.94, 1).write_to_png(os.path.join(out_dir, "panel-2.png"))
    about_preview(pictures["about"], version).write_to_png(os.path.join(out_dir, "about.png"))
    contact_sheet(rows, pictures).write_to_png(os.path.join(out_dir, "sheet.png"))
