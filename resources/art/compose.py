"""What each row of the bitmap table shows. Control pictures are strips of frames, each
frame the piece of background under the control with the control's state drawn over it."""

import cairo

import about
import controls
import layout
import panel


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
    if name == "rocker":
        return layout.ROCKER_ORIGIN
    origin = layout.KNOB_ORIGIN.get(name) or layout.BUTTON_ORIGIN.get(name)
    if origin is None:
        raise SystemExit(f"no window position for table row '{name}'")
    return origin


def render(row, background):
    name = row.name
    frame_h = row.height // row.frames
    last = max(row.frames - 1, 1)
    origin = placement(row)
    cx, cy = row.width / 2, frame_h / 2
    if name == "background":
        return background
    if name == "meter_cover":
        return crop(background, *origin, row.width, row.height)
    if name == "meter_face":
        surface = new_surface(row.width, row.height)
        controls.meter_face(cairo.Context(surface), row.width, row.height)
        return surface
    if name == "about":
        surface = new_surface(row.width, row.height)
        about.about(cairo.Context(surface), row.width, row.height)
        return surface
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
    return strip(background, origin, row, frame)


def render_all(rows):
    bg_row = next(r for r in rows if r.name == "background")
    background = new_surface(bg_row.width, bg_row.height)
    panel.paint_background(cairo.Context(background), bg_row.width, bg_row.height)
    pictures = {}
    for row in rows:
        surface = render(row, background)
        if (surface.get_width(), surface.get_height()) != (row.width, row.height):
            raise SystemExit(f"{row.name}: drawn {surface.get_width()}x{surface.get_height()}, "
                             f"table says {row.width}x{row.height}")
        pictures[row.name] = surface
    return pictures
