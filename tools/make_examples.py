#!/usr/bin/env python3
"""Draws the example pictures in examples/: ANSI art in CP437 with a SAUCE record.

    python3 tools/make_examples.py [OUTPUT_FOLDER]      (default: examples/ beside tools/)

The pictures are painted on a cell canvas (character, foreground, background) and on a
half-block pixel canvas (two pixels a cell, upper and lower half), then written as ANSI
the way the viewer reads it: every row starts with a full colour sequence, a row ends with
CR LF unless its 80th column is used (the wrap already moves to the next row), and no run
between blanks and colour sequences grows near the 255 characters a token may hold.
"""
import math
import os
import random
import sys

W = 80
ESC = "\x1b"
UPPER, LOWER, FULL = 0xDF, 0xDC, 0xDB
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour -> ANSI colour number


class Canvas:
    def __init__(self, rows, ice=False):
        self.rows = rows
        self.ice = ice
        self.cells = [[(32, 7, 0) for _ in range(W)] for _ in range(rows)]

    def put(self, x, y, ch, fg, bg=None):
        if 0 <= x < W and 0 <= y < self.rows:
            if bg is None:
                bg = self.cells[y][x][2]
            # Text is given with each character's code point standing for its CP437 byte.
            self.cells[y][x] = (ch if isinstance(ch, int) else ord(ch), fg, bg)

    def text(self, x, y, s, fg, bg=None):
        for i, c in enumerate(s):
            self.put(x + i, y, c, fg, bg)

    def ansi(self):
        out = []
        for row in self.cells:
            last = W
            while last > 0 and row[last - 1][0] == 32 and row[last - 1][2] == 0:
                last -= 1
            line, state, run = [], None, 0
            for x in range(max(last, 1)):
                ch, fg, bg = row[x] if last else (32, 7, 0)
                if not self.ice and bg > 7:
                    raise ValueError("bright background without iCE colour")
                if (fg, bg) != state or run >= 200:
                    codes = ["0"]
                    if fg > 7:
                        codes.append("1")
                    if bg > 7:
                        codes.append("5")
                    codes.append(str(30 + ANSI_OF_PC[fg & 7]))
                    codes.append(str(40 + ANSI_OF_PC[bg & 7]))
                    line.append(ESC + "[" + ";".join(codes) + "m")
                    state, run = (fg, bg), 0
                line.append(chr(ch))
                run = 0 if ch == 32 else run + 1
            out.append("".join(line) + ("" if last == W else "\r\n"))
        return "".join(out).encode("latin1")


