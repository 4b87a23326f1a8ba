"""The window background: the whole front panel with its lettering, the knob scales,
the meter window, the Process and Quality legends and the preset bar along the bottom edge."""

import math

import cairo

from layout import (
    BAR_TOP, BUTTON_ORIGIN, KNOB_ORIGIN, METER_FACE_ORIGIN, NAME_FIELD, NAME_FIELD_COLOUR, NEEDLE_PIVOT, PROGRAM_MENU,
    QUALITY_SCALE, ROCKER_ORIGIN, SWITCH_LEVER_TILT, SWITCH_ORIGIN, pointer_angle, quality_pivot, switch_pivot,
)
from paint import (
    BRASS, KEEL, LEGEND, LEGEND_DIM, Lcg, MOSS_BOTTOM, MOSS_TOP, NARROW_BOLD,
    SANS_BOLD, TITLE, TITLE_BOOK, bevel_ring, brushed_grain, conic_fill, fill_text, lit, metal,
    polar, printed_text, rounded_rect, soft_shadow,
)


def screw(ctx, cx, cy, slot_degrees):
    soft_shadow(ctx, cx, cy, 4.2, 2.5, 0.5, 0.8, 1.2)
    conic_fill(ctx, cx, cy, 4.2, lambda a: metal(a, 0.62, 0.22), 48)
    bevel_ring(ctx, cx, cy, 3.9, 0.8, 0.55, 0.45)
    for k, (dx, dy) in enumerate(((0, 0), (0.5, 0.6))):
        x0, y0 = polar(cx + dx, cy + dy, 3.2, slot_degrees)
        x1, y1 = polar(cx + dx, cy + dy, 3.2, slot_degrees + 180)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_width(1.1)
        ctx.set_source_rgba(*((0.12, 0.12, 0.11) if k == 0 else (1, 1, 1)), 0.9 if k == 0 else 0.25)
        ctx.stroke()


def knob_scale(ctx, cx, cy, r_in, r_out, r_label, labels, minor_steps, size, face=SANS_BOLD):
    """Ticks and numbers around a knob. labels: (value 0..1, text); minor ticks at
    minor_steps equal divisions of the sweep."""
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(minor_steps + 1):
        a = pointer_angle(i / minor_steps)
        x0, y0 = polar(cx, cy, r_in + (r_out - r_in) * 0.45, a)
        x1, y1 = polar(cx, cy, r_out - 0.5, a)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(*LEGEND_DIM, 0.85)
    ctx.stroke()
    for value, _ in labels:
        a = pointer_angle(value)
        x0, y0 = polar(cx, cy, r_in, a)
        x1, y1 = polar(cx, cy, r_out + 0.8, a)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
    ctx.set_line_width(1.3)
    ctx.set_source_rgb(*LEGEND)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    for value, text in labels:
        x, y = polar(cx, cy, r_label, pointer_angle(value))
        printed_text(ctx, face, text, size, x, y)


def caption(ctx, text, cx, cy, size=8.6):
    printed_text(ctx, SANS_BOLD, text.upper(), size, cx, cy, tracking=1.3)


def meter_bezel(ctx):
    fx, fy = METER_FACE_ORIGIN
    x0, y0, x1, y1 = fx - 6, fy - 6, fx + 100 + 6, fy + 43 + 6
    # drop shadow and a raised dark frame around the window
    for i in range(5, 0, -1):
        rounded_rect(ctx, x0 + 1.5 - i * 0.3, y0 + 2.5 - i * 0.2, x1 + i * 0.6 + 1, y1 + i * 0.6 + 1.5, 5 + i)
        ctx.set_source_rgba(0, 0, 0, 0.07)
        ctx.fill()
    rounded_rect(ctx, x0, y0, x1, y1, 5)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0, 0.23, 0.22, 0.20)
    g.add_color_stop_rgb(1, 0.08, 0.08, 0.07)
    ctx.set_source(g)
    ctx.fill()
    rounded_rect(ctx, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, 4.5)
    g = cairo.LinearGradient(x0, y0, x1, y1)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.35)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.05)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.4)
    ctx.set_source(g)
    ctx.set_line_width(1)
    ctx.stroke()
    # brass inner trim right round the glass
    ctx.rectangle(fx - 1.5, fy - 1.5, 103, 46)
    ctx.set_source_rgb(*[c * 0.8 for c in BRASS])
    ctx.set_line_width(1.2)
    ctx.stroke()
    ctx.rectangle(fx, fy, 100, 43)
    ctx.set_source_rgb(0.05, 0.05, 0.04)
    ctx.fill()


