#!/usr/bin/python3
"""Draws every image of the editor as an SVG document.

    draw.py OUT_DIR

writes one SVG per PNG into OUT_DIR (named like the PNG, ".svg" instead of ".png") and a
file "manifest" with one line "NAME.png WIDTH HEIGHT" each; make-png.sh turns them into the
PNGs in resources/. The vector drawings that the plug-in embeds as SVG text (the logo and the
small icons) are written straight into resources/.

Every image is drawn at twice the size at which the editor shows it (the panel's 960 x 420
area is a 1920 x 840 image), so one panel unit is two pixels here.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import layout  # noqa: E402  (the panel's control positions, shared with the lights preview)
import wordmark  # noqa: E402

# ---------------------------------------------------------------------------------------
# Palette: a dark blue-grey panel, one teal accent for everything that shows a value.
ACCENT = "#51e8d8"          # the combo text and value-box colour of the widgets
ACCENT_DEEP = "#1fa89c"
ACCENT_DIM = "#0f5a55"
PANEL_TOP = "#1a2024"
PANEL_BOTTOM = "#111518"
FRAME_STROKE = "#2b3439"
GROOVE = "#0b0e10"
GROOVE_EDGE = "#2a3237"
RING_UNLIT = "#232b30"
CAPTION = "#9fb0b5"
TITLE = "#d4dfe2"
FAINT = "#5d6c72"
FONT = "Lato"


def svg(width, height, body, view=None, defs=""):
    vb = view if view else f"0 0 {width} {height}"
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{vb}">\n<defs>{defs}</defs>\n{body}\n</svg>\n')


def polar(cx, cy, r, deg):
    """Point at angle deg, measured clockwise from straight up."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def arc_path(cx, cy, r, deg0, deg1):
    x0, y0 = polar(cx, cy, r, deg0)
    x1, y1 = polar(cx, cy, r, deg1)
    large = 1 if (deg1 - deg0) % 360 > 180 else 0
    return f"M {x0:.3f} {y0:.3f} A {r} {r} 0 {large} 1 {x1:.3f} {y1:.3f}"


def text(x, y, s, size, fill=CAPTION, anchor="middle", weight=500, spacing=0.8, extra=""):
    s = s.replace("&", "&amp;")
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'letter-spacing="{spacing}" fill="{fill}" text-anchor="{anchor}" {extra}>{s}</text>')


# ---------------------------------------------------------------------------------------
# Knobs. Sweep angles are those of the widgets: the lights must stay empty in the gap at
# the bottom, which the widgets' mask never clears.
SWEEP_PLAIN = (225.0, 495.0)
SWEEP_GAIN = (220.0, 493.0)


def knob_geometry(size):
    """Ring radius and stroke for a knob image of size x size pixels."""
    if size >= 144:
        return size / 2 - 9, 7.0
    return size / 2 - 6.5, 4.6


def knob_lights(size, sweep):
    cx = cy = size / 2
    r, w = knob_geometry(size)
    d0, d1 = sweep
    glow_id = "g"
    defs = (f'<filter id="{glow_id}" x="-20%" y="-20%" width="140%" height="140%">'
            f'<feGaussianBlur stdDeviation="{w * 0.55:.2f}"/></filter>'
            f'<linearGradient id="lg" x1="0" y1="1" x2="1" y2="0">'
            f'<stop offset="0" stop-color="{ACCENT_DEEP}"/><stop offset="1" stop-color="{ACCENT}"/>'
            f'</linearGradient>')
    # The glow is cut at both ends of the sweep: the knobs never clear the gap below it.
    wedge_r = size
    x0, y0 = polar(cx, cy, wedge_r, d0)
    x1, y1 = polar(cx, cy, wedge_r, d1)
    defs += (f'<clipPath id="sweep"><path d="M {cx} {cy} L {x0:.3f} {y0:.3f} '
             f'A {wedge_r} {wedge_r} 0 1 1 {x1:.3f} {y1:.3f} Z"/></clipPath>')
    body = (f'<g clip-path="url(#sweep)">'
            f'<path d="{arc_path(cx, cy, r, d0, d1)}" fill="none" stroke="{ACCENT}" '
            f'stroke-opacity="0.55" stroke-width="{w * 1.9:.2f}" filter="url(#{glow_id})"/>'
            f'<path d="{arc_path(cx, cy, r, d0, d1)}" fill="none" stroke="url(#lg)" '
            f'stroke-width="{w}" stroke-linecap="butt"/></g>')
    return svg(size, size, body, defs=defs)


