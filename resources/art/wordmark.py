"""The wordmark "Halvox Korvo 2" as outlines (fontTools reads the glyphs of Debian's Lato), so
the embedded SVG needs no font and JUCE's SVG reader draws it exactly as here."""

import logging

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

logging.getLogger("fontTools").setLevel(logging.ERROR)

LATO = "/usr/share/fonts/truetype/lato/"
ACCENT = "#51e8d8"


def _run(font_file, s, x, baseline, size, tracking=0.0, sx=1.0, sy=1.0):
    """Outline path of the text s, starting at x on the baseline, at the given size, laid out
    in design units and then scaled by (sx, sy) into the drawing's view box."""
    font = TTFont(font_file)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    scale = size / font["head"].unitsPerEm
    pen = SVGPathPen(glyphs, lambda v: f"{v:.2f}".rstrip("0").rstrip("."))
    pos = x
    for ch in s:
        name = cmap[ord(ch)]
        glyphs[name].draw(TransformPen(pen, (scale * sx, 0, 0, -scale * sy, pos * sx, baseline * sy)))
        pos += glyphs[name].width * scale + tracking
    return pen.getCommands(), pos - tracking


# The panel shows the 133 x 22 drawing stretched into 78 x 24 pixels, so the wordmark is laid
# out in those pixels and widened into the view box: it then appears in its true proportions.
SHOWN_W, SHOWN_H = 78.0, 24.0
VIEW_W, VIEW_H = 133.0, 22.0


def _wordmark(size, sx=1.0, sy=1.0):
    gap = size * 0.3
    base = SHOWN_H / 2 + 0.36 * size  # caps centred in the strip
    a, x = _run(LATO + "Lato-Black.ttf", "HALVOX", 0.0, base, size, 0.06 * size, sx, sy)
    b, x = _run(LATO + "Lato-Light.ttf", "KORVO", x + gap, base, size, 0.06 * size, sx, sy)
    c, x = _run(LATO + "Lato-Black.ttf", "2", x + gap, base, size, 0.0, sx, sy)
    return (a, b, c), x


def logo():
    """133 x 22: "HALVOX" in black weight, "KORVO" light and a lit "2", filling 76 of the 78
    shown pixels."""
    _, width = _wordmark(1.0)
    size = 76.0 / width
    (a, b, c), _ = _wordmark(size, VIEW_W / SHOWN_W, VIEW_H / SHOWN_H)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="133" height="22" viewBox="0 0 133 22">\n'
            '<title>Halvox Korvo 2</title>\n'
            # JUCE fits a drawing by the extent of its shapes, not by its view box: an
            # invisible rectangle over the whole box keeps the wordmark where it is drawn.
            '<rect x="0" y="0" width="133" height="22" fill="#000000" fill-opacity="0"/>\n'
            f'<path fill="#ffffff" d="{a}"/>\n'
            f'<path fill="#ffffff" d="{b}"/>\n'
            f'<path fill="{ACCENT}" d="{c}"/>\n'
            '</svg>\n')


def text_logo(word):
    a, x = _run(LATO + "Lato-Bold.ttf", word, 1.0, 16.0, 16.0, tracking=1.0)
    w = int(x + 2)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="22" viewBox="0 0 {w} 22">\n'
            f'<path fill="#ffffff" d="{a}"/>\n</svg>\n')


def picture_logo():
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22">\n'
            f'<circle cx="11" cy="11" r="9" fill="none" stroke="{ACCENT}" stroke-width="2"/>\n'
            f'<circle cx="11" cy="11" r="3.5" fill="{ACCENT}"/>\n</svg>\n')
