#!/usr/bin/env python3
"""Writes the four embedded design documents (main view, settings, warning and info overlays).

    make_designs.py [--out DIR] [--help-url URL]   write main.xml, settings.xml, warning.xml, info.xml
    make_designs.py --check [--out DIR]            exit 1 when a committed document differs

The documents are committed; the build embeds them without running this script.
"""

import argparse
import os
import sys

from designformat import Design

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUT = os.path.join(REPO, "resources", "designs")
# The address the warning sends users to; a placeholder until the project's help page is public.
DEFAULT_HELP_URL = "https://veltran.example/veska/help"

# Palette of the designs.
ACCENT = "fff18823"
ACCENT_DARK = "ffb8601a"
TEXT = "ffd8d8d8"
TEXT_DIM = "ff8e8e90"
WHITE = "ffffffff"
BLACK = "ff000000"
CLEAR = "0"
FIELD = "ff1a1b1d"
FIELD_HOVER = "ff232427"
FIELD_DOWN = "ff2b2c30"
BASE = "ff4b4b4b"
BASE_HOVER = "ff7a7a7c"
TRACK = "ff2e2f32"
SOLO = "ffe9c046"
MUTE = "ffe2503e"
GREEN = "ff45c060"
HIGHLIGHT = "66f18823"
ON_FACE = "ff2a2b2e"

REGULAR = "Fira Sans Regular"
MEDIUM = "Fira Sans Medium"
TITLE = 15.0
SMALL = 11.0

MAIN_PANEL = ("cc444447", "cc1b1b1c")
ROOM_PANEL = ("b31a1a1a", "bc1c1c1c")

SPEAKER_LABELS = ["L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS", "LTF", "RTF", "LTR", "RTR"]
ROW_Y = [132, 153, 173, 194, 215, 236, 256, 277, 298, 318, 338, 358]
# Speaker buttons: number, label, top-left corner.
SPEAKER_BUTTONS = [(1, "LRS", 271, 340), (2, "R", 569, 42), (3, "RRS", 569, 340),
                   (4, "C", 421, 42), (5, "LFE", 346, 42), (6, "LTF", 361, 134),
                   (7, "RTF", 479, 134), (8, "LTR", 361, 248), (9, "RTR", 479, 248),
                   (10, "LS", 271, 191), (11, "RS", 569, 191), (12, "L", 271, 42)]


def lines(*texts):
    return "\n".join(texts)


TIP_SETUP = lines(
    "Choose the right setup for your production.",
    "Available speaker setup options are Stereo, 7.0, 7.1, 7.0.4 and 7.1.4.",
    "Tip: Since the number of channels influences the performance, it is best to only use the "
    "minimum required setup.")
TIP_HPC = "Choose your Veltran headphone to adjust the rendering to its specific profile."
TIP_AMBIENCE = lines(
    "Use the ambience parameter to adjust the level of the room response.",
    "This can also influence the perceived externalization of the signal.")
TIP_PORT = lines(
    "Set the network port that should be used to receive osc messages for headtracking.",
    "Make sure that the port is available using the status light.",
    "Messages are expected in the format /ypr.",
    "For more information please refer to the manual.")
TIP_ROOM_AMBIENCE = ("Use the ambience slider to adjust the volume of the room response. this also "
                     "influences the perceived externalization of the signal.")
TIP_MASTER = "Adjust the output level to avoid clipping."
TIP_OUTPUT = "The output meter shows rms and peak values."
TIP_SHELF = lines(
    "With the shelf filters you can further adjust the sound to your specific needs.",
    "This can also help to compensate slight variances of the fit of the headphone on your head.")
TIP_HEADTRACKING = lines(
    "The head tracking knob can be used to manually simulate head rotation from -180\u00b0 to "
    "+180\u00b0.",
    "Positive values from 1 to 180 simulate a rotation of the head to the right.",
    "Negative values from -1 to -180 simulate a rotation of the head to the left.",
    "Please note that the head tracking knob gets disabled for manual correction when a head "
    "tracker is connected.")
TIP_STATUS = lines(
    "The status light gives you information about the OSC connection status.",
    "Red: port blocked",
    "Grey: port is available, but no valid message received",
    "Green: valid message received")
TIP_HPC_FILTER = "Turn the shelf filters on or off for more control."
TIP_HORIZONTAL = ("The horizontal group button lets you quickly solo or mute all horizontal "
                  "speakers.")
TIP_HEIGHT = "The height group button lets you quickly solo or mute all height speakers."
TIP_SPEAKER = lines(
    "In the main speaker selector you can quickly solo and mute channels based on their position.",
    "Use left-click to solo and right-click to mute a channel.",
    "Please note that only one can be active at any time per channel.")
TIP_COG = "Click here to open the settings page."
TIP_MUTE = lines(
    "Click to activate the mute functionality for the selected speaker channel.",
    "The mute button also enable the mute status display",
    "for the corresponding speaker in the main speaker selector.")
TIP_SOLO = lines(
    "Click button to activate solo functionality for the selected speaker channel.",
    "The solo button also enable the solo status display",
    "for the corresponding speaker in the main speaker selector.")
TIP_CLEAR = "The Clear button clears all solos and mutes from all speakers."
TIP_BYPASS = lines(
    "Activate the Bypass to check how your mix would sound without binaural rendering.",
    "For more than 2 input channels, we automatically apply an ITU like downmix.")
