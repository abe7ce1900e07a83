"""Where the panel's controls sit, in panel units (the panel is 960 x 444; the background covers
the top 960 x 420). The background is drawn from these tables, so a ring or groove lies exactly
under its widget."""

# Knobs: (x, y, w, h) of the slider component; kind selects the sweep and the centre mark.
KNOBS = [
    {"name": "azimuth scale", "rect": (333, 54, 36, 36), "kind": "centred"},
    {"name": "occlusion", "rect": (357, 105, 36, 36), "kind": "plain"},
    {"name": "stereo width", "rect": (357, 180, 36, 36), "kind": "plain"},
    {"name": "DirectLevel", "rect": (339, 252, 72, 72), "kind": "gain"},
    {"name": "distance scale", "rect": (333, 360, 36, 36), "kind": "centred"},
    {"name": "ReverbHighPass", "rect": (677, 54, 36, 36), "kind": "plain"},
    {"name": "ReverbLowPass", "rect": (736, 54, 36, 36), "kind": "plain"},
    {"name": "ReverbLevel", "rect": (660, 109, 72, 72), "kind": "gain"},
    {"name": "left slider", "rect": (468, 264, 36, 36), "kind": "plain"},
    {"name": "front slider", "rect": (522, 264, 36, 36), "kind": "plain"},
    {"name": "right slider", "rect": (576, 264, 36, 36), "kind": "plain"},
    {"name": "top slider", "rect": (468, 342, 36, 36), "kind": "plain"},
    {"name": "back slider", "rect": (522, 342, 36, 36), "kind": "plain"},
    {"name": "bottom slider", "rect": (576, 342, 36, 36), "kind": "plain"},
    {"name": "ReflectionHighPass", "rect": (677, 264, 36, 36), "kind": "plain"},
    {"name": "ReflectionLowPass", "rect": (736, 264, 36, 36), "kind": "plain"},
    {"name": "ReflectionLevel", "rect": (660, 334, 72, 72), "kind": "gain"},
    {"name": "Clarity", "rect": (898, 264, 36, 36), "kind": "plain"},
    {"name": "master gain", "rect": (820, 334, 72, 72), "kind": "gain"},
    {"name": "lfe gain", "rect": (838, 264, 36, 36), "kind": "gain"},
]

# Linear sliders; inset is the thumb travel's margin at each end (a quarter of the thumb
# image's side, halved).
SLIDERS = [
    {"name": "azimuth", "rect": (71, 63, 258, 18), "vertical": False, "centred": True, "inset": 6},
    {"name": "elevation", "rect": (50, 84, 18, 258), "vertical": True, "centred": True, "inset": 6},
    {"name": "distance", "rect": (72, 369, 258, 18), "vertical": False, "centred": False, "inset": 6},
    {"name": "RoomSize", "rect": (468, 138, 108, 18), "vertical": False, "centred": False, "inset": 4},
]

VALUE_BOXES = [
    (198, 45, 36, 18), (12, 231, 36, 18), (198, 387, 36, 18),
    (372, 66, 36, 18), (357, 141, 36, 18), (357, 216, 36, 18), (354, 324, 42, 18), (372, 372, 36, 18),
    (588, 138, 42, 18), (736, 90, 36, 18), (677, 90, 36, 18), (733, 152, 42, 18),
    (468, 300, 36, 18), (522, 300, 36, 18), (576, 300, 36, 18),
    (468, 378, 36, 18), (522, 378, 36, 18), (576, 378, 36, 18),
    (736, 300, 36, 18), (677, 300, 36, 18), (733, 378, 42, 18),
    (898, 300, 36, 18), (894, 378, 42, 18), (838, 300, 36, 18),
]

TOGGLES = [(435, 223, 18, 18), (832, 83, 18, 18), (832, 101, 18, 18), (832, 119, 18, 18)]
SWITCHES = [(336, 18, 36, 18), (738, 18, 36, 18), (738, 198, 36, 18)]
# Combo fields and where their text starts (half the popup tick's width in): the chevron sits
# in that margin, so no item text runs over it.
COMBOS = [((438, 96, 192, 24), 18), ((828, 214, 114, 18), 12)]
CONNECTION_LIGHT = (837, 154, 72, 24)

