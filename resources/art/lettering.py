"""Text as cairo paths, straight from the glyph outlines of a font file. The pictures
then do not depend on which fonts the machine's font configuration would pick, nor on
its hinting settings."""

import os

from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

FONT_DIRS = ("/usr/share/fonts/truetype/liberation", "/usr/share/fonts/opentype/urw-base35")


class _CairoPen(BasePen):
    def __init__(self, glyph_set, ctx, x, y, scale):
        super().__init__(glyph_set)
        self.ctx, self.x, self.y, self.scale = ctx, x, y, scale

    def _pt(self, p):
        return self.x + p[0] * self.scale, self.y - p[1] * self.scale

    def _moveTo(self, p):
        self.ctx.move_to(*self._pt(p))

    def _lineTo(self, p):
        self.ctx.line_to(*self._pt(p))

    def _curveToOne(self, p1, p2, p3):
        self.ctx.curve_to(*self._pt(p1), *self._pt(p2), *self._pt(p3))

    def _closePath(self):
        self.ctx.close_path()


class Face:
    def __init__(self, file_name):
        path = next((os.path.join(d, file_name) for d in FONT_DIRS
                     if os.path.exists(os.path.join(d, file_name))), None)
        if path is None:
            raise SystemExit(f"font {file_name} not found (install fonts-liberation and fonts-urw-base35)")
        self.font = TTFont(path)
        self.cmap = self.font.getBestCmap()
        self.glyphs = self.font.getGlyphSet()
        self.upem = self.font["head"].unitsPerEm
        self.cap_height = self._height_of("H")

    def _height_of(self, ch):
        pen = BoundsPen(self.glyphs)
        self.glyphs[self._glyph(ch)].draw(pen)
        return pen.bounds[3]

    def _glyph(self, ch):
        return self.cmap.get(ord(ch), ".notdef")

    def width(self, text, size, tracking=0.0):
        scale = size / self.upem
        advance = sum(self.glyphs[self._glyph(ch)].width for ch in text) * scale
        return advance + tracking * max(len(text) - 1, 0)

    def append_path(self, ctx, text, size, x, baseline, tracking=0.0):
        scale = size / self.upem
        for ch in text:
            name = self._glyph(ch)
            self.glyphs[name].draw(_CairoPen(self.glyphs, ctx, x, baseline, scale))
            x += self.glyphs[name].width * scale + tracking
        return x


def text_path(ctx, face, text, size, x, y, align="center", tracking=0.0):
    """Adds the outline of text to the path; y is the middle of the capitals, x the left
    edge, centre or right edge depending on align."""
    w = face.width(text, size, tracking)
    left = {"left": x, "center": x - w / 2, "right": x - w}[align]
    # a whole-pixel baseline keeps the feet and tops of small legends crisp
    baseline = round(y + face.cap_height * size / face.upem / 2)
    face.append_path(ctx, text, size, left, baseline, tracking)
    return w
