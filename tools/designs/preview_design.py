#!/usr/bin/env python3
"""Draws a rough picture of a design document, to check its layout by eye.

    preview_design.py DESIGN.xml OUT.svg [--bounds] [--scale S]

Each record is sketched from its type and parameters (panels, captions, buttons, knobs, meters;
pictures and drawings from resources/images); --bounds adds every record's outline and name.
Render the SVG with `rsvg-convert OUT.svg -o OUT.png`. The real drawing is the toolkit's; this is
only a layout aid.
"""

import argparse
import base64
import math
import os
import textwrap
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IMAGES = os.path.join(REPO, "resources", "images")

PICTURES = {"VeltranSchematicView": "speaker_schematic.svg", "VeltranRoomView": "room.png",
            "VeltranLogo": "veltran_logo.svg", "VeskaLogo": "veska_logo.svg",
            "ZirkaLogo": "zirka_logo.svg", "CogButton": "cog.svg", "CrossButton": "cross.svg",
            "QH40": "qh40_head.png"}


def paint(argb):
    value = int(argb, 16)
    alpha = (value >> 24) & 0xFF
    return "#%06x" % (value & 0xFFFFFF), alpha / 255.0


def fill(argb):
    rgb, a = paint(argb)
    return 'fill="%s" fill-opacity="%.3f"' % (rgb, a)


def stroke(argb, width=1.0):
    rgb, a = paint(argb)
    return 'stroke="%s" stroke-opacity="%.3f" stroke-width="%.2f"' % (rgb, a, width)


class Sketch:
    def __init__(self):
        self.defs = []
        self.body = []
        self.gradients = 0

    def gradient(self, c1, c2, vertical=True):
        self.gradients += 1
        gid = "g%d" % self.gradients
        x2, y2 = ("0", "1") if vertical else ("1", "0")
        (r1, a1), (r2, a2) = paint(c1), paint(c2)
        self.defs.append(
            '<linearGradient id="%s" x1="0" y1="0" x2="%s" y2="%s">'
            '<stop offset="0" stop-color="%s" stop-opacity="%.3f"/>'
            '<stop offset="1" stop-color="%s" stop-opacity="%.3f"/></linearGradient>'
            % (gid, x2, y2, r1, a1, r2, a2))
        return 'fill="url(#%s)"' % gid

    def text(self, x, y, w, h, text, size, argb, align="Center", weight="normal"):
        anchor = {"Left": "start", "Center": "middle", "Right": "end"}[align]
        tx = {"Left": x + 2, "Center": x + w / 2.0, "Right": x + w - 2}[align]
        self.body.append('<text x="%.1f" y="%.1f" font-family="Lato" font-size="%.1f" '
                         'font-weight="%s" text-anchor="%s" dominant-baseline="central" %s>%s'
                         '</text>' % (tx, y + h / 2.0, size, weight, anchor, fill(argb),
                                      escape(text)))

    def image(self, x, y, w, h, file_name, preserve="none"):
        path = os.path.join(IMAGES, file_name)
        if os.path.exists(path):
            # Embedded, as the renderer only loads files beside the drawing.
            with open(path, "rb") as f:
                data = base64.b64encode(f.read()).decode("ascii")
            mime = "image/png" if path.endswith(".png") else "image/svg+xml"
            self.body.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" '
                             'preserveAspectRatio="%s" xlink:href="data:%s;base64,%s"/>'
                             % (x, y, w, h, preserve, mime, data))
        else:
            self.body.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" '
                             'stroke="#555" stroke-dasharray="3 3"/>' % (x, y, w, h))


def arc(cx, cy, r, a0, a1):
    """SVG arc path between two angles in radians measured clockwise from 12 o'clock."""
    def point(a):
        return cx + r * math.sin(a), cy - r * math.cos(a)
    (x0, y0), (x1, y1) = point(a0), point(a1)
    large = 1 if abs(a1 - a0) > math.pi else 0
    sweep = 1 if a1 > a0 else 0
    return "M %.2f %.2f A %.2f %.2f 0 %d %d %.2f %.2f" % (x0, y0, r, r, large, sweep, x1, y1)


