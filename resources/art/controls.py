"""The moving parts of the controls, each drawn over the piece of background that lies
under its control (the caller paints that first, so the joins are invisible)."""

import math

import cairo

from layout import METER_FACE_ORIGIN, NEEDLE_PIVOT
from paint import (
    LEGEND, LEGEND_DIM, Lcg, NARROW_BOLD, SANS_BOLD, bevel_ring, conic_fill, fill_text, lit, metal,
    polar, rounded_rect, soft_shadow,
)


def knob(ctx, cx, cy, radius, degrees):
    """A black knob with a knurled skirt, a spun aluminium cap and a cream pointer."""
    soft_shadow(ctx, cx, cy, radius, radius * 0.28, 0.6)
    # skirt
    ctx.arc(cx, cy, radius, 0, 2 * math.pi)
    g = cairo.RadialGradient(cx - radius * 0.5, cy - radius * 0.6, radius * 0.1, cx, cy, radius * 1.05)
    g.add_color_stop_rgb(0, 0.26, 0.26, 0.25)
    g.add_color_stop_rgb(1, 0.05, 0.05, 0.05)
    ctx.set_source(g)
    ctx.fill()
    ridges = max(24, int(2 * math.pi * radius / 3.0))
    for k in range(ridges):
        a = degrees + 360.0 * k / ridges
        screen = math.radians(a - 90)
        x0, y0 = polar(cx, cy, radius * 0.84, a)
        x1, y1 = polar(cx, cy, radius - 0.6, a)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_width(max(0.8, radius * 0.035))
        ctx.set_source_rgba(1, 1, 1, 0.05 + 0.22 * max(0.0, lit(screen)))
        ctx.stroke()
    bevel_ring(ctx, cx, cy, radius - 0.5, 1.0, 0.35, 0.6)
    # pointer line on the skirt
    cap = radius * 0.70
    x0, y0 = polar(cx, cy, cap + radius * 0.05, degrees)
    x1, y1 = polar(cx, cy, radius - 1.2, degrees)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(max(1.6, radius * 0.085))
    ctx.set_source_rgb(0.95, 0.92, 0.80)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    # cap, raised above the skirt
    soft_shadow(ctx, cx, cy, cap, radius * 0.12, 0.55, radius * 0.03, radius * 0.06)
    conic_fill(ctx, cx, cy, cap, lambda a: metal(a, 0.66, 0.27))
    rnd = Lcg(int(radius * 100))
    r = 1.5
    while r < cap - 0.5:
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_line_width(0.5)
        ctx.set_source_rgba(*((1, 1, 1) if rnd.next() > 0.5 else (0, 0, 0)), 0.05 + 0.04 * rnd.next())
        ctx.stroke()
        r += 0.7 + rnd.next() * 0.6
    bevel_ring(ctx, cx, cy, cap - 0.4, 0.9, 0.7, 0.45)
    # engraved pointer groove on the cap
    for offset, colour, alpha in (((0.0, 0.0), (0.1, 0.1, 0.09), 0.9), ((0.5, 0.7), (1, 1, 1), 0.35)):
        x0, y0 = polar(cx + offset[0], cy + offset[1], cap * 0.30, degrees)
        x1, y1 = polar(cx + offset[0], cy + offset[1], cap * 0.90, degrees)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(max(1.0, radius * 0.05))
        ctx.set_source_rgba(*colour, alpha)
        ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)