TIP_NOTIFICATION = "A new version of VESKA is avilable. Click to download."


class Focus:
    """Hands out keyboard focus orders in the order the controls are declared."""

    def __init__(self):
        self.next = 0

    def __call__(self):
        self.next += 1
        return self.next


# Parameter sets by widget kind.

def label_params(text, size=SMALL, colour=TEXT, font=REGULAR, align="Left", hover=None,
                 click=None):
    return {"text": text, "textColor": colour, "hoverStateTextColor": hover or colour,
            "clickStateTextColor": click or hover or colour, "font": font,
            "fontBodyHeight": size, "textAlignment": align}


def text_button_params(text, size=SMALL, font=MEDIUM, corner=2.0, border=1.0,
                       colours=None):
    params = {"buttonText": text, "font": font, "fontBodyHeight": size,
              "textColor": TEXT, "hoverStateTextColor": WHITE, "clickStateTextColor": ACCENT,
              "disabledStateTextColor": "66d8d8d8",
              "backgroundColor": FIELD, "hoverStateBackgroundColor": FIELD_HOVER,
              "clickStateBackgroundColor": FIELD_DOWN, "disabledStateBackgroundColor": "801a1b1d",
              "borderColor": BASE, "hoverStateBorderColor": BASE_HOVER,
              "clickStateBorderColor": ACCENT, "disabledStateBorderColor": "804b4b4b",
              "borderThickness": border, "cornerSize": corner}
    params.update(colours or {})
    return params


def link_button_params(text, size=SMALL):
    """A text button that reads as a caption: no background and no border."""
    return text_button_params(text, size=size, font=REGULAR, corner=0.0, border=0.0, colours={
        "textColor": TEXT, "hoverStateTextColor": WHITE, "clickStateTextColor": ACCENT,
        "backgroundColor": CLEAR, "hoverStateBackgroundColor": CLEAR,
        "clickStateBackgroundColor": CLEAR, "disabledStateBackgroundColor": CLEAR,
        "borderColor": CLEAR, "hoverStateBorderColor": CLEAR, "clickStateBorderColor": CLEAR,
        "disabledStateBorderColor": CLEAR})


def area_params():
    """A transparent click area that lightens while the pointer is over it."""
    return text_button_params("", colours={
        "backgroundColor": CLEAR, "hoverStateBackgroundColor": "14ffffff",
        "clickStateBackgroundColor": "26ffffff", "disabledStateBackgroundColor": CLEAR,
        "borderColor": CLEAR, "hoverStateBorderColor": CLEAR, "clickStateBorderColor": CLEAR,
        "disabledStateBorderColor": CLEAR, "borderThickness": 0.0, "cornerSize": 0.0})


def ternary_button_params(text):
    params = {"buttonText": text, "font": MEDIUM, "fontBodyHeight": 13.0, "borderThickness": 1.0,
              "cornerSize": 4.0, "backgroundColor": "ff202124"}
    for state, (normal, hover, down, border, border_hover) in enumerate([
            (TEXT, WHITE, TEXT_DIM, BASE, BASE_HOVER),
            (SOLO, "fff4d77e", "ffc9a233", SOLO, "fff4d77e"),
            (MUTE, "fff07e6f", "ffc23f2f", MUTE, "fff07e6f")]):
        params.update({"textColor%d" % state: normal, "hoverStateTextColor%d" % state: hover,
                       "clickStateTextColor%d" % state: down, "borderColor%d" % state: border,
                       "hoverStateBorderColor%d" % state: border_hover,
                       "clickStateBorderColor%d" % state: border})
    return params


def text_toggle_params(on_text, off_text, size, on_background, on_text_colour):
    return {"buttonOnText": on_text, "buttonOffText": off_text, "fontBodyHeight": size,
            "font": MEDIUM, "offStateFontColor": TEXT, "onStateFontColor": on_text_colour,
            "offNormalBackgroundColor": FIELD, "offHoverBackgroundColor": FIELD_HOVER,
            "offDownBackgroundColor": FIELD_DOWN, "onNormalBackgroundColor": on_background,
            "onHoverBackgroundColor": on_background, "onDownBackgroundColor": on_background,
            "offNormalBorderColor": BASE, "offHoverBorderColor": BASE_HOVER,
            "offDownBorderColor": BASE_HOVER, "onNormalBorderColor": on_background,
            "onHoverBorderColor": WHITE, "onDownBorderColor": on_background,
            "disabledBackgroundColor": "ff141416", "disabledBorderColor": "ff2c2c2e"}


def switch_text_params():
    """The "ON"/"OFF" text beside a power toggle, on the black strip they share."""
    params = text_toggle_params("ON", "OFF", 10.0, BLACK, ACCENT)
    params.update({"offStateFontColor": TEXT_DIM, "offNormalBackgroundColor": BLACK,
                   "offHoverBackgroundColor": BLACK, "offDownBackgroundColor": BLACK,
                   "offNormalBorderColor": BLACK, "offHoverBorderColor": BLACK,
                   "offDownBorderColor": BLACK, "onHoverBorderColor": BLACK,
                   "disabledBackgroundColor": BLACK, "disabledBorderColor": BLACK})
    return params


def power_toggle_params():
    return {"activeFillColor": ACCENT, "activeHoverColor": "fff49d4b",
            "activeClickColor": ACCENT_DARK, "inactiveFillColor": "ff2a2b2e",
            "inactiveHoverColor": "ff38393d", "inactiveClickColor": "ff202124",
            "curveTopLeft": True, "curveTopRight": False, "curveBottomLeft": True,
            "curveBottomRight": False, "cornerSize": 1.0}