def switch_mounting(ctx, cx, cy):
    """A lever switch's mounting plate and hexagonal nut around the pivot (cx, cy)."""
    # mounting plate
    soft_shadow(ctx, cx, cy, 15, 3, 0.55)
    conic_fill(ctx, cx, cy, 15, lambda a: metal(a, 0.50, 0.20), 90)
    bevel_ring(ctx, cx, cy, 14.5, 1.0, 0.6, 0.5)
    # hexagonal nut
    ctx.new_path()
    for k in range(6):
        x, y = polar(cx, cy, 10, 30 + 60 * k)
        ctx.line_to(x, y)
    ctx.close_path()
    path = ctx.copy_path()
    ctx.save()
    ctx.translate(1.0, 1.6)
    ctx.append_path(path)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    ctx.restore()
    for k in range(6):
        a0, a1 = 30 + 60 * k, 90 + 60 * k
        p0, p1 = polar(cx, cy, 10, a0), polar(cx, cy, 10, a1)
        ctx.move_to(cx, cy)
        ctx.line_to(*p0)
        ctx.line_to(*p1)
        ctx.close_path()
        facing = math.radians((a0 + a1) / 2 - 90)
        b = 0.50 + 0.30 * lit(facing)
        ctx.set_source_rgb(b, b * 0.985, b * 0.96)
        ctx.fill()
    ctx.arc(cx, cy, 6.5, 0, 2 * math.pi)
    ctx.set_source_rgb(0.58, 0.57, 0.55)
    ctx.fill()
    bevel_ring(ctx, cx, cy, 6.5, 0.9, 0.5, 0.5, raised=False)
    ctx.arc(cx, cy, 4.0, 0, 2 * math.pi)
    ctx.set_source_rgb(0.10, 0.10, 0.09)
    ctx.fill()


def process_legends(ctx):
    sy = SWITCH_ORIGIN[1]
    cx, cy = switch_pivot()
    switch_mounting(ctx, cx, cy)
    # legends and direction marks
    for lever, legend, text in ((-SWITCH_LEVER_TILT, -72, "VALVE"), (0, 0, "CLEAR"), (SWITCH_LEVER_TILT, 72, "OFF")):
        x, y = polar(cx, cy, 38 if legend else 33, legend)
        printed_text(ctx, SANS_BOLD, text, 7.8, x, y, tracking=0.6)
        x0, y0 = polar(cx, cy, 16.5, lever)
        x1, y1 = polar(cx, cy, 19.5, lever)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_source_rgb(*LEGEND)
        ctx.set_line_width(1.4)
        ctx.stroke()
    caption(ctx, "Process", cx, sy + 72)


def quality_legends(ctx):
    """The Quality toggle's mounting (the Process switch's, smaller) and its two legends."""
    cx, cy = quality_pivot()
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(QUALITY_SCALE, QUALITY_SCALE)
    switch_mounting(ctx, 0, 0)
    ctx.restore()
    printed_text(ctx, SANS_BOLD, "HQ", 7.0, cx, cy - 18, tracking=0.6)
    printed_text(ctx, NARROW_BOLD, "QUALITY", 6.4, cx, cy + 20, LEGEND_DIM, tracking=1.0)


def oiled_wood(width, height):
    """Dark oiled walnut with long, gently wandering grain lines (the keel strip)."""
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    stride = surface.get_stride()
    data = surface.get_data()
    rnd = Lcg(11)
    phases = [rnd.next() * 6.2832 for _ in range(4)]
    for y in range(height):
        for x in range(width):
            wander = 2.2 * math.sin(x * 0.011 + phases[0]) + 0.9 * math.sin(x * 0.037 + phases[1])
            v = y + wander
            # uneven spacing between the lines, as in sawn timber
            ring = math.sin(1.15 * v + 2.6 * math.sin(0.19 * v + phases[2]) + 0.5 * math.sin(x * 0.023))
            fleck = math.sin(x * 0.61 + y * 2.3 + phases[3]) * math.sin(x * 0.17)
            t = 0.5 + 0.38 * ring + 0.08 * fleck
            r = KEEL[0] + 0.075 * t
            g = KEEL[1] + 0.045 * t
            b = KEEL[2] + 0.022 * t
            at = y * stride + 4 * x
            data[at:at + 4] = bytes((int(b * 255 + 0.5), int(g * 255 + 0.5), int(r * 255 + 0.5), 0))
    surface.mark_dirty()
    return surface