def knob_indicator(size):
    """Pointer pointing up; the widget rotates it. It lies on the knob cap of the panel."""
    cx = cy = size / 2
    r, w = knob_geometry(size)
    cap = cap_radius(size)
    outer = cap - size * 0.03
    inner = cap * 0.45
    lw = 3.2 if size < 144 else 5.0
    body = (f'<line x1="{cx}" y1="{cy - inner:.2f}" x2="{cx}" y2="{cy - outer:.2f}" stroke="#0a0d0f" '
            f'stroke-width="{lw + 2:.2f}" stroke-linecap="round" stroke-opacity="0.6"/>'
            f'<line x1="{cx}" y1="{cy - inner:.2f}" x2="{cx}" y2="{cy - outer:.2f}" stroke="#eef7f7" '
            f'stroke-width="{lw}" stroke-linecap="round"/>')
    return svg(size, size, body)


def centred_indicator(size):
    """Pointer of the centred knob, with a small accent dot at its tip."""
    cx = cy = size / 2
    cap = cap_radius(size)
    outer = cap - size * 0.03
    inner = cap * 0.40
    body = (f'<line x1="{cx}" y1="{cy - inner:.2f}" x2="{cx}" y2="{cy - outer:.2f}" stroke="#0a0d0f" '
            f'stroke-width="5.2" stroke-linecap="round" stroke-opacity="0.6"/>'
            f'<line x1="{cx}" y1="{cy - inner:.2f}" x2="{cx}" y2="{cy - outer:.2f}" stroke="#eef7f7" '
            f'stroke-width="3.2" stroke-linecap="round"/>'
            f'<circle cx="{cx}" cy="{cy - outer:.2f}" r="2.1" fill="{ACCENT}"/>')
    return svg(size, size, body)


def cap_radius(size):
    r, w = knob_geometry(size)
    return r - w / 2 - (size * 0.085)


# ---------------------------------------------------------------------------------------
# Linear sliders: the lights are a bar over the groove of the panel; the bar spans the
# thumb's travel (the widgets inset the travel by a quarter of the thumb image's width).

def track(w, h, inset, vertical=False):
    """A lit bar with a soft glow along the image's long side, inset at both ends."""
    bar = 6.0
    length = (h if vertical else w) - 2 * inset
    across = (w if vertical else h) / 2

    def rect(thickness, extra):
        box = (across - thickness / 2, inset, thickness, length) if vertical else (inset, across - thickness / 2, length, thickness)
        return (f'<rect x="{box[0]:.2f}" y="{box[1]:.2f}" width="{box[2]:.2f}" height="{box[3]:.2f}" '
                f'rx="{thickness / 2:.2f}" {extra}/>')

    spread = 'x="-100%" y="-5%" width="300%" height="110%"' if vertical else 'x="-5%" y="-100%" width="110%" height="300%"'
    defs = f'<filter id="g" {spread}><feGaussianBlur stdDeviation="2.2"/></filter>'
    body = (rect(bar * 1.8, f'fill="{ACCENT}" fill-opacity="0.45" filter="url(#g)"')
            + rect(bar, f'fill="{ACCENT}"'))
    return svg(w, h, body, defs=defs)


def thumb(size):
    c = size / 2
    r = size * 0.36
    defs = (f'<radialGradient id="cap" cx="0.5" cy="0.35" r="0.7">'
            f'<stop offset="0" stop-color="#4a565c"/><stop offset="1" stop-color="#232a2e"/></radialGradient>'
            f'<filter id="s" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="{size * 0.04:.2f}"/></filter>')
    body = (f'<circle cx="{c}" cy="{c + size * 0.03:.2f}" r="{r:.2f}" fill="#000" fill-opacity="0.6" filter="url(#s)"/>'
            f'<circle cx="{c}" cy="{c}" r="{r:.2f}" fill="url(#cap)" stroke="#0b0e10" stroke-width="1.5"/>'
            f'<circle cx="{c}" cy="{c}" r="{r * 0.36:.2f}" fill="{ACCENT}"/>')
    return svg(size, size, body, defs=defs)


# ---------------------------------------------------------------------------------------
# Toggles: the panel carries the switch in its off state; the on-image replaces it whole.