def drop_down_params(size=13.0):
    return {"fontBodyHeight": size, "borderThickness": 1.0, "fontColor": TEXT,
            "hoverStateHeaderFontColor": WHITE, "clickStateHeaderFontColor": ACCENT,
            "arrowColor": TEXT_DIM, "hoverStateArrowColor": WHITE, "clickStateArrowColor": ACCENT,
            "borderColor": BASE, "hoverStateHeaderBorderColor": BASE_HOVER,
            "clickStateHeaderBorderColor": ACCENT, "backgroundColor": FIELD,
            "selectionBackgroundColor": ACCENT}


def knob_params(size, decimals, start, end, origin, unit, segments, dividers):
    return {"fontBodyHeight": size, "decimalCount": decimals, "fillbarThickness": 9.0,
            "fillbarBackgroundColor": TRACK, "backgroundColor": "ff1c1d20",
            "color1": ACCENT, "color2": ACCENT, "showKiloUnits": False, "numberOfDigits": 3,
            "segmentCount": segments, "inwardSegmentCount": dividers, "startAngle": start,
            "endAngle": end, "origin": origin, "borderColor": "ff333437", "borderThickness": 1.0,
            "textColor": TEXT, "inwardSegmentDividerColor": "ff5a5b5e", "unit": unit,
            "needleThickness": 5.0, "needleLength": 22.0, "inwardSegmentDividerThickness": 3.0,
            "inwardSegmentDividerLength": 8.0, "highlightColor": HIGHLIGHT,
            "showDrawableKnob": False, "caretColor": ACCENT}


def meter_params():
    return {"indicatorColor": "ffd6d6d6", "indicatorThickness": 2.0, "color1": ACCENT,
            "color2": ACCENT, "orientation": "LeftToRight", "cornerRadius": 0.5}


def value_field_params(unit, decimals, size=13.0, colour=TEXT):
    return {"color1": FIELD, "color2": FIELD, "gradientDirection": 0, "textColor": colour,
            "fontBodyHeight": size, "decimalCount": decimals, "borderThickness": 1.0,
            "cornerSize": 2.0, "highlightColor": HIGHLIGHT, "unit": unit, "caretColor": ACCENT}


def panel_params(colours, corner=2.0):
    return {"color1": colours[0], "color2": colours[1], "gradientType": 0, "cornerSize": corner}


def line_params(direction, colour=BASE, thickness=1.0):
    return {"thickness": thickness, "dashLength": 0.0, "gapLength": 0.0, "color": colour,
            "direction": direction}


def multiline_params(text, size, spacing, align, font=REGULAR, colour=WHITE):
    return {"text": text, "textColor": colour, "backgroundColor": CLEAR, "font": font,
            "fontBodyHeight": size, "spacing": spacing, "textAlignment": align}


def power_switch(d, prefix, x, y, tooltip, focus, title, description):
    """A power toggle and its "ON"/"OFF" text on one black strip; the two act as one switch."""
    d.add("panel", "Panel", (x, y, 49, 18), panel_params((BLACK, BLACK), corner=4.0))
    d.add(prefix + "PowerToggle", "PowerToggle", (x, y, 19, 18), power_toggle_params(),
          tooltip=tooltip, focus=focus, title=title, description=description)
    d.add(prefix + "TextToggle", "TextToggle", (x + 17, y + 1, 31, 16), switch_text_params(),
          tooltip=tooltip)


# The main view.

