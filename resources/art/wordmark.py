"""The wordmark "Halvox Korvo 2" as outlines (fontTools reads the glyphs of Debian's Lato), so
the embedded SVG needs no font and JUCE's SVG reader draws it exactly as here."""

import logging

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

logging.getLogger("fontTools").setLevel(logging.ERROR)

LATO = "/usr/share/fonts/truetype/lato/"
ACCENT = "#51e8d8"


def _run(font_file, s, x, baseline, size, tracking=0.0):
    """Outline path of the text s, starting at x on the baseline, at the given size."""
    font = TTFont(font_file)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    upm = font["head"].unitsPerEm
    scale = size / upm
    pen = SVGPathPen(glyphs, lambda v: f"{v:.2f}".rstrip("0").rstrip("."))
    pos = x
    for ch in s:
        name = cmap[ord(ch)]
        tp = TransformPen(pen, (scale, 0, 0, -scale, pos, baseline))
        glyphs[name].draw(tp)
        pos += glyphs[name].width * scale + tracking
    return pen.getCommands(), pos - tracking


def logo():
    """133 x 22: "HALVOX" in bold, "KORVO" light, and a lit "2"."""
    size = 13.6
    baseline = 16.5
    a, x = _run(LATO + "Lato-Black.ttf", "HALVOX", 1.0, baseline, size, tracking=0.7)
    b, x = _run(LATO + "Lato-Light.ttf", "KORVO", x + 4.5, baseline, size, tracking=0.7)
    c, x = _run(LATO + "Lato-Black.ttf", "2", x + 4.0, baseline, size)
    assert x <= 132.5, x
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="133" height="22" viewBox="0 0 133 22">\n'
            '<title>Halvox Korvo 2</title>\n'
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
