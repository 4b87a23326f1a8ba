"""What each row of the bitmap table shows. Control pictures are strips of frames, each
frame the piece of background under the control with the control's state drawn over it."""

import cairo

import about
import controls
import layout
import panel


def new_surface(width, height):
    return cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)


def device(units, percent):
    """The device pixel where an editor coordinate lands at a zoom level (rounded half up),
    as the toolkit places it (gui/Zoom.h)."""
    return (units * percent + 50) // 100


class Placed:
    """A picture of width x height editor units whose top-left corner sits at editor point
    (x, y), at a zoom level: its device size follows from where its edges land, and
    `shift` is how far its exact origin lies from the device pixel it starts at."""

    def __init__(self, x, y, width, height, percent):
        self.percent = percent
        self.left, self.top = device(x, percent), device(y, percent)
        self.width = device(x + width, percent) - self.left
        self.height = device(y + height, percent) - self.top
        self.shift = (x * percent / 100 - self.left, y * percent / 100 - self.top)

    def context(self, surface, top=0):
        """A context that draws in the picture's editor units onto `surface`, its origin
        `top` device rows down."""
        ctx = cairo.Context(surface)
        ctx.translate(self.shift[0], top + self.shift[1])
        ctx.scale(self.percent / 100, self.percent / 100)
        return ctx


def crop(background, x, y, width, height, percent=100):
    placed = Placed(x, y, width, height, percent)
    surface = new_surface(placed.width, placed.height)
    ctx = cairo.Context(surface)
    ctx.set_source_surface(background, -placed.left, -placed.top)
    ctx.paint()
    return surface


def strip(background, origin, row, draw_frame, percent=100):
    """A vertical strip of frames, each one the background under the control with the
    control's state drawn over it."""
    frame_h = row.height // row.frames
    placed = Placed(origin[0], origin[1], row.width, frame_h, percent)
    surface = new_surface(placed.width, placed.height * row.frames)
    for i in range(row.frames):
        top = i * placed.height
        ctx = placed.context(surface, top)
        ctx.save()
        ctx.identity_matrix()
        ctx.rectangle(0, top, placed.width, placed.height)
        ctx.clip()  # in device pixels: the frame's own rows
        ctx.set_source_surface(background, -placed.left, top - placed.top)
        ctx.paint()
        ctx.restore()
        ctx.save()
        ctx.identity_matrix()
        ctx.rectangle(0, top, placed.width, placed.height)
        ctx.restore()
        ctx.clip()
        draw_frame(ctx, i)
    return surface


def standalone(row, origin, percent, draw):
    """A picture drawn on its own (not over the background) at its place."""
    placed = Placed(origin[0], origin[1], row.width, row.height, percent)
    surface = new_surface(placed.width, placed.height)
    draw(placed.context(surface), row.width, row.height)
    return surface


def placement(row):
    """The window position a picture was drawn for (where the editor shows it)."""
    name = row.name
    if name in ("background", "about"):
        return (0, 0)
    if name == "meter_face":
        return layout.METER_FACE_ORIGIN
    if name == "meter_cover":
        return layout.METER_COVER_ORIGIN
    if name == "process_switch":
        return layout.SWITCH_ORIGIN
    if name == "quality_switch":
        return layout.QUALITY_ORIGIN
    if name == "rocker":
        return layout.ROCKER_ORIGIN
    origin = layout.KNOB_ORIGIN.get(name) or layout.BUTTON_ORIGIN.get(name)
    if origin is None:
        raise SystemExit(f"no window position for table row '{name}'")
    return origin


def render(row, background, percent=100):
    name = row.name
    frame_h = row.height // row.frames
    last = max(row.frames - 1, 1)
    origin = placement(row)
    cx, cy = row.width / 2, frame_h / 2
    if name == "background":
        return background
    if name == "meter_cover":
        return crop(background, *origin, row.width, row.height, percent)
    if name == "meter_face":
        return standalone(row, origin, percent, controls.meter_face)
    if name == "about":
        return standalone(row, origin, percent, about.about)
    if name == "knob_ratio":
        def frame(ctx, i):
            controls.pointer_knob(ctx, cx, cy, row.width * 0.27, layout.pointer_angle(i / last))
    elif name.startswith("knob_"):
        def frame(ctx, i):
            controls.knob(ctx, cx, cy, row.width * 0.27, layout.pointer_angle(i / last))
    elif name == "process_switch":
        px, py = layout.switch_pivot()

        def frame(ctx, i):
            controls.toggle_lever(ctx, px - origin[0], py - origin[1], layout.switch_lever_degrees(i),
                                  layout.SWITCH_LEVER_LENGTH)
    elif name == "quality_switch":
        px, py = layout.quality_pivot()

        def frame(ctx, i):
            ctx.translate(px - origin[0], py - origin[1])
            ctx.scale(layout.QUALITY_SCALE, layout.QUALITY_SCALE)
            controls.toggle_lever(ctx, 0, 0, layout.quality_lever_degrees(i), layout.SWITCH_LEVER_LENGTH)
    elif name.startswith("button_"):
        kind = controls.BUTTON_KIND[name]

        def frame(ctx, i):
            controls.button_body(ctx, row.width, frame_h, i)
            controls.button_symbol(ctx, kind, row.width, frame_h, i)
    elif name == "rocker":
        def frame(ctx, i):
            controls.rocker(ctx, row.width, frame_h, i)
    else:
        raise SystemExit(f"no picture for table row '{name}'")
    return strip(background, origin, row, frame, percent)


def render_all(rows, percent=100):
    """Every picture of the table drawn from its vector sources at a zoom level: each
    picture's pixels are where the toolkit shows them, so the control pictures join the
    background seamlessly at every level."""
    bg_row = next(r for r in rows if r.name == "background")
    placed = Placed(0, 0, bg_row.width, bg_row.height, percent)
    background = new_surface(placed.width, placed.height)
    panel.paint_background(placed.context(background), bg_row.width, bg_row.height)
    pictures = {}
    for row in rows:
        surface = render(row, background, percent)
        origin = placement(row)
        frame_h = row.height // row.frames
        expected = Placed(origin[0], origin[1], row.width, frame_h, percent)
        size = (expected.width, expected.height * row.frames)
        if (surface.get_width(), surface.get_height()) != size:
            raise SystemExit(f"{row.name}: drawn {surface.get_width()}x{surface.get_height()} at {percent} %, "
                             f"the table's row makes {size[0]}x{size[1]}")
        pictures[row.name] = surface
    return pictures