def main_design():
    d = Design("main", "3008", "FF000000")
    focus = Focus()

    # Backgrounds and panels, lowest first; "main_" and "room_" records live in the two speaker
    # views, only one of which is shown.
    d.add("main_veltranSchematicView", "VeltranSchematicView", (0, 0, 888, 528))
    d.add("room_veltranRoomView", "VeltranRoomView", (0, 0, 888, 528), visible=False)
    for area, bounds in [("Setup", (12, 60, 216, 324)), ("Headtracking", (12, 396, 216, 120)),
                         ("HPC", (660, 60, 216, 168)), ("Output", (660, 240, 216, 276))]:
        d.add("main_panel" + area, "Panel", bounds, panel_params(MAIN_PANEL))
        d.add("room_panel" + area, "Panel", bounds, panel_params(ROOM_PANEL))

    # Speaker selector: group areas below the buttons.
    for n, bounds in [(1, (294, 66, 300, 90)), (2, (294, 275, 300, 90)),
                      (3, (294, 154, 90, 123)), (4, (504, 154, 90, 123))]:
        d.add("main_horizontalButton_Area%d" % n, "TextButton", bounds, area_params(),
              tooltip=TIP_HORIZONTAL)
    d.add("main_heightButton_Area1", "TextButton", (384, 155, 120, 120), area_params(),
          tooltip=TIP_HEIGHT)

    # Header.
    d.add("veltranLogo", "VeltranLogo", (24, 18, 129, 28))
    d.add("veskaLogo", "VeskaLogo", (164, 20, 37, 24))
    d.add("versionLabel", "Label", (60, 40, 140, 10),
          label_params("", colour=TEXT_DIM), visible=False)
    d.add("zirkaLogo", "ZirkaLogo", (672, 27, 43, 8))
    d.add("cogButton", "CogButton", (852, 24, 12, 12), tooltip=TIP_COG, focus=focus(),
          title="settings button", description="Opens the settings page.")

    # Setup panel and channel strips.
    d.add("label", "Label", (24, 66, 192, 20), label_params("SETUP", TITLE), tooltip=TIP_SETUP)
    d.add("setupDropDownMenu", "DropDownMenu", (24, 96, 192, 24), drop_down_params(),
          tooltip=TIP_SETUP, focus=focus(), title="speaker setup",
          description="Selects the loudspeaker layout of the input.")
    for n, (label, y) in enumerate(zip(SPEAKER_LABELS, ROW_Y), start=1):
        d.add("ch%dSoloTextToggle" % n, "TextToggle", (24, y, 12, 12),
              text_toggle_params("S", "S", 9.0, SOLO, BLACK), tooltip=TIP_SOLO, focus=focus(),
              title="channel %d %s solo button" % (n, label),
              description="Solos channel %d." % n)
        d.add("ch%dMuteTextToggle" % n, "TextToggle", (42, y, 12, 12),
              text_toggle_params("M", "M", 9.0, MUTE, WHITE), tooltip=TIP_MUTE, focus=focus(),
              title="channel %d %s mute button" % (n, label),
              description="Mutes channel %d." % n)
        d.add("ch%dLabel" % n, "Label", (59, y + 1, 26, 10),
              label_params(label, align="Center"))
        d.add("ch%dMeter" % n, "Meter", (86, y - 2, 137, 16), meter_params())

    # Head-tracking panel.
    d.add("label", "Label", (24, 402, 140, 20), label_params("HEAD TRACKING", TITLE),
          tooltip=TIP_HEADTRACKING)
    d.add("label", "Label", (184, 405, 44, 20), label_params("STATUS"), tooltip=TIP_STATUS)
    d.add("oscStatusTernaryLight", "TernaryLight", (170, 412, 12, 6),
          {"state1Color": "ff7a7b7e", "state2Color": GREEN, "state3Color": "fff51804",
           "borderThickness": 1.0, "innerCornerSize": 1.0, "outerCornerSize": 2.0},
          tooltip=TIP_STATUS)
    headtracking_knob = knob_params(12.0, 0, -180.0, 180.0, 50.0, "\u00b0", 1, 4)
    d.add("manualHeadtrackingKnob", "Knob", (48, 432, 70, 70), headtracking_knob,
          tooltip=TIP_HEADTRACKING, focus=focus(), title="head rotation",
          description="Turns the listener's head; positive values turn it to the right.")
    d.add("oscHeadtrackingKnob", "Knob", (48, 432, 70, 70), headtracking_knob, visible=False,
          tooltip=TIP_HEADTRACKING, focus=focus(), title="tracked head rotation",
          description="Shows the head rotation received from the head tracker.")
    d.add("label", "Label", (140, 444, 46, 14), label_params("PORT", align="Center"),
          tooltip=TIP_PORT)
    d.add("headtrackingPortTextField", "TextField", (140, 462, 46, 18),
          {"hintText": "port", "text": "7001", "font": REGULAR, "fontBodyHeight": 12.0,
           "textAlignment": "Center", "isReadOnly": False, "isMultiLine": False,
           "lineSpacing": 1.0, "showOutline": True, "textColor": TEXT, "backgroundColor": FIELD,
           "hoverStateBackgroundColor": FIELD_HOVER, "clickStateBackgroundColor": FIELD_DOWN,
           "highlightColor": HIGHLIGHT, "outlineColor": BASE, "caretColor": ACCENT},
          tooltip=TIP_PORT, focus=focus(), title="head tracker port",
          description="UDP port on which head-tracking messages arrive.")

    # Speaker selector buttons.
    for n, label, x, y in sorted(SPEAKER_BUTTONS, key=lambda b: (b[3], b[2])):
        d.add("main_ternaryButton_%d" % n, "TernaryButton", (x, y, 48, 48),
              ternary_button_params(label), tooltip=TIP_SPEAKER, focus=focus(),
              title="%s speaker" % label,
              description="Left-click solos, right-click mutes the %s loudspeaker." % label)
    d.add("main_heightButton", "TextButton", (420, 252, 50, 20),
          text_button_params("HEIGHT", size=10.0), tooltip=TIP_HEIGHT, focus=focus(),
          title="height group", description="Solos or mutes all height loudspeakers.")
    d.add("main_horizontalButton", "TextButton", (409, 343, 70, 20),
          text_button_params("HORIZONTAL", size=10.0), tooltip=TIP_HORIZONTAL, focus=focus(),
          title="horizontal group", description="Solos or mutes all horizontal loudspeakers.")
    d.add("main_clearButton", "TextButton", (418, 378, 50, 20),
          text_button_params("CLEAR", size=10.0), tooltip=TIP_CLEAR, focus=focus(),
          title="clear", description="Clears every solo and mute.")

    # Ambience.
    d.add("main_labelAmbience", "Label", (325, 406, 140, 30), label_params("AMBIENCE", TITLE),
          tooltip=TIP_AMBIENCE)
    d.add("room_labelAmbience", "Label", (325, 406, 140, 30), label_params("AMBIENCE", TITLE),
          tooltip=TIP_ROOM_AMBIENCE)
    d.add("ambienceSlider", "LinearSlider", (325, 430, 240, 34),
          {"fontBodyHeight": 12.0, "decimalCount": 0, "fillbarThickness": 4.0,
           "color1": ACCENT_DARK, "color2": ACCENT, "thumbColor": TEXT, "backgroundColor": BASE,
           "showValueField": False, "thumbRadius": 7, "origin": 50.0,
           "highlightColor": HIGHLIGHT, "caretColor": ACCENT},
          tooltip=TIP_AMBIENCE, focus=focus(), title="ambience",
          description="Level of the room response.")
    d.add("main_ambienceValueField", "ValueField", (512, 410, 48, 20),
          value_field_params("", 0), tooltip=TIP_AMBIENCE, focus=focus(),
          title="ambience value", description="Level of the room response.")
    d.add("room_ambienceValueField", "ValueField", (512, 410, 48, 20),
          value_field_params("", 0), tooltip=TIP_ROOM_AMBIENCE, focus=focus(),
          title="ambience value", description="Level of the room response.")
    d.add("label", "Label", (325, 462, 40, 14), label_params("DRY"), tooltip=TIP_AMBIENCE)
    d.add("label", "Label", (525, 462, 40, 14), label_params("WET", align="Right"),
          tooltip=TIP_AMBIENCE)

    # Headphone-correction panel.
    d.add("label", "Label", (672, 66, 192, 20), label_params("HEADPHONE PROFILE", TITLE),
          tooltip=TIP_HPC)
    d.add("hpcProfileDropDownMenu", "DropDownMenu", (672, 96, 192, 24), drop_down_params(),
          tooltip=TIP_HPC, focus=focus(), title="headphone profile",
          description="Selects the headphone model to correct for.")
    d.add("label", "Label", (672, 130, 72, 14), label_params("LOW SHELF", align="Center"),
          tooltip=TIP_SHELF)
    d.add("label", "Label", (792, 130, 72, 14), label_params("HIGH SHELF", align="Center"),
          tooltip=TIP_SHELF)
    power_switch(d, "hpcFilter", 744, 146, TIP_HPC_FILTER, focus(), "shelf filters",
                 "Switches the shelf filters on or off.")
    shelf = knob_params(11.0, 1, -135.0, 135.0, 50.0, " dB", 1, 8)
    d.add("hpcLowshelfKnob", "Knob", (672, 150, 72, 72), shelf, tooltip=TIP_SHELF,
          focus=focus(), title="low shelf gain", description="Gain of the low-shelf filter.")
    d.add("hpcHighshelfKnob", "Knob", (792, 150, 72, 72), shelf, tooltip=TIP_SHELF,
          focus=focus(), title="high shelf gain", description="Gain of the high-shelf filter.")

    # Output panel.
    d.add("label", "Label", (672, 246, 192, 20), label_params("OUTPUT", TITLE),
          tooltip=TIP_OUTPUT)
    d.add("outputLeftMeter", "Meter", (678, 288, 182, 18), meter_params(), tooltip=TIP_OUTPUT)
    d.add("outputRightMeter", "Meter", (678, 308, 182, 18), meter_params(), tooltip=TIP_OUTPUT)
    # The meter scale: -96, -48, -24, -12, -6 and 0 dB sit at fifths of the drawing area (the
    # meter less 5 pixels on each side).
    for k, text in enumerate(["-96", "-48", "-24", "-12", "-6", "0"]):
        centre = 683 + 172 * k / 5.0
        d.add("label", "Label", (round(centre) - 15, 342, 30, 12),
              label_params(text, align="Center", colour=TEXT_DIM))
    d.add("label", "Label", (682, 378, 102, 16), label_params("MASTER GAIN", align="Center"),
          tooltip=TIP_MASTER)
    d.add("masterGainKnob", "Knob", (682, 400, 102, 102),
          knob_params(15.0, 1, -135.0, 135.0, 0.0, " dB", 1, 10),
          tooltip=TIP_MASTER, focus=focus(), title="master gain",
          description="Output level.")
    d.add("label", "Label", (803, 430, 49, 14), label_params("BYPASS", align="Center"),
          tooltip=TIP_BYPASS)
    power_switch(d, "bypass", 803, 448, TIP_BYPASS, focus(), "bypass",
                 "Switches to a plain stereo down-mix.")

    # Shown by the version check, above everything else.
    d.add("notificationButton", "TextButton", (334, 12, 220, 15),
          text_button_params("New version available - click here to download", size=11.0,
                             corner=7.0, colours={"textColor": BLACK,
                                                  "hoverStateTextColor": BLACK,
                                                  "clickStateTextColor": BLACK,
                                                  "backgroundColor": ACCENT,
                                                  "hoverStateBackgroundColor": "fff49d4b",
                                                  "clickStateBackgroundColor": ACCENT_DARK,
                                                  "borderColor": ACCENT,
                                                  "hoverStateBorderColor": "fff49d4b",
                                                  "clickStateBorderColor": ACCENT_DARK}),
          visible=False, tooltip=TIP_NOTIFICATION, focus=focus(), title="new version",
          description="Opens the download page of the new version.")
    return d