def bottom_bar(ctx, width, height):
    y0 = BAR_TOP
    ctx.set_source_surface(oiled_wood(width, height - y0), 0, y0)
    ctx.paint()
    g = cairo.LinearGradient(0, y0, 0, height)
    g.add_color_stop_rgba(0, 1, 0.9, 0.8, 0.06)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.25)
    ctx.rectangle(0, y0, width, height - y0)
    ctx.set_source(g)
    ctx.fill()
    # the seam between the panel and the strip
    ctx.rectangle(0, y0 - 1, width, 1)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.fill()
    ctx.rectangle(0, y0, width, 1)
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.fill()
    # legends between the file buttons and beside the memory buttons
    printed_text(ctx, NARROW_BOLD, "PRESET", 7.6, 93, 285, LEGEND, tracking=0.9)
    printed_text(ctx, NARROW_BOLD, "BANK", 7.6, 93, 301, LEGEND, tracking=0.9)
    printed_text(ctx, SANS_BOLD, "A", 8.2, 320.5, 285, LEGEND)
    printed_text(ctx, SANS_BOLD, "B", 8.2, 320.5, 301, LEGEND)
    fill_text(ctx, TITLE, "ZRK", 9, 28, 293, BRASS, tracking=1.2)
    printed_text(ctx, NARROW_BOLD, "MEMORY", 6.4, 370, 293, LEGEND_DIM, tracking=0.6)
    # recessed wells under the buttons and the rocker
    for x, y in BUTTON_ORIGIN.values():
        recess(ctx, x - 1, y - 1, x + 13, y + 15, 2.5)
    rx, ry = ROCKER_ORIGIN
    recess(ctx, rx - 1, ry - 1, rx + 32, ry + 15, 2.5)
    # name display and the menu arrow beside it
    x0, y0n, x1, y1 = NAME_FIELD
    recess(ctx, x0 - 2, y0n - 2, x1 + 2, y1 + 2, 2.5)
    ctx.rectangle(x0, y0n, x1 - x0, y1 - y0n)
    ctx.set_source_rgb(*NAME_FIELD_COLOUR)
    ctx.fill()
    # the display sits behind the panel: a faint shadow along its top and left edges
    for i, alpha in enumerate((0.22, 0.08)):
        ctx.rectangle(x0, y0n + i, x1 - x0, 1)
        ctx.rectangle(x0, y0n + i + 1, 1, y1 - y0n - i - 1)
        ctx.set_source_rgba(0.1, 0.15, 0.2, alpha)
        ctx.fill()
    mx0, my0, mx1, my1 = PROGRAM_MENU
    recess(ctx, mx0 - 1, my0 - 1, mx1 + 1, my1 + 1, 2)
    rounded_rect(ctx, mx0, my0, mx1, my1, 1.5)
    g = cairo.LinearGradient(0, my0, 0, my1)
    g.add_color_stop_rgb(0, 0.34, 0.33, 0.30)
    g.add_color_stop_rgb(1, 0.17, 0.16, 0.15)
    ctx.set_source(g)
    ctx.fill()
    cx, cy = (mx0 + mx1) / 2, (my0 + my1) / 2
    ctx.move_to(cx - 3, cy - 1.5)
    ctx.line_to(cx + 3, cy - 1.5)
    ctx.line_to(cx, cy + 2.0)
    ctx.close_path()
    ctx.set_source_rgb(*LEGEND)
    ctx.fill()


def recess(ctx, x0, y0, x1, y1, r):
    rounded_rect(ctx, x0, y0, x1, y1, r)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.fill()
    rounded_rect(ctx, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, r)
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.5)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.16)
    ctx.set_source(g)
    ctx.set_line_width(1)
    ctx.stroke()


