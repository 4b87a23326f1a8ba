"""The editor's pictures, drawn with cairo.

Every control is drawn opaquely over the window background, so each control picture
starts from the piece of the background that lies under the control and draws the
control's moving part over it; the joins are then invisible. Light falls from the top
left on everything; shadows fall to the bottom right.

Window positions below are where the editor places its controls."""

import math

import cairo

from lettering import Face, text_path

# Where the controls sit in the window (left, top); sizes come from the bitmap table.
KNOB_ORIGIN = {"knob_time": (28, 143), "knob_compression": (143, 143),
               "knob_output": (258, 143), "knob_ratio": (50, 50)}
SWITCH_ORIGIN = (262, 46)
METER_FACE_ORIGIN = (150, 66)
METER_COVER_ORIGIN = (143, 110)
NEEDLE_PIVOT = (200, 155)
NEEDLE_OUTER_RADIUS = 86.0
BUTTON_ORIGIN = {"button_recall_a": (327, 278), "button_recall_b": (327, 294),
                 "button_load_bank": (119, 294), "button_save_bank": (55, 294),
                 "button_store_a": (302, 278), "button_store_b": (302, 294),
                 "button_load_preset": (119, 278), "button_save_preset": (55, 278)}
ROCKER_ORIGIN = (269, 285)
NAME_FIELD = (138, 285, 251, 299)
PROGRAM_MENU = (254, 285, 264, 299)
ABOUT_VERSION_RECT = (298, 70, 340, 81)
BAR_TOP = 274

# Knob scales: pointer angle in degrees clockwise from straight up for values 0 and 1.
SWEEP_START, SWEEP_END = -135.0, 135.0

SANS = Face("LiberationSans-Regular.ttf")
SANS_BOLD = Face("LiberationSans-Bold.ttf")
NARROW_BOLD = Face("LiberationSansNarrow-Bold.ttf")
TITLE = Face("URWGothic-Demi.otf")
TITLE_BOOK = Face("URWGothic-Book.otf")

MOSS_TOP = (0.330, 0.380, 0.250)
MOSS_BOTTOM = (0.245, 0.290, 0.185)
LEGEND = (0.925, 0.900, 0.800)
LEGEND_DIM = (0.780, 0.770, 0.680)
BRASS = (0.800, 0.650, 0.360)
KEEL = (0.105, 0.098, 0.086)
NAME_FIELD_COLOUR = (207 / 255, 222 / 255, 235 / 255)

LIGHT_ANGLE = math.radians(-135.0)  # direction towards the light, screen angle (y down)