# The settings overlay. Its text buttons carry no disabled-state colours: they are never disabled
# and read with the toolkit's defaults.

NO_DISABLED = ("disabledStateTextColor", "disabledStateBackgroundColor",
               "disabledStateBorderColor")

TIP_QH40 = lines(
    "This is the reference head the rendering was measured with.",
    "Drag up or down on it to scale the ITD: the outline shows the head size that matches the "
    "value.")
TIP_ITD_FIELD = lines("The ITD scaling value in percent (70 to 130).",
                      "Double-click to type a value.")
TIP_ITD_MINUS = "Decrease the ITD scaling value by 5%."
TIP_ITD_PLUS = "Increase the ITD scaling value by 5%."
TIP_ITD_RESET = "Quickly reset the ITD scaling value to 100%."
TIP_TOOLTIPS = ("Activate to show interactive help hints for individual UI elements and "
                "parameters.")
TIP_ROOM_VIEW = ("Activate to switch the background of the plugin and disable the main speaker "
                 "selection UI.")
TIP_LFE = ("Activate to add a 10dB gain to the LFE channel. This may be required for certain "
           "productions.")
TIP_MANUAL = "Click here to open the head measurement manual."
TIP_LATENCY = ("The largest block VESKA processes at once, in samples, and so the delay it adds: "
               "lower values follow head movements sooner and cost more CPU.")