def pointer_knob(ctx, cx, cy, size, degrees):
    """A black bakelite pointer knob ("chicken head") with a cream line along its beak,
    for the stepped selector. size is the length of the beak from the centre."""
    hub, beak, tail = size * 0.56, size, size * 0.70

    def outline(dx, dy, grow=0.0):
        ctx.new_path()
        steps = 180
        for i in range(steps):
            phi = 2 * math.pi * i / steps
            d = math.atan2(math.sin(phi), math.cos(phi))
            r = hub + (beak - hub) * math.exp(-(d / 0.36) ** 2)
            r += (tail - hub) * math.exp(-((abs(d) - math.pi) / 0.55) ** 2)
            x, y = polar(cx + dx, cy + dy, r + grow, degrees + math.degrees(phi))
            ctx.line_to(x, y)
        ctx.close_path()

    for i in range(4):
        outline(1.2 + 0.5 * i, 2.0 + 0.6 * i, 0.3 * i)
        ctx.set_source_rgba(0, 0, 0, 0.16)
        ctx.fill()
    outline(0, 0)
    path = ctx.copy_path()
    g = cairo.RadialGradient(cx - size * 0.35, cy - size * 0.45, size * 0.05, cx, cy, size * 1.1)
    g.add_color_stop_rgb(0, 0.30, 0.29, 0.27)
    g.add_color_stop_rgb(0.55, 0.11, 0.11, 0.10)
    g.add_color_stop_rgb(1, 0.04, 0.04, 0.04)
    ctx.set_source(g)
    ctx.fill()
    # rim: lit towards the top left, dark away from it
    ctx.append_path(path)
    g = cairo.LinearGradient(cx - size * 0.7, cy - size * 0.7, cx + size * 0.7, cy + size * 0.7)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.45)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.05)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.6)
    ctx.set_source(g)
    ctx.set_line_width(1.0)
    ctx.stroke()
    # the dished top of the hub
    ctx.arc(cx, cy, hub * 0.72, 0, 2 * math.pi)
    g = cairo.LinearGradient(cx - hub, cy - hub, cx + hub, cy + hub)
    g.add_color_stop_rgba(0, 0, 0, 0, 0.35)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.10)
    ctx.set_source(g)
    ctx.fill()
    x0, y0 = polar(cx, cy, hub * 0.25, degrees)
    x1, y1 = polar(cx, cy, beak - 2.2, degrees)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(1.7)
    ctx.set_source_rgb(0.95, 0.92, 0.80)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)


def toggle_lever(ctx, px, py, degrees, length):
    """A chrome bat lever seen from the front, leaning towards degrees."""
    def shape(dx, dy):
        a = math.radians(degrees)
        ux, uy = math.sin(a), -math.cos(a)
        nx, ny = -uy, ux
        base_w, tip_w = 3.6, 2.2
        bx, by = px + dx, py + dy
        tx, ty = bx + ux * length, by + uy * length
        ctx.new_path()
        ctx.move_to(bx + nx * base_w, by + ny * base_w)
        ctx.line_to(tx + nx * tip_w, ty + ny * tip_w)
        ctx.line_to(tx - nx * tip_w, ty - ny * tip_w)
        ctx.line_to(bx - nx * base_w, by - ny * base_w)
        ctx.close_path()
        return (tx, ty), (nx, ny)

    # shadow on the panel
    for i in range(4):
        shape(2.0 + i * 0.7, 3.0 + i * 0.9)
        ctx.set_source_rgba(0, 0, 0, 0.14)
        ctx.fill()
        (tx, ty), _ = shape(2.0 + i * 0.7, 3.0 + i * 0.9)
        ctx.new_path()
        ctx.arc(tx, ty, 4.2 + i * 0.3, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.14)
        ctx.fill()
    (tx, ty), (nx, ny) = shape(0, 0)
    g = cairo.LinearGradient(px + nx * 3.6, py + ny * 3.6, px - nx * 3.6, py - ny * 3.6)
    g.add_color_stop_rgb(0.0, 0.35, 0.35, 0.34)
    g.add_color_stop_rgb(0.35, 0.95, 0.95, 0.93)
    g.add_color_stop_rgb(0.55, 0.70, 0.70, 0.68)
    g.add_color_stop_rgb(1.0, 0.22, 0.22, 0.21)
    ctx.set_source(g)
    ctx.fill()
    # ball end
    ctx.arc(tx, ty, 4.2, 0, 2 * math.pi)
    g = cairo.RadialGradient(tx - 1.4, ty - 1.6, 0.3, tx, ty, 4.4)
    g.add_color_stop_rgb(0, 1, 1, 1)
    g.add_color_stop_rgb(0.5, 0.70, 0.70, 0.68)
    g.add_color_stop_rgb(1, 0.20, 0.20, 0.19)
    ctx.set_source(g)
    ctx.fill()
    # collar where the lever leaves the nut
    ctx.arc(px, py, 4.6, 0, 2 * math.pi)
    g = cairo.RadialGradient(px - 1.4, py - 1.4, 0.5, px, py, 4.8)
    g.add_color_stop_rgb(0, 0.95, 0.95, 0.93)
    g.add_color_stop_rgb(1, 0.30, 0.30, 0.29)
    ctx.set_source(g)
    ctx.fill()