def title(ctx, width):
    cy = 34
    ctx.save()
    w_zrk = TITLE.width("ZRK", 12, 1.5)
    w_moss = TITLE_BOOK.width("moss", 22)
    w_keel = TITLE.width("Keel", 22)
    gap = 8
    total = w_zrk + gap + w_moss + w_keel
    x = width / 2 - total / 2
    fill_text(ctx, TITLE, "ZRK", 12, x, cy + 3.5 + 0.7, (0, 0, 0), "left", 1.5, 0.4)
    fill_text(ctx, TITLE, "ZRK", 12, x, cy + 3.5, BRASS, "left", 1.5)
    x += w_zrk + gap
    for face, text in ((TITLE_BOOK, "moss"), (TITLE, "Keel")):
        fill_text(ctx, face, text, 22, x, cy + 0.8, (0, 0, 0), "left", 0, 0.4)
        fill_text(ctx, face, text, 22, x, cy, LEGEND, "left")
        x += face.width(text, 22)
    ctx.restore()
    # fine rules that run out from the lettering to the edges of the about area
    for x0, x1 in ((100, width / 2 - total / 2 - 6), (width / 2 + total / 2 + 6, 300)):
        ctx.rectangle(x0, cy + 6.5, x1 - x0, 0.8)
        ctx.set_source_rgba(*BRASS, 0.8)
        ctx.fill()
    printed_text(ctx, NARROW_BOLD, "OPTICAL COMPRESSOR \u00b7 VALVE STAGE", 6.2, width / 2, 53,
                 LEGEND_DIM, tracking=0.7)


def paint_background(ctx, width, height):
    ctx.rectangle(0, 0, width, height)
    g = cairo.LinearGradient(0, 0, 0, BAR_TOP)
    g.add_color_stop_rgb(0, *MOSS_TOP)
    g.add_color_stop_rgb(1, *MOSS_BOTTOM)
    ctx.set_source(g)
    ctx.fill()
    brushed_grain(ctx, 0, 0, width, BAR_TOP, 1, 0.038)
    # broad light from the top left
    g = cairo.RadialGradient(40, -40, 20, 40, -40, 520)
    g.add_color_stop_rgba(0, 1, 1, 0.9, 0.14)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.18)
    ctx.rectangle(0, 0, width, BAR_TOP)
    ctx.set_source(g)
    ctx.fill()
    # panel edges
    ctx.rectangle(0.5, 0.5, width - 1, BAR_TOP - 1)
    ctx.set_source_rgba(1, 1, 1, 0.16)
    ctx.set_line_width(1)
    ctx.stroke()
    for sx, sy, slot in ((10, 10, 30), (width - 10, 10, 80), (10, BAR_TOP - 10, 120),
                         (width - 10, BAR_TOP - 10, 65)):
        screw(ctx, sx, sy, slot)
    title(ctx, width)

    # Ratio
    rx, ry = KNOB_ORIGIN["knob_ratio"]
    cx, cy = rx + 35, ry + 35
    ratios = ["1.2", "1.5", "2", "3", "4", "6", "10"]
    knob_scale(ctx, cx, cy, 21.0, 24.5, 32.0, [(i / 6, t) for i, t in enumerate(ratios)], 6, 7.4)
    caption(ctx, "Ratio", cx, ry + 75)

    meter_bezel(ctx)
    printed_text(ctx, NARROW_BOLD, "GAIN REDUCTION", 6.4, NEEDLE_PIVOT[0], 122, LEGEND_DIM, tracking=1.2)
    process_legends(ctx)
    quality_legends(ctx)

    tens = [(i / 10, str(i)) for i in range(11)]
    for name, caption_text, labels, minor in (
            ("knob_time", "Time", tens, 20),
            ("knob_compression", "Compression", tens, 40),
            ("knob_output", "Output", [(i / 6, str(5 * i)) for i in range(7)], 30)):
        kx, ky = KNOB_ORIGIN[name]
        cx, cy = kx + 57, ky + 57
        knob_scale(ctx, cx, cy, 37.0, 41.0, 48.5, labels, minor, 8.2)
        caption(ctx, caption_text, cx, ky + 121)

    bottom_bar(ctx, width, height)