TIP_TRACKER = ("The inputs a head tracker may use, corrections of its axes and smoothing of its "
               "movements. The OSC port is set on the main page.")
TIP_RECENTRE = "Makes the direction you face now straight ahead."
TIP_TRACKER_OSC = "Receive head-tracking messages over OSC on the port set on the main page."
TIP_OPENTRACK = "Receive opentrack's \"UDP over network\" output on UDP port 4242."
TIP_SMOOTHING = ("Smooths the tracked movements with this time constant in milliseconds "
                 "(0 to 1000); 0 switches smoothing off.")
TIP_MIDI = "The MIDI head tracker to read. The list is refreshed each time the settings open."
TIP_INVERT = "Reverse an axis of a tracker that reports it the other way round."
TIP_TRACKER_STATUS = "What each input is bound to, and the tracker heard last."
TIP_UNIT = "Use either cm or inch for the calculation of the ITD scaling value."
TIP_CIRCUMFERENCE = "Your head circumference, measured around the head just above the eyebrows."
TIP_EAR_TO_EAR = "The distance between your two tragi, measured across the back of the head."
TIP_CALCULATE = lines("Calculate the ITD scaling value from your head circumference and",
                      "ear to ear distance.")
TEXT_ITD = ("The interaural time difference (ITD) is the small delay between a sound reaching "
            "your two ears. It grows with the size of your head.\n\n"
            "Match it to your head: drag the dummy head, step the value, or calculate it from "
            "two measurements.")