def toggle_button_on(size=36):
    c = size / 2
    defs = ('<filter id="g" x="-50%" y="-50%" width="200%" height="200%">'
            '<feGaussianBlur stdDeviation="2.4"/></filter>')
    body = (f'<rect x="7" y="7" width="{size - 14}" height="{size - 14}" rx="4" fill="{ACCENT}" '
            f'fill-opacity="0.6" filter="url(#g)"/>'
            f'<rect x="5" y="5" width="{size - 10}" height="{size - 10}" rx="5" fill="{ACCENT_DIM}" '
            f'stroke="{ACCENT}" stroke-width="2"/>'
            f'<rect x="10.5" y="10.5" width="{size - 21}" height="{size - 21}" rx="2.5" fill="{ACCENT}"/>')
    del c
    return svg(size, size, body, defs=defs)


def switch_body(w, h, on):
    """A pill switch: off knob on the left in grey, on knob on the right lit."""
    r = h / 2 - 3
    track = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="{r}" '
             f'fill="{ACCENT_DIM if on else GROOVE}" stroke="{ACCENT if on else GROOVE_EDGE}" stroke-width="2"/>')
    kx = w - 3 - r if on else 3 + r
    knob = (f'<circle cx="{kx}" cy="{h / 2}" r="{r - 4}" fill="{ACCENT if on else "#56636a"}"/>')
    return track + knob


def toggle_switch_on(w=72, h=36):
    return svg(w, h, switch_body(w, h, True))


# ---------------------------------------------------------------------------------------

def combo_tick(w, h):
    """Chevron pointing right, in the accent colour; shown at half size next to an item."""
    cx, cy = w * 0.5, h * 0.5
    s = w * 0.22
    body = (f'<path d="M {cx - s * 0.6:.2f} {cy - s:.2f} L {cx + s * 0.6:.2f} {cy:.2f} L {cx - s * 0.6:.2f} {cy + s:.2f}" '
            f'fill="none" stroke="{ACCENT}" stroke-width="{w * 0.11:.2f}" stroke-linecap="round" stroke-linejoin="round"/>')
    return svg(w, h, body)


def light_body(w, h, on):
    """The head-tracking light: a pill with an LED and a word. The panel carries it unlit
    ("OFFLINE"); the lit image covers it whole ("CONNECTED")."""
    m = h / 2
    pill = (f'<rect x="1.5" y="3.5" width="{w - 3}" height="{h - 7}" rx="{(h - 7) / 2}" fill="#0d1113" '
            f'stroke="{ACCENT_DIM if on else "#262f34"}" stroke-width="1.5"/>')
    if on:
        led = (f'<circle cx="17" cy="{m}" r="8" fill="{ACCENT}" fill-opacity="0.7" filter="url(#glow)"/>'
               f'<circle cx="17" cy="{m}" r="5" fill="{ACCENT}"/>'
               f'<circle cx="15.8" cy="{m - 1.3}" r="1.8" fill="#e9fffc"/>')
        word = text(82, m + 6, "CONNECTED", 16, fill=ACCENT, weight=700, spacing=1.2)
    else:
        led = f'<circle cx="17" cy="{m}" r="5" fill="#283236" stroke="#0b0e10" stroke-width="1.2"/>'
        word = text(82, m + 6, "OFFLINE", 16, fill=FAINT, weight=700, spacing=1.2)
    return pill + led + word


GLOW_FILTER = ('<filter id="glow" x="-100%" y="-100%" width="300%" height="300%">'
               '<feGaussianBlur stdDeviation="3"/></filter>')


def connection_light(w=144, h=48):
    return svg(w, h, light_body(w, h, True), defs=GLOW_FILTER)


def transparent(w=8, h=8):
    return svg(w, h, "")


# ---------------------------------------------------------------------------------------
# The XY pad: one background per zoom step, one head icon per view.

PAD = 516
ZOOM_IMAGES = [("xypad_10x", 3), ("xypad_5x", 6), ("xypad_2_5x", 12), ("xypad_1_5x", 20), ("xypad_1x", 30)]


def nice_ring_steps(half):
    return {3: [1, 2, 3], 6: [2, 4, 6], 12: [4, 8, 12], 20: [5, 10, 15, 20], 30: [10, 20, 30]}[half]


def grid_steps(half):
    return {3: 0.5, 6: 1, 12: 2, 20: 2.5, 30: 5}[half]


