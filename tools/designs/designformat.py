"""Design documents in their canonical form.

The writer reproduces what the toolkit's serializer writes with JUCE's XML writer and "\\n" line
ends: two-space indentation, attributes wrapped once a line's attributes pass 60 characters, every
character outside JUCE's plain set written as a character reference, reals with six decimals of
their single-precision value, colours as lower-case hexadecimal ARGB without leading zeros.
"""

import struct
import uuid

# Key order and kind of every parameter-set record (C colour, R real, I integer, F flag, T text,
# Fn font, A alignment, O meter orientation).
LABEL = [("text", "T"), ("textColor", "C"), ("hoverStateTextColor", "C"),
         ("clickStateTextColor", "C"), ("font", "Fn"), ("fontBodyHeight", "R"),
         ("textAlignment", "A")]
MULTILINE_TEXT = [("text", "T"), ("textColor", "C"), ("backgroundColor", "C"), ("font", "Fn"),
                  ("fontBodyHeight", "R"), ("spacing", "R"), ("textAlignment", "A")]
TEXT_BUTTON = [("buttonText", "T"), ("font", "Fn"), ("fontBodyHeight", "R")] + [
    (key, "C") for key in (
        "textColor", "hoverStateTextColor", "clickStateTextColor", "disabledStateTextColor",
        "backgroundColor", "hoverStateBackgroundColor", "clickStateBackgroundColor",
        "disabledStateBackgroundColor", "borderColor", "hoverStateBorderColor",
        "clickStateBorderColor", "disabledStateBorderColor")] + [
    ("borderThickness", "R"), ("cornerSize", "R")]
TERNARY_BUTTON = [("buttonText", "T"), ("font", "Fn"), ("fontBodyHeight", "R"),
                  ("borderThickness", "R"), ("cornerSize", "R"), ("backgroundColor", "C")] + [
    (key + str(state), "C") for state in range(3) for key in (
        "textColor", "hoverStateTextColor", "clickStateTextColor", "borderColor",
        "hoverStateBorderColor", "clickStateBorderColor")]
TERNARY_LIGHT = [("state1Color", "C"), ("state2Color", "C"), ("state3Color", "C"),
                 ("borderThickness", "R"), ("innerCornerSize", "R"), ("outerCornerSize", "R")]
TEXT_TOGGLE = [("buttonOnText", "T"), ("buttonOffText", "T"), ("fontBodyHeight", "R"),
               ("font", "Fn")] + [
    (key, "C") for key in (
        "offStateFontColor", "onStateFontColor", "offNormalBackgroundColor",
        "offHoverBackgroundColor", "offDownBackgroundColor", "onNormalBackgroundColor",
        "onHoverBackgroundColor", "onDownBackgroundColor", "offNormalBorderColor",
        "offHoverBorderColor", "offDownBorderColor", "onNormalBorderColor",
        "onHoverBorderColor", "onDownBorderColor", "disabledBackgroundColor",
        "disabledBorderColor")]
POWER_TOGGLE = [(key, "C") for key in (
    "activeFillColor", "activeHoverColor", "activeClickColor", "inactiveFillColor",
    "inactiveHoverColor", "inactiveClickColor")] + [
    (key, "F") for key in ("curveTopLeft", "curveTopRight", "curveBottomLeft",
                           "curveBottomRight")] + [("cornerSize", "R")]
CHECK_BOX = [("backgroundColor", "C"), ("outlineColor", "C")]
DROP_DOWN_MENU = [("fontBodyHeight", "R"), ("borderThickness", "R")] + [
    (key, "C") for key in (
        "fontColor", "hoverStateHeaderFontColor", "clickStateHeaderFontColor", "arrowColor",
        "hoverStateArrowColor", "clickStateArrowColor", "borderColor",
        "hoverStateHeaderBorderColor", "clickStateHeaderBorderColor", "backgroundColor",
        "selectionBackgroundColor")]
TEXT_FIELD = [("hintText", "T"), ("text", "T"), ("font", "Fn"), ("fontBodyHeight", "R"),
              ("textAlignment", "A"), ("isReadOnly", "F"), ("isMultiLine", "F"),
              ("lineSpacing", "R"), ("showOutline", "F")] + [
    (key, "C") for key in (
        "textColor", "backgroundColor", "hoverStateBackgroundColor",
        "clickStateBackgroundColor", "highlightColor", "outlineColor", "caretColor")]
