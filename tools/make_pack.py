#!/usr/bin/env python3
"""Packs the example pictures into examples/vorla-24.zip, the way art reached people: one
archive per release with the pictures, the group's info file and a FILE_ID.DIZ.

    python3 tools/make_pack.py [EXAMPLES_FOLDER]      (default: examples/ beside tools/)

Run tools/make_examples.py first when the pictures change. The archive is the same
byte for byte on every run: fixed member times and order, DOS-style upper-case 8.3
names without the UTF-8 flag.
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_examples import sauce  # noqa: E402

PACK = "vorla-24.zip"
WHEN = (2024, 6, 11, 12, 0, 0)

def boxed(lines, width=38):
    """Lines in a frame of ASCII rules, as a FILE_ID.DIZ of the time (at most 45 columns)."""
    rule = "-" * (width + 2)
    return "\n".join([" ." + rule + "."] + [" | " + line.ljust(width) + " |" for line in lines] + [" `" + rule + "'"]) + "\n"


FILE_ID = boxed(["vorla crew art pack, summer 2024", "four pictures and the pack's info", "view them with vorlascope"])

INFO = """\
 vorla crew - art pack summer 2024

 VORLA.ANS          the vorlascope title logo, 24 rows
 MOONLAKE.ANS       a moonlit lake, 90 rows
 SUNSET.ANS         a neon sunset in ice colours, 25 rows
 DEEP\\DEEPSEA.ANS   a dive to the sea floor, 230 rows

 all pictures drawn by the vorla crew. want in? run vorlapp.
"""

# (name in the pack, picture in the examples folder); a folder in the name makes a folder.
PICTURES = [
    ("VORLA.ANS", "vorla.ans"),
    ("MOONLAKE.ANS", "moonlake.ans"),
    ("SUNSET.ANS", "sunset.ans"),
    ("DEEP/DEEPSEA.ANS", "deepsea.ans"),
]


def member(pack, name, data):
    info = zipfile.ZipInfo(name, WHEN)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # made on DOS: no Unix permissions in the entry
    pack.writestr(info, data, compresslevel=9)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "examples")
    path = os.path.join(folder, PACK)
    with zipfile.ZipFile(path, "w") as pack:
        member(pack, "FILE_ID.DIZ", FILE_ID.replace("\n", "\r\n").encode("cp437"))
        info = INFO.replace("\n", "\r\n").encode("cp437")
        member(pack, "VORLA.NFO", sauce(info, "pack info", "vorla crew", INFO.count("\n")))
        for name, source in PICTURES:
            with open(os.path.join(folder, source), "rb") as f:
                member(pack, name, f.read())
    print("%s %d bytes" % (PACK, os.path.getsize(path)))


if __name__ == "__main__":
    main()