def meter_face(ctx, width, height):
    """Gain-reduction scale, drawn in face coordinates. The marks sit where the needle
    points for that reduction: reading 1 - gain, angle 120 - 60 x reading degrees."""
    fx, fy = METER_FACE_ORIGIN
    px, py = NEEDLE_PIVOT[0] - fx, NEEDLE_PIVOT[1] - fy
    g = cairo.RadialGradient(px, py - 40, 5, px, py - 40, 80)
    g.add_color_stop_rgb(0, 0.20, 0.19, 0.13)
    g.add_color_stop_rgb(1, 0.07, 0.08, 0.06)
    ctx.rectangle(0, 0, width, height)
    ctx.set_source(g)
    ctx.fill()

    # warm light from a lamp below the scale
    g = cairo.RadialGradient(px, height + 6, 4, px, height + 6, 70)
    g.add_color_stop_rgba(0, 1.0, 0.75, 0.35, 0.16)
    g.add_color_stop_rgba(1, 1.0, 0.75, 0.35, 0.0)
    ctx.rectangle(0, 0, width, height)
    ctx.set_source(g)
    ctx.fill()

    def at(radius, reading):
        a = math.radians(120 - 60 * reading)
        return px + radius * math.cos(a), py - radius * math.sin(a)

    def reading_of_db(db):
        return 1 - 10 ** (db / 20)

    r_arc = 78.0
    # scale arc and the amber band of heavy reduction
    ctx.new_path()
    ctx.arc(px, py, r_arc, -math.radians(120), -math.radians(120 - 60 * reading_of_db(-24)))
    ctx.set_line_width(0.9)
    ctx.set_source_rgb(*LEGEND)
    ctx.stroke()
    ctx.new_path()
    ctx.arc(px, py, r_arc + 2.2, -math.radians(120 - 60 * reading_of_db(-12)),
                     -math.radians(120 - 60 * reading_of_db(-24)))
    ctx.set_line_width(3.0)
    ctx.set_source_rgb(0.85, 0.55, 0.18)
    ctx.stroke()
    # minor marks every decibel to -12, then at -15, -18 and -21
    for db in list(range(-1, -12, -1)) + [-15, -18, -21]:
        if db in (-3, -6):
            continue
        x0, y0 = at(r_arc, reading_of_db(db))
        x1, y1 = at(r_arc + 3.0, reading_of_db(db))
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
    ctx.set_line_width(0.7)
    ctx.set_source_rgb(*LEGEND_DIM)
    ctx.stroke()
    for db, text in ((0, "0"), (-3, "-3"), (-6, "-6"), (-12, "-12"), (-24, "-24")):
        rd = reading_of_db(db)
        x0, y0 = at(r_arc - 1.5, rd)
        x1, y1 = at(r_arc + 5.0, rd)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_width(1.2)
        ctx.set_source_rgb(*LEGEND)
        ctx.stroke()
        x, y = at(r_arc - 10.5, rd)
        fill_text(ctx, NARROW_BOLD, text.replace("-", "\u2212"), 8.4, x - (1.2 if db else 0), y, LEGEND)
    fill_text(ctx, SANS_BOLD, "GR", 8.0, px, 35.5, LEGEND, tracking=0.8)
    fill_text(ctx, NARROW_BOLD, "dB", 6.0, 92, 37.5, LEGEND_DIM)
    # glass: a faint reflection across the top
    g = cairo.LinearGradient(0, 0, 0, height)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.10)
    g.add_color_stop_rgba(0.45, 1, 1, 1, 0.02)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    ctx.rectangle(0, 0, width, height)
    ctx.set_source(g)
    ctx.fill()
    # inner shadow of the bezel
    ctx.rectangle(0.5, 0.5, width - 1, height - 1)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.set_line_width(1)
    ctx.stroke()


def button_body(ctx, w, h, state):
    """A small square push button; state 0 normal, 1 hover, 2 pressed, 3 unused."""
    top, bottom = {0: (0.36, 0.20), 1: (0.47, 0.28), 2: (0.14, 0.22), 3: (0.26, 0.17)}[state]
    rounded_rect(ctx, 0.5, 0.5, w - 0.5, h - 0.5, 2.2)
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgb(0, top, top * 0.97, top * 0.92)
    g.add_color_stop_rgb(1, bottom, bottom * 0.97, bottom * 0.92)
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.set_line_width(1)
    ctx.stroke()
    if state != 2:
        ctx.move_to(2, 1.5)
        ctx.line_to(w - 2, 1.5)
        ctx.set_source_rgba(1, 1, 1, 0.28 if state == 1 else 0.18)
        ctx.stroke()


