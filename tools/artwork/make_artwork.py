#!/usr/bin/env python3
"""Draws the editor's artwork into resources/images.

    make_artwork.py [--out DIR]

Writes the logos, the icons (cog, cross, power, tick, grip), the speaker-layout schematic and the
dummy-head outline as SVG, and renders the room picture and the dummy-head picture to PNG with
rsvg-convert (Debian package librsvg2-bin). The SVGs keep to what juce::Drawable reads: paths and
basic shapes, fills, strokes and linear or radial gradients; no text, filters or style sheets.
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUT = os.path.join(REPO, "resources", "images")

ACCENT = "#f18823"
ACCENT_DARK = "#b8601a"
LIGHT = "#d8d8d8"
GREY = "#8e8e90"
DARK = "#101011"


def svg(width, height, body, defs=""):
    # The unpainted rectangle first makes the drawing's bounds the whole view box for
    # juce::Drawable too, which otherwise measures only what is painted.
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n'
            '%s<rect width="%s" height="%s" fill="none"/>\n%s</svg>\n'
            % (width, height, width, height, "<defs>\n%s</defs>\n" % defs if defs else "",
               width, height, body))


def fmt(v):
    text = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


# A small geometric stroke alphabet for the word marks: each glyph is a list of path commands in
# a unit box (x right, y down), stretched to the glyph's width and height.
GLYPHS = {
    "V": (1.0, [("M", 0, 0), ("L", 0.5, 1), ("L", 1, 0)]),
    "E": (0.78, [("M", 1, 0), ("L", 0, 0), ("L", 0, 1), ("L", 1, 1), ("M", 0, 0.5),
                 ("L", 0.85, 0.5)]),
    "L": (0.74, [("M", 0, 0), ("L", 0, 1), ("L", 1, 1)]),
    "T": (0.9, [("M", 0, 0), ("L", 1, 0), ("M", 0.5, 0), ("L", 0.5, 1)]),
    "R": (0.84, [("M", 0, 1), ("L", 0, 0), ("L", 0.7, 0), ("A", 0.3, 0.25, 0.7, 0.5),
                 ("L", 0, 0.5), ("M", 0.5, 0.5), ("L", 1, 1)]),
    "A": (1.0, [("M", 0, 1), ("L", 0.5, 0), ("L", 1, 1), ("M", 0.2, 0.66), ("L", 0.8, 0.66)]),
    "N": (0.9, [("M", 0, 1), ("L", 0, 0), ("L", 1, 1), ("L", 1, 0)]),
    "S": (0.84, [("M", 1, 0), ("L", 0.27, 0), ("A", 0.27, 0.25, 0.27, 0.5), ("L", 0.73, 0.5),
                 ("A", 0.27, 0.25, 0.73, 1), ("L", 0, 1)]),
    "K": (0.86, [("M", 0, 0), ("L", 0, 1), ("M", 1, 0), ("L", 0, 0.58), ("M", 0.34, 0.4),
                 ("L", 1, 1)]),
    "Z": (0.86, [("M", 0, 0), ("L", 1, 0), ("L", 0, 1), ("L", 1, 1)]),
    "I": (0.0, [("M", 0, 0), ("L", 0, 1)]),
}


def word(text, x, y, height, weight, spacing, colour, anchor="start"):
    """The word as one stroked path; returns (svg, width)."""
    unit_width = 0.62 * height
    commands = []
    cursor = 0.0
    for i, letter in enumerate(text):
        share, glyph = GLYPHS[letter]
        w = share * unit_width
        for op, *values in glyph:
            if op == "A":
                rx, ry, px, py = values
                # Clockwise half-ellipse to the right of the stem (R and S bowls).
                sweep = 0 if (letter == "S" and py == 0.5) else 1
                commands.append("A%s %s 0 0 %d %s %s" % (
                    fmt(rx * w), fmt(ry * height), sweep, fmt(cursor + px * w), fmt(py * height)))
            else:
                px, py = values
                commands.append("%s%s %s" % (op, fmt(cursor + px * w), fmt(py * height)))
        if i + 1 < len(text):
            # The open corners of L and T leave room for the next letter.
            tight = letter in "LT" and text[i + 1] in "TA"
            cursor += w + spacing - (0.22 * unit_width if tight else 0)
        else:
            cursor += w
    total = cursor
    dx = x - (total / 2 if anchor == "middle" else 0)
    body = ('<path transform="translate(%s %s)" d="%s" fill="none" stroke="%s" '
            'stroke-width="%s" stroke-linejoin="round" stroke-linecap="butt"/>\n'
            % (fmt(dx), fmt(y), " ".join(commands), colour, fmt(weight)))
    return body, total


def veltran_logo():
    # Mark: a rounded V in a rounded frame.
    mark = ('<rect x="5" y="6" width="44" height="44" rx="9" fill="none" stroke="%s" '
            'stroke-width="3.2"/>\n'
            '<path d="M15 17 L27 37 L39 17" fill="none" stroke="%s" stroke-width="5" '
            'stroke-linecap="round" stroke-linejoin="round"/>\n' % (LIGHT, ACCENT))
    # The word spaced to end at the right edge of the box.
    _, tight = word("VELTRAN", 0, 0, 30, 6.0, 0, LIGHT)
    text, _ = word("VELTRAN", 64, 13, 30, 6.0, (245 - 64 - tight) / 6.0, LIGHT)
    return svg(252, 56, mark + text)


def veska_logo():
    # The product name under an arc, like a headband over the letters.
    text, _ = word("VESKA", 37, 22, 16, 3.2, 3.4, ACCENT, anchor="middle")
    band = ('<path d="M13 16 A24 13 0 0 1 61 16" fill="none" stroke="%s" stroke-width="2.6" '
            'stroke-linecap="round"/>\n' % LIGHT)
    return svg(74, 48, band + text)


def zirka_logo():
    ring = ('<circle cx="8" cy="8" r="5.6" fill="none" stroke="%s" stroke-width="2.2"/>\n'
            '<circle cx="8" cy="8" r="1.7" fill="%s"/>\n' % (ACCENT, LIGHT))
    _, tight = word("ZIRKA", 0, 0, 11.6, 2.2, 0, LIGHT)
    text, _ = word("ZIRKA", 21, 2.2, 11.6, 2.2, (88 - 21 - tight) / 4.0, LIGHT)
    return svg(90, 16, ring + text)


def cog(colour):
    teeth = 8
    outer, inner, hole = 11.0, 8.4, 3.6
    points = []
    for i in range(teeth):
        base = 2 * math.pi * i / teeth
        for angle, radius in [(-0.24, inner), (-0.14, outer), (0.14, outer), (0.24, inner)]:
            a = base + angle
            points.append((12 + radius * math.sin(a), 12 - radius * math.cos(a)))
    outline = "M" + " L".join("%s %s" % (fmt(px), fmt(py)) for px, py in points) + " Z"
    circle = ("M%s 12 A%s %s 0 1 0 %s 12 A%s %s 0 1 0 %s 12 Z"
              % (fmt(12 - hole), fmt(hole), fmt(hole), fmt(12 + hole), fmt(hole), fmt(hole),
                 fmt(12 - hole)))
    return svg(24, 24, '<path d="%s %s" fill="%s" fill-rule="evenodd"/>\n'
               % (outline, circle, colour))


def cross(colour):
    return svg(24, 24, '<path d="M5 5 L19 19 M19 5 L5 19" fill="none" stroke="%s" '
                       'stroke-width="2.6" stroke-linecap="round"/>\n' % colour)


def power(colour):
    # The usual power symbol: an open ring with a bar through its gap.
    r = 7.0
    gap = math.radians(40)
    x0, y0 = 12 - r * math.sin(gap), 13 - r * math.cos(gap)
    x1, y1 = 12 + r * math.sin(gap), 13 - r * math.cos(gap)
    return svg(24, 24, '<path d="M%s %s A%s %s 0 1 0 %s %s M12 3.5 L12 12" fill="none" '
                       'stroke="%s" stroke-width="2.4" stroke-linecap="round"/>\n'
               % (fmt(x0), fmt(y0), fmt(r), fmt(r), fmt(x1), fmt(y1), colour))


def tick():
    # Black, so that the check box can put its tick colour in its place.
    return svg(24, 24, '<path d="M4.5 12.5 L9.5 17.5 L19.5 6.5" fill="none" stroke="#000000" '
                       'stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>\n')


def grip():
    lines = "".join('<path d="M%d 15 L15 %d" stroke="%s" stroke-width="1.2" '
                    'stroke-linecap="round"/>\n' % (offset, offset, GREY)
                    for offset in (4, 8, 12))
    return svg(16, 16, lines)


# Speaker selector geometry of the main design: the horizontal loudspeakers sit on the corners and
# edges of the outer rectangle, the height loudspeakers on the corners of the inner square.
SPEAKERS_HORIZONTAL = [(295, 66), (370, 66), (445, 66), (593, 66), (295, 215), (593, 215),
                       (295, 364), (593, 364)]
SPEAKERS_HEIGHT = [(385, 158), (503, 158), (385, 272), (503, 272)]
LISTENER = (444, 215)


def top_head(cx, cy, scale, colour, ears):
    """A listener's head seen from above, nose up."""
    s = scale
    return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>\n'
            '<path d="M%s %s L%s %s L%s %s Z" fill="%s"/>\n'
            '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>\n'
            '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>\n'
            % (fmt(cx), fmt(cy), fmt(15 * s), fmt(17 * s), colour,
               fmt(cx - 4 * s), fmt(cy - 15.5 * s), fmt(cx), fmt(cy - 21.5 * s), fmt(cx + 4 * s),
               fmt(cy - 15.5 * s), colour,
               fmt(cx - 15.5 * s), fmt(cy), fmt(3 * s), fmt(5.5 * s), ears,
               fmt(cx + 15.5 * s), fmt(cy), fmt(3 * s), fmt(5.5 * s), ears))