def pad_background(half):
    s = PAD
    c = s / 2
    px = c / half  # pixels per metre
    parts = [f'<rect width="{s}" height="{s}" fill="#0c1013"/>',
             f'<rect width="{s}" height="{s}" fill="url(#vig)"/>']
    step = grid_steps(half)
    n = int(round(half / step))
    for i in range(-n, n + 1):
        if i == 0:
            continue
        p = c + i * step * px
        parts.append(f'<line x1="{p:.2f}" y1="0" x2="{p:.2f}" y2="{s}" stroke="#1b2327" stroke-width="1"/>')
        parts.append(f'<line x1="0" y1="{p:.2f}" x2="{s}" y2="{p:.2f}" stroke="#1b2327" stroke-width="1"/>')
    for m in nice_ring_steps(half):
        r = m * px
        parts.append(f'<circle cx="{c}" cy="{c}" r="{r:.2f}" fill="none" stroke="#2c4a4c" stroke-width="1.5"/>')
        lx, ly = polar(c, c, r, 45)
        parts.append(text(f"{lx + 4:.1f}", f"{ly - 4:.1f}", f"{m:g} m", 17, fill="#6f9fa0", anchor="start",
                          weight=600, spacing=0.4))
    parts.append(f'<line x1="{c}" y1="0" x2="{c}" y2="{s}" stroke="#2f3b40" stroke-width="1.5"/>')
    parts.append(f'<line x1="0" y1="{c}" x2="{s}" y2="{c}" stroke="#2f3b40" stroke-width="1.5"/>')
    parts.append(text(s - 10, s - 12, f"\u00b1{half} m", 20, fill="#8fb8b8", anchor="end", weight=600, spacing=0.6))
    parts.append(f'<rect x="1" y="1" width="{s - 2}" height="{s - 2}" fill="none" stroke="#2b3439" stroke-width="2"/>')
    defs = ('<radialGradient id="vig" cx="0.5" cy="0.5" r="0.72">'
            '<stop offset="0.55" stop-color="#000" stop-opacity="0"/>'
            '<stop offset="1" stop-color="#000" stop-opacity="0.45"/></radialGradient>')
    return svg(s, s, "".join(parts), defs=defs)


HEAD_FILL = "#43525a"
HEAD_EDGE = "#a3b8be"
BODY_FILL = "#2a353b"
BODY_EDGE = "#5f7379"
AXIS_LABEL = "#6a8a90"


def axis_labels(top, bottom, left, right):
    """Direction words at the middle of the pad's edges (left and right just above the axis)."""
    s = PAD
    c = s / 2
    m = 12
    # The top word sits below the strip where the pad captions a refused press ("Range", "Polar").
    return (text(c, m + 44, top, 16, fill=AXIS_LABEL, weight=700, spacing=1.6)
            + text(c, s - m - 2, bottom, 16, fill=AXIS_LABEL, weight=700, spacing=1.6)
            + text(m, c - 9, left, 16, fill=AXIS_LABEL, anchor="start", weight=700, spacing=1.6)
            + text(s - m, c - 9, right, 16, fill=AXIS_LABEL, anchor="end", weight=700, spacing=1.6))


def figure(parts_body, parts_head):
    c = PAD / 2
    return (f'<g transform="translate({c} {c})">'
            f'<g fill="{BODY_FILL}" stroke="{BODY_EDGE}" stroke-width="2" stroke-linejoin="round">{parts_body}</g>'
            f'<g fill="{HEAD_FILL}" stroke="{HEAD_EDGE}" stroke-width="2.2" stroke-linejoin="round">{parts_head}</g></g>')


def head_top():
    """The listener from above, facing up (the front): shoulders, head, ears and nose."""
    body = '<ellipse cx="0" cy="4" rx="40" ry="13"/>'
    head = ('<ellipse cx="-19.5" cy="0" rx="4.5" ry="8"/><ellipse cx="19.5" cy="0" rx="4.5" ry="8"/>'
            '<path d="M -5.5 -20 L 0 -28 L 5.5 -20 Z"/>'
            '<ellipse cx="0" cy="0" rx="18" ry="21"/>')
    return svg(PAD, PAD, figure(body, head) + axis_labels("FRONT", "BACK", "L", "R"))


def head_side():
    """The listener seen from the right, facing right (the front), top up."""
    body = ('<path d="M -30 46 C -30 34, -18 28, -8 27 L -8 18 L 8 18 L 8 27 C 18 28, 28 34, 30 46 Z"/>')
    head = ('<path d="M -10 22 C -24 12, -24 -24, 0 -25 C 17 -25, 22 -13, 21 -5 L 26 4 L 21 6 L 21 10 '
            'L 19 11 L 20 15 C 16 19, 10 17, 7 19 L 7 24 Z"/>'
            '<path d="M -1 -7 C 6 -7, 6 7, -1 7" fill="none" stroke-width="2.4" stroke-linecap="round"/>')
    return svg(PAD, PAD, figure(body, head) + axis_labels("UP", "DOWN", "BACK", "FRONT"))