SYMBOL_COLOUR = {0: LEGEND, 1: (1.0, 0.80, 0.40), 2: (0.95, 0.68, 0.25), 3: (0.45, 0.44, 0.40)}


def button_symbol(ctx, kind, w, h, state):
    cx, cy = w / 2, h / 2 + (0.5 if state == 2 else 0)
    ctx.new_path()
    if kind == "save":
        # an arrow down onto a bar
        ctx.rectangle(cx - 1, cy - 4.5, 2, 3)
        ctx.move_to(cx - 3.5, cy - 1.5)
        ctx.line_to(cx + 3.5, cy - 1.5)
        ctx.line_to(cx, cy + 2)
        ctx.close_path()
        ctx.rectangle(cx - 3.5, cy + 3, 7, 1.5)
    elif kind == "load":
        # an arrow up off a bar
        ctx.move_to(cx - 3.5, cy - 1)
        ctx.line_to(cx + 3.5, cy - 1)
        ctx.line_to(cx, cy - 4.5)
        ctx.close_path()
        ctx.rectangle(cx - 1, cy - 1, 2, 3)
        ctx.rectangle(cx - 3.5, cy + 3, 7, 1.5)
    elif kind == "store":
        ctx.arc(cx, cy, 2.3, 0, 2 * math.pi)
    else:  # recall
        ctx.move_to(cx - 2, cy - 3)
        ctx.line_to(cx + 2.6, cy)
        ctx.line_to(cx - 2, cy + 3)
        ctx.close_path()
    ctx.set_source_rgb(*SYMBOL_COLOUR[state])
    ctx.fill()


BUTTON_KIND = {"button_recall_a": "recall", "button_recall_b": "recall",
               "button_load_bank": "load", "button_save_bank": "save",
               "button_store_a": "store", "button_store_b": "store",
               "button_load_preset": "load", "button_save_preset": "save"}


def rocker(ctx, w, h, state):
    """Previous/next rocker; state 0 normal, 1/2 hover left/right, 3/4 pressed left/right."""
    half = 15.5
    for side, (x0, x1) in enumerate(((0.5, half), (half, w - 0.5))):
        hover = state == 1 + side
        pressed = state == 3 + side
        top, bottom = (0.14, 0.22) if pressed else (0.47, 0.28) if hover else (0.36, 0.20)
        ctx.save()
        ctx.rectangle(x0 - 0.5, 0, x1 - x0 + 1, h)
        ctx.clip()
        rounded_rect(ctx, 0.5, 0.5, w - 0.5, h - 0.5, 2.5)
        g = cairo.LinearGradient(0, 0, 0, h)
        g.add_color_stop_rgb(0, top, top * 0.97, top * 0.92)
        g.add_color_stop_rgb(1, bottom, bottom * 0.97, bottom * 0.92)
        ctx.set_source(g)
        ctx.fill()
        if not pressed:
            ctx.move_to(x0 + 1.5, 1.5)
            ctx.line_to(x1 - 1, 1.5)
            ctx.set_source_rgba(1, 1, 1, 0.25 if hover else 0.16)
            ctx.set_line_width(1)
            ctx.stroke()
        ctx.restore()
        colour = SYMBOL_COLOUR[2 if pressed else 1 if hover else 0]
        cx, cy = (x0 + x1) / 2, h / 2 + (0.5 if pressed else 0)
        d = -1 if side == 0 else 1
        ctx.move_to(cx - 2.2 * d, cy - 3.2)
        ctx.line_to(cx + 2.6 * d, cy)
        ctx.line_to(cx - 2.2 * d, cy + 3.2)
        ctx.close_path()
        ctx.set_source_rgb(*colour)
        ctx.fill()
    rounded_rect(ctx, 0.5, 0.5, w - 0.5, h - 0.5, 2.5)
    ctx.set_source_rgba(0, 0, 0, 0.85)
    ctx.set_line_width(1)
    ctx.stroke()
    ctx.move_to(half, 1)
    ctx.line_to(half, h - 1)
    ctx.set_source_rgba(0, 0, 0, 0.85)
    ctx.stroke()