class Lcg:
    """Small deterministic random source, so the texture never changes between runs."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0


def pointer_angle(value):
    return SWEEP_START + (SWEEP_END - SWEEP_START) * value


def polar(cx, cy, radius, degrees):
    """Point at radius from the centre, degrees clockwise from straight up."""
    a = math.radians(degrees)
    return cx + radius * math.sin(a), cy - radius * math.cos(a)


def lit(angle):
    """How much a surface facing the screen angle faces the light (-1 .. 1)."""
    return math.cos(angle - LIGHT_ANGLE)


def fill_text(ctx, face, text, size, x, y, colour, align="center", tracking=0.0, alpha=1.0):
    ctx.new_path()
    text_path(ctx, face, text, size, x, y, align, tracking)
    ctx.set_source_rgba(*colour, alpha)
    ctx.fill()


def printed_text(ctx, face, text, size, x, y, colour=LEGEND, align="center", tracking=0.0):
    """Screen-printed legend: ink with a faint darker edge below it."""
    fill_text(ctx, face, text, size, x, y + 0.6, (0, 0, 0), align, tracking, 0.35)
    fill_text(ctx, face, text, size, x, y, colour, align, tracking)


def soft_shadow(ctx, cx, cy, radius, spread, alpha, dx=None, dy=None):
    dx = radius * 0.08 + 1.0 if dx is None else dx
    dy = radius * 0.14 + 1.5 if dy is None else dy
    g = cairo.RadialGradient(cx + dx, cy + dy, radius * 0.85, cx + dx, cy + dy, radius + spread)
    g.add_color_stop_rgba(0, 0, 0, 0, alpha)
    g.add_color_stop_rgba(1, 0, 0, 0, 0)
    ctx.arc(cx + dx, cy + dy, radius + spread, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()


def conic_fill(ctx, cx, cy, radius, colour_at, steps=120):
    """Fills a disc whose colour depends on the screen angle only (spun metal)."""
    mesh = cairo.MeshPattern()
    for i in range(steps):
        a0, a1 = 2 * math.pi * i / steps, 2 * math.pi * (i + 1) / steps
        c0, c1 = colour_at(a0), colour_at(a1)
        mesh.begin_patch()
        mesh.move_to(cx, cy)
        mesh.line_to(cx + radius * math.cos(a0), cy + radius * math.sin(a0))
        mesh.line_to(cx + radius * math.cos(a1), cy + radius * math.sin(a1))
        mesh.line_to(cx, cy)
        mesh.set_corner_color_rgb(0, *c0)
        mesh.set_corner_color_rgb(1, *c0)
        mesh.set_corner_color_rgb(2, *c1)
        mesh.set_corner_color_rgb(3, *c1)
        mesh.end_patch()
    ctx.arc(cx, cy, radius, 0, 2 * math.pi)
    ctx.set_source(mesh)
    ctx.fill()


def bevel_ring(ctx, cx, cy, radius, width, light_alpha, dark_alpha, raised=True):
    """A circle edge that is bright towards the light and dark away from it."""
    # raised: bright at the top left
    gx0, gy0 = cx - radius * 0.7071, cy - radius * 0.7071
    gx1, gy1 = cx + radius * 0.7071, cy + radius * 0.7071
    g = cairo.LinearGradient(gx0, gy0, gx1, gy1)
    if raised:
        g.add_color_stop_rgba(0, 1, 1, 1, light_alpha)
        g.add_color_stop_rgba(0.5, 1, 1, 1, 0)
        g.add_color_stop_rgba(0.5, 0, 0, 0, 0)
        g.add_color_stop_rgba(1, 0, 0, 0, dark_alpha)
    else:
        g.add_color_stop_rgba(0, 0, 0, 0, dark_alpha)
        g.add_color_stop_rgba(0.5, 0, 0, 0, 0)
        g.add_color_stop_rgba(0.5, 1, 1, 1, 0)
        g.add_color_stop_rgba(1, 1, 1, 1, light_alpha)
    ctx.arc(cx, cy, radius, 0, 2 * math.pi)
    ctx.set_line_width(width)
    ctx.set_source(g)
    ctx.stroke()


def rounded_rect(ctx, x0, y0, x1, y1, r):
    ctx.new_sub_path()
    ctx.arc(x1 - r, y0 + r, r, -math.pi / 2, 0)
    ctx.arc(x1 - r, y1 - r, r, 0, math.pi / 2)
    ctx.arc(x0 + r, y1 - r, r, math.pi / 2, math.pi)
    ctx.arc(x0 + r, y0 + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


# ---------------------------------------------------------------------------------
# Panel pieces


def brushed_grain(ctx, x0, y0, x1, y1, seed, strength):
    rnd = Lcg(seed)
    for y in range(y0, y1):
        x = x0 - rnd.next() * 60
        while x < x1:
            length = 12 + rnd.next() * 90
            shade = rnd.next()
            alpha = strength * (0.3 + 0.7 * rnd.next())
            ctx.rectangle(x, y, length, 1)
            ctx.set_source_rgba(*((1, 1, 1) if shade > 0.5 else (0, 0, 0)), alpha)
            ctx.fill()
            x += length + rnd.next() * 8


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


def metal(angle, base, spread):
    """Spun aluminium: two bright lobes along the light direction."""
    d = angle - LIGHT_ANGLE
    b = base + spread * (0.65 * math.cos(2 * d) + 0.35 * math.cos(d))
    b = min(max(b, 0.0), 1.0)
    return (b, b * 0.985, b * 0.955)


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


def process_legends(ctx):
    sx, sy = SWITCH_ORIGIN
    cx, cy = switch_pivot()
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


SWITCH_LEVER_TILT = 55.0
SWITCH_LEVER_LENGTH = 20.0


def switch_lever_degrees(frame):
    """Frame 0 leans to Valve (left), 1 stands up at Clear, 2 leans to Off (right)."""
    return (-SWITCH_LEVER_TILT, 0.0, SWITCH_LEVER_TILT)[frame]


def switch_pivot():
    sx, sy = SWITCH_ORIGIN
    return sx + 53, sy + 43


def bottom_bar(ctx, width, height):
    y0 = BAR_TOP
    ctx.rectangle(0, y0, width, height - y0)
    g = cairo.LinearGradient(0, y0, 0, height)
    g.add_color_stop_rgb(0, 0.150, 0.140, 0.120)
    g.add_color_stop_rgb(1, *KEEL)
    ctx.set_source(g)
    ctx.fill()
    # dark oiled wood grain
    rnd = Lcg(7)
    for y in range(y0 + 1, height):
        phase = rnd.next() * 6.28
        for x0 in range(0, width, 20):
            a = 0.05 + 0.05 * math.sin(x0 * 0.021 + y * 0.9 + phase)
            ctx.rectangle(x0, y, 20, 1)
            ctx.set_source_rgba(0.35, 0.22, 0.12, max(a, 0))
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


# ---------------------------------------------------------------------------------
# Moving parts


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
    for k, (dx, tilt) in enumerate(((-14, -35), (0, 0), (14, 35))):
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
