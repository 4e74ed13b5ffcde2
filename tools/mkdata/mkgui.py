#!/usr/bin/env python3
"""Writes the GUI descriptions of the sample installation.

One plain source per screen goes to tools/mkdata/gui/ (kept outside the
installation); the installed form is each source enciphered into data/#GUI/
as <screen>.xml$ by identtool under the run-time key of the sample's
manufacturer. The program names every screen after its file, so the file
names are the screen names that the device-type table refers to.

    python3 tools/mkdata/mkgui.py [--identtool build/bin/identtool] [--check]

--check compares the plain sources and the installed screens with what would
be written and changes nothing (exit status 1 when one differs or is missing).

Per device type: the user device screen (<name>), the manufacturer device
screen (<name>_Man), the debug device screen (<name>_Debug), the monitor
screen (<name>_Mon); the group screen NEWGUI of the device view's group objects, and
Group1CH, the screen of every group the system makes (each a guilist per group type).
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache folder beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mkdata  # noqa: E402  (the object lists the screens bind to)

DEVICE_TYPES = [
    (99, "Drevo-8D"), (106, "Drevo-4D"), (112, "Vorn24"), (114, "Vorn24-SP"), (118, "Vorn24-HP"),
    (120, "Vorn44-SP"), (121, "Vorn44-HP"), (125, "Trux8.0"), (126, "Vorn24-LT"),
]
MANUFACTURER = "Veltano Sample"

# Crossover slope modes as the drop lists offer them.
# The values are the crossover diagram's slope codes, which carry the direction:
# a high-pass list offers only high-pass codes and a low-pass list only low-pass
# ones, so the diagram draws the slope the list names.
HP_SLOPES = "0/Off/12/Butterworth 12 dB/16/Butterworth 24 dB/20/Linkwitz-Riley 24 dB/4/Bessel 12 dB/"
LP_SLOPES = "0/Off/11/Butterworth 12 dB/15/Butterworth 24 dB/19/Linkwitz-Riley 24 dB/3/Bessel 12 dB/"
ON_OFF = "0/Off/1/On/"
# Equaliser band types as the group's drop lists offer them (the types every member's band
# slots take).
BAND_TYPES = "0/Off/1/Peak/5/Low Shelf/4/High Shelf/2/High Pass/3/Low Pass/12/Notch/"


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def control(kind, cid, sid, name, x, y, w, h, inner="", **params):
    """One control; params become the children of its param element, in the order given
    (a list value repeats the element), inner its child controls."""
    body = ""
    for key, value in params.items():
        for v in value if isinstance(value, list) else [value]:
            body += "<%s/>" % key if v is True else "<%s>%s</%s>" % (key, xml_text(str(v)), key)
    return ('<control type="%s" id="%d" sid="%d" name="%s"><left a="%d" size="%d"/><top a="%d" size="%d"/>%s%s'
            "</control>" % (kind, cid, sid, xml_text(name), x, w, y, h,
                            "<param>%s</param>" % body if body else "", inner))


def caption(text, x, y, w):
    """A fixed text: a static bound to no object shows its name."""
    return control("STATIC", 0, 0, text, x, y, w, 18, Fontsize=12, Fontmode="Bold", Color="40,40,40")


def value_text(cid, sid, name, x, y, w):
    return control("STATIC", cid, sid, name, x, y, w, 20, Fontsize=13, Color="0,0,96", Align="ALIGN_RIGHT")


def group(name, x, y, w, h, inner, **params):
    return control("GROUP", 0, 0, name, x, y, w, h, inner, **params)


def page(name, key, inner):
    """A page of a tab object: a group with its key."""
    return control("GROUP", 0, 0, name, 0, 0, 10, 10, inner, key=key)


def screen(type_id, kind, mode, body, desc):
    return ('<?xml version="1.0"?>\n<root><guilist><desc>%s</desc><head><deviceinfo><type>%d</type>'
            "<guityp>%s</guityp><usermode>%s</usermode></deviceinfo><author>mkgui</author></head><body>%s"
            "</body></guilist></root>\n" % (desc, type_id, kind, mode, body))


class Family:
    """What one device type holds, read from the object lists the installation is made of."""

    def __init__(self, type_id, name):
        builder = next(b for t, _, b in mkdata.DEVICE_TYPES if t == type_id)
        self.type_id, self.name = type_id, name
        objs = builder(type_id, name)
        self.keys = {o.key for o in objs} | {o.key for o in mkdata.virtual_objects()}
        # The preset list needs the slot table; a type that keeps speakers has the
        # speaker of output 2 at its place.
        self.slot_table = any(o.key == (5, mkdata.SLOT_TABLE_SID) and o.dtype == "char" for o in objs)
        self.inputs = sum(1 for i in range(4) if (100 + i, 10) in self.keys)
        self.outputs = sum(1 for c in range(18) if (26, 10 * (c + 1)) in self.keys)
        self.out_meters = (8, 12) in self.keys
        self.module = (60, 12) in self.keys and (28, 10) in self.keys  # crossover gains, dynamics
        self.limiter_cls = 28 if (28, 10) in self.keys else 29

    def has(self, key):
        return key in self.keys


# A channel strip: the level bar (its scale numbers beside its segments) and the
# fader in the room of the fader's picture (Grafik/Slider_back.png, 40 x 200,
# which the fader keeps whatever room it is given), then the value and buttons
# below them.
STRIP_W, STRIP_STEP, FADER_W, FADER_H, BAR_W = 84, 88, 40, 200, 30


# The level bar's segments: the devices meter in tenths of a dB, so the bar's
# bounds are tenths too (the built-in sets count in dB). Lower bounds from the
# top, the top one red, the next six yellow, the rest green; numbers beside some.
LEVEL_BOUNDS = [-5, -10, -20, -30, -40, -50, -60, -80, -100, -120, -150, -180, -210, -240, -300, -360, -420,
                -480, -540, -600, -900]
LEVEL_TEXTS = {-10: "-1", -40: "-4", -60: "-6", -120: "-12", -240: "-24", -360: "-36", -480: "-48", -600: "-60"}


def level_segments():
    out = []
    for i, lo in enumerate(LEVEL_BOUNDS):
        lit = "0xff0000" if i == 0 else ("0xffff00" if i <= 6 else "0x00a000")
        out.append("%d/%d,1000,%s,0x808080,%s/" % (i, lo, lit, LEVEL_TEXTS.get(lo, "")))
    return "".join(out)


def strip_controls(level, gain, label):
    inner = ""
    if level:
        # dark numbers: the bar has no fill of its own and stands on the page's
        inner += control("BARLED", level[0], level[1], label + " level", 4, 22, BAR_W, FADER_H,
                         AddVal=level_segments(), Fontsize=10, Framesize=1, Color="40,40,40")
    inner += control("SLIDER2", gain[0], gain[1], label + " gain", 8 + BAR_W, 22, FADER_W, FADER_H)
    inner += control("LABEL", gain[0], gain[1], label + " gain dB", 4, 26 + FADER_H, STRIP_W - 8, 20)
    return inner


def input_strip(f, i, x):
    cls = 100 + i
    inner = caption("In %d" % (i + 1), 4, 2, STRIP_W - 8)
    inner += strip_controls((8, 10 + i) if i < 2 else None, (cls, 10), "In %d" % (i + 1))
    inner += control("BUTTONOPTION", cls, 20, "In %d mute" % (i + 1), 4, 50 + FADER_H, STRIP_W - 8, 22,
                     SetLabel="Mute")
    return group("In %d" % (i + 1), x, 18, STRIP_W, 80 + FADER_H, inner)


def output_strip(f, c, x, detail):
    sid = 10 * (c + 1)
    inner = caption("Out %d" % (c + 1), 4, 2, STRIP_W - 8)
    inner += strip_controls((8, 12 + c) if f.out_meters and c < 4 else None, (26, sid), "Out %d" % (c + 1))
    inner += control("BUTTONOPTION", 22, 14 + c, "Out %d mute" % (c + 1), 4, 50 + FADER_H, STRIP_W - 8, 22,
                     SetLabel="Mute")
    inner += control("BUTTONOPTION", 26, sid + 1, "Out %d polarity" % (c + 1), 4, 76 + FADER_H, STRIP_W - 8, 22,
                     SetLabel="Invert")
    if detail:
        inner += control("NSTATEBUTTON", 6, 10 + c, "Out %d enable" % (c + 1), 4, 102 + FADER_H, STRIP_W - 8, 22,
                         AddVal="0/Off/1/On/", color1="0x2f6f2f", color2="0xffffff")
    return group("Out %d" % (c + 1), x, 18, STRIP_W, (132 if detail else 106) + FADER_H, inner)


def preset_choice(f):
    """The preset list where the device keeps a slot table, else a plain list of its
    presets: both load the chosen preset through (5, 10)."""
    if f.slot_table:
        return control("PRESET", 5, 10, "presets", 10, 76, 200, 24)
    entries = "".join("%d/%d: Preset %d/" % (n, n, n) for n in range(1, mkdata.PRESETS + 1))
    return control("DROPLIST", 5, 10, "presets", 10, 76, 200, 24, AddVal=entries)


def device_group(f, x, y, debug=False):
    inner = (control("STATIC", 9, 7, "model", 10, 18, 200, 22, Fontsize=16, Fontmode="Bold", Color="0,0,96")
             + control("EDITTEXT", 9, 8, "device name", 10, 46, 200, 24, Fontsize=12)
             + preset_choice(f)
             + control("BUTTONOPTION", 18, 1, "standby", 10, 108, 96, 24, SetLabel="Standby"))
    if not debug:
        return group("Device", x, y, 220, 142, inner)
    # (10, 9) is the flash write enable the handlers raise around a library
    # slot's store and a firmware load: a state to read, never a switch the
    # user works, so it is shown as text on the debug screen only.
    inner += (caption("Flash write", 10, 140, 110)
              + control("LABEL", 10, 9, "flash write enable", 120, 138, 90, 22))
    return group("Device", x, y, 220, 170, inner)


def status_group(f, x, y):
    inner = (control("ANALOGMETER", 6, 80, "Mains V", 6, 18, 130, 130, Steps=50, Peak=250)
             + caption("Heatsink", 140, 18, 76) + value_text(6, 83, "heatsink", 140, 36, 76)
             + caption("Fan", 140, 58, 76) + value_text(6, 87, "fan", 140, 76, 76)
             + caption("Temp", 140, 98, 76)
             + control("STATICMETER", 6, 4, "temperature", 140, 118, 76, 18, Horizontal=True))
    return group("Status", x, y, 220, 156, inner)


def strips(f, limit, detail, x0=0):
    body = "".join(input_strip(f, i, x0 + 6 + STRIP_STEP * i) for i in range(min(f.inputs, 2)))
    first = x0 + 6 + STRIP_STEP * min(f.inputs, 2) + 10
    body += "".join(output_strip(f, c, first + STRIP_STEP * c, detail) for c in range(min(f.outputs, limit)))
    return body, first + STRIP_STEP * min(f.outputs, limit)


def output_detail(f, c, x, y):
    """The processing of one output: an equaliser band, the delay, the FIR filter and the
    loudspeaker, with the commands that reach them."""
    n, inner = c + 1, ""
    eq = 80 + c
    if f.has((eq, 12)):
        inner += caption("EQ", 6, 4, 120)
        inner += control("IIRDIAGRAM", eq, 10, "Out %d EQ" % n, 6, 24, 250, 130, Band=[0, 1, 2])
        # the band's type first: a gain typed into a band that is off switches it
        # on as a peaking band, and here the user picks another type or Off
        inner += caption("Band 1 type", 264, 4, 100)
        inner += control("DROPLIST", eq, 10, "Out %d EQ 1 type" % n, 264, 22, 100, 24, AddVal=BAND_TYPES)
        inner += caption("Band 1 gain", 264, 50, 100)
        inner += control("EDIT", eq, 12, "Out %d EQ 1 gain" % n, 264, 68, 100, 24, Unit="dB")
        inner += caption("Band 1 Hz", 264, 96, 100)
        inner += control("EDIT", eq, 11, "Out %d EQ 1 freq" % n, 264, 114, 100, 24)
    if f.has((24, 14 + c)):
        inner += caption("Delay", 374, 4, 110)
        inner += control("DELAY", 24, 14 + c, "Out %d delay" % n, 374, 24, 110, 44)
    if f.has((40 + c, 100)) and f.has((61030, 10 + c)):
        inner += caption("FIR", 494, 4, 170)
        if f.has((9, 200 + c)):
            inner += control("TEXT", 9, 200 + c, "Out %d FIR name" % n, 494, 24, 170, 22, Fontsize=12)
        # A button shows its name: each gets the column's width.
        inner += control("BUTTON", 61030, 10 + c, "Out %d load FIR" % n, 494, 50, 170, 24, SetValue=1)
        inner += control("BUTTON", 61030, 30 + c, "Out %d bypass FIR" % n, 494, 78, 170, 24, SetValue=1)
    if f.has((5, 14 + c)) and f.has((61006, 10 + c)):
        inner += caption("Speaker", 674, 4, 190)
        inner += control("DROPLIST", 61006, 10 + c, "Out %d speaker choice" % n, 674, 24, 190, 24)
        inner += control("BUTTON", 61006, 200 + c, "Out %d assign speaker" % n, 674, 52, 190, 24, SetValue=1)
    return group("Out %d processing" % n, x, y, 870, 166, inner) if inner else ""


def beam_group(f, x, y):
    """Beam steering of the arrays that hold it: the view of both arrays, the
    first array's tilt, spread and element count as fields, and the two
    listening areas taken from the view's cursors (left and right click).
    The view sends no element delays or gains: the device's handler does."""
    if not f.has((14, 12)):
        return "", 0
    inner = control("BEAMV2", 14, 12, "beam steering", 6, 6, 460, 420)
    side = 476
    for i, (sid, name, unit) in enumerate(((12, "Tilt", ", degrees"), (13, "Spread", ", degrees"),
                                          (16, "Elements", ""))):
        inner += caption(name + unit, side, 6 + 52 * i, 156)
        inner += control("EDIT", 14, sid, "Array 1 %s" % name.lower(), side, 26 + 52 * i, 156, 24)
    inner += caption("Listening area", side, 166, 156)
    for a in range(2):
        inner += control("BUTTON", mkdata.INTERNAL.CLASS, mkdata.INTERNAL.BEAM_AREA, "Area %d from cursors" % (a + 1), side, 188 + 30 * a, 156, 24,
                         SetValue=a)
    return group("Beam steering", x, y, 646, 434, inner), 434


