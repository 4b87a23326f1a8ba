"""The about picture."""

import math

import cairo

from layout import ABOUT_VERSION_RECT
from paint import (
    BRASS, LEGEND, LEGEND_DIM, SANS, SANS_BOLD, TITLE, TITLE_BOOK, brushed_grain, fill_text,
    rounded_rect,
)


def about(ctx, width, height):
    """The about picture; the editor writes the version text at ABOUT_VERSION_RECT in
    light grey, so that area stays dark and empty."""
    g = cairo.LinearGradient(0, 0, 0, height)
    g.add_color_stop_rgb(0, 0.10, 0.12, 0.08)
    g.add_color_stop_rgb(1, 0.04, 0.05, 0.035)
    ctx.rectangle(0, 0, width, height)
    ctx.set_source(g)
    ctx.fill()
    brushed_grain(ctx, 0, 0, width, height, 3, 0.025)
    g = cairo.RadialGradient(200, 60, 10, 200, 60, 260)
    g.add_color_stop_rgba(0, 0.55, 0.62, 0.35, 0.22)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.rectangle(0, 0, width, height)
    ctx.set_source(g)
    ctx.fill()
    rounded_rect(ctx, 8.5, 8.5, width - 8.5, height - 8.5, 6)
    ctx.set_source_rgba(*BRASS, 0.7)
    ctx.set_line_width(1)
    ctx.stroke()
    vx0, vy0, vx1, vy1 = ABOUT_VERSION_RECT
    baseline_mid = (vy0 + vy1) / 2
    # title set so that the version text follows it on the same line
    right = vx0 - 6
    size = 44
    w_keel = TITLE.width("Keel", size)
    w_moss = TITLE_BOOK.width("moss", size)
    x = right - w_keel - w_moss
    cap_mid = baseline_mid + 4 - TITLE.cap_height * size / TITLE.upem / 2
    fill_text(ctx, TITLE_BOOK, "moss", size, x, cap_mid, LEGEND, "left")
    fill_text(ctx, TITLE, "Keel", size, x + w_moss, cap_mid, LEGEND, "left")
    fill_text(ctx, TITLE, "ZRK", 14, x + 2, cap_mid - 27, BRASS, "left", 3.0)
    ctx.rectangle(x, baseline_mid + 8, vx1 - x, 0.8)
    ctx.set_source_rgba(*BRASS, 0.8)
    ctx.fill()
    lines = ("Stereo optical compressor with a switchable valve stage",
             "Seven gain curves  \u00b7  program-dependent release  \u00b7  no latency",
             "Process: Valve, Clear or Off   \u00b7   Ratio 1.2:1 to 10:1",
             "Time 0 to 10   \u00b7   Compression 0 to 10   \u00b7   Output 0 to +30 dB")
    y = 118
    for i, line in enumerate(lines):
        fill_text(ctx, SANS_BOLD if i == 0 else SANS, line, 10.5 if i == 0 else 9.5, 200, y,
                  LEGEND if i == 0 else LEGEND_DIM)
        y += 19 if i == 0 else 16
    # moss leaf over a keel line, the product's mark
    mx, my = 200, 214
    ctx.move_to(mx - 40, my + 12)
    ctx.curve_to(mx - 20, my + 22, mx + 20, my + 22, mx + 40, my + 12)
    ctx.set_line_width(1.6)
    ctx.set_source_rgba(*BRASS, 0.9)
    ctx.stroke()
    for dx, tilt in ((-14, -35), (0, 0), (14, 35)):
        ctx.save()
        ctx.translate(mx + dx, my + 10)
        ctx.rotate(math.radians(tilt))
        ctx.move_to(0, 0)
        ctx.curve_to(-7, -8, -5, -18, 0, -24)
        ctx.curve_to(5, -18, 7, -8, 0, 0)
        ctx.set_source_rgb(0.50, 0.62, 0.30)
        ctx.fill()
        ctx.move_to(0, -1)
        ctx.line_to(0, -20)
        ctx.set_line_width(0.7)
        ctx.set_source_rgba(0.2, 0.3, 0.1, 0.8)
        ctx.stroke()
        ctx.restore()
    fill_text(ctx, SANS, "Click to close", 8.5, 200, 256, LEGEND_DIM)
