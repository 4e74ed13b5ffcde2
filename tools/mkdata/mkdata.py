#!/usr/bin/env python3
"""Writes the object lists of the sample installation into data/.

The program, the device emulator and the tests all load these files, so a device
never holds an object that the program does not know, or the other way round.
Run it after changing a family below; it rewrites every file byte for byte the
same when nothing changed, checks what it wrote, and exits non-zero on a fault.

    python3 tools/mkdata/mkdata.py [--out DIR] [--check]

--check compares the files in DIR with what would be written and changes nothing.
"""

import argparse
import os
import struct
import sys
import re
import tempfile
import types
import xml.etree.ElementTree as ET

# ---------------------------------------------------------------------------
# The program's own objects (never sent to a device), read from the header that
# names them for the program, so that their numbers live in one place.


def _internal_objects():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "model",
                        "InternalObjects.h")
    with open(path, encoding="utf-8") as f:
        names = dict((m.group(1), int(m.group(2)))
                     for m in re.finditer(r"inline constexpr \w+ (\w+) = (\d+);", f.read()))
    return types.SimpleNamespace(**names)


INTERNAL = _internal_objects()

# ---------------------------------------------------------------------------
# Flag words: the low byte holds the flags, the mark byte sits in bits 8-15.

READABLE, WRITEABLE, VIRTUAL, SYSPARAM, AUTOSAVE, PRESET, STORABLE = 1, 2, 4, 8, 16, 32, 64
FLAG_NAMES = [
    (READABLE, "readable"),
    (WRITEABLE, "writeable"),
    (VIRTUAL, "virtual"),
    (SYSPARAM, "sysparam"),
    (AUTOSAVE, "autosave"),
    (PRESET, "preset"),
    (STORABLE, "storable"),
]

# Mark bits (the mark byte, not shifted): DSP processing objects, settings that a
# merge copies only on request, speaker-library members and group parameters.
DSPPROC, SPECIAL, SPKLIB, GROUPING = 0x01, 0x02, 0x04, 0x20

# Function codes by name; a name is written only when the code has one.
FUNC_CODES = {
    "none": 0, "gain": 1, "mute": 2, "delay": 3, "phase": 4, "sum": 5, "mux": 6, "level": 7,
    "gainv": 8, "iir": 16, "iirmode": 17, "iirfreq": 18, "iirgain": 19, "iirquali": 20,
    "iirbyp": 21, "xov": 24, "xovmode": 25, "xovfreq": 26, "xovgain": 27, "xovquali": 28,
    "lim": 32, "limthres": 33, "limatt": 34, "limrel": 35, "limhol": 36, "limclip": 37,
    "agc": 40, "agcthres": 41, "agcatt": 42, "agcrel": 43, "agchol": 44, "agcclip": 45,
    "siggen": 96, "siggenmode": 97, "siggengain": 98, "siggenfreq": 99, "siggenmux": 100,
    "fir": 48, "firelm": 49, "firmode": 49, "firfreq": 50, "firgain": 51, "firquali": 52,
    "firbyp": 53, "grpname": 128, "grpgain": 129, "grpmute": 130, "grpdelay": 131,
    "grpbyp": 132, "grpnameiir": 138,
}

# Scale of the stored value per sub-type; None marks the non-int kinds.
DTYPE_SCALE = {"int": 1, "gain": 10, "quali": 1000, "temp": 10, "voltage": 100,
               "float": None, "char": None, "string": None}

# Parameter kinds: the flags and marks that every object of the kind carries.
DSP = READABLE | WRITEABLE | PRESET | STORABLE            # part of a preset
SETTING = READABLE | WRITEABLE | SYSPARAM | STORABLE     # device setting
CONTROL = READABLE | WRITEABLE                           # live control, not stored
COMMAND = WRITEABLE                                      # written, never read back
LIVE = READABLE                                          # meter, status, identity
GROUPPAR = READABLE | WRITEABLE | STORABLE               # group slot, with GROUPING mark

NAME_LEN = 16
PRESETS = 24
# The preset list's slot table and the first name objects of its slots minus one:
# family k is (9, 399 + k), amplifier type k is (9, 499 + k).
SLOT_TABLE_SID = 15
PRESET_FAMILY_SID, PRESET_AMPTYPE_SID = 399, 499
SPEAKERS = 72
MANUFACTURER_ID = 7   # must match the identity file of the installation
FIR_TAPS = 1024
FIR_MAGNITUDES = 512


class Obj:
    """One parameter object as the installed lists describe it."""

    def __init__(self, cls, sid, name, dtype="int", flags=CONTROL, mark=0, count=1,
                 maxcount=None, lo=None, hi=None, default=0, initial=None, fn=None,
                 inp=False, ch=0, inc_id=0, inc_sid=0):
        self.cls, self.sid, self.name, self.dtype = cls, sid, name, dtype
        self.flags, self.mark, self.count, self.maxcount = flags, mark, count, maxcount
        self.lo, self.hi, self.default, self.initial, self.fn = lo, hi, default, initial, fn
        self.inp, self.ch, self.inc_id, self.inc_sid = inp, ch, inc_id, inc_sid

    @property
    def key(self):
        return (self.cls, self.sid)


def text_obj(cls, sid, name, value="", flags=CONTROL, mark=0, **kw):
    """A 16-byte zero-padded name, kept as a text object (one byte per element)."""
    data = value.encode("ascii")
    assert len(data) <= NAME_LEN, value
    initial = list(data) + [0] * (NAME_LEN - len(data)) if data else None
    return Obj(cls, sid, name, dtype="string", flags=flags, mark=mark, count=NAME_LEN,
               initial=initial, **kw)


# The device types whose product entry names a DSP module with a firmware image
# of its own in the sample installation (tools/mkinstall, kImages).
MODULES_WITH_OWN_IMAGE = {"Trux8.0"}


# ---------------------------------------------------------------------------
# Blocks shared by the families. Every helper returns a list of Obj.

def identity_objects(type_id, model, speakers):
    """Identity, commands and names that every device answers."""
    out = [
        Obj(1, 2, "Connected", flags=LIVE, default=1),
        # a device of its own per type until the emulator gives each unit its number
        Obj(1, 3, "SerialNumber", flags=LIVE, lo=-1, hi=99999999, default=type_id * 1000 + 1),
        Obj(1, 5, "ManufacturerId", flags=LIVE, hi=65535, default=MANUFACTURER_ID),
        Obj(1, 6, "ModeWord", flags=CONTROL, lo=-2147483648, hi=2147483647),
        # hardware version in the high half, software version in the low half
        Obj(1, 12, "Version", flags=LIVE, default=(2 << 16) | 14),
        # day << 24 | month << 16 | year
        Obj(1, 13, "Date", flags=LIVE, default=(12 << 24) | (3 << 16) | 2024),
        Obj(1, 23, "HardwareOption", flags=LIVE),
        Obj(1, 24, "HardwareRevision", flags=LIVE),
    ]
    for sid, name in ((100, "CmdLoadAll"), (101, "CmdLoadPreset"), (102, "CmdReserved"),
                      (103, "CmdLoadSpeaker")):
        out.append(Obj(1, sid, name, flags=COMMAND, hi=1))
    out += [
        Obj(6, 6, "MacAddress", flags=LIVE, count=2, lo=-2147483648, hi=2147483647,
            initial=[0x02A0_3C00 | type_id, 0x0001_0000]),
        # A model whose DSP module has an image of its own (mkinstall writes one
        # for each of MODULES_WITH_OWN_IMAGE) reports that module, so the updater
        # finds the installed image matching; the others report the common module.
        text_obj(9, 2, "ModuleName", model if model in MODULES_WITH_OWN_IMAGE else "DSP-CORE-2", flags=LIVE),
        text_obj(9, 6, "SpeakerLibName", "SPEAKERS01" if speakers else "", flags=CONTROL),
        text_obj(9, 7, "ModelName", model, flags=CONTROL),
        text_obj(9, 8, "DeviceName", model, flags=CONTROL),
        text_obj(9, 9, "PresetLibName", "FACTORY01", flags=CONTROL),
        text_obj(9, 220, "OemInfo1", "", flags=LIVE),
        text_obj(9, 221, "OemInfo2", "", flags=LIVE),
        # Raised by the program once a library slot's objects are all sent (before
        # the store command) and before a firmware load; lowered on connecting.
        Obj(10, 9, "FlashWriteEnable", flags=CONTROL, hi=1),
        # the rate the delays count their samples at: 48000, 96000 or 192000
        Obj(10, 10, "SampleRate", flags=LIVE, hi=200000, default=96000),
        Obj(10, 15, "OutputEnable", flags=CONTROL, hi=1, default=1),
        # a column unit rewrites its own chain position
        Obj(15, 1, "ChainPosition", flags=CONTROL, hi=7),
        Obj(15, 2, "FollowerCount", flags=CONTROL, hi=15),
        # A live control that a stored show keeps: a device the user left in
        # standby is put back into standby when the show is sent to it.
        Obj(18, 1, "Standby", flags=CONTROL | AUTOSAVE, hi=1),
    ]
    return out