def schematic():
    defs = ('<radialGradient id="glow" cx="444" cy="215" r="420" gradientUnits="userSpaceOnUse">\n'
            '<stop offset="0" stop-color="#1d1e22"/>\n'
            '<stop offset="0.55" stop-color="#121315"/>\n'
            '<stop offset="1" stop-color="#08080a"/>\n</radialGradient>\n'
            '<linearGradient id="band" x1="0" y1="66" x2="0" y2="364" '
            'gradientUnits="userSpaceOnUse">\n'
            '<stop offset="0" stop-color="#2a2b30" stop-opacity="0.55"/>\n'
            '<stop offset="1" stop-color="#1c1d21" stop-opacity="0.55"/>\n</linearGradient>\n'
            '<radialGradient id="centre" cx="444" cy="215" r="84" gradientUnits="userSpaceOnUse">\n'
            '<stop offset="0" stop-color="#f18823" stop-opacity="0.16"/>\n'
            '<stop offset="1" stop-color="#f18823" stop-opacity="0"/>\n</radialGradient>\n')
    body = ['<rect width="888" height="528" fill="url(#glow)"/>\n']
    # The horizontal ring (outer rectangle less the inner square) and the height square.
    body.append('<path d="M295 66 L593 66 L593 364 L295 364 Z M385 158 L385 272 L503 272 L503 158 '
                'Z" fill="url(#band)" fill-rule="evenodd"/>\n')
    body.append('<rect x="385" y="158" width="118" height="114" fill="#24252a" '
                'fill-opacity="0.6"/>\n')
    body.append('<rect x="295" y="66" width="298" height="298" fill="none" stroke="#3b3c42" '
                'stroke-width="1"/>\n')
    body.append('<rect x="385" y="158" width="118" height="114" fill="none" stroke="#4a4b52" '
                'stroke-width="1"/>\n')
    # Listening circles and the sight lines from the listener to every loudspeaker.
    for radius, opacity in [(42, 0.22), (88, 0.14), (150, 0.08)]:
        body.append('<circle cx="%d" cy="%d" r="%d" fill="none" stroke="#8e8e90" '
                    'stroke-opacity="%s" stroke-width="1"/>\n'
                    % (LISTENER[0], LISTENER[1], radius, opacity))
    for x, y in SPEAKERS_HORIZONTAL:
        body.append('<path d="M%d %d L%d %d" stroke="#8e8e90" stroke-opacity="0.16" '
                    'stroke-width="1"/>\n' % (LISTENER[0], LISTENER[1], x, y))
    for x, y in SPEAKERS_HEIGHT:
        body.append('<path d="M%d %d L%d %d" stroke="#f18823" stroke-opacity="0.22" '
                    'stroke-width="1"/>\n' % (LISTENER[0], LISTENER[1], x, y))
    body.append('<circle cx="444" cy="215" r="84" fill="url(#centre)"/>\n')
    body.append(top_head(LISTENER[0], LISTENER[1], 1.0, "#9a9ba0", "#6e6f74"))
    # Faint corner ticks frame the selector.
    for x, y, dx, dy in [(271, 42, 1, 1), (617, 42, -1, 1), (271, 388, 1, -1), (617, 388, -1, -1)]:
        body.append('<path d="M%d %d L%d %d L%d %d" fill="none" stroke="#4a4b52" '
                    'stroke-width="1"/>\n' % (x, y + 10 * dy, x, y, x + 10 * dx, y))
    return svg(888, 528, "".join(body), defs)