def fir_group(f, x, y):
    """The FIR block of output 1 where the family holds its rate, magnitude
    response and bands: the response and its two bands to drag, and the
    response of the coefficients the output runs."""
    if not (f.has((40, 1)) and f.has((40, 101)) and f.has((40, 100))):
        return "", 0
    inner = (caption("Out 1 FIR response", 6, 4, 380)
             + control("FIRDIAGRAM", 40, 1, "Out 1 FIR diagram", 6, 24, 380, 220, Band=[0, 1])
             + caption("Out 1 FIR coefficients", 392, 4, 248)
             + control("FIRViewer", 40, 100, "Out 1 FIR viewer", 392, 24, 248, 220))
    # each band's type, frequency and gain typed beside the handles they move
    inner += caption("Type", 70, 250, 150) + caption("Hz", 226, 250, 80) + caption("Gain", 312, 250, 74)
    for b in range(2):
        sid, top = 10 + 4 * b, 270 + 28 * b
        inner += caption("Band %d" % (b + 1), 6, top + 3, 60)
        inner += control("DROPLIST", 40, sid, "Out 1 FIR band %d type" % (b + 1), 70, top, 150, 24,
                         AddVal=BAND_TYPES)
        inner += control("EDIT", 40, sid + 1, "Out 1 FIR band %d freq" % (b + 1), 226, top, 80, 24)
        inner += control("EDIT", 40, sid + 2, "Out 1 FIR band %d gain" % (b + 1), 312, top, 74, 24, Unit="dB")
    return group("FIR filter", x, y, 646, 332, inner), 332


