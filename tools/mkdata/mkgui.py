#!/usr/bin/env python3
"""Writes the GUI descriptions of the sample installation.

One plain source per screen goes to tools/mkdata/gui/ (kept outside the
installation); the installed form is each source enciphered into data/#GUI/
as <screen>.xml$ by identtool under the run-time key of the sample's
manufacturer. The program names every screen after its file, so the file
names are the screen names that the device-type table refers to.

    python3 tools/mkdata/mkgui.py [--identtool build/bin/identtool]

Per device type: the user device screen (<name>), the manufacturer device
screen (<name>_Man), the debug device screen (<name>_Debug), the monitor
screen (<name>_Mon); and the group screen NEWGUI.
"""

import argparse
import os
import subprocess
import sys

DEVICE_TYPES = [
    (99, "Drevo-8D"), (106, "Drevo-4D"), (112, "Vorn24"), (114, "Vorn24-SP"), (118, "Vorn24-HP"),
    (120, "Vorn44-SP"), (121, "Vorn44-HP"), (125, "Trux8.0"), (126, "Vorn24-LT"),
]
GROUP_TYPE = 1102
MANUFACTURER = "Veltano Sample"


def control(kind, cid, sid, name, x, y, w, h, inner=""):
    return ('<control type="%s" id="%d" sid="%d" name="%s"><left a="%d" size="%d"/><top a="%d" size="%d"/>%s'
            "</control>" % (kind, cid, sid, name, x, w, y, h, inner))


def screen(type_id, kind, mode, body, desc):
    return ('<?xml version="1.0"?>\n<root><guilist><desc>%s</desc><head><deviceinfo><type>%d</type>'
            "<guityp>%s</guityp><usermode>%s</usermode></deviceinfo><author>mkgui</author></head><body>%s"
            "</body></guilist></root>\n" % (desc, type_id, kind, mode, body))


def device_body(wide):
    inner = (control("EDITTEXT", 9, 8, "device name", 10, 10, 200, 24, "<param><Fontsize>12</Fontsize></param>")
             + control("EDITTEXT", 9, 7, "model", 10, 44, 200, 24, "<param><Fontsize>12</Fontsize></param>"))
    return control("GROUP", 0, 0, "device", 5, 5, 420 if wide else 240, 90, inner)


def screens():
    out = {}
    for type_id, name in DEVICE_TYPES:
        out[name] = screen(type_id, "DEVGUI", "user", device_body(False), name + " device")
        out[name + "_Man"] = screen(type_id, "DEVGUI", "manufacturer", device_body(True), name + " manufacturer")
        out[name + "_Debug"] = screen(type_id, "DEVGUI", "debug", device_body(True), name + " debug")
        out[name + "_Mon"] = screen(type_id, "MONGUI", "user",
                                    control("EDITTEXT", 9, 8, "device name", 5, 5, 150, 24), name + " monitor")
    out["NEWGUI"] = screen(GROUP_TYPE, "GROUPGUI", "user", control("GROUP", 0, 0, "group", 5, 5, 240, 90),
                           "new group")
    return out


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.join(here, "..", "..")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--identtool", default=os.path.join(root, "build", "bin", "identtool"))
    args = parser.parse_args(argv)
    src = os.path.join(here, "gui")
    dst = os.path.join(root, "data", "#GUI")
    os.makedirs(src, exist_ok=True)
    for name, text in sorted(screens().items()):
        plain = os.path.join(src, name + ".xml")
        with open(plain + ".tmp", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(plain + ".tmp", plain)
        subprocess.run([args.identtool, "encipher", plain, os.path.join(dst, name + ".xml$"), MANUFACTURER,
                        "--settings", os.path.join(root, "data", "veltano.ini")], check=True,
                       stdout=subprocess.DEVNULL)
    print("mkgui: wrote %d screens" % len(screens()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