def head_back():
    """The listener from behind, top up: shoulders, neck, head and ears."""
    body = ('<path d="M -40 46 C -40 32, -26 27, -10 26 L -8 18 L 8 18 L 10 26 C 26 27, 40 32, 40 46 Z"/>')
    head = ('<ellipse cx="-18.5" cy="1" rx="4.5" ry="8"/><ellipse cx="18.5" cy="1" rx="4.5" ry="8"/>'
            '<ellipse cx="0" cy="-2" rx="17.5" ry="22"/>')
    return svg(PAD, PAD, figure(body, head) + axis_labels("UP", "DOWN", "L", "R"))


# ---------------------------------------------------------------------------------------
# View and zoom buttons of the pad.

def view_glyph(kind, w, h, colour):
    """Small planes: top view (ring with nose), side view (profile), back view (ring with ears)."""
    c = w / 2
    m = h / 2
    if kind == "xz":
        return (f'<circle cx="{c}" cy="{m + 1}" r="8" fill="none" stroke="{colour}" stroke-width="2.4"/>'
                f'<path d="M {c - 3.5} {m - 6.5} L {c} {m - 12} L {c + 3.5} {m - 6.5}" fill="none" '
                f'stroke="{colour}" stroke-width="2.4" stroke-linejoin="round"/>')
    if kind == "zy":
        return (f'<path d="M {c - 6} {m + 10} C {c - 10} {m + 2}, {c - 9} {m - 9}, {c} {m - 9.5} '
                f'C {c + 7} {m - 9.5}, {c + 8.5} {m - 4}, {c + 8} {m - 1} L {c + 10.5} {m + 2.5} '
                f'L {c + 8} {m + 3.5} L {c + 7.5} {m + 7} C {c + 5} {m + 8}, {c + 2} {m + 8}, {c + 1} {m + 10}" '
                f'fill="none" stroke="{colour}" stroke-width="2.2" stroke-linejoin="round" stroke-linecap="round"/>')
    return (f'<circle cx="{c}" cy="{m}" r="8" fill="none" stroke="{colour}" stroke-width="2.4"/>'
            f'<path d="M {c - 8.5} {m - 2} L {c - 11} {m - 2} L {c - 11} {m + 3} L {c - 8.5} {m + 3}" fill="none" stroke="{colour}" stroke-width="2.2"/>'
            f'<path d="M {c + 8.5} {m - 2} L {c + 11} {m - 2} L {c + 11} {m + 3} L {c + 8.5} {m + 3}" fill="none" stroke="{colour}" stroke-width="2.2"/>')


def view_button_on(kind, w=48, h=48):
    body = (f'<rect x="3" y="4" width="{w - 6}" height="{h - 8}" rx="6" fill="{ACCENT_DIM}" '
            f'stroke="{ACCENT}" stroke-width="2"/>' + view_glyph(kind, w, h, ACCENT))
    return svg(w, h, body)


def zoom_button(sign, w=54, h=48):
    body = (f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="6" fill="#1b2226" '
            f'stroke="#3a474d" stroke-width="2"/>'
            f'<circle cx="{w / 2 - 3}" cy="{h / 2 - 2}" r="10" fill="none" stroke="{ACCENT}" stroke-width="2.6"/>'
            f'<line x1="{w / 2 + 4.5}" y1="{h / 2 + 5.5}" x2="{w / 2 + 11}" y2="{h / 2 + 12}" stroke="{ACCENT}" '
            f'stroke-width="3.4" stroke-linecap="round"/>'
            f'<line x1="{w / 2 - 8}" y1="{h / 2 - 2}" x2="{w / 2 + 2}" y2="{h / 2 - 2}" stroke="{ACCENT}" '
            f'stroke-width="2.6" stroke-linecap="round"/>')
    if sign > 0:
        body += (f'<line x1="{w / 2 - 3}" y1="{h / 2 - 7}" x2="{w / 2 - 3}" y2="{h / 2 + 3}" stroke="{ACCENT}" '
                 f'stroke-width="2.6" stroke-linecap="round"/>')
    return svg(w, h, body)


# ---------------------------------------------------------------------------------------
# The panel background (1920 x 840): frames, grooves and unlit rings, captions.

