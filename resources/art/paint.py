"""Drawing vocabulary shared by all pictures: colours, typefaces, light and the small
cairo helpers. Light falls from the top left on everything; shadows fall to the bottom
right."""

import math

import cairo

from lettering import Face, text_path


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
LIGHT_ANGLE = math.radians(-135.0)  # direction towards the light, screen angle (y down)


class Lcg:
    """Small deterministic random source, so the texture never changes between runs."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0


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


def metal(angle, base, spread):
    """Spun aluminium: two bright lobes along the light direction."""
    d = angle - LIGHT_ANGLE
    b = base + spread * (0.65 * math.cos(2 * d) + 0.35 * math.cos(d))
    b = min(max(b, 0.0), 1.0)
    return (b, b * 0.985, b * 0.955)