def settings_design():
    d = Design("settings", "2247", "d9101012")
    focus = Focus()
    d.add("qH40", "QH40", (372, 100, 200, 300),
          {"visibilityHoldTime": 1.0, "fadeInTime": 0.5, "fadeOutTime": 0.5,
           "percentageRange": 60},
          tooltip=TIP_QH40, focus=focus(), title="dummy head",
          description="Drag to scale the interaural time difference.")
    d.add("label", "Label", (341, 44, 480, 16), label_params("ITD PARAMETER", TITLE))
    d.add("line", "Line", (341, 76, 480, 11), line_params(0))
    d.add("crossButton", "CrossButton", (808, 46, 12, 12), tooltip="Close the settings page.",
          focus=focus(), title="close settings", description="Closes the settings page.")
    d.add("label", "Label", (589, 111, 230, 14),
          label_params("ADJUSTING THE ITD", 12.0, font=MEDIUM))
    d.add("label", "Label", (66, 44, 242, 16), label_params("SETTINGS", TITLE))
    d.add("line", "Line", (66, 76, 242, 8), line_params(0))
    d.add("itdValueField", "ValueField", (446, 422, 52, 24),
          value_field_params(" %", 0, size=14.0, colour=ACCENT), tooltip=TIP_ITD_FIELD,
          focus=focus(), title="ITD scaling", description="ITD scaling value in percent.")
    d.add("itdMinusTextButton", "TextButton", (420, 422, 24, 24),
          text_button_params("-", size=14.0), omit=NO_DISABLED, tooltip=TIP_ITD_MINUS,
          focus=focus(), title="decrease ITD scaling",
          description="Decreases the ITD scaling value by 5.")
    d.add("itdPlusTextButton", "TextButton", (500, 422, 24, 24),
          text_button_params("+", size=14.0), omit=NO_DISABLED, tooltip=TIP_ITD_PLUS,
          focus=focus(), title="increase ITD scaling",
          description="Increases the ITD scaling value by 5.")
    d.add("resetItdTextButton", "TextButton", (398, 456, 146, 30),
          text_button_params("RESET TO DEFAULT", size=12.0), omit=NO_DISABLED,
          tooltip=TIP_ITD_RESET, focus=focus(), title="reset ITD scaling",
          description="Sets the ITD scaling value back to 100 percent.")
    # Head tracker: the inputs, the MIDI device, the corrections, recentring and the status.
    d.add("label", "Label", (62, 92, 140, 20), label_params("HEAD TRACKER", 13.0),
          tooltip=TIP_TRACKER)
    d.add("trackerRecentreTextButton", "TextButton", (228, 92, 80, 20),
          text_button_params("RECENTRE", size=11.0), omit=NO_DISABLED, tooltip=TIP_RECENTRE,
          focus=focus(), title="recentre head tracker", description=TIP_RECENTRE)
    for name, text, x, width, tip, title in [
            ("Osc", "OSC", 66, 40, TIP_TRACKER_OSC, "OSC head tracker input"),
            ("Opentrack", "OPENTRACK", 110, 76, TIP_OPENTRACK, "opentrack head tracker input")]:
        d.add("tracker%sTextToggle" % name, "TextToggle", (x, 120, width, 18),
              text_toggle_params(text, text, 11.0, ACCENT, BLACK), tooltip=tip, focus=focus(),
              title=title, description=tip)
    d.add("label", "Label", (196, 123, 58, 12), label_params("Smoothing"), tooltip=TIP_SMOOTHING)
    d.add("trackerSmoothingValueField", "ValueField", (256, 119, 52, 20),
          value_field_params(" ms", 0, size=12.0), tooltip=TIP_SMOOTHING, focus=focus(),
          title="head tracker smoothing", description=TIP_SMOOTHING)
    d.add("label", "Label", (66, 150, 54, 12), label_params("MIDI input"), tooltip=TIP_MIDI)
    d.add("trackerMidiDropDownMenu", "DropDownMenu", (122, 146, 186, 20), drop_down_params(12.0),
          tooltip=TIP_MIDI, focus=focus(), title="MIDI head tracker", description=TIP_MIDI)
    d.add("label", "Label", (66, 174, 40, 12), label_params("Invert"), tooltip=TIP_INVERT)
    # Each caption as wide as its text, two pixels right of its box, as the other check boxes'.
    for axis, x, width in [("Yaw", 110, 22), ("Pitch", 160, 26), ("Roll", 214, 20)]:
        d.add("trackerInvert%sCheckBox" % axis, "CheckBox", (x, 174, 12, 12),
              {"backgroundColor": ACCENT, "outlineColor": TEXT_DIM}, tooltip=TIP_INVERT,
              focus=focus(), title="invert %s" % axis.lower(),
              description="Reverses the direction of the tracker's %s." % axis.lower())
        d.add("trackerInvert%sTextButton" % axis, "TextButton", (x + 14, 175, width, 10),
              link_button_params(axis), omit=NO_DISABLED, tooltip=TIP_INVERT)
    for n, y in [(1, 196), (2, 210)]:
        d.add("trackerStatus%dLabel" % n, "Label", (66, y, 242, 12),
              label_params("", 10.0, colour=TEXT_DIM), tooltip=TIP_TRACKER_STATUS)
    d.add("line", "Line", (66, 235, 242, 7), line_params(0))
    d.add("label", "Label", (62, 251, 106, 20), label_params("TOOLTIP", 13.0))
    d.add("tooltipCheckBox", "CheckBox", (66, 274, 12, 12),
          {"backgroundColor": ACCENT, "outlineColor": TEXT_DIM}, tooltip=TIP_TOOLTIPS,
          focus=focus(), title="enable tooltips", description=TIP_TOOLTIPS)
    # Dimension lines: the ear-to-ear width runs across the dummy head's face, the height beside
    # the head on the dark background.
    for bounds, direction, colour in [
            ((415, 240, 115, 1), 0, ON_FACE), ((413, 237, 1, 7), 1, ON_FACE),
            ((531, 237, 1, 7), 1, ON_FACE), ((360, 149, 2, 204), 1, TEXT_DIM),
            ((357, 142, 7, 1), 0, TEXT_DIM), ((357, 356, 7, 1), 0, TEXT_DIM)]:
        d.add("line", "Line", bounds, line_params(direction, colour=colour))
    d.add("line", "Line", (185, 254, 7, 36), line_params(1))
    d.add("label", "Label", (198, 251, 106, 20), label_params("ROOM VIEW", 13.0))
    d.add("roomViewCheckBox", "CheckBox", (202, 274, 12, 12),
          {"backgroundColor": ACCENT, "outlineColor": TEXT_DIM}, tooltip=TIP_ROOM_VIEW,
          focus=focus(), title="enable room view", description=TIP_ROOM_VIEW)
    d.add("tooltipTextButton", "TextButton", (80, 275, 70, 10),
          link_button_params("Enable tooltips"), omit=NO_DISABLED, tooltip=TIP_TOOLTIPS)
    d.add("roomViewTextButton", "TextButton", (218, 275, 80, 10),
          link_button_params("Enable room view"), omit=NO_DISABLED, tooltip=TIP_ROOM_VIEW)
    d.add("line", "Line", (592, 285, 230, 7), line_params(0))
    d.add("headCircumferenceValueField", "ValueField", (767, 326, 57, 24),
          value_field_params(" cm", 1), tooltip=TIP_CIRCUMFERENCE, focus=focus(),
          title="head circumference", description=TIP_CIRCUMFERENCE)
    d.add("intertragusDistanceValueField", "ValueField", (767, 354, 57, 24),
          value_field_params(" cm", 1), tooltip=TIP_EAR_TO_EAR, focus=focus(),
          title="ear to ear distance", description=TIP_EAR_TO_EAR)
    d.add("calculateTextButton", "TextButton", (677, 388, 146, 30),
          text_button_params("CALCULATE", size=12.0), omit=NO_DISABLED, tooltip=TIP_CALCULATE,
          focus=focus(), title="calculate ITD scaling",
          description="Calculates the ITD scaling value from the two measurements.")
    d.add("label", "Label", (589, 302, 120, 14), label_params("ITD CALCULATION", 12.0,
                                                              font=MEDIUM))
    d.add("label", "Label", (589, 332, 180, 12), label_params("Head circumference"),
          tooltip=TIP_CIRCUMFERENCE)
    d.add("label", "Label", (589, 360, 180, 12), label_params("Ear to ear"),
          tooltip=TIP_EAR_TO_EAR)
    d.add("lfeLevelTextButton", "TextButton", (76, 343, 80, 12),
          link_button_params("+10 dB LFE level"), omit=NO_DISABLED, tooltip=TIP_LFE)
    d.add("lfeLevelCheckBox", "CheckBox", (66, 343, 12, 12),
          {"backgroundColor": ACCENT, "outlineColor": TEXT_DIM}, tooltip=TIP_LFE,
          focus=focus(), title="LFE level boost", description=TIP_LFE)
    d.add("label", "Label", (62, 320, 106, 20), label_params("LFE LEVEL", 13.0))
    d.add("line", "Line", (66, 305, 242, 7), line_params(0))
    d.add("line", "Line", (66, 362, 242, 7), line_params(0))
    d.add("label", "Label", (62, 377, 106, 20), label_params("LATENCY", 13.0))
    for samples, x in [(128, 66), (256, 102), (512, 138), (1024, 174)]:
        d.add("latency%dTextToggle" % samples, "TextToggle", (x, 400, 34, 18),
              text_toggle_params(str(samples), str(samples), 11.0, ACCENT, BLACK),
              tooltip=TIP_LATENCY, focus=focus(), title="latency %d samples" % samples,
              description=TIP_LATENCY)
    d.add("cmTextToggle", "TextToggle", (768, 299, 28, 18),
          text_toggle_params("cm", "cm", 11.0, ACCENT, BLACK), tooltip=TIP_UNIT, focus=focus(),
          title="centimetres", description=TIP_UNIT)
    d.add("inchTextToggle", "TextToggle", (795, 299, 28, 18),
          text_toggle_params("in", "in", 11.0, ACCENT, BLACK), tooltip=TIP_UNIT, focus=focus(),
          title="inches", description=TIP_UNIT)
    d.add("itdManualTextButton", "TextButton", (706, 302, 13, 13),
          text_button_params("?", size=10.0, corner=15.0), omit=NO_DISABLED,
          tooltip=TIP_MANUAL, focus=focus(), title="head measurement manual",
          description=TIP_MANUAL)
    d.add("intertragusDistanceLabel", "Label", (456, 244, 36, 12),
          label_params("15.5 cm", 10.0, colour=ON_FACE, align="Center"))
    d.add("headHeightLabel", "Label", (362, 244, 36, 12),
          label_params("28 cm", 10.0, colour=TEXT_DIM))
    d.add("multilineText", "MultilineText", (594, 133, 230, 136),
          multiline_params(TEXT_ITD, 12.0, 2.0, "Left", colour=TEXT))
    return d