def library_objects(outputs, speakers, reported):
    """Preset and speaker library control (class 5) and the library names (class 9)."""
    entries = PRESETS + speakers
    out = [
        Obj(5, 1, "LibraryFormat", flags=LIVE, hi=255, default=1),
        Obj(5, 4, "PresetCount", flags=LIVE, hi=PRESETS, default=PRESETS),
        Obj(5, 5, "SpeakerCount", flags=LIVE, hi=SPEAKERS, default=speakers),
        Obj(5, 9, "LoadOutputPreset", flags=COMMAND, hi=PRESETS),
        Obj(5, 10, "CurrentPreset", flags=CONTROL, hi=PRESETS, default=1),
        Obj(5, 11, "ActivePreset", flags=LIVE, hi=PRESETS, default=1),
        Obj(5, 12, "StorePreset", flags=COMMAND, hi=PRESETS),
        Obj(5, 13, "StoreSpeaker", flags=COMMAND, hi=entries),
    ]
    # (5, 15) is both the speaker of output 2 and the preset list's slot table, so a
    # device can keep only one of them: one that keeps speakers has the speaker
    # assignment there, one without speakers the slot table (one byte per slot,
    # byte 0 unused) with the family and amplifier-type names of each preset slot.
    slot_table = speakers == 0
    # Speaker assignments are uploaded as a block of eight whatever the output count.
    for c in range(8):
        if slot_table and 14 + c == SLOT_TABLE_SID:
            out.append(Obj(5, SLOT_TABLE_SID, "PresetSlots", dtype="char", flags=LIVE,
                           count=PRESETS + 1, hi=1, initial=[0] + [1] * PRESETS))
            continue
        out.append(Obj(5, 14 + c, f"Out{c + 1}Speaker", flags=CONTROL, hi=entries, ch=c,
                       inc_sid=1))
    for c in range(outputs):
        out.append(Obj(5, 30 + c, f"Out{c + 1}LibEntry", flags=COMMAND, hi=entries, ch=c,
                       inc_sid=1))
    for c in range(reported):
        # a reported speaker is filed under the output's (5, 14 + c)
        if slot_table and 14 + c == SLOT_TABLE_SID:
            continue
        out.append(Obj(5, 100 + c, f"Out{c + 1}SpeakerShown", flags=CONTROL, hi=entries,
                       ch=c, inc_sid=1))
    for n in range(1, entries + 1):
        label = f"Preset {n}" if n <= PRESETS else f"Speaker {n - PRESETS}"
        out.append(text_obj(9, 9 + n, f"LibName{n}", label, flags=CONTROL))
    if slot_table:
        for n in range(1, PRESETS + 1):
            out.append(text_obj(9, PRESET_FAMILY_SID + n, f"LibFamily{n}", "Factory",
                                flags=CONTROL))
            out.append(text_obj(9, PRESET_AMPTYPE_SID + n, f"LibAmpType{n}", "Standard",
                                flags=CONTROL))
    return out


def live_objects(outputs, result_words, status_values, float_block):
    """Polled meters and status words; only the device changes them."""
    out = [
        Obj(6, 1, "RemoteActive", flags=CONTROL, hi=1),
        Obj(6, 2, "SignalRouting", flags=CONTROL, hi=255),
        Obj(6, 4, "Temperature", flags=LIVE, fn="level", lo=-20, hi=120, default=35),
        Obj(6, 80, "MainsVoltage", dtype="voltage", flags=LIVE, fn="level", lo=0, hi=30000,
            default=23000),
        Obj(6, 81, "RailPositive", dtype="voltage", flags=LIVE, fn="level", lo=0, hi=20000,
            default=9500),
        Obj(6, 82, "RailNegative", dtype="voltage", flags=LIVE, fn="level", lo=-20000, hi=0,
            default=-9500),
        Obj(6, 83, "HeatsinkTempA", dtype="temp", flags=LIVE, fn="level", lo=-200, hi=1200,
            default=350),
        Obj(6, 84, "HeatsinkTempB", dtype="temp", flags=LIVE, fn="level", lo=-200, hi=1200,
            default=350),
        Obj(6, 85, "PeakTempA", dtype="temp", flags=LIVE, fn="level", lo=-200, hi=1200,
            default=380),
        Obj(6, 86, "PeakTempB", dtype="temp", flags=LIVE, fn="level", lo=-200, hi=1200,
            default=380),
        Obj(6, 87, "FanSpeed", flags=LIVE, fn="level", hi=6000, default=1200),
        Obj(6, 88, "AmbientTemp", dtype="temp", flags=LIVE, fn="level", lo=-200, hi=800,
            default=250),
        Obj(6, 90, "ProtectStatus", flags=LIVE, hi=0xFFFF),
    ]
    for c in range(outputs):
        out.append(Obj(6, 10 + c, f"Out{c + 1}Enable", flags=DSP, mark=DSPPROC, hi=1,
                       default=1, ch=c, inc_sid=1))
    out.append(Obj(21, 39, "SpeakerTest", flags=LIVE, count=result_words,
                   lo=-2147483648, hi=2147483647))
    out.append(Obj(48, 100, "LevelBlock", flags=LIVE, fn="level", count=status_values,
                   lo=-1000, hi=200, default=-1000))
    out.append(Obj(48, 101, "ReductionBlock", flags=LIVE, fn="level", count=status_values,
                   lo=-200, hi=0))
    out.append(Obj(48, 102, "ClipBits", flags=LIVE, hi=0xFFFF))
    out.append(Obj(48, 103, "StatusBits", flags=LIVE, hi=0xFFFFF, default=1))
    if float_block:
        out.append(Obj(48, 104, "DynEqBlock", dtype="float", flags=LIVE, fn="level",
                       count=12, lo=-30.0, hi=30.0, default=0.0))
    return out


def level_objects(channels, extra=()):
    """Device and amplifier channel levels (class 8), in tenths of a dB or volt."""
    out = [
        Obj(8, 1, "MaxInputLevel", flags=SETTING, lo=-200, hi=300, default=200),
        Obj(8, 2, "InputHeadroom", flags=CONTROL, lo=-600, hi=600, default=200),
        Obj(8, 3, "ClipLevel", flags=LIVE, lo=-200, hi=300, default=220),
        Obj(8, 4, "InputSensitivity", flags=SETTING, lo=-200, hi=300),
        Obj(8, 10, "InputPeak", flags=LIVE, fn="level", lo=-1000, hi=300, default=-1000),
        Obj(8, 11, "InputPeak2", flags=LIVE, fn="level", lo=-1000, hi=300, default=-1000),
    ]
    for c in range(channels):
        out.append(Obj(8, 12 + c, f"Out{c + 1}Meter", flags=LIVE, fn="level", lo=-1000,
                       hi=300, default=-1000, ch=c, inc_sid=1))
    # per channel c: objects 20+10c to 29+10c
    rows = [
        (0, "MaxLevel", SETTING, -200, 400, 300),
        (1, "Attenuation", SETTING, -600, 0, 0),
        (2, "LevelDiff", CONTROL, -1000, 1000, 300),
        (3, "Reserved", CONTROL, -1000, 1000, 0),
        (4, "AmpGain", SETTING, 0, 500, 260),
        (5, "AmpVoltage", SETTING, 0, 2000, 800),
        # derived as the handlers derive them from the defaults above
        (6, "LimitLevel", CONTROL, -1000, 1000, 112),
        (7, "LevelSum", CONTROL, -1000, 1000, 260),
        (8, "Bridged", SETTING, 0, 1, 0),
        (9, "AmpType", SETTING, 0, 35, 10),
    ]
    for c in range(channels):
        for r, name, flags, lo, hi, default in rows:
            out.append(Obj(8, 20 + 10 * c + r, f"Amp{c + 1}{name}", flags=flags, lo=lo, hi=hi,
                           default=default, ch=c, inc_sid=10))
    for sid, name in extra:
        out.append(Obj(8, sid, name, flags=LIVE, lo=-1000, hi=1000))
    return out


# What an equaliser band of a device takes: frequency in Hz, gain in tenths of
# a dB, Q in thousandths. A group's bands drive its members' bands, so they
# take the same.
IIR_FREQ, IIR_GAIN, IIR_Q = (20, 20000), (-150, 150), (100, 20000)
# Where a group's ten bands start: an octave apart across the audio band, so
# that each handle of the group's equaliser can be seen and grabbed.
GROUP_BAND_FREQS = [31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000]


def iir_bands(cls, bands, ch, inp, flags, mark, label):
    out = []
    for b in range(bands):
        o = 10 + 4 * b
        common = dict(flags=flags, mark=mark, inp=inp, ch=ch, inc_id=1)
        out += [
            Obj(cls, o, f"{label}Eq{b + 1}Mode", fn="iirmode", hi=12, **common),
            Obj(cls, o + 1, f"{label}Eq{b + 1}Freq", fn="iirfreq", lo=IIR_FREQ[0],
                hi=IIR_FREQ[1], default=1000, **common),
            Obj(cls, o + 2, f"{label}Eq{b + 1}Gain", dtype="gain", fn="iirgain",
                lo=IIR_GAIN[0], hi=IIR_GAIN[1], **common),
            Obj(cls, o + 3, f"{label}Eq{b + 1}Q", dtype="quali", fn="iirquali",
                lo=IIR_Q[0], hi=IIR_Q[1], default=1000, **common),
        ]
    return out