# The DSP blocks a user copies from one output and pastes into another: the
# command class of each (copy at 10c + 10, paste at 10c + 11 for output c).
BLOCKS = [(61002, "Channel"), (61010, "EQ"), (61011, "Crossover"), (61012, "Limiter")]


def blocks_group(f, x, y):
    """Copy and Paste of each DSP block of the outputs the channel strips
    show; the handler takes the block's values from the device it runs."""
    rows = min(f.outputs, 4)
    if not rows or not all(f.has((cls, 10)) for cls, _ in BLOCKS):
        return "", 0
    inner = ""
    for k, (_, block) in enumerate(BLOCKS):
        inner += caption(block, 60 + 146 * k, 4, 140)
    for c in range(rows):
        top = 24 + 28 * c
        inner += caption("Out %d" % (c + 1), 6, top + 3, 50)
        for k, (cls, block) in enumerate(BLOCKS):
            left = 60 + 146 * k
            for r, verb in enumerate(("Copy", "Paste")):
                inner += control("BUTTON", cls, 10 * c + 10 + r, verb, left + 72 * r, top, 68, 24, SetValue=1)
    height = 24 + 28 * rows + 8
    return group("Copy / Paste", x, y, 646, height, inner), height


def dynamics_group(f, x, y):
    """The crossover and limiter of output 1 as diagrams, where the family
    holds the slopes' gains and the limiters' ratios they draw."""
    if not f.module:
        return "", 0
    inner = (caption("Crossover", 6, 4, 316)
             + control("XOVDIAGRAM", 60, 10, "crossover", 6, 24, 316, 220, Band=[0, 1])
             + caption("Limiter", 330, 4, 310)
             + control("LIMEXPDIAGRAM", 28, 10, "dynamics", 330, 24, 310, 220, Band=[0, 8], Dynamic="true"))
    # the slopes typed: each one's type (Off to leave it out) and corner frequency
    inner += caption("Slope", 76, 250, 168) + caption("Hz", 248, 250, 74)
    for k, (sid, name, slopes) in enumerate(((10, "High pass", HP_SLOPES), (14, "Low pass", LP_SLOPES))):
        top = 270 + 28 * k
        inner += caption(name, 6, top + 3, 68)
        inner += control("DROPLIST", 60, sid, "Out 1 %s" % name.lower(), 76, top, 168, 24, AddVal=slopes)
        inner += control("EDIT", 60, sid + 1, "Out 1 %s Hz" % name.lower(), 248, top, 74, 24)
    # the limiters the diagram draws (the RMS and the peak limiter of output 1), typed
    inner += caption("RMS", 456, 250, 88) + caption("Peak", 550, 250, 88)
    for k, (r, name, unit) in enumerate(((0, "Threshold", "dB"), (2, "Attack", "ms"), (3, "Release", "ms"),
                                         (4, "Hold", "ms"))):
        top = 270 + 28 * k
        inner += caption("%s %s" % (name, unit), 330, top + 3, 122)
        for j, (base, kind) in enumerate(((10, "RMS"), (90, "peak"))):
            inner += control("EDIT", f.limiter_cls, base + r, "Out 1 %s %s" % (kind, name.lower()),
                             456 + 94 * j, top, 88, 24)
    return group("Crossover and limiter", x, y, 646, 384, inner), 384