def warning_text(help_url):
    return ("An error has occurred.\n"
            "The output of this plugin was muted as a result.\n\n"
            "This can have two causes:\n\n"
            "The project runs at a sample rate that the data set has no files for. Build the "
            "rates you need with veska-data build --rates (and --force).\n\n"
            "The data files of VESKA are missing or damaged, for example after an interrupted "
            "build. Build them again with veska-data build --force.\n\n"
            "If the problem remains, you will find help at\n" + help_url)


def warning_design(help_url):
    d = Design("warning", "2247", "d9101012")
    d.add("dividerPanel", "Panel", (282, 133, 324, 1), panel_params(("ffd8d8d8", "ffd8d8d8"), 0.0))
    d.add("headlineLabel2", "Label", (276, 100, 336, 20),
          label_params("Something went wrong", 16.0, colour="ffd8d8d8", font=MEDIUM,
                       align="Center"))
    d.add("multilineText", "MultilineText", (276, 160, 336, 330),
          multiline_params(warning_text(help_url), 12.0, 4.3, "Center"))
    return d


TEXT_INFO = ("ZIRKA renders your loudspeaker mix through measured rooms. Every loudspeaker is "
             "heard with its direct sound from your own head's point of view and with the "
             "reflections of a real control room, so that the mix stays outside your head on "
             "headphones.")


def info_design():
    d = Design("info", "2247", "d9101012")
    d.add("panel", "Panel", (264, 132, 360, 264), panel_params(("ff171a1c", "ff171a1c")))
    d.add("zirkaLogo", "ZirkaLogo", (295, 164, 80, 13))
    d.add("label", "Label", (289, 218, 250, 30),
          label_params("Measured rooms on your headphones", 14.0, colour=WHITE, font=MEDIUM))
    d.add("separator", "Separator", (294, 200, 300, 4))
    d.add("closePanel", "Panel", (0, 0, 888, 528), panel_params(("ffffff", "ffffff"), 6.0))
    d.add("multilineText", "MultilineText", (294, 265, 270, 100),
          multiline_params(TEXT_INFO, 12.0, 2.0, "Left"))
    return d


def designs(help_url):
    return {"main.xml": main_design(), "settings.xml": settings_design(),
            "warning.xml": warning_design(help_url), "info.xml": info_design()}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=DEFAULT_OUT)
    parser.add_argument("--help-url", default=DEFAULT_HELP_URL)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    stale = []
    for file_name, design in designs(args.help_url).items():
        text = design.to_xml()
        path = os.path.join(args.out, file_name)
        if args.check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
            print("%s: %d records" % (path, len(design.components)))
    if stale:
        print("out of date (run tools/designs/make_designs.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