# The dummy head, front view, in the outline's 252 x 378 box: crown at y 24, chin at y 358, the
# head 186 wide at the tragi (y 173), so that its height and ear-to-ear width keep the reference
# head's 28 cm to 15.5 cm.
HEAD_RIGHT = "C184 24 219 78 219 165 C219 222 214 252 204 276 C192 318 162 358 126 358"
HEAD_LEFT = "C90 358 60 318 48 276 C38 252 33 222 33 165 C33 78 68 24 126 24"
HEAD = "M126 24 " + HEAD_RIGHT + " " + HEAD_LEFT + " Z"
EAR_RIGHT = "M216 128 C232 120 244 136 241 164 C238 192 231 214 213 220"
EAR_LEFT = "M36 128 C20 120 8 136 11 164 C14 192 21 214 39 220"


def head_outline():
    return svg(252, 378, '<path d="%s %s %s" fill="none" stroke="%s" stroke-width="3" '
                         'stroke-linejoin="round" stroke-linecap="round"/>\n'
               % (HEAD, EAR_RIGHT, EAR_LEFT, ACCENT))


def head_picture():
    defs = ('<radialGradient id="skin" cx="108" cy="150" r="210" gradientUnits="userSpaceOnUse">\n'
            '<stop offset="0" stop-color="#b3b4b8"/>\n<stop offset="0.55" stop-color="#8a8b90"/>\n'
            '<stop offset="1" stop-color="#4a4b50"/>\n</radialGradient>\n'
            '<linearGradient id="neck" x1="0" y1="290" x2="0" y2="378" '
            'gradientUnits="userSpaceOnUse">\n'
            '<stop offset="0" stop-color="#4a4b50"/>\n<stop offset="1" stop-color="#6a6b70"/>\n'
            '</linearGradient>\n'
            '<radialGradient id="ear" cx="0" cy="0" r="1">\n'
            '<stop offset="0" stop-color="#8f9095"/>\n<stop offset="1" stop-color="#5d5e63"/>\n'
            '</radialGradient>\n'
            '<radialGradient id="socket" cx="0.5" cy="0.5" r="0.5">\n'
            '<stop offset="0" stop-color="#5a5b60" stop-opacity="0.55"/>\n'
            '<stop offset="1" stop-color="#5a5b60" stop-opacity="0"/>\n</radialGradient>\n'
            '<radialGradient id="shine" cx="0.5" cy="0.5" r="0.5">\n'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.16"/>\n'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/>\n</radialGradient>\n'
            '<linearGradient id="nose" x1="0" y1="0" x2="1" y2="0">\n'
            '<stop offset="0" stop-color="#dadbdd" stop-opacity="0.55"/>\n'
            '<stop offset="1" stop-color="#6a6b70" stop-opacity="0.5"/>\n</linearGradient>\n')
    ear_right = EAR_RIGHT + " C222 200 222 150 216 128 Z"
    ear_left = EAR_LEFT + " C30 200 30 150 36 128 Z"
    body = [
        '<path d="M80 300 L172 300 L178 378 L74 378 Z" fill="url(#neck)"/>\n',
        '<path d="%s" fill="url(#ear)"/>\n<path d="%s" fill="url(#ear)"/>\n'
        % (ear_right, ear_left),
        # Inner folds of the ears and the ear canals at the tragi.
        '<path d="M221 140 C233 138 236 158 232 178 C229 194 225 204 219 208" fill="none" '
        'stroke="#4a4b50" stroke-width="3" stroke-linecap="round"/>\n',
        '<path d="M31 140 C19 138 16 158 20 178 C23 194 27 204 33 208" fill="none" '
        'stroke="#4a4b50" stroke-width="3" stroke-linecap="round"/>\n',
        '<path d="%s" fill="url(#skin)"/>\n' % HEAD,
        '<ellipse cx="91" cy="150" rx="26" ry="15" fill="url(#socket)"/>\n',
        '<ellipse cx="161" cy="150" rx="26" ry="15" fill="url(#socket)"/>\n',
        '<path d="M82 152 C90 148 100 148 108 152" fill="none" stroke="#6d6e73" '
        'stroke-width="2" stroke-linecap="round"/>\n',
        '<path d="M144 152 C152 148 162 148 170 152" fill="none" stroke="#6d6e73" '
        'stroke-width="2" stroke-linecap="round"/>\n',
        '<path d="M126 158 C123 186 118 210 114 224 C120 232 132 232 138 224 C134 210 129 186 126 '
        '158 Z" fill="url(#nose)"/>\n',
        '<path d="M106 270 C116 272 136 272 146 270" fill="none" stroke="#6d6e73" '
        'stroke-width="2.4" stroke-linecap="round"/>\n',
        # A soft highlight on the crown.
        '<ellipse cx="106" cy="84" rx="50" ry="34" fill="url(#shine)"/>\n',
    ]
    return svg(252, 378, "".join(body), defs)