def monitor_group(f, x, y):
    """What a user watches and switches beside the channels: the input peak
    over time, the outputs switched on and off and the dynamic equaliser's
    meters."""
    inner = (caption("Input peak", 6, 4, 208)
             + control("TIMEDIAGRAM", 8, 10, "input peak history", 6, 22, 208, 110, TimeMode=1, TimerMs=200)
             + caption("Outputs", 6, 138, 208))
    for c in range(min(f.outputs, 4)):
        left, top = 6 + 106 * (c % 2), 158 + 28 * (c // 2)
        inner += caption("Out %d" % (c + 1), left, top + 3, 46)
        inner += control("NSTATEBUTTON", 6, 10 + c, "Out %d enable" % (c + 1), left + 48, top, 54, 22,
                         AddVal=ON_OFF, color1="0x2f6f2f", color2="0xffffff")
    top = 158 + 28 * ((min(f.outputs, 4) + 1) // 2) + 4
    if f.has((48, 104)):
        inner += (caption("Dynamic EQ", 6, top, 208)
                  + control("DEVICEMETER", 48, 104, "dynamic EQ", 6, top + 18, 208, 140))
        top += 18 + 140 + 6
    height = top + 2
    return group("Monitor", x, y, 220, height, inner)


# The eight states of the outputs' input selection, in the two-by-two multiplexer's
# order: what output 1 and output 2 each take.
INPUT_SELECT_STATES = ("0/Off/1/In 1 | In 2/2/In 2 | In 1/3/In 2 | In 2/4/In 1 | In 1/"
                       "5/Sum | Sum/6/Sum | In 2/7/In 1 | Sum/")


def routing_group(f):
    """What feeds outputs 1 and 2, the second output's delay in metres, and the
    device's presets by number and name."""
    inner = (caption("Inputs to Out 1 | Out 2", 6, 4, 190)
             + control("MUX2TO2", 27, 10, "Out 1 and 2 inputs", 6, 24, 190, 26,
                       AddVal=INPUT_SELECT_STATES)
             + caption("Delay of Out 2", 6, 60, 190)
             + control("DELAY2", 24, 15, "Out 2 delay", 6, 80, 190, 24, Unit="m", SetIncDec="0.1")
             + caption("Presets", 206, 4, 220)
             + control("ARRAYCTRL", mkdata.INTERNAL.CLASS, mkdata.INTERNAL.PRESET_LIST, "preset table", 206, 24, 220, 160, Cols=2,
                       ColWidths="40 160"))
    return group("Routing", 0, 0, 436, 190, inner)


def icon_group(f):
    """The device's picture and the icon the user draws for it (sent with "send")."""
    inner = (control("IMAGE", 0, 0, "picture", 6, 4, 24, 24, Imagepath="Grafik/amp.png")
             + caption("Device icon", 36, 8, 200)
             + control("MONOBITMAP", 71, 10, "device icon", 6, 34, 564, 104, BitmapSize="32,16",
                       UNIT=4, MENU=1))
    return group("Icon", 0, 0, 600, 190, inner)


def strip_group(f, x, y):
    """A scrolling strip: routing and presets beside the device's icon, in two
    panes the user can widen."""
    if not (f.has((27, 10)) and f.has((71, 10))):
        return "", 0
    split = control("SPLIT", 0, 0, "routing and icon", 0, 0, 1040, 190,
                    routing_group(f) + icon_group(f), Horizontal="4200")
    return control("GROUPSCROLLER", 0, 0, "more", x, y, 646, 210, split, PaneSize="1040,190"), 210


def user_extras(f, x, y):
    """What a user of the family meets below the channels: each part a group
    of its own (with its height; none where the family lacks its objects),
    stacked from (x, y)."""
    body = ""
    for part in (blocks_group, beam_group, fir_group, dynamics_group, strip_group):
        made, height = part(f, x, y)
        if made:
            body += made
            y += height + 6
    return body


def user_screen(f):
    chans, width = strips(f, 4, False)
    return (device_group(f, 5, 5) + status_group(f, 5, 152)
            + group("Channels", 230, 5, width + 6, 132 + FADER_H, chans)
            + output_detail(f, 0, 230, 142 + FADER_H)
            + monitor_group(f, 5, 314) + user_extras(f, 230, 142 + FADER_H + 166 + 6))


def crossover_page(f):
    inner = (caption("High pass", 60, 6, 170) + caption("Hz", 236, 6, 60)
             + caption("Low pass", 312, 6, 170) + caption("Hz", 488, 6, 60))
    for c in range(min(f.outputs, 2)):
        cls, y = 60 + c, 28 + 30 * c
        inner += caption("Out %d" % (c + 1), 6, y + 3, 50)
        inner += control("DROPLIST", cls, 10, "Out %d high pass" % (c + 1), 60, y, 170, 24, AddVal=HP_SLOPES)
        # typed, not only shown: a handle dragged to the right corner lands on whatever Hz the pixel gives
        inner += control("EDIT", cls, 11, "Out %d high pass Hz" % (c + 1), 236, y, 70, 24)
        inner += control("DROPLIST", cls, 14, "Out %d low pass" % (c + 1), 312, y, 170, 24, AddVal=LP_SLOPES)
        inner += control("EDIT", cls, 15, "Out %d low pass Hz" % (c + 1), 488, y, 70, 24)
    if f.module:
        inner += control("XOVDIAGRAM", 60, 10, "crossover", 6, 94, 560, 200, Band=[0, 1])
    return page("Crossover", 2, inner)


def limiter_page(f):
    cls = f.limiter_cls
    inner = (caption("Threshold", 60, 6, 70) + caption("Attack ms", 134, 6, 70)
             + caption("Release ms", 208, 6, 80))
    for c in range(min(f.outputs, 4)):
        sid, y = 10 * (c + 1), 28 + 28 * c
        inner += caption("Out %d" % (c + 1), 6, y + 3, 50)
        # the line arrays take their limiters' level, never a threshold in dBFS, from the user: there
        # the threshold is what the device works out, shown
        inner += control("EDIT" if cls == 28 else "LABEL", cls, sid, "Out %d threshold" % (c + 1), 60, y, 70,
                         24 if cls == 28 else 22)
        inner += control("EDIT", cls, sid + 2, "Out %d attack" % (c + 1), 134, y, 70, 24)
        inner += control("EDIT", cls, sid + 3, "Out %d release" % (c + 1), 208, y, 70, 24)
    if f.module:
        inner += control("LIMEXPDIAGRAM", 28, 10, "dynamics", 300, 6, 270, 240, Band=[0, 8], Dynamic="true")
    return page("Limiter", 3, inner)


def group_table(f, x, y):
    """The first group table the device keeps, as a table of its words. (The
    level block (48, 100) is no table to show: every family's handler spreads
    it into the single level views of class 61004 and keeps no copy.)"""
    if not f.has((16, 10)):
        return ""
    return (caption("Group table 1", x, y, 120)
            # wide enough for its numbers and its scroll bar
            + control("VALUETABLE", 16, 10, "group table 1", x, y + 18, 160, 224))


def status_page(f):
    inner = (caption("Input peak", 10, 4, 200)
             + control("TIMEDIAGRAM", 8, 10, "input peak history", 10, 22, 300, 110, TimeMode=1, TimerMs=200)
             + caption("Fan speed", 10, 138, 200)
             + control("UIPMETER", 6, 87, "fan trace", 10, 156, 300, 90)
             + group_table(f, 320, 4)
             + control("TEXT", 9, 2, "module", 490, 22, 150, 24, Fontsize=13)
             + control("BUTTON", 60000, 255, "Identify", 490, 54, 150, 28, SetValue=1))
    if f.has((48, 104)):
        inner += control("DEVICEMETER", 48, 104, "dynamic EQ", 490, 90, 150, 156)
    return page("Status", 4, inner)


def manufacturer_screen(f):
    chans, width = strips(f, 8 if f.outputs > 4 else 4, True)
    pages = (page("Channels", 1, chans) + crossover_page(f) + limiter_page(f) + status_page(f))
    return (device_group(f, 5, 5) + status_group(f, 5, 152)
            # a tab object fills its parent: a group of its own places it
            + group("Sections", 230, 5, max(width + 12, 660), 200 + FADER_H,
                    control("TAB", 0, 0, "sections", 0, 0, 10, 10, pages)))


def debug_screen(f):
    identity = ""
    for i, (sid, name) in enumerate(((3, "Serial"), (5, "Manufacturer"), (12, "Version"), (13, "Date"),
                                     (6, "Mode word"))):
        identity += caption(name, 6, 6 + 28 * i, 110)
        if sid == 6:
            identity += control("EDITHEX", 1, sid, name.lower(), 120, 4 + 28 * i, 100, 22)
        else:
            identity += control("LABEL", 1, sid, name.lower(), 120, 4 + 28 * i, 100, 22)
    identity += control("TEXT", 9, 220, "OEM info", 6, 148, 214, 22)
    tables = caption("MAC address", 6, 4, 120) + control("VALUETABLE", 6, 6, "MAC address", 6, 22, 120, 70)
    if f.has((7, 23)):
        tables += caption("Mode record", 6, 98, 120)
        tables += control("VALUETABLE", 7, 23, "mode record", 6, 116, 120, 130)
    tables += caption("View", 136, 4, 120) + control("VALUETABLE", 16, 1, "view params", 136, 22, 120, 110)
    return (group("Identity", 5, 5, 224, 176, identity) + group("Records", 235, 5, 270, 250, tables)
            + device_group(f, 5, 190, debug=True) + speaker_group(f, 510, 5))


def speaker_group(f, x, y):
    """A type that keeps speakers opens its speaker manager on one output from here; the
    device's handler opens it only while the debug and the manufacturer level are both on,
    which is when this screen shows."""
    if f.slot_table:
        return ""
    count = min(f.outputs, 8)
    inner = "".join(control("BUTTON", 61006, 300 + c, "Out %d speaker manager" % (c + 1), 6, 18 + 28 * c,
                            150, 24, SetValue=1) for c in range(count))
    return group("Speakers", x, y, 164, 28 * count + 26, inner)


def monitor_screen(f):
    """A cell of the meter bridge: the bridge gives each device 160 x 160 pixels, less
    its inset and the screen's margin, so everything stays within 142 x 142: the name,
    the level meters of the outputs (of the inputs where the type meters no outputs),
    each with the mute of the channel it meters below it, and a mute button per output."""
    inner = control("STATIC", 9, 8, "name", 2, 2, 112, 22, Fontsize=14, Fontmode="Bold", Color="0,0,96")
    # A click on the name selects the device in the main window.
    inner += control("TRANSBUTTON", 60000, 0, "select", 2, 2, 112, 22)
    # The device shows itself.
    inner += caption("ID", 118, 4, 24)
    inner += control("TRANSBUTTON", 60000, 255, "identify", 116, 2, 26, 22, IsButton=True, SetValue=1)
    # (meter name, caption, meter key, mute name, mute key) per metered channel
    if f.out_meters:
        meters = [("Out %d" % (c + 1), str(c + 1), (8, 12 + c), "Out %d mute" % (c + 1), (22, 14 + c))
                  for c in range(min(f.outputs, 4))]
    else:
        meters = [("In %d" % (i + 1), "In%d" % (i + 1), (8, 10 + i), "In %d mute" % (i + 1), (100 + i, 20))
                  for i in range(min(f.inputs, 2))]
    for k, (name, text, key, mute, mute_key) in enumerate(meters):
        x = 2 + 36 * k
        inner += caption(text, x, 26, 32)
        inner += control("METER", key[0], key[1], name, x + 8, 44, 16, 74)
        inner += control("BUTTONOPTION", mute_key[0], mute_key[1], mute, x, 120, 32, 22, SetLabel="M%d" % (k + 1))
    if not f.out_meters:
        # The outputs, which this type does not meter, keep their mutes beside the
        # input meters, under a heading of their own.
        left = 2 + 36 * len(meters)
        inner += caption("Out mute", left, 26, 142 - left)
        for c in range(min(f.outputs, 4)):
            inner += control("BUTTONOPTION", 22, 14 + c, "Out %d mute" % (c + 1), left + 36 * (c % 2),
                             44 + 26 * (c // 2), 32, 22, SetLabel="%d" % (c + 1))
    return inner


def group_screen():
    inner = (caption("Group", 10, 0, 200)
             + control("EDITTEXT", 62003, 2, "group name", 10, 18, 200, 24, Fontsize=12)
             # the fader in the room of its picture (40 x 200)
             + control("SLIDER2", 62003, 10, "group gain", 10, 50, 40, 200)
             + control("LABEL", 62003, 10, "group gain dB", 56, 50, 70, 22)
             + control("BUTTONOPTION", 62003, 11, "group mute", 56, 78, 70, 24, SetLabel="Mute")
             + control("LABEL", 62003, 12, "group delay", 56, 108, 70, 22)
             + control("IIRDIAGRAM", 62010, 10, "group EQ", 220, 18, 420, 200, Band=[0, 1, 2, 3, 4])
             # the upper bands of a group that has no members yet
             + control("BUTTON", 62003, 6, "show bands", 56, 196, 110, 24, SetValue=1)
             # the device view's grouping mode with this group
             + control("BUTTONOPTION", 62003, 4, "grouping", 56, 226, 110, 24, SetLabel="Grouping"))
    # the type of each band the members carry (group bands 5 to 9, shown as 6 to 10)
    for n in range(5, 10):
        inner += control("DROPLIST", 62010, 4 * n + 10, "band %d type" % (n + 1), 220 + 84 * (n - 5), 226, 80, 24,
                         AddVal=BAND_TYPES)
    return group("group", 5, 5, 650, 256, inner)


def check_bindings(name, text, keys):
    """Every bound control names an object of its device type."""
    import xml.etree.ElementTree as ET
    for c in ET.fromstring(text).iter("control"):
        key = (int(c.get("id")), int(c.get("sid")))
        if key != (0, 0) and key not in keys:
            raise SystemExit("mkgui: %s: %s binds (%d,%d), which the object list lacks" % (name, c.get("name"), *key))


def screens():
    out = {}
    for type_id, name in DEVICE_TYPES:
        f = Family(type_id, name)
        made = {
            name: screen(type_id, "DEVGUI", "user", user_screen(f), name + " device"),
            name + "_Man": screen(type_id, "DEVGUI", "manufacturer", manufacturer_screen(f), name + " manufacturer"),
            name + "_Debug": screen(type_id, "DEVGUI", "debug", debug_screen(f), name + " debug"),
            name + "_Mon": screen(type_id, "MONGUI", "user", monitor_screen(f), name + " monitor"),
        }
        for n, text in made.items():
            check_bindings(n, text, f.keys)
        out.update(made)
    group_keys = {o.key for o in mkdata.group_objects()} | {o.key for o in mkdata.virtual_objects()}
    # The group screen of the device view's group objects, for both group types.
    lists = [screen(t, "GROUPGUI", "user", group_screen(), "new group") for t, _ in mkdata.GROUP_TYPES]
    out["NEWGUI"] = lists[0].replace("</root>\n", "") + lists[1].split("<root>", 1)[1]
    check_bindings("NEWGUI", out["NEWGUI"], group_keys)
    # The screen of the groups the system makes (one guilist per group type, both named
    # after the file, which is the type name the groups carry).
    lists = [screen(t, "GROUPGUI", "user", group_screen(), "one-channel group") for t, _ in mkdata.GROUP_TYPES]
    out["Group1CH"] = lists[0].replace("</root>\n", "") + lists[1].split("<root>", 1)[1]
    check_bindings("Group1CH", out["Group1CH"], group_keys)
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.join(here, "..", "..")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--identtool", default=os.path.join(root, "build", "bin", "identtool"))
    parser.add_argument("--check", action="store_true",
                        help="compare with what would be written; change nothing")
    args = parser.parse_args(argv)
    src = os.path.join(here, "gui")
    dst = os.path.join(root, "data", "#GUI")
    settings = os.path.join(root, "data", "veltano.ini")
    all_screens = sorted(screens().items())
    if args.check:
        return check(all_screens, src, dst, args.identtool, settings)
    os.makedirs(src, exist_ok=True)
    for name, text in all_screens:
        plain = os.path.join(src, name + ".xml")
        with open(plain + ".tmp", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(plain + ".tmp", plain)
        subprocess.run([args.identtool, "encipher", plain, os.path.join(dst, name + ".xml$"), MANUFACTURER,
                        "--settings", settings], check=True, stdout=subprocess.DEVNULL)
    print("mkgui: wrote %d screens" % len(all_screens))
    return 0


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def check(all_screens, src, dst, identtool, settings):
    """The enciphering is deterministic, so each installed screen must equal
    its source enciphered anew, byte for byte."""
    differ = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in all_screens:
            plain = os.path.join(src, name + ".xml")
            if read_bytes(plain) != text.encode("utf-8"):
                differ.append(plain)
                continue
            fresh = os.path.join(tmp, name + ".xml$")
            subprocess.run([identtool, "encipher", plain, fresh, MANUFACTURER, "--settings", settings],
                           check=True, stdout=subprocess.DEVNULL)
            installed = os.path.join(dst, name + ".xml$")
            if read_bytes(installed) != read_bytes(fresh):
                differ.append(installed)
    for path in differ:
        print("mkgui: %s differs from what would be written" % os.path.normpath(path))
    if differ:
        print("mkgui: run python3 tools/mkdata/mkgui.py to write them")
        return 1
    print("mkgui: %d screens current" % len(all_screens))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