def fir_objects(cls, name_sid, ch, inp, mark, label):
    """Coefficient block of variable length plus its 16-byte name; one tap passes through."""
    return [
        Obj(cls, 100, f"{label}Fir", dtype="float", flags=DSP, mark=mark, fn="fir",
            count=1, maxcount=FIR_TAPS, lo=-1.0, hi=1.0, default=0.0, initial=[1.0],
            inp=inp, ch=ch, inc_id=1),
        text_obj(9, name_sid, f"{label}FirName", "", flags=DSP, mark=mark, inp=inp, ch=ch,
                 inc_sid=1),
    ]


def input_objects(inputs, groups):
    """Input channels: gain, mute, delay, equaliser, FIR and the group slots."""
    # read on connecting by every family; bounds the delay objects that (24,1) limits
    out = [Obj(100, 0, "GroupSlotsPerInput", flags=LIVE, hi=5, default=5)]
    for c in range(inputs):
        k = 100 + c
        common = dict(inp=True, ch=c, inc_id=1)
        label = f"In{c + 1}"
        out.append(Obj(k, 10, f"{label}Gain", dtype="gain", flags=DSP, mark=DSPPROC, fn="gain",
                       lo=-800, hi=150, **common))
        out.append(Obj(k, 20, f"{label}Mute", flags=DSP, mark=DSPPROC, fn="mute", hi=1,
                       **common))
        out.append(Obj(k, 30, f"{label}Delay", flags=DSP, mark=DSPPROC, fn="delay", hi=96000,
                       **common))
        if groups:
            for s in range(5):
                out.append(Obj(k, 1 + s, f"{label}Group{s + 1}Id", flags=GROUPPAR,
                               mark=GROUPING, fn="grpname", count=4, lo=-2147483648,
                               hi=2147483647, initial=[-1, 0, 0, 0], **common))
                out.append(Obj(k, 11 + s, f"{label}Group{s + 1}Gain", dtype="gain",
                               flags=GROUPPAR, mark=GROUPING, fn="grpgain", lo=-1200, hi=200,
                               **common))
                out.append(Obj(k, 21 + s, f"{label}Group{s + 1}Mute", flags=GROUPPAR,
                               mark=GROUPING, fn="grpmute", hi=1, **common))
                out.append(Obj(k, 31 + s, f"{label}Group{s + 1}Delay", flags=GROUPPAR,
                               mark=GROUPING, fn="grpdelay", hi=2000000, **common))
        # bands 6 to 15 double as the group band slots
        out += iir_bands(50 + c, 15, c, True, DSP, DSPPROC, label)
        out += fir_objects(70 + c, 210 + c, c, True, DSPPROC, label)
        # what the device runs after folding in the group contributions
        out.append(Obj(20, 10 + 4 * c, f"{label}GainEff", dtype="gain", flags=CONTROL,
                       fn="gain", lo=-1200, hi=150, inp=True, ch=c, inc_sid=4))
        out.append(Obj(22, 10 + c, f"{label}MuteEff", flags=CONTROL, fn="mute", hi=1, inp=True,
                       ch=c, inc_sid=1))
        out.append(Obj(24, 10 + c, f"{label}DelayEff", flags=CONTROL, fn="delay", hi=96000,
                       inp=True, ch=c, inc_sid=1))
    out.append(Obj(24, 1, "MaxInputDelay", flags=LIVE, hi=2000000, default=96000))
    return out


LIMITER_ROWS = [
    (0, "Thresh", "gain", "limthres", -1000, 300, None),
    (2, "Attack", "int", "limatt", 1, 1000, 10),
    (3, "Release", "int", "limrel", 10, 5000, 200),
    (4, "Hold", "int", "limhol", 0, 1000, 0),
    (9, "Level", "gain", "limthres", -200, 400, 300),
]


def limiter_objects(cls, channels, full=True):
    """RMS limiter of output c at 10+10c, peak limiter at 90+10c (the 16 sets of 10 objects
    from 10 to 169 are what the device numbering holds, so at most 8 outputs have both)."""
    rows = LIMITER_ROWS if full else [r for r in LIMITER_ROWS if r[0] in (0, 9)]
    out = []
    for c in range(min(channels, 8)):
        for base, kind in ((10, "Rms"), (90, "Peak")):
            for r, name, dtype, fn, lo, hi, default in rows:
                if default is None:
                    # the device value of the default level 30.0 dBu through the default
                    # amplifier gain 26.0 dB; the peak limiter sits 3 dB lower
                    default = 300 - 260 - (30 if base == 90 else 0)
                out.append(Obj(cls, base + 10 * c + r, f"Out{c + 1}{kind}{name}", dtype=dtype,
                               fn=fn, lo=lo, hi=hi, default=default, ch=c, inc_sid=10,
                               flags=DSP, mark=DSPPROC))
    return out


DYNEQ_NAMES = {1: "Mode", 2: "Freq", 3: "Gain", 4: "Q", 5: "Threshold", 6: "Ratio",
               7: "Attack", 9: "Release", 10: "Hold", 11: "Knee", 12: "DetFreq",
               13: "DetQ", 14: "DetMode", 15: "Type", 16: "Bypass", 17: "Link"}
DYNEQ_LIMITS = {1: (0, 3, 0), 2: (20, 20000, 1000), 3: (-150, 150, 0), 4: (100, 20000, 1000),
                5: (-600, 200, 0), 6: (10, 200, 20), 7: (1, 500, 10), 9: (10, 5000, 200),
                10: (0, 1000, 0), 11: (0, 100, 0), 12: (20, 20000, 1000),
                13: (100, 20000, 1000), 14: (0, 3, 0), 15: (0, 7, 0), 16: (0, 1, 1),
                17: (0, 1, 0)}


def output_objects(outputs, spk, limiter_cls, second_limiter=None, iir_outputs=None,
                   dyneq_outputs=None, fir_outputs=None):
    """Output channels: delay, gain, phase, mute, sum, crossover, equaliser, FIR, limiters,
    dynamic equaliser and load impedance."""
    iir_outputs = outputs if iir_outputs is None else iir_outputs
    dyneq_outputs = outputs if dyneq_outputs is None else dyneq_outputs
    fir_outputs = outputs if fir_outputs is None else fir_outputs
    # loudspeaker processing travels with the speaker library on the types that keep one
    proc = DSPPROC | (SPKLIB if spk else 0)
    out = [Obj(24, 2, "MaxOutputDelay", flags=LIVE, hi=2000000, default=96000)]
    for c in range(outputs):
        label = f"Out{c + 1}"
        oc = dict(ch=c)
        out += [
            Obj(24, 14 + c, f"{label}Delay", flags=DSP, mark=proc, fn="delay", hi=96000,
                inc_sid=1, **oc),
            Obj(26, 10 + 10 * c, f"{label}Gain", dtype="gain", flags=DSP, mark=proc, fn="gain",
                lo=-1000, hi=150, inc_sid=10, **oc),
            Obj(26, 11 + 10 * c, f"{label}Phase", flags=DSP, mark=proc, fn="phase", hi=1,
                inc_sid=10, **oc),
            Obj(22, 14 + c, f"{label}Mute", flags=DSP, mark=DSPPROC, fn="mute", hi=1, inc_sid=1,
                **oc),
            # one byte per input: which inputs feed this output (sent as one int)
            Obj(34, 10 + c, f"{label}Sum", dtype="char", flags=DSP, mark=DSPPROC, fn="sum",
                count=4, lo=0, hi=1, initial=[1, 1, 0, 0], inc_sid=1, **oc),
            Obj(25, 10 + 10 * c, f"{label}Impedance", flags=SETTING, lo=10, hi=1000,
                default=80, inc_sid=10, **oc),
        ]
        xc = dict(flags=DSP, mark=proc, inc_id=1, **oc)
        out += [
            Obj(60 + c, 10, f"{label}HpMode", fn="xovmode", hi=31, **xc),
            Obj(60 + c, 11, f"{label}HpFreq", fn="xovfreq", lo=10, hi=20000, default=20, **xc),
            Obj(60 + c, 14, f"{label}LpMode", fn="xovmode", hi=31, **xc),
            Obj(60 + c, 15, f"{label}LpFreq", fn="xovfreq", lo=10, hi=20000, default=20000,
                **xc),
        ]
        if c < iir_outputs:
            out += iir_bands(80 + c, 10, c, False, DSP, proc, label)
        if c < fir_outputs:
            out += fir_objects(40 + c, 200 + c, c, False, proc, label)
        if c < dyneq_outputs:
            for s, name in DYNEQ_NAMES.items():
                lo, hi, default = DYNEQ_LIMITS[s]
                dtype = "gain" if s == 3 else "int"
                out.append(Obj(90 + c, s, f"{label}DynEq{name}", dtype=dtype, flags=DSP,
                               mark=proc, lo=lo, hi=hi, default=default, inc_id=1, **oc))
            out.append(Obj(90 + c, 8, f"{label}DynEqReduction", flags=LIVE, fn="level",
                           lo=-300, hi=300, inc_id=1, **oc))
    for o in limiter_objects(limiter_cls, outputs):
        if o.ch < outputs:
            o.mark = proc
        out.append(o)
    if second_limiter:
        for o in limiter_objects(second_limiter, outputs, full=False):
            o.mark = proc
            out.append(o)
    return out