KNOB = [("fontBodyHeight", "R"), ("decimalCount", "I"), ("fillbarThickness", "R"),
        ("fillbarBackgroundColor", "C"), ("backgroundColor", "C"), ("color1", "C"),
        ("color2", "C"), ("showKiloUnits", "F"), ("numberOfDigits", "I"), ("segmentCount", "I"),
        ("inwardSegmentCount", "I"), ("startAngle", "R"), ("endAngle", "R"), ("origin", "R"),
        ("borderColor", "C"), ("borderThickness", "R"), ("textColor", "C"),
        ("inwardSegmentDividerColor", "C"), ("unit", "T"), ("needleThickness", "R"),
        ("needleLength", "R"), ("inwardSegmentDividerThickness", "R"),
        ("inwardSegmentDividerLength", "R"), ("highlightColor", "C"), ("showDrawableKnob", "F"),
        ("caretColor", "C")]
LINEAR_SLIDER = [("fontBodyHeight", "R"), ("decimalCount", "I"), ("fillbarThickness", "R"),
                 ("color1", "C"), ("color2", "C"), ("thumbColor", "C"), ("backgroundColor", "C"),
                 ("showValueField", "F"), ("thumbRadius", "I"), ("origin", "R"),
                 ("highlightColor", "C"), ("caretColor", "C")]
VALUE_FIELD = [("color1", "C"), ("color2", "C"), ("gradientDirection", "I"), ("textColor", "C"),
               ("fontBodyHeight", "R"), ("decimalCount", "I"), ("borderThickness", "R"),
               ("cornerSize", "R"), ("highlightColor", "C"), ("unit", "T"), ("caretColor", "C")]
METER = [("indicatorColor", "C"), ("indicatorThickness", "R"), ("color1", "C"), ("color2", "C"),
         ("orientation", "O"), ("cornerRadius", "R")]
LINE = [("thickness", "R"), ("dashLength", "R"), ("gapLength", "R"), ("color", "C"),
        ("direction", "I")]
PANEL = [("color1", "C"), ("color2", "C"), ("gradientType", "I"), ("cornerSize", "R")]
QH40 = [("visibilityHoldTime", "R"), ("fadeInTime", "R"), ("fadeOutTime", "R"),
        ("percentageRange", "I")]
EMPTY = []

RECORDS = {
    "VeltranRoomView": EMPTY, "VeltranSchematicView": EMPTY, "TernaryButton": TERNARY_BUTTON,
    "TernaryLight": TERNARY_LIGHT, "TextButton": TEXT_BUTTON, "Label": LABEL,
    "MultilineText": MULTILINE_TEXT, "Separator": EMPTY, "CogButton": EMPTY,
    "CrossButton": EMPTY, "TextField": TEXT_FIELD, "DropDownMenu": DROP_DOWN_MENU,
    "TextToggle": TEXT_TOGGLE, "CheckBox": CHECK_BOX, "PowerToggle": POWER_TOGGLE, "Knob": KNOB,
    "QH40": QH40, "Line": LINE, "LinearSlider": LINEAR_SLIDER, "Panel": PANEL, "Meter": METER,
    "ValueField": VALUE_FIELD, "VeltranLogo": EMPTY, "ZirkaLogo": EMPTY, "VeskaLogo": EMPTY,
}

FONTS = {"Lato Medium", "Lato Regular", "Heebo Light", "Heebo Regular", "Heebo Medium",
         "Unit Pro Light", "Unit Pro Regular", "Unit Pro Medium", "Unit Pro Bold",
         "Fira Sans Bold", "Fira Sans Light", "Fira Sans Medium", "Fira Sans Regular"}
ALIGNMENTS = {"Left", "Center", "Right"}
ORIENTATIONS = {"BottomToTop", "LeftToRight"}


def real(value):
    """Six decimals of the single-precision value, as a float field is written."""
    single = struct.unpack("f", struct.pack("f", float(value)))[0]
    return "%.6f" % single


def colour(value):
    """A colour given as ARGB text ("ff101012") or integer, in its canonical short form."""
    number = int(value, 16) if isinstance(value, str) else int(value)
    if not 0 <= number <= 0xFFFFFFFF:
        raise ValueError("colour out of range: %r" % (value,))
    return "%x" % number