def panel_background():
    S = 2  # pixels per panel unit
    W, H = 960 * S, 420 * S
    p = []
    defs = (f'<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{PANEL_TOP}"/><stop offset="1" stop-color="{PANEL_BOTTOM}"/></linearGradient>'
            f'<linearGradient id="frame" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="#1b2126"/><stop offset="1" stop-color="#14181b"/></linearGradient>'
            f'<radialGradient id="cap" cx="0.5" cy="0.3" r="0.75">'
            f'<stop offset="0" stop-color="#3b464c"/><stop offset="1" stop-color="#1d2327"/></radialGradient>'
            f'<filter id="shadow" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="3"/></filter>')
    p.append(f'<rect width="{W}" height="{H}" fill="url(#bg)"/>')
    for f in layout.FRAMES:
        x, y, w, h = (v * S for v in f["rect"])
        p.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="10" fill="url(#frame)" '
                 f'stroke="{FRAME_STROKE}" stroke-width="2"/>')
        # A header band along the top of the frame carries the title and the section switch.
        hh = f["header"] * S
        p.append(f'<path d="M {x + 1} {y + hh} V {y + 10} Q {x + 1} {y + 1} {x + 10} {y + 1} H {x + w - 10} '
                 f'Q {x + w - 1} {y + 1} {x + w - 1} {y + 10} V {y + hh} Z" fill="#1f262b"/>')
        p.append(f'<line x1="{x + 1}" y1="{y + hh}" x2="{x + w - 1}" y2="{y + hh}" stroke="{FRAME_STROKE}" stroke-width="1.5"/>')
        tx, ty = f["title_at"]
        p.append(text(tx * S, ty * S, f["title"], 22, fill=TITLE, anchor="start", weight=700, spacing=2.6))
    for line in layout.RULES:
        x0, y0, x1, y1 = (v * S for v in line)
        p.append(f'<line x1="{x0}" y1="{y0}" x2="{x1}" y2="{y1}" stroke="#232b30" stroke-width="1.5"/>')

    for k in layout.KNOBS:
        x, y, w, h = (v * S for v in k["rect"])
        size = w
        cx, cy = x + w / 2, y + h / 2
        r, sw = knob_geometry(size)
        d0, d1 = SWEEP_GAIN if k["kind"] == "gain" else SWEEP_PLAIN
        p.append(f'<path d="{arc_path(cx, cy, r, d0, d1)}" fill="none" stroke="{RING_UNLIT}" '
                 f'stroke-width="{sw + 1.2:.2f}"/>')
        # Marks just outside the ring: both ends, the centre of a centred knob and 0 dB of
        # a gain knob (-96 to +24 dB), so a value reads against them at a glance.
        out_r = r + sw / 2 + (4.5 if size >= 144 else 3.0)
        dot = 2.2 if size >= 144 else 1.6
        for a in (d0, d1):
            tx, ty = polar(cx, cy, out_r, a)
            p.append(f'<circle cx="{tx:.2f}" cy="{ty:.2f}" r="{dot}" fill="{FAINT}"/>')
        mark = {"centred": 0.5, "gain": 96.0 / 120.0}.get(k["kind"])
        if mark is not None:
            a = d0 + (d1 - d0) * mark
            x0, y0 = polar(cx, cy, out_r - 1.5, a)
            x1, y1 = polar(cx, cy, out_r + (5 if size >= 144 else 3.5), a)
            p.append(f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}" stroke="{CAPTION}" '
                     f'stroke-width="{2.2 if size >= 144 else 1.8}" stroke-linecap="round"/>')
        cr = cap_radius(size)
        p.append(f'<circle cx="{cx}" cy="{cy + 2}" r="{cr:.2f}" fill="#000" fill-opacity="0.55" filter="url(#shadow)"/>')
        p.append(f'<circle cx="{cx}" cy="{cy}" r="{cr:.2f}" fill="url(#cap)" stroke="#0c0f11" stroke-width="1.6"/>')
        p.append(f'<circle cx="{cx}" cy="{cy}" r="{cr - 2:.2f}" fill="none" stroke="#4a565c" stroke-opacity="0.5" stroke-width="1"/>')

    for s_ in layout.SLIDERS:
        x, y, w, h = (v * S for v in s_["rect"])
        inset = s_["inset"] * S
        bar = 8
        if s_["vertical"]:
            cx = x + w / 2
            p.append(f'<rect x="{cx - bar / 2}" y="{y + inset - 1}" width="{bar}" height="{h - 2 * inset + 2}" rx="{bar / 2}" '
                     f'fill="{GROOVE}" stroke="{GROOVE_EDGE}" stroke-width="1.5"/>')
            if s_["centred"]:
                p.append(f'<line x1="{cx - 10}" y1="{y + h / 2}" x2="{cx - 6}" y2="{y + h / 2}" stroke="{FAINT}" stroke-width="2"/>')
        else:
            cy = y + h / 2
            p.append(f'<rect x="{x + inset - 1}" y="{cy - bar / 2}" width="{w - 2 * inset + 2}" height="{bar}" rx="{bar / 2}" '
                     f'fill="{GROOVE}" stroke="{GROOVE_EDGE}" stroke-width="1.5"/>')
            if s_["centred"]:
                p.append(f'<line x1="{x + w / 2}" y1="{cy - 10}" x2="{x + w / 2}" y2="{cy - 6}" stroke="{FAINT}" stroke-width="2"/>')

    for b in layout.VALUE_BOXES:
        x, y, w, h = (v * S for v in b)
        p.append(f'<rect x="{x + 1}" y="{y + 2}" width="{w - 2}" height="{h - 2}" rx="4" fill="#0d1113" '
                 f'stroke="#262f34" stroke-width="1.2"/>')

    for t in layout.TOGGLES:
        x, y, w, h = (v * S for v in t)
        p.append(f'<rect x="{x + 5}" y="{y + 5}" width="{w - 10}" height="{h - 10}" rx="5" fill="{GROOVE}" '
                 f'stroke="{GROOVE_EDGE}" stroke-width="2"/>')
    for t in layout.SWITCHES:
        x, y, w, h = (v * S for v in t)
        p.append(f'<g transform="translate({x} {y})">{switch_body(w, h, False)}</g>')
    for c, text_in in layout.COMBOS:
        x, y, w, h = (v * S for v in c)
        p.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="#0d1113" stroke="#2c363b" stroke-width="1.5"/>')
        ax, ay = x + text_in * S / 2 + 1, y + h / 2
        d = 4.5 if h > 40 else 3.5
        p.append(f'<path d="M {ax - d:.1f} {ay - d / 2:.1f} L {ax:.1f} {ay + d / 2:.1f} L {ax + d:.1f} {ay - d / 2:.1f}" '
                 f'fill="none" stroke="{ACCENT}" stroke-opacity="0.8" stroke-width="2.2" stroke-linecap="round" '
                 f'stroke-linejoin="round"/>')

    # The unlit head-tracking light under the lit image.
    lx, ly, lw, lh = (v * S for v in layout.CONNECTION_LIGHT)
    p.append(f'<g transform="translate({lx} {ly})">{light_body(lw, lh, False)}</g>')

    # The pad's view buttons in their off state (the lit image covers the selected one).
    for kind, rect in layout.VIEW_BUTTONS:
        x, y, w, h = (v * S for v in rect)
        bx = x + (w - 48) / 2
        p.append(f'<g transform="translate({bx} {y})"><rect x="3" y="4" width="42" height="40" rx="6" fill="#151b1e" '
                 f'stroke="#2c363b" stroke-width="2"/>{view_glyph(kind, 48, 48, "#7d8f95")}</g>')

    for cap in layout.CAPTIONS:
        x, y, s = cap["at"][0] * S, cap["at"][1] * S, cap["text"]
        p.append(text(x, y, s, cap.get("size", 9.0) * S, fill=cap.get("fill", CAPTION), anchor=cap.get("anchor", "middle"),
                      weight=cap.get("weight", 600), spacing=cap.get("spacing", 0.9)))
    return svg(W, H, "".join(p), defs=defs)