def limiter_view_objects(channels):
    """What the limiter pages show per limiter set (device value, level, voltage, power and
    the level as entered); sets from 90 up belong to the second limiter of channel c - 8."""
    out = []
    for slot in range(channels):
        for r, name in ((0, "Value"), (1, "Level"), (2, "Voltage"), (3, "Power"),
                        (9, "Entered")):
            out.append(Obj(61034, 10 + 10 * slot + r, f"LimView{slot + 1}{name}",
                           flags=CONTROL, lo=-10000, hi=100000))
    return out


def group_table_objects(entries):
    """Group tables kept on the device: an empty entry is -1, 28 zeros and its checksum -1.
    The device's place in the device view goes with them: a system file keeps both."""
    out = [
        Obj(16, 1, "ViewParams", flags=GROUPPAR, mark=GROUPING, count=4, lo=-2147483648, hi=2147483647),
        Obj(16, 2, "GroupTableCount", flags=LIVE, hi=100, default=entries),
    ]
    for i in range(entries):
        out.append(Obj(16, 10 + i, f"GroupTable{i + 1}", flags=GROUPPAR, mark=GROUPING,
                       count=30, lo=-2147483648, hi=2147483647,
                       initial=[-1] + [0] * 28 + [-1]))
    return out


def speaker_test_views(channels):
    out = []
    for c in range(channels):
        out.append(Obj(60006, 100 + c, f"SpkTest{c + 1}State", flags=CONTROL, hi=15))
        out.append(Obj(60006, 200 + c, f"SpkTest{c + 1}Res", flags=CONTROL, hi=0xFFFF))
    return out


def status_views(levels, bits):
    """Values unpacked from the class-48 blocks."""
    out = [Obj(61004, sid, f"Level{sid}", flags=CONTROL, fn="level", lo=-1000, hi=300,
               default=-1000) for sid in levels]
    for sid in range(200, 200 + bits):
        out.append(Obj(61004, sid, f"Limit{sid - 199}", flags=CONTROL, hi=1))
    for sid in range(300, 300 + bits):
        out.append(Obj(61004, sid, f"Clip{sid - 299}", flags=CONTROL, hi=1))
    out.append(Obj(61005, 10, "StatusReady", flags=CONTROL, hi=1))
    out.append(Obj(61005, 11, "StatusProtect", flags=CONTROL, hi=1))
    return out


def input_select_objects():
    """Which inputs feed outputs 1 and 2: one word per output, input 1 in bit 0 and
    input 2 in bit 8, set as a pair by the screens' two-by-two multiplexer."""
    return [Obj(27, 10 + c, f"Out{c + 1}InputSelect", flags=DSP, mark=DSPPROC, hi=257,
                default=1 if c == 0 else 256) for c in range(2)]


def device_icon_objects():
    """The device's own 32 x 16 monochrome icon: a header word (0x4D30, width, height)
    and sixteen row words, drawn on the screens' bitmap editor."""
    header = (0x4D30 << 16) | (32 << 8) | 16
    return [Obj(71, 10, "DeviceIcon", flags=SETTING, count=17, lo=-2147483648, hi=2147483647,
                initial=[header] + [0] * 16)]


def link_switches(n):
    # part of the DSP setting, so presets and system files carry it
    return [Obj(61003, 10 + i, f"InputLink{2 * i + 1}{2 * i + 2}", flags=DSP, mark=DSPPROC,
                hi=1) for i in range(n)]


# ---------------------------------------------------------------------------
# Families

def module_diagram_objects(outputs, speakers):
    """What the FIR, crossover and dynamics diagrams of the modules bind to: the FIR block's rate,
    magnitude response and bands; beyond the slope modes and
    corner frequencies and the limiter rows: each slope's gain (tenths of a dB) and Q
    (thousandths) beside its mode and frequency, and each limiter's ratio six above its
    threshold, a float on the RMS limiters and a whole number on the peak limiters."""
    proc = DSPPROC | (SPKLIB if speakers else 0)
    out = []
    for c in range(outputs):
        xc = dict(flags=DSP, mark=proc, inc_id=1, ch=c)
        for base, kind in ((10, "Hp"), (14, "Lp")):
            out += [
                Obj(60 + c, base + 2, f"Out{c + 1}{kind}Gain", dtype="gain", fn="xovgain",
                    lo=-150, hi=150, **xc),
                Obj(60 + c, base + 3, f"Out{c + 1}{kind}Q", dtype="quali", fn="xovquali",
                    lo=500, hi=2000, default=707, **xc),
            ]
    for c in range(outputs):
        # the FIR block's sample rate, its magnitude response (linear, element k at
        # k * rate / (2 * count) Hz) and two parametric bands beside its coefficients
        fc = dict(mark=proc, inc_id=1, ch=c)
        out += [
            Obj(40 + c, 1, f"Out{c + 1}FirRate", flags=LIVE, lo=48000, hi=192000, default=96000,
                inc_id=1, ch=c),
            Obj(40 + c, 101, f"Out{c + 1}FirMag", dtype="float", flags=DSP, count=1,
                maxcount=FIR_MAGNITUDES, lo=0.0, hi=10.0, default=1.0, initial=[1.0], **fc),
        ]
        for b in range(2):
            o = 10 + 4 * b
            name = f"Out{c + 1}FirEq{b + 1}"
            out += [
                Obj(40 + c, o, f"{name}Mode", fn="firmode", hi=12, flags=DSP, **fc),
                Obj(40 + c, o + 1, f"{name}Freq", fn="firfreq", lo=20, hi=20000, default=1000,
                    flags=DSP, **fc),
                Obj(40 + c, o + 2, f"{name}Gain", dtype="gain", fn="firgain", lo=-150, hi=150,
                    flags=DSP, **fc),
                Obj(40 + c, o + 3, f"{name}Q", dtype="quali", fn="firquali", lo=100, hi=20000,
                    default=1000, flags=DSP, **fc),
            ]
    for c in range(min(outputs, 8)):
        lc = dict(ch=c, inc_sid=10, flags=DSP, mark=proc)
        out.append(Obj(28, 16 + 10 * c, f"Out{c + 1}RmsRatio", dtype="float", lo=0.0, hi=1.0,
                       default=0.5, **lc))
        out.append(Obj(28, 96 + 10 * c, f"Out{c + 1}PeakRatio", lo=1, hi=100, default=10,
                       **lc))
    return out