def encode(kind, value, key):
    if kind == "C":
        return colour(value)
    if kind == "R":
        return real(value)
    if kind == "I":
        if int(value) != value or value < 0:
            raise ValueError("%s: not an unsigned integer: %r" % (key, value))
        return str(int(value))
    if kind == "F":
        return "1" if value else "0"
    if kind == "T":
        return str(value)
    if kind == "Fn":
        if value not in FONTS:
            raise ValueError("%s: unregistered font %r" % (key, value))
        return value
    if kind == "A":
        if value not in ALIGNMENTS:
            raise ValueError("%s: alignment %r" % (key, value))
        return value
    if kind == "O":
        if value not in ORIENTATIONS:
            raise ValueError("%s: orientation %r" % (key, value))
        return value
    raise ValueError(kind)


class Component:
    def __init__(self, name, type_name, bounds, params=None, visible=True, tooltip="",
                 focus=None, title="", description="", omit=()):
        if type_name not in RECORDS:
            raise ValueError("unknown type " + type_name)
        self.name = name
        self.type_name = type_name
        self.bounds = tuple(int(v) for v in bounds)
        self.visible = visible
        self.tooltip = tooltip
        self.focus = focus              # None: not accessible; else its focus order
        self.title = title
        self.description = description
        params = dict(params or {})
        pairs = []
        for key, kind in RECORDS[type_name]:
            if key in omit:
                params.pop(key, None)
                continue
            if key not in params:
                raise ValueError("%s (%s): missing key %s" % (name, type_name, key))
            pairs.append((key, encode(kind, params.pop(key), key)))
        if params:
            raise ValueError("%s (%s): unknown keys %s" % (name, type_name, sorted(params)))
        self.parameters = pairs


class Design:
    def __init__(self, key, version, canvas_colour, width=888, height=528):
        self.key = key                  # seeds the uuids, so a rerun writes the same document
        self.version = version
        self.canvas_colour = canvas_colour
        self.width = width
        self.height = height
        self.components = []

    def add(self, *args, **kwargs):
        component = Component(*args, **kwargs)
        self.components.append(component)
        return component

    def named(self, name):
        return [c for c in self.components if c.name == name]

    def uuid_of(self, index):
        value = uuid.uuid5(uuid.NAMESPACE_URL, "veska-design:%s:%d" % (self.key, index))
        return "{%s}" % value

    def element_tree(self):
        components = []
        for index, c in enumerate(self.components):
            x, y, w, h = c.bounds
            components.append(("component", [], [
                ("general", [("uuid", self.uuid_of(index)), ("name", c.name),
                             ("typeName", c.type_name), ("isVisible", "1" if c.visible else "0"),
                             ("tooltip", c.tooltip)], []),
                ("bounds", [("x", str(x)), ("y", str(y)), ("width", str(w)),
                            ("height", str(h))], []),
                ("accessibility", [("enabled", "0" if c.focus is None else "1"),
                                   ("order", str(c.focus or 0)), ("title", c.title),
                                   ("description", c.description)], []),
                ("parameterSet", [], [("parameter", [pair], []) for pair in c.parameters]),
            ]))
        return ("projectData", [], [
            ("meta", [], [("application", [("name", "DOZozozizi"),
                                           ("version", self.version)], [])]),
            ("canvas", [], [("size", [("width", str(self.width)),
                                      ("height", str(self.height))], []),
                            ("color", [("color", self.canvas_colour)], [])]),
            ("components", [], components),
        ])

    def to_xml(self):
        uuids = [self.uuid_of(i) for i in range(len(self.components))]
        assert len(set(uuids)) == len(uuids)
        return ('<?xml version="1.0" encoding="UTF-8"?>\n\n'
                + write_element(self.element_tree(), 0) + "\n")


PLAIN = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
            " .,;:-()_+=?!$#@[]/|*%~{}'\\")
ENTITIES = {"&": "&amp;", '"': "&quot;", ">": "&gt;", "<": "&lt;"}


def escape(text):
    return "".join(ch if ch in PLAIN else ENTITIES.get(ch, "&#%d;" % ord(ch)) for ch in text)


def write_element(element, indent, wrap=60):
    tag, attributes, children = element
    out = [" " * indent, "<", tag]
    line_length = 0
    for name, value in attributes:
        if line_length > wrap:
            out.append("\n" + " " * (indent + len(tag) + 1))
            line_length = 0
        attribute = ' %s="%s"' % (name, escape(value))
        out.append(attribute)
        line_length += len(attribute.encode("utf-8"))
    if not children:
        out.append("/>")
        return "".join(out)
    out.append(">")
    for child in children:
        out.append("\n" + write_element(child, indent + 2, wrap))
    out.append("\n" + " " * indent + "</" + tag + ">")
    return "".join(out)