# ---------------------------------------------------------------------------------------
# Embedded vector drawings.

def logo_svg():
    """The wordmark, as outlines so that any SVG reader shows it without fonts."""
    return wordmark.logo()


def icon_svg(kind):
    if kind == "tick":
        body = (f'<path d="M 3 6 L 8 11 L 13 6" fill="none" stroke="{ACCENT}" stroke-width="2" '
                f'stroke-linecap="round" stroke-linejoin="round"/>')
        return svg(16, 16, body)
    if kind == "link":
        body = ('<g fill="none" stroke="#9fb0b5" stroke-width="2" stroke-linecap="round">'
                '<path d="M 7 9 L 9 7"/><path d="M 6 7 L 4.5 8.5 A 2.5 2.5 0 0 0 8 12 L 9.5 10.5"/>'
                '<path d="M 10 9 L 11.5 7.5 A 2.5 2.5 0 0 0 8 4 L 6.5 5.5"/></g>')
        return svg(16, 16, body)
    if kind == "cross":
        body = ('<g stroke="#9fb0b5" stroke-width="2" stroke-linecap="round">'
                '<line x1="4" y1="4" x2="12" y2="12"/><line x1="12" y1="4" x2="4" y2="12"/></g>')
        return svg(16, 16, body)
    if kind in ("cog", "cog_hover"):
        colour = ACCENT if kind == "cog_hover" else "#9fb0b5"
        teeth = []
        for i in range(8):
            a = i * 45
            x0, y0 = polar(8, 8, 5.2, a)
            x1, y1 = polar(8, 8, 7.3, a)
            teeth.append(f'<line x1="{x0:.2f}" y1="{y0:.2f}" x2="{x1:.2f}" y2="{y1:.2f}"/>')
        body = (f'<g stroke="{colour}" stroke-width="2.2" stroke-linecap="round" fill="none">{"".join(teeth)}'
                f'<circle cx="8" cy="8" r="4.2"/></g>')
        return svg(16, 16, body)
    raise ValueError(kind)