def room_picture():
    """A control room seen from the listening position: back wall with the front loudspeakers,
    side walls, ceiling, floor and the desk's edge, lit from above."""
    # Perspective frame: the back wall's rectangle and the image corners.
    bx0, by0, bx1, by1 = 250, 96, 638, 330
    defs = (
        '<linearGradient id="back" x1="0" y1="%d" x2="0" y2="%d" gradientUnits="userSpaceOnUse">\n'
        '<stop offset="0" stop-color="#2a2420"/>\n<stop offset="1" stop-color="#17130f"/>\n'
        '</linearGradient>\n' % (by0, by1) +
        '<linearGradient id="floor" x1="0" y1="%d" x2="0" y2="528" gradientUnits="userSpaceOnUse">\n'
        '<stop offset="0" stop-color="#2b1d13"/>\n<stop offset="1" stop-color="#0d0907"/>\n'
        '</linearGradient>\n' % by1 +
        '<linearGradient id="ceiling" x1="0" y1="0" x2="0" y2="%d" gradientUnits="userSpaceOnUse">\n'
        '<stop offset="0" stop-color="#0b0b0c"/>\n<stop offset="1" stop-color="#1f1d1c"/>\n'
        '</linearGradient>\n' % by0 +
        '<linearGradient id="left" x1="0" y1="0" x2="%d" y2="0" gradientUnits="userSpaceOnUse">\n'
        '<stop offset="0" stop-color="#0c0b0a"/>\n<stop offset="1" stop-color="#231e1a"/>\n'
        '</linearGradient>\n' % bx0 +
        '<linearGradient id="right" x1="%d" y1="0" x2="888" y2="0" gradientUnits="userSpaceOnUse">\n'
        '<stop offset="0" stop-color="#231e1a"/>\n<stop offset="1" stop-color="#0c0b0a"/>\n'
        '</linearGradient>\n' % bx1 +
        '<radialGradient id="light" cx="444" cy="150" r="330" gradientUnits="userSpaceOnUse">\n'
        '<stop offset="0" stop-color="#f1b070" stop-opacity="0.20"/>\n'
        '<stop offset="1" stop-color="#f1b070" stop-opacity="0"/>\n</radialGradient>\n'
        '<radialGradient id="vignette" cx="444" cy="250" r="560" gradientUnits="userSpaceOnUse">\n'
        '<stop offset="0.45" stop-color="#000000" stop-opacity="0"/>\n'
        '<stop offset="1" stop-color="#000000" stop-opacity="0.75"/>\n</radialGradient>\n'
        '<linearGradient id="cabinet" x1="0" y1="0" x2="1" y2="0">\n'
        '<stop offset="0" stop-color="#1b1b1d"/>\n<stop offset="1" stop-color="#2c2c2f"/>\n'
        '</linearGradient>\n'
        '<radialGradient id="cone" cx="0.5" cy="0.5" r="0.5">\n'
        '<stop offset="0" stop-color="#3a3a3e"/>\n<stop offset="0.7" stop-color="#151516"/>\n'
        '<stop offset="1" stop-color="#4a4a4e"/>\n</radialGradient>\n')
    body = [
        '<rect width="888" height="528" fill="#0a0909"/>\n',
        '<path d="M0 0 L888 0 L%d %d L%d %d Z" fill="url(#ceiling)"/>\n' % (bx1, by0, bx0, by0),
        '<path d="M0 0 L%d %d L%d %d L0 528 Z" fill="url(#left)"/>\n' % (bx0, by0, bx0, by1),
        '<path d="M888 0 L%d %d L%d %d L888 528 Z" fill="url(#right)"/>\n' % (bx1, by0, bx1, by1),
        '<path d="M%d %d L%d %d L888 528 L0 528 Z" fill="url(#floor)"/>\n' % (bx0, by1, bx1, by1),
        '<rect x="%d" y="%d" width="%d" height="%d" fill="url(#back)"/>\n'
        % (bx0, by0, bx1 - bx0, by1 - by0),
    ]
    # Floorboards running towards the back wall.
    for i in range(-6, 7):
        x_back = 444 + i * (bx1 - bx0) / 12.0
        x_front = 444 + i * 888 / 12.0
        body.append('<path d="M%s %d L%s 528" stroke="#000000" stroke-opacity="0.35" '
                    'stroke-width="1"/>\n' % (fmt(x_back), by1, fmt(x_front)))
    # Diffuser panels on the back wall and absorbers on the side walls.
    for column in range(6):
        x = bx0 + 22 + column * 59
        for row in range(2):
            y = by0 + 18 + row * 52
            body.append('<rect x="%d" y="%d" width="50" height="44" rx="2" fill="#3a3029" '
                        'fill-opacity="0.55"/>\n' % (x, y))
            for k in range(1, 5):
                body.append('<path d="M%d %d L%d %d" stroke="#120f0c" stroke-opacity="0.6" '
                            'stroke-width="1"/>\n' % (x + 10 * k, y + 3, x + 10 * k, y + 41))
    for side in (-1, 1):
        for panel in range(3):
            # Panels on the side walls, drawn in the walls' perspective.
            t0, t1 = 0.18 + panel * 0.26, 0.38 + panel * 0.26
            def wall(t, up):
                x_near = 0 if side < 0 else 888
                x_far = bx0 if side < 0 else bx1
                y_near = 60 if up else 380
                y_far = by0 + 24 if up else by1 - 70
                return (x_near + (x_far - x_near) * (1 - t), y_near + (y_far - y_near) * (1 - t))
            a, b, c, d = wall(t0, True), wall(t1, True), wall(t1, False), wall(t0, False)
            body.append('<path d="M%s %s L%s %s L%s %s L%s %s Z" fill="#3a3029" '
                        'fill-opacity="0.4"/>\n' % tuple(fmt(v) for v in a + b + c + d))
    # The edge of the desk in the foreground, kept below the controls that overlay the picture.
    body.append('<path d="M150 528 L196 490 L692 490 L738 528 Z" fill="#141415"/>\n')
    body.append('<path d="M196 490 L692 490 L695 494 L193 494 Z" fill="#2e2e31"/>\n')
    # Loudspeakers: left, centre and right on stands by the back wall, and two height speakers.
    def speaker(cx, base, width, height):
        x, y = cx - width / 2.0, base - height
        parts = ['<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="url(#cabinet)"/>\n'
                 % (fmt(x), fmt(y), fmt(width), fmt(height), fmt(width * 0.06))]
        parts.append('<circle cx="%s" cy="%s" r="%s" fill="url(#cone)"/>\n'
                     % (fmt(cx), fmt(y + height * 0.66), fmt(width * 0.36)))
        parts.append('<circle cx="%s" cy="%s" r="%s" fill="url(#cone)"/>\n'
                     % (fmt(cx), fmt(y + height * 0.24), fmt(width * 0.16)))
        return "".join(parts)
    for cx, base, width, height, stand in [(300, 282, 40, 62, 48), (444, 276, 44, 40, 54),
                                           (588, 282, 40, 62, 48)]:
        body.append('<rect x="%s" y="%d" width="6" height="%d" fill="#1a1a1c"/>\n'
                    % (fmt(cx - 3), base, stand))
        body.append('<rect x="%s" y="%d" width="24" height="4" fill="#1a1a1c"/>\n'
                    % (fmt(cx - 12), base + stand - 4))
        body.append(speaker(cx, base, width, height))
    for cx in (338, 550):
        body.append(speaker(cx, 128, 26, 34))
    body.append('<rect width="888" height="528" fill="url(#light)"/>\n')
    body.append('<rect width="888" height="528" fill="url(#vignette)"/>\n')
    return svg(888, 528, "".join(body), defs)