class Pixels:
    """A half-block canvas: W x 2*rows pixels of PC colours, None = leave the cell."""

    def __init__(self, rows):
        self.h = rows * 2
        self.p = [[None] * W for _ in range(self.h)]

    def set(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < W and 0 <= y < self.h:
            self.p[y][x] = c

    def get(self, x, y):
        return self.p[y][x]

    def blit(self, canvas, ice=False):
        for row in range(self.h // 2):
            for x in range(W):
                t, b = self.p[2 * row][x], self.p[2 * row + 1][x]
                if t is None and b is None:
                    continue
                if t is None:
                    t = canvas.cells[row][x][2]
                if b is None:
                    b = canvas.cells[row][x][2]
                if t == b:
                    if t < 8 or ice:
                        canvas.put(x, row, 32, 7, t)
                    else:
                        canvas.put(x, row, FULL, t, 0)
                elif b < 8 or ice:
                    canvas.put(x, row, UPPER, t, b)
                elif t < 8:
                    canvas.put(x, row, LOWER, b, t)
                else:
                    canvas.put(x, row, UPPER, t, b - 8)


BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dither(x, y, amount, a, b):
    """Colour b where the 0..1 amount passes the ordered-dither threshold, else a."""
    return b if amount * 16 > BAYER[int(y) % 4][int(x) % 4] + 0.5 else a


def sauce(data, title, author, rows, ice=False, date="20240611"):
    def field(s, n):
        return s.encode("cp437")[:n].ljust(n, b" ")

    record = b"SAUCE00" + field(title, 35) + field(author, 20) + field("vorla", 20) + date.encode()
    record += len(data).to_bytes(4, "little") + bytes([1, 1])
    record += (80).to_bytes(2, "little") + rows.to_bytes(2, "little") + bytes(4)
    record += bytes([0, 1 if ice else 0]) + b"IBM VGA".ljust(22, b"\0")
    assert len(record) == 128
    return data + b"\x1a" + record


# --- the title logo, 25 rows -------------------------------------------------------

FONT = {
    "V": ["##  ##", "##  ##", "##  ##", "##  ##", " #### ", " #### ", "  ##  "],
    "O": [" #### ", "##  ##", "##  ##", "##  ##", "##  ##", "##  ##", " #### "],
    "R": ["##### ", "##  ##", "##  ##", "##### ", "## ## ", "##  ##", "##  ##"],
    "L": ["##    ", "##    ", "##    ", "##    ", "##    ", "##    ", "######"],
    "A": [" #### ", "##  ##", "##  ##", "######", "##  ##", "##  ##", "##  ##"],
    "S": [" #####", "##    ", "##    ", " #### ", "    ##", "    ##", "##### "],
    "C": [" #####", "##    ", "##    ", "##    ", "##    ", "##    ", " #####"],
    "P": ["##### ", "##  ##", "##  ##", "##### ", "##    ", "##    ", "##    "],
    "E": ["######", "##    ", "##    ", "##### ", "##    ", "##    ", "######"],
}


def logo():
    c = Canvas(24)
    rnd = random.Random(7)
    # A field of faint stars behind everything.
    for _ in range(70):
        c.put(rnd.randrange(W), rnd.randrange(24), rnd.choice([0xFA, 0xF9, ord("."), ord("+")]),
              rnd.choice([8, 8, 7, 1, 9]))
    # Frame.
    for x in range(2, 78):
        c.put(x, 1, 0xCD, 9, 0)
        c.put(x, 18, 0xCD, 9, 0)
    for y in range(2, 18):
        c.put(1, y, 0xBA, 9, 0)
        c.put(78, y, 0xBA, 9, 0)
        for x in range(2, 78):
            c.put(x, y, 32, 7, 0)
    c.put(1, 1, 0xC9, 9, 0); c.put(78, 1, 0xBB, 9, 0)
    c.put(1, 18, 0xC8, 9, 0); c.put(78, 18, 0xBC, 9, 0)
    c.text(33, 1, "\xb5 vorla \xc6", 11)
    # The word, each letter 7 wide with a gap, a colour ramp from top to bottom and a
    # shaded drop shadow one cell right and down.
    ramp = [15, 15, 11, 11, 3, 3, 1]
    word = "VORLASCOPE"
    left, top = 6, 4
    for i, letter in enumerate(word):
        glyph = FONT[letter]
        x0 = left + i * 7
        for gy, line in enumerate(glyph):
            for gx, mark in enumerate(line):
                if mark != "#":
                    continue
                x, y = x0 + gx, top + gy
                sx, sy = x + 1, y + 1
                if c.cells[sy][sx][0] == 32:
                    c.put(sx, sy, LIGHT, 8, 0)
    for i, letter in enumerate(word):
        glyph = FONT[letter]
        x0 = left + i * 7
        for gy, line in enumerate(glyph):
            for gx, mark in enumerate(line):
                if mark == "#":
                    c.put(x0 + gx, top + gy, FULL, ramp[gy], 0)
    # Underline glow and the tagline.
    for x in range(5, 75):
        d = abs(x - 40) / 35
        c.put(x, 12, LOWER if d < 0.55 else 0xC4, 9 if d < 0.55 else 1, 0)
    c.text(19, 14, "a n s i   a r t   v i e w e r", 15)
    c.text(13, 16, "smooth scrolling \xfa momentum \xfa bounce \xfa ice colours", 3)
    c.text(24, 20, "press [esc] or [enter] to leave", 8)
    c.text(29, 22, "\xaf vorla crew 2024 \xae", 5)
    return c


# --- the moonlit lake, 90 rows ---------------------------------------------------------

def moonlake():
    rows = 90
    c = Canvas(rows)
    px = Pixels(rows)
    rnd = random.Random(42)
    horizon = 104          # pixel row where the water begins
    shore = 150            # pixel row where the near shore begins
    moon_x, moon_y, moon_r = 58, 26, 9

    def far_ridge(x):
        return 72 + 10 * math.sin(x / 9.0) + 6 * math.sin(x / 4.3 + 1.2) + 4 * math.sin(x / 2.1)

    def near_ridge(x):
        return 90 + 7 * math.sin(x / 13.0 + 2) + 3 * math.sin(x / 5.0)

    for y in range(horizon):
        for x in range(W):
            t = y / horizon
            col = dither(x, y, min(1.0, t * 1.6), 0, 1)
            d = math.hypot(x - moon_x, (y - moon_y) * 1.0)
            if d < moon_r + 7:
                col = dither(x, y, 1 - (d - moon_r) / 7, col, 9 if d < moon_r + 3 else 1)
            if d <= moon_r:
                crater = math.hypot(x - moon_x + 3, y - moon_y + 2) < 2.5 or math.hypot(x - moon_x - 4, y - moon_y - 4) < 2
                col = 7 if crater else 15
            if y >= far_ridge(x):
                col = 8 if y < far_ridge(x) + 3 and far_ridge(x) < 70 else 0
                if y > far_ridge(x) + 3:
                    col = dither(x, y, 0.35, 0, 8)
            if y >= near_ridge(x):
                col = dither(x, y, 0.25, 0, 1)
            px.set(x, y, col)
    # The lake mirrors the sky, broken by ripples; the moon's path glitters on it.
    for y in range(horizon, shore):
        depth = (y - horizon) / (shore - horizon)
        for x in range(W):
            col = dither(x, y, 0.3 + depth * 0.5, 0, 1)
            if (x * 3 + y * 7) % 23 == 0:
                col = 3
            spread = 3 + depth * 9
            wobble = math.sin(y * 1.7) * 2.5
            if abs(x - moon_x - wobble) < spread and y % 2 == 0 and rnd.random() < 0.75 - depth * 0.3:
                col = 15 if abs(x - moon_x - wobble) < spread / 3 else 7
            px.set(x, y, col)
    # Near shore: dark grass, pines, and a cabin with a lit window.
    for y in range(shore, rows * 2 - 8):
        for x in range(W):
            edge = shore + 2 * math.sin(x / 6.0)
            if y >= edge:
                px.set(x, y, dither(x, y, 0.3, 0, 2))

    def pine(cx, base, height):
        for dy in range(height):
            y = base - dy
            half = (height - dy) * 0.42 * (1 + 0.35 * ((dy % 5) / 5))
            for x in range(int(cx - half), int(cx + half) + 1):
                px.set(x, y, dither(x, y, 0.55 if x < cx else 0.3, 0, 2))
        px.set(cx, base + 1, 6)
        px.set(cx, base + 2, 6)

    for cx, base, h in [(4, 166, 30), (11, 170, 38), (19, 163, 24), (70, 168, 34), (77, 164, 26), (64, 171, 20)]:
        pine(cx, base, h)
    # Cabin.
    for y in range(156, 170):
        for x in range(34, 49):
            px.set(x, y, 6 if (y % 3) else 0)
    for y in range(148, 156):
        half = (y - 147) * 1.1
        for x in range(int(41 - half), int(41 + half) + 1):
            px.set(x, y, 4)
    for y in range(159, 164):
        for x in range(37, 41):
            px.set(x, y, 14)
    for y in range(161, 170):
        for x in range(44, 47):
            px.set(x, y, 0)
    # The window's light on the grass.
    for y in range(170, 176):
        for x in range(35, 43):
            if rnd.random() < 0.5:
                px.set(x, y, 6)
    px.blit(c)
    # Stars as characters where the sky is plain.
    for _ in range(160):
        x, y = rnd.randrange(W), rnd.randrange(0, 34)
        ch, fg, bg = c.cells[y][x]
        if ch == 32 and bg in (0, 1) and math.hypot(x - moon_x, 2 * y - moon_y) > moon_r + 8:
            c.put(x, y, rnd.choice([0xFA, 0xFA, 0xF9, ord("+"), ord("*"), 0x0F]), rnd.choice([15, 7, 7, 11, 8]), bg)
    # A thin smoke curl from the chimney.
    for i, (x, y) in enumerate([(45, 73), (46, 72), (45, 71), (44, 70), (45, 69), (46, 68)]):
        c.put(x, y, [0xF9, ord("~"), ord("s"), ord("~"), 0xF9, ord(".")][i], 8)
    c.text(2, 1, "moonlake", 8)
    c.text(27, rows - 2, "moonlake \xfa for the vorlascope examples", 3, 0)
    c.text(33, rows - 1, "vorla crew 2024", 8, 0)
    return c


# --- the deep sea, 230 rows (taller than the 204 rows video memory keeps) ---------------

def deepsea():
    rows = 230
    c = Canvas(rows)
    px = Pixels(rows)
    rnd = random.Random(1996)
    surface = 26
    floor_row = 188   # text row where the sand begins

    def water(x, y):
        depth = (y - surface) / (floor_row * 2 - surface)
        if depth < 0.18:
            return dither(x, y, depth / 0.18, 3, 1)
        if depth < 0.55:
            return dither(x, y, (depth - 0.18) / 0.37 * 0.7, 1, 0)
        return dither(x, y, 0.7 + (depth - 0.55) * 0.7, 1, 0)

    for y in range(rows * 2):
        for x in range(W):
            if y < surface - 6:
                col = dither(x, y, y / (surface - 6), 11, 3) if y > 6 else 11
                if math.hypot(x - 15, (y - 9) * 1.0) < 5:
                    col = 14
                for cx, cy in [(44, 8), (50, 7), (55, 9), (62, 6), (67, 7)]:
                    if math.hypot(x - cx, (y - cy) * 1.6) < 4.2:
                        col = 15
            elif y < surface:
                wave = surface - 3 + 2 * math.sin(x / 3.0)
                col = 15 if abs(y - wave) < 1 else 3 if y > wave else 11
            elif y < floor_row * 2 + 2 * math.sin(x / 7.0):
                col = water(x, y)
                # Light shafts slanting down from the surface.
                if y < 140:
                    for shaft in (10, 30, 52, 71):
                        if abs((x - shaft) - (y - surface) * 0.35) < 1.6 and rnd.random() < 0.8 - y / 180:
                            col = 3 if col == 1 else 11 if col == 3 else col
            elif y < 206 * 2 + 2 * math.sin(x / 5.0):
                col = dither(x, y, 0.45, 6, 0)
                if (x * 7 + y * 13) % 29 == 0:
                    col = 14
            else:
                col = dither(x, y, 0.15, 0, 8)
            px.set(x, y, col)
    # A sunken chest on the sand.
    for y in range(366, 378):
        for x in range(44, 58):
            px.set(x, y, 6 if y != 371 else 14)
    for y in range(362, 366):
        for x in range(45, 57):
            px.set(x, y, 6)
    for y in range(359, 363):
        for x in range(47, 55):
            if rnd.random() < 0.7:
                px.set(x, y, 14)
    # Seaweed swaying up from the floor.
    for base_x in (6, 13, 27, 35, 63, 70, 76):
        height = rnd.randrange(24, 44)
        for dy in range(height):
            x = base_x + 2 * math.sin(dy / 5.0 + base_x)
            px.set(x, floor_row * 2 - dy, 2 if dy % 4 else 10)
    px.blit(c)

    def sprite(x, y, text, fg):
        for i, ch in enumerate(text):
            cx = x + i
            if 0 <= cx < W and ch != " ":
                c.put(cx, y, ch, fg)

    # Fish at every depth; deeper fish are fewer and dimmer.
    fish = [("><(((\xf8>", 14), ("<\xf8)))><", 12), ("><>", 15), ("<><", 11), ("><((\xf8>", 13)]
    for _ in range(34):
        y = rnd.randrange(surface // 2 + 2, floor_row - 6)
        text, fg = rnd.choice(fish)
        if y > 120:
            fg = rnd.choice([3, 5, 8])
        sprite(rnd.randrange(0, W - 8), y, text, fg)
    # A school of small fish.
    for i in range(14):
        sprite(20 + (i % 5) * 4 + (i // 5) * 2, 40 + (i // 5) * 2, "\x10", 11)
    # Bubbles rising from the chest and from a diver's helmet.
    for i in range(40):
        y = floor_row - 8 - i * 3 - rnd.randrange(3)
        if y < surface // 2 + 1:
            break
        x = 50 + int(2 * math.sin(i / 2.0)) + rnd.randrange(-1, 2)
        sprite(x, y, rnd.choice(["o", "\xf8", "\xf9", "O"]), rnd.choice([15, 11, 7]))
    # Jellyfish drifting in the twilight zone.
    for jx, jy, fg in [(12, 96, 13), (60, 118, 5), (30, 140, 13)]:
        sprite(jx, jy, "\xdc\xdb\xdb\xdb\xdc", fg)
        sprite(jx - 1, jy + 1, "\xdb\xdb\xdf\xdb\xdf\xdb\xdb", fg)
        for k in range(4):
            sprite(jx, jy + 2 + k, ("( ) (" if k % 2 else ") ( )"), 5)
    # An angler fish with its lamp, near the bottom of the dark.
    sprite(18, 170, "\xf9", 14)
    sprite(18, 171, "\\", 8)
    sprite(14, 172, "\xdc\xdb\xdb\xdb\xdb\xdc", 8)
    sprite(13, 173, "\xdb\xfe\xdb\xdb\xdb\xdb\xdb\x10", 8)
    sprite(14, 174, "\xdf\xdb\xdb\xdb\xdb\xdf", 8)
    sprite(14, 173, "\xfe", 12)
    # Depth marks down the right edge.
    for depth in range(1, 8):
        y = surface // 2 + depth * 24
        if y < floor_row:
            c.text(72, y, "\xc4 %3d m" % (depth * 25), 8 if depth > 3 else 7)
    c.text(2, floor_row + 6, "the floor: 180 m", 14, 6)
    c.text(26, 2, " d e e p   s e a ", 1)
    c.text(22, floor_row + 10, " deep sea \xfa vorla crew 2024 ", 15, 0)
    # Below row 204 the picture has no storage in video memory: a secret nobody sees.
    c.text(30, 215, "below the 32 KB: never drawn", 8, 0)
    return c


# --- iCE colours: a neon sunset, 25 rows -------------------------------------------------

def icesunset():
    rows = 25
    c = Canvas(rows, ice=True)
    px = Pixels(rows - 1)  # the last row stays short of column 80: no wrap to a 26th row
    sky = [9, 9, 13, 13, 5, 13, 12, 12, 4, 12, 14, 14]
    horizon = 32
    sun_x, sun_y, sun_r = 40, 22, 13
    for y in range(rows * 2):
        for x in range(W):
            if y < horizon:
                band = y * (len(sky) - 1) / horizon
                i = int(band)
                col = dither(x, y, band - i, sky[i], sky[min(i + 1, len(sky) - 1)])
                d = math.hypot(x - sun_x, y - sun_y)
                # A striped retro sun: the gaps widen towards the horizon.
                gap = y > 18 and (y - 18) % 4 >= 4 - (y - 18) // 4
                if d < sun_r and not gap:
                    col = 14 if y < 17 else 12 if y < 26 else 4
                px.set(x, y, col)
            else:
                depth = (y - horizon) / (rows * 2 - horizon)
                col = dither(x, y, depth, 9, 1)
                if abs(x - sun_x) < 14 * (1 - depth) and y % 2 == 0:
                    col = 14 if depth < 0.3 else 12
                if (x * 5 + y * 11) % 31 == 0:
                    col = 11
                px.set(x, y, col)
    # Palm silhouettes.
    for base_x, lean in ((13, -0.2), (66, 0.22)):
        top = None
        for dy in range(24):
            y = px.h - 1 - dy
            x = base_x + lean * dy + 0.015 * dy * dy * (1 if lean > 0 else -1)
            for w in range(3 if dy < 10 else 2):
                px.set(x + w, y, 0)
            top = (x + 1, y)
        tx, ty = top
        # Fronds: arcs that droop further the longer they get.
        for angle in (-170, -140, -110, -70, -40, -10, 200, 160):
            a = math.radians(angle)
            for r in range(1, 10):
                fx = tx + math.cos(a) * r
                fy = ty + math.sin(a) * r * 0.6 + (r * r) / 22
                px.set(fx, fy, 0)
                px.set(fx, fy + 1, 0)
    px.blit(c, ice=True)
    c.text(27, 1, " i C E   c o l o u r s ", 15, 5)
    c.text(23, 21, " bright backgrounds, no blinking ", 0, 11)
    c.text(31, 24, "vorla crew 2024", 8, 0)
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "examples")
    os.makedirs(out, exist_ok=True)
    pictures = [
        ("vorla.ans", logo(), "vorlascope title", False),
        ("moonlake.ans", moonlake(), "moonlake", False),
        ("deepsea.ans", deepsea(), "deep sea", False),
        ("sunset.ans", icesunset(), "neon sunset in ice colours", True),
    ]
    for name, canvas, title, ice in pictures:
        data = canvas.ansi()
        with open(os.path.join(out, name), "wb") as f:
            f.write(sauce(data, title, "vorla crew", canvas.rows, ice))
        print("%-13s %3d rows %6d bytes" % (name, canvas.rows, len(data)))


if __name__ == "__main__":
    main()