# ---------------------------------------------------------------------------------------

def images():
    """Every PNG: name -> SVG text."""
    out = {}
    out["buttonA_on"] = toggle_button_on()
    out["buttonB_on"] = toggle_switch_on()
    for n in ["buttonE_on", "buttonF_on", "linkIcon", "linkIcon_hover", "panelA_indicator_inv",
              "panelB_indicator", "sliderB_lights", "sliderC_lights", "sliderE_cut_glow", "sliderE_indicator",
              "sliderF_indicator", "sliderF_vrt_lights", "knobC_indicator", "knobD_indicator", "knobD_lights",
              "knobE_indicator", "knobE_lights", "knob_small_purple_80_lights", "knobF_lights", "knobG_indicator",
              "knobG_lights", "knobH_lights", "knobI_lights", "knobI_indicator", "signal_lights_blue",
              "signal_lights_off", "signal_lights_red"]:
        out[n] = transparent()
    out["ComboBoxTick24px"] = combo_tick(24, 36)
    out["ComboBoxTick36px"] = combo_tick(36, 48)
    out["sliderA_hoz_lights"] = track(516, 36, 12)
    out["slider_lights"] = track(516, 36, 12)
    out["sliderA_vrt_lights"] = track(36, 516, 12, vertical=True)
    out["sliderD_lights"] = track(216, 36, 8)
    out["sliderA_indicator"] = thumb(48)
    out["sliderD_indicator"] = thumb(36)
    out["knobA_indicator"] = knob_indicator(144)
    out["knobA_lights"] = knob_lights(144, SWEEP_GAIN)
    out["knobB_indicator"] = knob_indicator(72)
    out["knobB_lights"] = knob_lights(72, SWEEP_PLAIN)
    out["knobC_lights"] = knob_lights(72, SWEEP_GAIN)
    out["knobCentered_indicator"] = centred_indicator(72)
    out["knobCentered_lights"] = knob_lights(72, SWEEP_PLAIN)
    out["buttonD_Pomrel_light"] = connection_light()
    for name, half in ZOOM_IMAGES:
        out[name] = pad_background(half)
    out["xyPad_button_xy_on"] = view_button_on("xy")
    out["xyPad_button_xz_on"] = view_button_on("xz")
    out["xypad_button_zy_on"] = view_button_on("zy")
    out["xyPad_button_zoomin_on"] = zoom_button(+1)
    out["xyPad_button_zoomout_on"] = zoom_button(-1)
    out["xypad_icon_back"] = head_back()
    out["xypad_icon_side"] = head_side()
    out["xypad_icon_top"] = head_top()
    out["panelBackground"] = panel_background()
    return out


def vectors():
    return {
        "comboBoxTick.svg": icon_svg("tick"),
        "olLogoHeader.svg": logo_svg(),
        "linkIcon.svg": icon_svg("link"),
        "cross.svg": icon_svg("cross"),
        "cogIcon.svg": icon_svg("cog"),
        "cogIcon_hover.svg": icon_svg("cog_hover"),
        "orlemTextLogo.svg": wordmark.text_logo("Orlem"),
        "orlemPictureLogo.svg": wordmark.picture_logo(),
    }


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    manifest = []
    for name, doc in images().items():
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(doc)
        manifest.append(name)
    with open(os.path.join(out_dir, "manifest"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")
    for name, doc in vectors().items():
        with open(os.path.join(RESOURCES, name), "w", encoding="utf-8") as f:
            f.write(doc)


if __name__ == "__main__":
    main()