def render(svg_text, png_path, width, height):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg_text)
        source = f.name
    try:
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), source,
                        "-o", png_path], check=True)
    finally:
        os.unlink(source)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=DEFAULT_OUT)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    drawings = {
        "veltran_logo.svg": veltran_logo(), "veska_logo.svg": veska_logo(),
        "zirka_logo.svg": zirka_logo(),
        "cog.svg": cog(GREY), "cog_hover.svg": cog(LIGHT), "cog_pressed.svg": cog(ACCENT),
        "cross.svg": cross(GREY), "cross_hover.svg": cross(LIGHT),
        "cross_pressed.svg": cross(ACCENT),
        "power_on.svg": power(DARK), "power_off.svg": power(GREY),
        "tick.svg": tick(), "grip.svg": grip(),
        "speaker_schematic.svg": schematic(), "qh40_outline.svg": head_outline(),
    }
    for name, text in drawings.items():
        with open(os.path.join(args.out, name), "w", encoding="utf-8") as f:
            f.write(text)
    # Pictures at twice the design size, for sharp drawing on scaled-up editors.
    render(room_picture(), os.path.join(args.out, "room.png"), 1776, 1056)
    render(head_picture(), os.path.join(args.out, "qh40_head.png"), 504, 756)
    print("wrote %d drawings and 2 pictures to %s" % (len(drawings), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