def module_family(type_id, model, inputs, speakers):
    """DSP amplifier modules with two or four inputs and four outputs."""
    outputs = 4
    objs = identity_objects(type_id, model, speakers)
    objs += library_objects(outputs, SPEAKERS if speakers else 0, reported=4)
    objs += live_objects(outputs, result_words=4, status_values=8 if inputs == 4 else 6,
                         float_block=True)
    objs += level_objects(4)
    objs += [
        Obj(7, 10, "GroupControl", flags=CONTROL, lo=-2147483648, hi=2147483647),
        Obj(7, 22, "DeviceMode", flags=SETTING, mark=SPECIAL, hi=255),
        Obj(7, 23, "ModeRecord", flags=LIVE, count=6, lo=-2147483648, hi=2147483647,
            initial=[0, 0, 0, 0, 1, 0]),
    ]
    for i in range(4):
        objs.append(Obj(7, 70 + i, f"ModeWord{i + 1}", flags=SETTING, mark=SPECIAL,
                        lo=-2147483648, hi=2147483647))
    objs += group_table_objects(10)
    objs += input_objects(inputs, groups=True)
    objs += output_objects(outputs, speakers, 28, second_limiter=29 if inputs == 4 else None)
    objs += module_diagram_objects(outputs, speakers)
    # internal objects of this family
    objs += speaker_test_views(outputs)
    objs += [
        Obj(60007, 10, "StatusReady", flags=CONTROL, hi=1),
        Obj(60007, 20, "StatusTemp", flags=CONTROL, hi=1),
        Obj(60007, 21, "StatusProtect", flags=CONTROL, hi=1),
        Obj(60007, 22, "StatusClip", flags=CONTROL, hi=1),
        Obj(60007, 26, "InputPeakView", flags=CONTROL, fn="level", lo=-1000, hi=300,
            default=-1000),
    ]
    objs += link_switches(inputs // 2)
    objs += input_select_objects() + device_icon_objects()
    levels = [0, 1] + ([2, 3] if inputs == 4 else []) + [100, 101, 102, 103]
    objs += [o for o in status_views(levels, 4) if o.cls == 61004]
    objs += [Obj(61005, sid, f"Status{sid}", flags=CONTROL, hi=1)
             for sid in [10, 11] + list(range(100, 104)) + list(range(200, 204))
             + list(range(300, 304))]
    for sid in range(14, 27):
        hi = 63 if sid >= 22 else 255
        objs.append(Obj(61008, sid, f"ModeField{sid - 13}", flags=CONTROL, hi=hi))
    for sid, name in ((100, "ModeReset"), (101, "ModeCopy"), (102, "ModePaste")):
        objs.append(Obj(61008, sid, name, flags=CONTROL, hi=1))
    objs += limiter_view_objects(16)
    return objs


def array_objects(column):
    """Line-array geometry (classes 14 and 15); lengths of (14,100..101), (15,30) and
    (15,35) are kept in metres, (15,12) and (15,13) in thousandths of a metre."""
    objs = []
    pitch = 0.1075 if column else 0.1
    count0 = 8
    for a in range(2):
        b = 10 * a
        n = count0 if a == 0 else 0
        objs += [
            Obj(14, 12 + b, f"Array{a + 1}Tilt", dtype="float", flags=SETTING, lo=-90.0,
                hi=90.0, default=0.0),
            Obj(14, 13 + b, f"Array{a + 1}Spread", dtype="float", flags=SETTING, lo=0.0,
                hi=90.0, default=0.0),
            Obj(14, 16 + b, f"Array{a + 1}Count", flags=SETTING, hi=64, default=n),
            Obj(14, 17 + b, f"Array{a + 1}Length", dtype="float", flags=SETTING, lo=0.0,
                hi=8.0, default=round(n * pitch, 4)),
            Obj(14, 18 + b, f"Array{a + 1}Level", flags=SETTING, lo=-200, hi=200),
        ]
        if not column:
            objs.append(Obj(14, 14 + b, f"Array{a + 1}Midpoint", flags=SETTING, lo=-100,
                            hi=100))
    if not column:
        objs.append(Obj(14, 29, "Array2On", flags=SETTING, hi=1))
    objs += [
        # The beam view's extent: how high (14,100) and how far (14,101) the section
        # it draws reaches, so that the array, its listeners and both areas lie in it.
        Obj(14, 100, "ViewDepth", dtype="float", flags=SETTING, lo=1.0, hi=100.0,
            default=8.0),
        Obj(14, 101, "ViewWidth", dtype="float", flags=SETTING, lo=1.0, hi=300.0,
            default=30.0),
        # The beam view reads the array's height and position in thousandths of the
        # length unit; the reader's conversion to feet is linear, so it holds for them.
        Obj(15, 12, "MountHeight", flags=SETTING, hi=50000, default=4000),
        Obj(15, 13, "ArrayDepth", flags=SETTING, hi=50000, default=2000),
        # The two listening areas of the beam view: x1, y1, x2, y2 each (the
        # audience at ear height, a raised tier).
        Obj(15, 30, "ListeningArea1", dtype="float", flags=SETTING, count=4, lo=0.0, hi=300.0,
            default=0.0, initial=[3.0, 1.7, 25.0, 1.7]),
        Obj(15, 35, "ListeningArea2", dtype="float", flags=SETTING, count=4, lo=0.0, hi=300.0,
            default=0.0, initial=[12.0, 3.0, 28.0, 6.0]),
        Obj(15, 20, "ColumnHeightMm", flags=SETTING, hi=20000,
            default=860 if column else count0 * 100),
        Obj(15, 21, "ElementCount", flags=SETTING, hi=64, default=count0),
        # The beam view's signal: 0 stores the cursors as area 1, any other value as area 2.
        Obj(INTERNAL.CLASS, INTERNAL.BEAM_AREA, "CursorAreaSignal", flags=READABLE | WRITEABLE | VIRTUAL,
            hi=1),
    ]
    if column:
        objs += [
            Obj(15, 10, "UnitHeightMm", flags=LIVE, hi=10000, default=860),
            Obj(15, 11, "UnitSpeakers", flags=LIVE, hi=32, default=count0),
        ]
    return objs


def line_array_family(type_id, model):
    """Line-array controllers: 2 inputs, 8 outputs, up to six linked amplifiers."""
    outputs = 8
    objs = identity_objects(type_id, model, False)
    objs += library_objects(outputs, 0, reported=8)
    objs += live_objects(outputs, result_words=8, status_values=10, float_block=True)
    extra = [(100, "Aux100"), (101, "Aux101"), (102, "Aux102"), (110, "Aux110"),
             (111, "Aux111")]
    objs += level_objects(8, extra)
    objs += [
        Obj(7, 10, "GroupControl", flags=CONTROL, lo=-2147483648, hi=2147483647),
        Obj(23, 10, "ClockSource", flags=CONTROL, hi=3),
        Obj(23, 11, "SampleRate96k", flags=CONTROL, hi=1, default=1),
    ]
    objs += group_table_objects(10)
    objs += input_objects(2, groups=True)
    objs += output_objects(outputs, False, 29)
    objs += array_objects(column=False)
    # mutes of the linked amplifiers: unit k (1..6) output r is (22, 14 + 8k + r)
    for k in range(1, 7):
        for r in range(8):
            objs.append(Obj(22, 14 + 8 * k + r, f"Unit{k + 1}Out{r + 1}Mute", flags=CONTROL,
                            fn="mute", hi=1))
    # element gains and delays of arrays 2 and 3 beyond the unit's own outputs
    for a in (1, 2):
        for r in range(8):
            objs.append(Obj(26, 10 * (8 * a + r + 1), f"Beam{a + 1}Elem{r + 1}Gain",
                            dtype="gain", flags=CONTROL, fn="gain", lo=-1000, hi=150))
            objs.append(Obj(24, 14 + 8 * a + r, f"Beam{a + 1}Elem{r + 1}Delay",
                            flags=CONTROL, fn="delay", hi=96000))
    objs += speaker_test_views(8)
    objs += link_switches(1)
    objs += status_views([0, 1] + list(range(100, 108)), 8)
    objs += limiter_view_objects(16)
    # beam results per array: gain of element e at 1+e, delay at 200+e
    for a in range(3):
        for e in range(64):
            objs.append(Obj(61050 + a, 1 + e, f"Beam{a + 1}Gain{e + 1}", flags=CONTROL,
                            lo=-1000, hi=150))
        for e in range(64):
            objs.append(Obj(61050 + a, 200 + e, f"Beam{a + 1}Delay{e + 1}", flags=CONTROL,
                            hi=96000))
    return objs


def column_family(type_id, model):
    """Column line arrays: 2 inputs, 16 element outputs, no group support."""
    outputs = 16
    objs = identity_objects(type_id, model, False)
    objs += library_objects(outputs, 0, reported=8)
    objs += live_objects(outputs, result_words=16, status_values=18, float_block=False)
    objs += level_objects(0)
    objs += [
        Obj(7, 10, "GroupControl", flags=CONTROL, lo=-2147483648, hi=2147483647),
        Obj(23, 10, "ClockSource", flags=CONTROL, hi=3),
        Obj(23, 11, "SampleRate96k", flags=CONTROL, hi=1, default=1),
    ]
    objs += group_table_objects(0)
    objs += input_objects(2, groups=False)
    # The per-output classes run into each other beyond eight outputs: class 48 holds the
    # status blocks (so the output FIR stops at output 8) and classes 90 and up hold the
    # dynamic equaliser of outputs 1 and 2 and the inputs (so the output equaliser stops
    # at output 10).
    objs += output_objects(outputs, False, 29, iir_outputs=10, dyneq_outputs=2, fir_outputs=8)
    objs += array_objects(column=True)
    # element gains beyond the sixteen outputs: the beam writes up to 64 elements
    for i in range(outputs + 1, 65):
        objs.append(Obj(26, 10 * i, f"Elem{i}Gain", dtype="gain", flags=CONTROL, fn="gain",
                        lo=-1000, hi=150))
    objs += speaker_test_views(8)
    objs += link_switches(1)
    objs += status_views([0, 1] + list(range(100, 118)), 8)
    objs += limiter_view_objects(24)
    return objs


# Device type ids of the four families: id -> (model text, builder)
DEVICE_TYPES = [
    (99, "Drevo-8D", lambda t, m: line_array_family(t, m)),
    (106, "Drevo-4D", lambda t, m: line_array_family(t, m)),
    (112, "Vorn24", lambda t, m: module_family(t, m, 2, False)),
    (114, "Vorn24-SP", lambda t, m: module_family(t, m, 2, True)),
    (118, "Vorn24-HP", lambda t, m: module_family(t, m, 2, False)),
    (120, "Vorn44-SP", lambda t, m: module_family(t, m, 4, True)),
    (121, "Vorn44-HP", lambda t, m: module_family(t, m, 4, True)),
    (125, "Trux8.0", lambda t, m: column_family(t, m)),
    (126, "Vorn24-LT", lambda t, m: module_family(t, m, 2, False)),
]


def virtual_objects():
    """Internal objects that every device list receives; the loader marks them virtual."""
    v = READABLE | WRITEABLE | VIRTUAL
    objs = [
        Obj(60000, 255, "Identify", flags=v, hi=1),
        text_obj(INTERNAL.CLASS, INTERNAL.NAME_COPY, "DeviceNameBlock", flags=v),
        # the active preset travels with presets and system files
        Obj(INTERNAL.CLASS, INTERNAL.PRESET, "ActivePreset", flags=v | PRESET, hi=PRESETS),
        Obj(INTERNAL.CLASS, INTERNAL.PRESET_CHOSEN, "SelectedEntry", flags=v, hi=PRESETS + SPEAKERS),
        text_obj(INTERNAL.CLASS, INTERNAL.PRESET_NAME, "SelectedName", flags=v),
        text_obj(INTERNAL.CLASS, INTERNAL.PRESET_SHOWN, "ActivePresetName", flags=v),
        Obj(INTERNAL.CLASS, INTERNAL.STORE_PARAMETERS, "CmdStore", flags=v, hi=1),
        Obj(INTERNAL.CLASS, INTERNAL.LOAD_PRESET, "CmdLoadSelected", flags=v, hi=1),
        Obj(INTERNAL.CLASS, INTERNAL.RENAME_PRESET, "CmdRenameSelected", flags=v, hi=1),
        Obj(INTERNAL.CLASS, INTERNAL.ONLINE, "Online", flags=v, hi=1),
        text_obj(INTERNAL.CLASS, INTERNAL.ADDRESS, "Address", flags=v),
        Obj(INTERNAL.CLASS, INTERNAL.COMPANION, "ExtraUnit", flags=v, hi=2),
        Obj(INTERNAL.CLASS, INTERNAL.PRESET_LIST, "PresetTable", flags=v, hi=PRESETS),
        Obj(INTERNAL.CLASS, INTERNAL.SPEAKER_LIST, "SpeakerTable", flags=v, hi=SPEAKERS),
    ]
    presets = range(INTERNAL.PRESET_COMMANDS)
    objs += [Obj(INTERNAL.CLASS, INTERNAL.LOAD_PRESET_1 + i, f"CmdLoadPreset{i + 1}", flags=v, hi=1) for i in presets]
    objs += [Obj(INTERNAL.CLASS, INTERNAL.RENAME_PRESET_1 + i, f"CmdRename{i + 1}", flags=v, hi=1) for i in presets]
    for sid, name in ((7, "Hook73"), (8, "Hook75"), (9, "Hook77")):
        objs.append(Obj(61001, sid, name, flags=v, count=1, maxcount=64, lo=-2147483648,
                        hi=2147483647))
    objs += [Obj(61001, 12 + 10 * i, f"CmdRefreshIn{i + 1}", flags=v, hi=1) for i in range(4)]
    for cls, what in ((61002, "Out"), (61010, "OutEq"), (61011, "OutXover"),
                      (61012, "OutLimiter")):
        for c in range(8):
            for r, verb in ((0, "Copy"), (1, "Paste"), (2, "Refresh")):
                objs.append(Obj(cls, 10 * c + 10 + r, f"Cmd{verb}{what}{c + 1}", flags=v, hi=1))
    for c in range(18):
        objs.append(Obj(61006, 10 + c, f"Out{c + 1}SpeakerChoice", flags=v,
                        hi=PRESETS + SPEAKERS))
    for c in range(18):
        objs.append(text_obj(61006, 100 + c, f"Out{c + 1}LibName", flags=v))
    objs += [Obj(61006, 200 + c, f"CmdAssignSpeaker{c + 1}", flags=v, hi=1) for c in range(8)]
    objs += [Obj(61006, 300 + c, f"CmdSpeakerManager{c + 1}", flags=v, hi=1) for c in range(8)]
    objs.append(Obj(62001, 10, "GroupControlValue", flags=v, lo=-2147483648, hi=2147483647))
    # a monitor screen's click selects its device: the device id, written to device 0
    objs.append(Obj(60000, 0, "SelectDevice", flags=v, lo=0, hi=2147483647))
    # FIR commands of the screens: load from a file or bypass, per output and bank
    for bank, base in (("", 0), ("B", 100)):
        objs += [Obj(61030, base + 10 + c, f"CmdLoadFir{bank}{c + 1}", flags=v, hi=1) for c in range(8)]
        objs += [Obj(61030, base + 30 + c, f"CmdBypassFir{bank}{c + 1}", flags=v, hi=1) for c in range(8)]
    return objs


def group_objects():
    """Template objects of a one-channel group."""
    objs = [
        Obj(62003, 1, "ControlWord", flags=GROUPPAR, mark=GROUPING, lo=-2147483648,
            hi=2147483647),
        text_obj(62003, 2, "GroupName"),
        # the group's switch of the device view's grouping mode, and its "select me"
        Obj(62003, 4, "Grouping", flags=CONTROL, hi=1),
        Obj(62003, 5, "SelectGroup", flags=CONTROL, hi=1),
        Obj(62003, 6, "ShowBands", flags=CONTROL, hi=1),
        Obj(62003, 10, "GroupGain", dtype="gain", flags=GROUPPAR, mark=GROUPING, fn="grpgain",
            lo=-1200, hi=200),
        Obj(62003, 11, "GroupMute", flags=GROUPPAR, mark=GROUPING, fn="grpmute", hi=1),
        Obj(62003, 12, "GroupDelay", flags=GROUPPAR, mark=GROUPING, fn="grpdelay", hi=2000000),
        Obj(62003, 14, "GroupTableEntry", flags=CONTROL, count=30, lo=-2147483648,
            hi=2147483647, initial=[-1] + [0] * 28 + [-1]),
    ]
    for n in range(10):
        o = 10 + 4 * n
        objs += [
            Obj(62010, o, f"Band{n}Mode", flags=GROUPPAR, mark=GROUPING, fn="iirmode", hi=31),
            Obj(62010, o + 1, f"Band{n}Freq", flags=GROUPPAR, mark=GROUPING, fn="iirfreq",
                lo=IIR_FREQ[0], hi=IIR_FREQ[1], default=GROUP_BAND_FREQS[n]),
            Obj(62010, o + 2, f"Band{n}Gain", dtype="gain", flags=GROUPPAR, mark=GROUPING,
                fn="iirgain", lo=IIR_GAIN[0], hi=IIR_GAIN[1]),
            Obj(62010, o + 3, f"Band{n}Q", dtype="quali", flags=GROUPPAR, mark=GROUPING,
                fn="iirquali", lo=IIR_Q[0], hi=IIR_Q[1], default=1000),
        ]
    for i in range(4):
        objs.append(text_obj(61032, 10 + i, f"GroupName{i + 1}"))
    return objs


GROUP_TYPES = [(1102, "Group1CH"), (1103, "Group1CH")]

# ---------------------------------------------------------------------------
# Writing


def xml_escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def fmt_float(x):
    # shortest text that reads back to the same double
    return repr(float(x))


def value_element(obj, stored):
    """One value element for a stored value: scaled kinds are written as decimals."""
    d = obj.dtype
    if d == "int":
        return f"<int>{int(stored)}</int>"
    if d in ("gain", "temp"):
        return f"<float>{stored / 10:.1f}</float>"
    if d == "quali":
        return f"<float>{stored / 1000:.3f}</float>"
    if d == "voltage":
        return f"<float>{stored / 100:.2f}</float>"
    if d == "float":
        return f"<float>{fmt_float(stored)}</float>"
    # bytes are written in the hexadecimal form so that digits and blanks read back
    return f"<char>0x{int(stored) & 0xFF:02x}</char>"


def initial_element(obj):
    if obj.initial is None:
        return None
    vals = obj.initial
    if obj.dtype in ("char", "string"):
        return "<initial><string2>" + ",".join(str(v & 0xFF) for v in vals) + "</string2></initial>"
    parts, i = [], 0
    while i < len(vals):
        j = i
        while j < len(vals) and vals[j] == vals[i]:
            j += 1
        run = j - i
        if run >= 3:
            parts.append(f'<multiple count="{run}">{value_element(obj, vals[i])}</multiple>')
        else:
            parts += [value_element(obj, vals[i])] * run
        i = j
    return "<initial>" + "".join(parts) + "</initial>"


def object_xml(obj):
    """One object on one line; channel, direction and increments only where not 0 (the
    reader's defaults), so the installed file stays small enough to read."""
    body = []
    for bit, name in FLAG_NAMES:
        if obj.flags & bit:
            body.append(f"<{name}/>")
    if obj.mark:
        body.append(f'<mark m="{obj.mark}"/>')
    if obj.inp:
        body.append("<in/>")
    if obj.ch:
        body.append(f'<ch c="{obj.ch}"/>')
    if obj.inc_id or obj.inc_sid:
        body.append(f'<spk inc_id="{obj.inc_id}" inc_sid="{obj.inc_sid}"/>')
    if obj.fn:
        body.append(f"<fn>{obj.fn}</fn>")
    body.append(f"<count>{obj.count}</count>")
    if obj.maxcount is not None:
        body.append(f"<maxcount>{obj.maxcount}</maxcount>")
    if obj.dtype != "string":
        lo, hi = default_limits(obj)
        body.append(f"<min>{value_element(obj, lo)}</min>")
        body.append(f"<max>{value_element(obj, hi)}</max>")
    body.append(f"<def>{value_element(obj, obj.default)}</def>")
    init = initial_element(obj)
    if init:
        body.append(init)
    return (f'\t\t\t<object name="{xml_escape(obj.name)}" id="{obj.cls}" sid="{obj.sid}" '
            f'dtype="{obj.dtype}">' + "".join(body) + "</object>")


def default_limits(obj):
    """Limits as the object's type gives them when the family leaves them open."""
    if obj.dtype == "float":
        return (0.0 if obj.lo is None else obj.lo, 1.0 if obj.hi is None else obj.hi)
    if obj.dtype in ("char", "string"):
        return (0 if obj.lo is None else obj.lo, 127 if obj.hi is None else obj.hi)
    return (0 if obj.lo is None else obj.lo, 2147483647 if obj.hi is None else obj.hi)


def objectlist_xml(type_id, name, objs, comment):
    head = [
        "\t<objectlist>",
        "\t\t<desc>Automatically generated</desc>",
        "\t\t<head>",
        "\t\t\t<deviceinfo>",
        f"\t\t\t\t<type>{type_id & 0xFFFFFFFF}</type>",
        f"\t\t\t\t<name>{xml_escape(name)}</name>",
        "\t\t\t\t<swrev>2.14</swrev>",
        "\t\t\t\t<hwrev>2</hwrev>",
        "\t\t\t\t<guityp>DEVGUI</guityp>" if type_id < 1000 else "\t\t\t\t<guityp>GROUPGUI</guityp>",
        "\t\t\t\t<uid>0</uid>",
        "\t\t\t\t<usermode>user</usermode>",
        "\t\t\t</deviceinfo>",
        "\t\t\t<version>1</version>",
        "\t\t\t<author>mkdata</author>",
        f"\t\t\t<comment>{xml_escape(comment)}</comment>",
        f"\t\t\t<name>{xml_escape(name)}</name>",
        "\t\t</head>",
        "\t\t<body>",
    ]
    return "\n".join(head + [object_xml(o) for o in objs] + ["\t\t</body>", "\t</objectlist>"])


PROLOGUE = '<?xml version="1.0" encoding="UTF-8"?>\r\n<!DOCTYPE root>\r\n'


def multi_list_document(title, comment, lists):
    parts = [PROLOGUE + "<root>",
             "\t<head>",
             f"\t\t<title>{xml_escape(title)}</title>",
             "\t\t<version>1</version>",
             f"\t\t<comment>{xml_escape(comment)}</comment>",
             "\t\t<intern_version></intern_version>",
             "\t</head>"]
    for type_id, name, objs, list_comment in lists:
        parts.append(objectlist_xml(type_id, name, objs, list_comment))
    parts.append("</root>\n")
    return "\n".join(parts)


def single_list_document(name, objs, comment):
    return "\n".join([PROLOGUE + "<root>", objectlist_xml(0, name, objs, comment),
                      "</root>\n"])


# ---------------------------------------------------------------------------
# Checks of what was built and of what was written


class CheckError(Exception):
    pass


def check_objects(label, objs):
    seen = set()
    for o in objs:
        where = f"{label} ({o.cls},{o.sid}) {o.name}"
        if not (0 <= o.cls <= 65535 and 0 <= o.sid <= 65535) or o.key == (0, 0):
            raise CheckError(f"{where}: key out of range")
        if o.key in seen:
            raise CheckError(f"{where}: key used twice")
        seen.add(o.key)
        if o.dtype not in DTYPE_SCALE:
            raise CheckError(f"{where}: unknown dtype {o.dtype}")
        if o.fn is not None and o.fn not in FUNC_CODES:
            raise CheckError(f"{where}: unknown function code {o.fn}")
        if o.count < 0 or (o.maxcount is not None and o.maxcount < o.count):
            raise CheckError(f"{where}: count {o.count} above maxcount {o.maxcount}")
        if o.initial is not None and len(o.initial) != o.count:
            raise CheckError(f"{where}: {len(o.initial)} initial values for count {o.count}")
        if o.dtype != "string":
            lo, hi = default_limits(o)
            values = [o.default] + list(o.initial or [])
            if lo > hi or any(v < lo or v > hi for v in values):
                raise CheckError(f"{where}: values {values} outside {lo}..{hi}")
        if o.cls >= 60000 and o.flags & SYSPARAM:
            # uploads send every system parameter to the device
            raise CheckError(f"{where}: internal object flagged sysparam")
        if o.flags & SYSPARAM and o.mark & (DSPPROC | GROUPING):
            raise CheckError(f"{where}: a setting may not carry a DSP or group mark")
        if o.flags & PRESET and o.cls < 60000 and not o.mark & DSPPROC:
            raise CheckError(f"{where}: preset object without DSP mark")
        if o.mark & SPKLIB and not o.flags & STORABLE:
            raise CheckError(f"{where}: speaker object not storable")
        if o.cls == 9 and o.dtype != "string":
            raise CheckError(f"{where}: names are text objects")


def require(label, keys, objs):
    have = {o.key for o in objs}
    missing = [k for k in keys if k not in have]
    if missing:
        raise CheckError(f"{label}: missing {missing[:8]}{' ...' if len(missing) > 8 else ''}")


def check_family(type_id, objs):
    """What the handler of the type reads, writes, polls or receives must be in its list."""
    label = f"type {type_id}"
    common = [(1, 2), (1, 3), (1, 5), (1, 6), (1, 12), (1, 13), (1, 23), (1, 24), (6, 6),
              (9, 2), (9, 6), (9, 7), (9, 8), (9, 9), (9, 220), (9, 221), (10, 9), (10, 15),
              (15, 1), (15, 2), (1, 100), (1, 101), (1, 102), (1, 103), (5, 1), (5, 4), (5, 5),
              (5, 9), (5, 10), (5, 11), (5, 12), (5, 13), (6, 1), (6, 4), (8, 1), (8, 2),
              (8, 3), (16, 1), (16, 2), (18, 1), (21, 39), (24, 1), (24, 2), (7, 10),
              (48, 100), (48, 102), (48, 103), (1, 3)]
    keeps_speakers = type_id in (114, 120, 121)
    common += [(5, 14 + c) for c in range(8)] + [(6, s) for s in range(81, 89)]
    common += [(9, 9 + n) for n in range(1, PRESETS + 1)]
    if not keeps_speakers:
        common += [(9, b + n) for b in (PRESET_FAMILY_SID, PRESET_AMPTYPE_SID)
                   for n in range(1, PRESETS + 1)]
    require(label, common, objs)
    # The preset list reads (5, 15) as bytes; the speaker handlers write it as an int.
    table = next(o for o in objs if o.key == (5, SLOT_TABLE_SID))
    if (table.dtype == "char") == keeps_speakers:
        raise CheckError(f"{label}: (5, {SLOT_TABLE_SID}) is {table.name}")
    if type_id in (112, 114, 118, 126, 120, 121):
        inputs = 4 if type_id in (120, 121) else 2
        keys = [(6, 80), (6, 90), (7, 22), (7, 23), (8, 10), (100, 0), (48, 101), (48, 104)]
        keys += [(7, s) for s in range(70, 74)] + [(8, s) for s in range(12, 16)]
        keys += [(8, 20 + 10 * c + r) for c in range(4) for r in range(10)]
        keys += [(61008, s) for s in list(range(14, 27)) + [100, 101, 102]]
        keys += [(61003, 10 + i) for i in range(inputs // 2)]
        for c in range(inputs):
            keys += [(100 + c, s) for s in (10, 20, 30)]
            keys += [(100 + c, q * 10 + r) for q in (1, 2, 3) for r in range(1, 6)]
            keys += [(50 + c, 10 + s) for s in range(60)] + [(70 + c, 100), (9, 210 + c)]
            keys += [(20, 10 + 4 * c), (22, 10 + c), (24, 10 + c)]
        for c in range(4):
            keys += [(24, 14 + c), (26, 10 + 10 * c), (26, 11 + 10 * c), (22, 14 + c),
                     (34, 10 + c), (6, 10 + c), (40 + c, 100), (9, 200 + c), (25, 10 + 10 * c)]
            keys += [(28, b + 10 * c + r) for b in (10, 90) for r in (0, 2, 3, 4, 9)]
            keys += [(60 + c, s) for s in (10, 11, 14, 15)]
            keys += [(80 + c, 10 + s) for s in range(40)]
            keys += [(90 + c, s) for s in range(1, 18)]
            keys += [(61034, b + 10 * c + r) for b in (10, 90) for r in (0, 1, 2, 3, 9)]
            keys += [(60006, 100 + c), (60006, 200 + c)]
        if inputs == 4:
            keys += [(22, 12), (22, 13), (61004, 2), (61004, 3)]
            keys += [(29, b + 10 * c + r) for c in range(4) for b in (10, 90) for r in (0, 9)]
        keys += [(16, 10 + i) for i in range(10)]
        keys += [(9, 9 + n) for n in range(1, PRESETS + 1 + (SPEAKERS if type_id in (114, 120, 121) else 0))]
        require(label, keys, objs)
        counts = {(21, 39): 4, (48, 100): 8 if inputs == 4 else 6, (48, 104): 12, (7, 23): 6}
    elif type_id in (99, 106):
        keys = [(23, 10), (23, 11), (8, 100), (8, 101), (8, 102), (8, 110), (8, 111), (100, 0)]
        keys += [(8, 10 * k) for k in range(2, 10)] + [(8, 10 * k + 2) for k in range(2, 10)]
        keys += [(8, s) for s in range(12, 20)]
        keys += [(14, s) for s in (12, 13, 14, 16, 17, 18, 22, 23, 24, 26, 27, 28, 29)]
        keys += [(15, 20), (15, 21), (14, 100), (14, 101), (15, 12), (15, 13), (15, 30), (15, 35)]
        keys += [(22, s) for s in range(14, 70)] + [(24, s) for s in range(14, 38)]
        for c in range(8):
            keys += [(26, 10 + 10 * c), (26, 11 + 10 * c), (34, 10 + c), (6, 10 + c)]
            keys += [(29, b + 10 * c + r) for b in (10, 90) for r in (0, 2, 3, 4, 9)]
            keys += [(60 + c, s) for s in (10, 11, 14, 15)] + [(80 + c, 49), (90 + c, 17)]
            keys += [(60006, 100 + c), (60006, 200 + c)]
        keys += [(26, 10 * (8 * a + r + 1)) for a in (1, 2) for r in range(8)]
        keys += [(61050 + a, 1 + e) for a in range(3) for e in range(64)]
        keys += [(61050 + a, 200 + e) for a in range(3) for e in range(64)]
        keys += [(61004, s) for s in [0, 1] + list(range(100, 108)) + list(range(200, 208))
                 + list(range(300, 308))] + [(61005, 10), (61005, 11), (61003, 10)]
        keys += [(61034, s) for s in range(10, 170)
                 if s % 10 in (0, 1, 2, 3, 9)]
        require(label, keys, objs)
        counts = {(21, 39): 8, (48, 100): 10}
    elif type_id == 125:
        keys = [(23, 10), (23, 11), (15, 10), (15, 11), (15, 20), (15, 21), (8, 10), (100, 0)]
        keys += [(14, s) for s in (12, 13, 16, 17, 18, 22, 23, 26, 27, 28)]
        keys += [(26, 10 * i) for i in range(1, 65)] + [(26, 11 + 10 * c) for c in range(16)]
        keys += [(34, 10 + c) for c in range(16)] + [(22, 14 + c) for c in range(16)]
        keys += [(24, 14 + c) for c in range(16)] + [(6, 10 + c) for c in range(16)]
        keys += [(29, b + 10 * c + r) for c in range(8) for b in (10, 90) for r in (0, 2, 3, 9)]
        keys += [(61034, b + 10 * i) for i in range(16) for b in (10, 90)]
        keys += [(61004, s) for s in [0, 1] + list(range(100, 116))]
        keys += [(60006, 100 + c) for c in range(8)]
        require(label, keys, objs)
        counts = {(21, 39): 16, (48, 100): 18}
    else:
        raise CheckError(f"{label}: no family")
    by_key = {o.key: o for o in objs}
    for key, n in counts.items():
        if by_key[key].count != n:
            raise CheckError(f"{label} {key}: count {by_key[key].count}, expected {n}")
    for key, text in (((9, 7), dict((t, m) for t, m, _ in DEVICE_TYPES)[type_id]),):
        got = bytes(v for v in by_key[key].initial if v).decode()
        if got != text:
            raise CheckError(f"{label}: model text {got!r}")


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def read_value(obj, element):
    """The stored value that the object-list reader makes of one value element."""
    text = element.text
    scale = DTYPE_SCALE[obj.dtype]
    if element.tag == "int":
        v = int(text)
        return v * scale if scale else v
    if element.tag == "float":
        v = f32(float(text))
        if scale is None:
            return v if obj.dtype == "float" else int(v)
        return int(f32(v * scale))
    if element.tag == "char" and text[:2] in ("0x", "0X"):
        v = int(text[2:], 16) & 0xFF
        return v - 256 if v > 127 else v
    raise CheckError(f"{obj.key}: value element {element.tag} {text!r} not understood")


def check_values(path, el, src):
    """Limits and default read back to what the family gave (single-precision scaling)."""
    if src.dtype != "string":
        lo, hi = default_limits(src)
        pairs = [("min", lo), ("max", hi), ("def", src.default)]
    else:
        pairs = [("def", src.default)]
    for tag, want in pairs:
        got = read_value(src, el.find(tag)[0])
        want = f32(want) if src.dtype == "float" else int(want)
        if got != want:
            raise CheckError(f"{path} {src.key} {src.name}: {tag} reads back as {got}, not {want}")
    init = el.find("initial")
    if init is not None and src.dtype not in ("char", "string"):
        values = []
        for item in init:
            if item.tag == "multiple":
                values += [read_value(src, item[0])] * int(item.get("count"))
            else:
                values.append(read_value(src, item))
        want = [f32(v) if src.dtype == "float" else int(v) for v in src.initial]
        if values != want:
            raise CheckError(f"{path} {src.key} {src.name}: initial values do not read back")


def check_document(path, text, expected_lists):
    """Reads a written document back and compares it with what was meant to be written."""
    try:
        root = ET.fromstring(text.encode("utf-8"))
    except ET.ParseError as e:
        raise CheckError(f"{path}: not well-formed: {e}")
    if root.tag != "root":
        raise CheckError(f"{path}: first element {root.tag}")
    lists = root.findall("objectlist")
    if len(lists) != len(expected_lists):
        raise CheckError(f"{path}: {len(lists)} lists, expected {len(expected_lists)}")
    for el, (type_id, name, objs, _) in zip(lists, expected_lists):
        if int(el.findtext("head/deviceinfo/type")) != type_id & 0xFFFFFFFF:
            raise CheckError(f"{path}: list type {el.findtext('head/deviceinfo/type')}")
        keys = set()
        read = el.findall("body/object")
        if len(read) != len(objs):
            raise CheckError(f"{path} type {type_id}: {len(read)} objects, expected {len(objs)}")
        for o, src in zip(read, objs):
            key = (int(o.get("id")), int(o.get("sid")))
            if key in keys:
                raise CheckError(f"{path} type {type_id}: key {key} twice")
            keys.add(key)
            count = int(o.findtext("count"))
            if key != src.key or count != src.count or o.get("dtype") != src.dtype:
                raise CheckError(f"{path} type {type_id}: {key} does not read back")
            check_values(path, o, src)
            init = o.find("initial")
            if init is not None:
                n = 0
                for item in init:
                    if item.tag == "string2":
                        n += len([p for p in item.text.split(",") if p])
                    elif item.tag == "multiple":
                        n += int(item.get("count"))
                    else:
                        n += 1
                if n != count:
                    raise CheckError(f"{path} type {type_id}: {key} initial fills {n} of {count}")


# ---------------------------------------------------------------------------


def build():
    """Returns {file name: (text, lists)} for every file of the installation."""
    device_lists = []
    for type_id, model, builder in DEVICE_TYPES:
        objs = builder(type_id, model)
        check_objects(f"type {type_id}", objs)
        check_family(type_id, objs)
        device_lists.append((type_id, model, objs, f"{model}: {len(objs)} objects"))
    virt = virtual_objects()
    check_objects("virtual objects", virt)
    virt_keys = {o.key for o in virt}
    for type_id, _, objs, _ in device_lists:
        clash = [o.key for o in objs if o.key in virt_keys]
        if clash:
            # the virtual objects would replace the device's own when the lists are merged
            raise CheckError(f"type {type_id}: keys also in the virtual objects: {clash[:5]}")
    group_lists = []
    for type_id, name in GROUP_TYPES:
        objs = group_objects()
        check_objects(f"group type {type_id}", objs)
        group_lists.append((type_id, name, objs, f"{name} template"))
    virt_list = [(0, "virtual", virt, "objects every device list receives")]
    return {
        "Veltano_NoDante.xml": (multi_list_document(
            "Veltano object lists", "sample installation", device_lists), device_lists),
        "virtobj.xml": (single_list_document("virtual", virt, "objects every device list receives"),
                        virt_list),
        "groupobj.xml": (multi_list_document(
            "Veltano group objects", "sample installation", group_lists), group_lists),
    }


def write_atomically(path, text):
    folder = os.path.dirname(path) or "."
    fd, tmp = tempfile.mkstemp(prefix=".mkdata-", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data"))
    parser.add_argument("--check", action="store_true",
                        help="compare with the files in --out, write nothing")
    args = parser.parse_args(argv)
    try:
        files = build()
        stale = []
        for name, (text, lists) in files.items():
            path = os.path.join(args.out, name)
            check_document(path, text, lists)
            if args.check:
                try:
                    with open(path, encoding="utf-8", newline="") as f:
                        if f.read() != text:
                            stale.append(name)
                except OSError:
                    stale.append(name)
            else:
                write_atomically(path, text)
    except CheckError as e:
        print(f"mkdata: {e}", file=sys.stderr)
        return 1
    if stale:
        print("mkdata: out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