def draw(s, type_name, x, y, w, h, p):
    weight = lambda font: "bold" if "Medium" in font or "Bold" in font else "normal"
    if type_name in PICTURES:
        keep = "xMidYMid meet" if type_name in ("VeltranLogo", "VeskaLogo", "ZirkaLogo") else "none"
        if type_name == "QH40":
            # The picture is drawn at 100/130 of the widget, centred.
            pw, ph = w * 100 / 130.0, h * 100 / 130.0
            s.image(x + (w - pw) / 2, y + (h - ph) / 2, pw, ph, PICTURES[type_name])
            s.image(x + (w - pw) / 2, y + (h - ph) / 2, pw, ph, "qh40_outline.svg")
        else:
            s.image(x, y, w, h, PICTURES[type_name], keep)
    elif type_name == "Panel":
        vertical = p["gradientType"] != "1"
        s.body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%s" %s/>'
                      % (x, y, w, h, p["cornerSize"], s.gradient(p["color1"], p["color2"],
                                                                 vertical)))
    elif type_name == "Label":
        s.text(x, y, w, h, p["text"], float(p["fontBodyHeight"]), p["textColor"],
               p["textAlignment"], weight(p["font"]))
    elif type_name == "MultilineText":
        size = float(p["fontBodyHeight"])
        step = size + float(p["spacing"])
        columns = max(int(w / (size * 0.5)), 1)
        row = 0
        for paragraph in p["text"].split("\n"):
            for line in (textwrap.wrap(paragraph, columns) or [""]):
                s.text(x, y + row * step, w, step, line, size, p["textColor"], p["textAlignment"])
                row += 1
    elif type_name == "TextButton":
        border = p["borderColor"]
        s.body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%s" %s/>'
                      % (x, y, w, h, p["cornerSize"], fill(border)))
        t = int(float(p["borderThickness"]))
        s.body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%s" %s/>'
                      % (x + t, y + t, max(w - 2 * t, 0), max(h - 2 * t, 0), p["cornerSize"],
                         fill(p["backgroundColor"])))
        s.text(x, y, w, h, p["buttonText"], float(p["fontBodyHeight"]), p["textColor"],
               "Center", weight(p["font"]))
    elif type_name == "TernaryButton":
        s.body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%s" %s/>'
                      % (x, y, w, h, p["cornerSize"], fill(p["borderColor0"])))
        t = int(float(p["borderThickness"]))
        s.body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%s" %s/>'
                      % (x + t, y + t, w - 2 * t, h - 2 * t, p["cornerSize"],
                         fill(p["backgroundColor"])))
        s.text(x, y, w, h, p["buttonText"], float(p["fontBodyHeight"]), p["textColor0"],
               "Center", "bold")
    elif type_name == "TextToggle":
        s.body.append('<rect x="%.1f" y="%.1f" width="%d" height="%d" %s %s/>'
                      % (x + 0.5, y + 0.5, w - 1, h - 1, fill(p["offNormalBackgroundColor"]),
                         stroke(p["offNormalBorderColor"])))
        s.text(x, y, w, h, p["buttonOffText"], float(p["fontBodyHeight"]),
               p["offStateFontColor"], "Center", "bold")
    elif type_name == "PowerToggle":
        s.body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%.1f" %s/>'
                      % (x + 1, y + 1, w - 2, h - 2, 0.25 * (h - 2) * float(p["cornerSize"]),
                         fill(p["inactiveFillColor"])))
        s.image(x + 1, y + 1 + 0.2 * h, w - 2, 0.6 * h, "power_off.svg", "xMidYMid meet")
    elif type_name == "CheckBox":
        s.body.append('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="2" fill="none" %s/>'
                      % (x + 1.375, y + 1.375, w - 2.75, h - 2.75, stroke(p["outlineColor"], 0.75)))
    elif type_name == "DropDownMenu":
        s.body.append('<rect x="%.1f" y="%.1f" width="%d" height="%d" rx="2" %s %s/>'
                      % (x + 0.5, y + 0.5, w - 1, h - 1, fill(p["backgroundColor"]),
                         stroke(p["borderColor"], float(p["borderThickness"]))))
        s.text(x + 6, y, w - 20, h, "7.1.4", float(p["fontBodyHeight"]), p["fontColor"], "Left")
        a = 0.199 * h
        left = x + w - 1.912 * a - 7
        top = y + (h - a) / 2
        s.body.append('<path d="M %.1f %.1f L %.1f %.1f L %.1f %.1f Z" %s/>'
                      % (left, top, left + 1.912 * a, top, left + 0.956 * a, top + a,
                         fill(p["arrowColor"])))
    elif type_name == "TextField":
        s.body.append('<rect x="%.1f" y="%.1f" width="%d" height="%d" rx="2" %s %s/>'
                      % (x + 0.5, y + 0.5, w - 1, h - 1, fill(p["backgroundColor"]),
                         stroke(p["outlineColor"]) if p["showOutline"] == "1" else ""))
        s.text(x, y, w, h, p["text"], float(p["fontBodyHeight"]), p["textColor"],
               p["textAlignment"])
    elif type_name == "ValueField":
        s.body.append('<rect x="%.1f" y="%.1f" width="%d" height="%d" rx="%s" %s/>'
                      % (x + 0.5, y + 0.5, w - 1, h - 1, p["cornerSize"], fill(p["color1"])))
        s.text(x, y, w, h, "%.*f%s" % (int(p["decimalCount"]), 0, p["unit"]),
               float(p["fontBodyHeight"]), p["textColor"])
    elif type_name == "TernaryLight":
        s.body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%s" fill="#000"/>'
                      % (x, y, w, h, p["outerCornerSize"]))
        b = float(p["borderThickness"])
        s.body.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%s" %s/>'
                      % (x + b, y + b, w - 2 * b, h - 2 * b, p["innerCornerSize"],
                         fill(p["state1Color"])))
    elif type_name == "Line":
        c = p["color"]
        t = float(p["thickness"])
        if p["direction"] == "1":
            s.body.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" %s/>'
                          % (x + w / 2.0, y, x + w / 2.0, y + h, stroke(c, t)))
        else:
            s.body.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" %s/>'
                          % (x, y + h / 2.0, x + w, y + h / 2.0, stroke(c, t)))
    elif type_name == "Separator":
        s.body.append('<rect x="%d" y="%d" width="%d" height="1" fill="#fff"/>' % (x, y, w))
    elif type_name == "Meter":
        ix, iy, iw, ih = x + 5, y + 5, w - 10, h - 10
        s.body.append('<rect x="%d" y="%.1f" width="%d" height="1" fill="#4b4b4b"/>'
                      % (ix, iy + ih / 2.0 - 0.5, iw))
        level = 0.62
        s.body.append('<rect x="%d" y="%d" width="%.1f" height="%d" %s/>'
                      % (ix, iy, iw * level, ih, s.gradient(p["color1"], p["color2"], False)))
        s.body.append('<rect x="%.1f" y="%d" width="%s" height="%d" %s/>'
                      % (ix + iw * 0.75, iy, p["indicatorThickness"], ih,
                         fill(p["indicatorColor"])))
    elif type_name == "Knob":
        t = w / 100.0 * float(p["fillbarThickness"])
        inset = 0.94 * t
        s.body.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" %s %s/>'
                      % (x + w / 2.0, y + h / 2.0, w / 2.0 - inset, h / 2.0 - inset,
                         fill(p["backgroundColor"]), stroke(p["borderColor"],
                                                            float(p["borderThickness"]))))
        r = min(w, h) / 2.0 - t / 2.0
        cx, cy = x + w // 2, y + h // 2
        start = math.radians(float(p["startAngle"]))
        end = math.radians(float(p["endAngle"]))
        if end - start >= 2 * math.pi - 1e-6:
            end -= 0.001
        s.body.append('<path d="%s" fill="none" %s/>'
                      % (arc(cx, cy, r, start, end), stroke(p["fillbarBackgroundColor"], t)))
        origin = start + float(p["origin"]) / 100.0 * (end - start)
        value = start + 0.68 * (end - start)
        s.body.append('<path d="%s" fill="none" %s/>'
                      % (arc(cx, cy, r, min(origin, value), max(origin, value)),
                         stroke(p["color2"], t)))
        n = max(int(p["inwardSegmentCount"]), 1)
        full = abs((end - start) - 2 * math.pi) < 0.01
        rr = min(w, h) / 2.0 - t
        length = float(p["inwardSegmentDividerLength"]) / 100.0 * rr
        for i in range(n if full else n + 1):
            a = start + i * (end - start) / n
            s.body.append('<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" %s/>'
                          % (cx + rr * math.sin(a), cy - rr * math.cos(a),
                             cx + (rr - length) * math.sin(a), cy - (rr - length) * math.cos(a),
                             stroke(p["inwardSegmentDividerColor"],
                                    float(p["inwardSegmentDividerThickness"]) / 100.0 * rr)))
        big = min(w, h) / 2.0
        nl = float(p["needleLength"]) / 100.0 * big
        s.body.append('<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" stroke="#d6d6d6" '
                      'stroke-width="%.2f"/>'
                      % (cx + big * math.sin(value), cy - big * math.cos(value),
                         cx + (big - nl) * math.sin(value), cy - (big - nl) * math.cos(value),
                         float(p["needleThickness"]) / 100.0 * big))
        s.text(x, y, w, h, "%.*f%s" % (int(p["decimalCount"]), 0, p["unit"]),
               float(p["fontBodyHeight"]), p["textColor"])
    elif type_name == "LinearSlider":
        r = int(p["thumbRadius"])
        tx, tw, my = x + r, w - 2 * r, y + h / 2.0
        s.body.append('<rect x="%d" y="%.1f" width="%d" height="1" rx="1" %s/>'
                      % (tx, my - 0.5, tw, fill(p["backgroundColor"])))
        origin = tx + tw * float(p["origin"]) / 100.0
        thumb = tx + tw * 0.7
        ft = float(p["fillbarThickness"])
        s.body.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" %s/>'
                      % (min(origin, thumb), my - ft / 2, abs(thumb - origin), ft, ft / 2,
                         s.gradient(p["color1"], p["color2"], False)))
        s.body.append('<circle cx="%.1f" cy="%.1f" r="%d" %s/>' % (thumb, my, r,
                                                                   fill(p["thumbColor"])))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("design")
    parser.add_argument("out")
    parser.add_argument("--bounds", action="store_true")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--hide", default="room_", help="skip records with this name prefix")
    parser.add_argument("--backdrop", default="", help="ARGB colour drawn below the design")
    args = parser.parse_args()

    root = ET.parse(args.design).getroot()
    width = int(root.find("canvas/size").get("width"))
    height = int(root.find("canvas/size").get("height"))
    s = Sketch()
    if args.backdrop:
        s.body.append('<rect width="%d" height="%d" %s/>' % (width, height, fill(args.backdrop)))
    s.body.append('<rect width="%d" height="%d" %s/>'
                  % (width, height, fill(root.find("canvas/color").get("color"))))
    outlines = []
    for component in root.find("components"):
        general = component.find("general")
        name = general.get("name")
        if args.hide and name.startswith(args.hide):
            continue
        b = component.find("bounds")
        x, y, w, h = (int(b.get(k)) for k in ("x", "y", "width", "height"))
        params = {}
        for parameter in component.find("parameterSet"):
            key, value = next(iter(parameter.attrib.items()))
            params.setdefault(key, value)
        hidden = general.get("isVisible") == "0"
        # The speaker views show all their records, whatever the records say.
        if not hidden or name.startswith(("main_", "room_")):
            draw(s, general.get("typeName"), x, y, w, h, params)
        if args.bounds:
            outlines.append('<rect x="%.1f" y="%.1f" width="%d" height="%d" fill="none" '
                            'stroke="%s" stroke-width="0.5"/>'
                            % (x + 0.25, y + 0.25, w, h, "#3af" if hidden else "#f33"))
            if name not in ("label", "line", "panel"):
                outlines.append('<text x="%d" y="%d" font-family="Lato" font-size="5" '
                                'fill="#6cf">%s</text>' % (x + 1, y + 6, escape(name)))
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           'width="%d" height="%d" viewBox="0 0 %d %d"><defs>%s</defs>%s%s</svg>'
           % (width * args.scale, height * args.scale, width, height, "".join(s.defs),
              "".join(s.body), "".join(outlines)))
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(svg)


if __name__ == "__main__":
    main()