PAD = (71, 84, 258, 282)
# The pad's view buttons, in panel units (pad origin plus their place in the pad).
VIEW_BUTTONS = [("xz", (71, 342, 26, 24)), ("zy", (95, 342, 25, 24)), ("xy", (118, 342, 25, 24))]

FRAMES = [
    {"title": "SOURCE", "rect": (4, 6, 412, 408), "title_at": (14, 31), "header": 34},
    {"title": "ROOM & REVERB", "rect": (420, 6, 394, 182), "title_at": (432, 31), "header": 34},
    {"title": "REFLECTIONS", "rect": (420, 192, 394, 222), "title_at": (432, 211), "header": 28},
    {"title": "OUTPUT", "rect": (818, 6, 138, 408), "title_at": (828, 31), "header": 34},
]
# Thin dividers (x0, y0, x1, y1) between the groups of a section.
RULES = [
    (646, 44, 646, 178),    # room type and size | reverb filters and level
    (646, 250, 646, 404),   # wall distances | reflection filters and level
    (828, 141, 946, 141),   # output: switches | head tracker
    (828, 194, 946, 194),   # head tracker | format
    (828, 244, 946, 244),   # format | LFE and clarity
]

# Captions: text at a baseline point, centred unless anchor says otherwise.
CAPTIONS = [
    # Source position
    {"text": "AZIMUTH", "at": (193, 57), "anchor": "end"},
    {"text": "ELEVATION", "at": (30, 226), "spacing": 0.4},
    {"text": "DISTANCE", "at": (193, 399), "anchor": "end"},
    {"text": "XYZ", "at": (332, 30), "anchor": "end"},
    {"text": "POLAR", "at": (376, 30), "anchor": "start"},
    {"text": "X", "at": (151, 357), "size": 8},
    {"text": "Y", "at": (195, 357), "size": 8},
    {"text": "Z", "at": (240, 357), "size": 8},
    # Source controls
    {"text": "AZ SCALE", "at": (390, 61)},
    {"text": "OCCLUSION", "at": (375, 101)},
    {"text": "STEREO WIDTH", "at": (375, 176)},
    {"text": "DIRECT LEVEL", "at": (375, 248)},
    {"text": "DIST SCALE", "at": (390, 367)},
    # Room and reverb
    {"text": "REVERB", "at": (733, 30), "anchor": "end"},
    {"text": "HIGH PASS", "at": (695, 50)},
    {"text": "LOW PASS", "at": (754, 50)},
    {"text": "ROOM TYPE", "at": (440, 90), "anchor": "start"},
    {"text": "SIZE", "at": (462, 150), "anchor": "end"},
    {"text": "LEVEL", "at": (754, 148)},
    # Reflections
    {"text": "ON", "at": (733, 210), "anchor": "end"},
    {"text": "REAL-TIME AURALIZATION", "at": (459, 235), "anchor": "start"},
    {"text": "LEFT", "at": (486, 260)},
    {"text": "FRONT", "at": (540, 260)},
    {"text": "RIGHT", "at": (594, 260)},
    {"text": "TOP", "at": (486, 338)},
    {"text": "BACK", "at": (540, 338)},
    {"text": "BOTTOM", "at": (594, 338)},
    {"text": "HIGH PASS", "at": (695, 260)},
    {"text": "LOW PASS", "at": (754, 260)},
    {"text": "LEVEL", "at": (754, 374)},
    # Output
    {"text": "BYPASS", "at": (855, 95), "anchor": "start"},
    {"text": "BASS BOOST", "at": (855, 113), "anchor": "start"},
    {"text": "PERFORMANCE", "at": (855, 131), "anchor": "start"},
    {"text": "HEAD TRACKER", "at": (838, 151), "anchor": "start"},
    {"text": "FORMAT", "at": (830, 209), "anchor": "start"},
    {"text": "LFE", "at": (856, 260)},
    {"text": "CLARITY", "at": (916, 260)},
    {"text": "MASTER", "at": (915, 374)},
]
