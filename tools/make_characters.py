#!/usr/bin/env python3
"""Draws the character pictures of Rinkulo and writes them as PNG files into assets/pictures/.

Every picture is built from a few filled shapes (ellipses, polygons, capsules) plus small text
patches for faces, so a design is changed by editing numbers here and running the script again.
One style for all: each shape gets a dark outline and one darker shade on its lower right, the
background is transparent and the figure fills the frame.

Usage: tools/make_characters.py [--sheet docs/contact_sheet.png]
"""

import argparse
import os
import struct
import sys
import zlib

from picture_png import write_png as write_picture

INK = "#1c1424"
MAX_COLOURS = 16
N4 = ((1, 0), (-1, 0), (0, 1), (0, -1))


# ---------------------------------------------------------------- shapes (sets of pixels)
# Coordinates are continuous: pixel (x, y) covers the square [x, x+1) x [y, y+1) and a shape
# takes a pixel when the pixel's centre lies inside it. Shapes may run past the frame; the
# part outside is kept so that a body cut by the frame's edge gets no outline along that edge.

def ellipse(cx, cy, rx, ry):
    out = set()
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            dx = (x + 0.5 - cx) / rx
            dy = (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1.0:
                out.add((x, y))
    return out


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rect(x0, y0, x1, y1):
    """Pixels x0..x1, y0..y1 inclusive."""
    return {(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)}


def poly(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = set()
    n = len(points)
    for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
        for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
            px, py = x + 0.5, y + 0.5
            inside = False
            for i in range(n):
                x0, y0 = points[i]
                x1, y1 = points[(i + 1) % n]
                if (y0 > py) != (y1 > py):
                    if px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
                        inside = not inside
            if inside:
                out.add((x, y))
    return out


def capsule(x0, y0, x1, y1, r):
    """A thick stroke: every pixel within r of the segment."""
    out = set()
    for y in range(int(min(y0, y1) - r) - 1, int(max(y0, y1) + r) + 2):
        for x in range(int(min(x0, x1) - r) - 1, int(max(x0, x1) + r) + 2):
            px, py = x + 0.5, y + 0.5
            vx, vy = x1 - x0, y1 - y0
            ll = vx * vx + vy * vy
            t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * vx + (py - y0) * vy) / ll))
            dx, dy = px - (x0 + t * vx), py - (y0 + t * vy)
            if dx * dx + dy * dy <= r * r:
                out.add((x, y))
    return out


def below(mask, y):
    return {p for p in mask if p[1] >= y}


def above(mask, y):
    return {p for p in mask if p[1] <= y}


def mirror(mask, axis2):
    """Mirror across the vertical line x = axis2 / 2 (axis2 = 31 mirrors a 32 wide frame)."""
    return {(axis2 - x, y) for x, y in mask}


def both(mask, axis2=31):
    return mask | mirror(mask, axis2)


def shade_of(hexcol):
    r, g, b = (int(hexcol[i:i + 2], 16) for i in (1, 3, 5))
    # A darker, slightly cooler tone reads as shadow rather than as dirt.
    r, g, b = int(r * 0.70), int(g * 0.68), int(min(255, b * 0.78 + 18))
    return "#%02x%02x%02x" % (r, g, b)


# ---------------------------------------------------------------- a picture being drawn

class Pic:
    def __init__(self, name, w, h, **palette):
        self.name, self.w, self.h = name, w, h
        self.colours = {"ink": INK, "white": "#ffffff"}
        for key, value in palette.items():
            self.colours[key] = value
        self.px = {}

    def colour(self, key):
        if key.endswith("~"):
            base = key[:-1]
            return self.colours.get(key) or shade_of(self.colours[base])
        return self.colours[key]

    def fill(self, mask, col, outline=True, shade=(2, 2)):
        """Paints a shape: its boundary in ink, a band along its lower right in the shade."""
        mask = set(mask)
        edge = {p for p in mask if any((p[0] + dx, p[1] + dy) not in mask for dx, dy in N4)}
        inner = mask - edge if outline else mask
        for x, y in mask:
            if not (0 <= x < self.w and 0 <= y < self.h):
                continue
            if (x, y) in edge and outline:
                c = "ink"
            elif shade and (x + shade[0], y + shade[1]) not in inner:
                c = col + "~"
            else:
                c = col
            self.px[(x, y)] = c

    def flat(self, mask, col):
        self.fill(mask, col, outline=False, shade=None)

    def put(self, col, points):
        for p in points:
            if 0 <= p[0] < self.w and 0 <= p[1] < self.h:
                self.px[p] = col

    def line(self, col, x0, y0, x1, y1):
        """A one pixel line between pixel centres."""
        n = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(n + 1):
            t = i / n if n else 0
            self.put(col, [(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t))])

    def art(self, x0, y0, rows, keys):
        """A text patch: each character is looked up in keys; '.' leaves the pixel alone."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != ".":
                    self.put(keys[ch], [(x0 + dx, y0 + dy)])

    def outline_all(self):
        """Closes the silhouette: transparent pixels touching the figure become ink."""
        add = []
        for (x, y), c in self.px.items():
            if c == "ink":
                continue
            for dx, dy in N4:
                q = (x + dx, y + dy)
                if q not in self.px and 0 <= q[0] < self.w and 0 <= q[1] < self.h:
                    add.append(q)
        self.put("ink", add)

    def dot_eye(self, x, y):
        self.put("ink", rect(x, y, x + 1, y + 2))
        self.put("white", [(x, y)])

    def colours_used(self):
        return sorted(set(self.px.values()))

    def rows(self):
        return [[self.px.get((x, y)) for x in range(self.w)] for y in range(self.h)]


# ---------------------------------------------------------------- the cast

def mullo_head(p, cx, happy=False):
    """Mullo: a round orange furball with a flame-shaped tuft, cream muzzle and a big grin."""
    ears = circle(cx - 10, 7, 4.5) | circle(cx + 10, 7, 4.5)
    p.fill(ears, "fur")
    p.flat(circle(cx - 10, 7.5, 2), "ear")
    p.flat(circle(cx + 10, 7.5, 2), "ear")
    head = ellipse(cx, 18, 14.5, 13.5)
    tuft = poly([(cx - 4, 7), (cx - 3, 3), (cx, 0.5), (cx + 4, 0.5), (cx + 2, 3), (cx + 4, 7)])
    p.fill(head | tuft, "fur")
    p.fill(ellipse(cx, 23, 9, 6.5), "muzzle", shade=(1, 1))
    if happy:
        for ex in (cx - 8, cx + 4):
            p.art(ex, 13, [".##.", "#..#"], {"#": "ink"})
    else:
        for ex, look in ((cx - 8, 1), (cx + 4, 0)):
            p.fill(ellipse(ex + 2, 14.5, 3, 3.5), "white", shade=None)
            p.put("ink", rect(ex + 1 + look, 14, ex + 2 + look, 16))
            p.put("white", [(ex + 1 + look, 14)])
    p.flat(ellipse(cx - 10, 20, 2, 1.2) | ellipse(cx + 10, 20, 2, 1.2), "cheek")
    p.fill(ellipse(cx, 19.5, 2.5, 1.7), "nose", shade=None)
    p.put("white", [(int(cx) - 1, 19)])


def mullo():
    p = Pic("char_mullo", 32, 32, fur="#f7921e", muzzle="#ffe4b5", ear="#ff9eb5",
            nose="#5a2d16", mouth="#b4233a", tongue="#ff7d93", cheek="#ff9a8a")
    mullo_head(p, 16)
    mouth = below(ellipse(16, 22, 6, 5.5), 22)
    p.fill(mouth, "mouth", shade=None)
    p.flat(below(ellipse(16, 26.5, 3, 1.8), 26), "tongue")
    return p


def mullo2():
    p = Pic("char_mullo2", 32, 32, fur="#f7921e", muzzle="#ffe4b5", ear="#ff9eb5",
            nose="#5a2d16", mouth="#b4233a", tongue="#ff7d93", cheek="#ff9a8a")
    mullo_head(p, 16, happy=True)
    mouth = below(ellipse(16, 21.5, 6, 7), 22)
    p.fill(mouth, "mouth", shade=None)
    p.flat(below(ellipse(16, 27.5, 3.5, 2), 26), "tongue")
    # Both paws balled up under the chin: laughing so hard he has to hold on.
    for x in (4.5, 27.5):
        p.fill(circle(x, 27, 4.2), "fur", shade=(1, 1))
        p.line("ink", int(x) - 2, 26, int(x) - 2, 28)
        p.line("ink", int(x) + 1, 26, int(x) + 1, 28)
    return p


def death():
    p = Pic("char_death", 32, 32, robe="#2e2a52", face="#e9e4d4", glow="#7df9ff",
            blade="#c9d3e0", pole="#8a5a30")
    p.fill(capsule(27.5, 31, 27.5, 3, 1.3), "pole", shade=None)
    hood = poly([(16, 3), (24, 6), (27, 14), (30, 32), (2, 32), (5, 14), (8, 6)])
    p.fill(hood, "robe")
    blade = poly([(29, 1), (21, 0), (12, 1.5), (3, 7), (12, 4.5), (21, 4), (29, 5.5)])
    p.fill(blade, "blade", shade=(0, 1))
    p.fill(ellipse(16, 17, 8, 9), "ink", outline=False, shade=None)
    p.fill(ellipse(16, 18, 6.5, 7.5), "face", shade=(1, 1))
    p.put("ink", rect(11, 15, 14, 18) | rect(18, 15, 21, 18))
    p.put("glow", [(12, 16), (13, 16), (19, 16), (20, 16)])
    p.put("ink", [(16, 20), (15, 21), (17, 21)])
    p.put("ink", rect(12, 23, 20, 23))
    p.put("face~", [(13, 23), (15, 23), (17, 23), (19, 23)])
    p.fill(capsule(14, 32, 14, 29, 1.5) | capsule(18, 32, 18, 29, 1.5), "robe", shade=None)
    # Bony hand gripping the pole.
    p.fill(ellipse(26.5, 20, 3, 2.6), "face", shade=(1, 1))
    p.put("ink", [(25, 19), (25, 21), (27, 19), (27, 21)])
    return p


def dravok():
    p = Pic("char_dravok", 32, 32, scale="#b3202a", jaw="#f0a03c", horn="#efe6cf",
            eye="#ffe81a", spike="#4a1a4e")
    horns = capsule(9, 8, 4.5, 4, 2.3) | capsule(4.5, 4, 2.5, 0, 1.5)
    p.fill(both(horns), "horn", shade=(1, 1))
    frills = poly([(6, 14), (0.5, 17), (3, 19), (0.5, 23), (7, 23)])
    p.fill(both(frills), "spike", shade=(1, 1))
    crest = poly([(11, 6), (13, 1), (15, 5), (16, 0), (17, 5), (19, 1), (21, 6)])
    p.fill(crest, "spike", shade=(1, 0))
    head = ellipse(16, 13, 11, 9) | ellipse(16, 23, 11, 8)
    p.fill(head, "scale")
    p.fill(below(ellipse(16, 23, 11, 8), 26), "jaw", shade=(1, 1))
    for x in (12, 20):
        p.put("ink", [(x - 1, 20), (x, 20)])
    # Narrowed eyes under a heavy brow.
    for sgn in (-1, 1):
        eye = poly([(16 + sgn * 2.5, 15), (16 + sgn * 10, 11), (16 + sgn * 8.5, 16.5)])
        p.fill(eye, "eye", outline=False, shade=None)
        p.put("ink", [(16 + sgn * 6 - (sgn < 0), 12), (16 + sgn * 6 - (sgn < 0), 13),
                      (16 + sgn * 6 - (sgn < 0), 14)])
    p.line("ink", 6, 10, 13, 12)
    p.line("ink", 25, 10, 18, 12)
    p.put("ink", [(x, 26) for x in range(6, 26)])
    for x in (9, 13, 18, 22):
        p.put("white", [(x, 27), (x, 28)])
        p.put("white", [(x, 29)] if x in (9, 22) else [])
    return p


def orvek():
    p = Pic("char_orvek", 32, 32, steel="#6f8fb8", plate="#a9c1dd", lamp="#ffd43a",
            grille="#3b4a66", bolt="#e2554b")
    p.fill(capsule(16, 5, 16, 1, 0.6), "grille", shade=None)
    p.fill(circle(16, 2, 2), "bolt", shade=None)
    p.fill(rect(0, 12, 31, 17), "grille", shade=None)
    p.fill(circle(1.5, 14.5, 2.5) | circle(30.5, 14.5, 2.5), "bolt", shade=None)
    head = rect(3, 5, 28, 29)
    head -= {(3, 5), (28, 5), (3, 29), (28, 29)}
    p.fill(head, "steel")
    p.fill(rect(6, 9, 25, 18), "plate", shade=(1, 1))
    for ex in (11, 21):
        p.fill(circle(ex, 13.5, 3.5), "lamp", shade=None)
        p.fill(circle(ex, 13.5, 1.6), "ink", outline=False, shade=None)
        p.put("white", [(ex - 2, 12)])
    p.fill(rect(9, 21, 22, 26), "grille", shade=None)
    for x in range(11, 22, 2):
        p.put("plate", [(x, 22), (x, 23), (x, 24), (x, 25)])
    p.put("ink", [(5, 7), (26, 7), (5, 27), (26, 27)])
    return p


def alien():
    p = Pic("char_alien", 32, 32, skin="#b58cff", eye="#1b1b3a", glass="#d6f6ff",
            suit="#2fbf9b", tip="#ff5ad2")
    p.fill(below(ellipse(16, 34, 15, 8), 28), "suit")
    p.fill(ellipse(16, 15, 15, 14.5), "glass", shade=None)
    for sgn in (-1, 1):
        p.line("ink", 16 + sgn * 3, 6, 16 + sgn * 6, 3)
        p.fill(circle(16 + sgn * 6.5, 3, 1.8), "tip", shade=None)
    head = ellipse(16, 12, 10, 8) | poly([(7, 14), (16, 27), (25, 14)])
    p.fill(head, "skin")
    for sgn in (-1, 1):
        eye = poly([(16 + sgn * 2, 14), (16 + sgn * 9, 11), (16 + sgn * 8, 17), (16 + sgn * 3, 18)])
        p.fill(eye, "eye", outline=False, shade=None)
    p.put("white", [(11, 14), (21, 14)])
    p.line("ink", 14, 22, 17, 22)
    p.put("white", [(6, 6), (7, 5), (8, 4)])
    return p


def chef():
    p = Pic("char_chef", 28, 32, toque="#ffffff", skin="#ffc89a", stache="#4b2a14",
            scarf="#e2303a", coat="#dfe6ee")
    p.colours["toque~"] = "#c5cde0"
    p.fill(below(ellipse(14, 34, 14, 8), 27), "coat")
    p.fill(poly([(9, 25), (14, 31), (19, 25)]), "scarf", shade=(1, 1))
    p.fill(ellipse(6, 19, 2, 2.5) | ellipse(22, 19, 2, 2.5), "skin", shade=None)
    p.fill(ellipse(14, 19, 8.5, 8), "skin")
    puff = circle(7, 6, 5) | circle(14, 4.5, 5.5) | circle(21, 6, 5) | rect(7, 6, 21, 12)
    p.fill(puff, "toque", shade=(1, 1))
    p.fill(rect(6, 11, 22, 13), "toque", shade=(0, 1))
    p.dot_eye(10, 16)
    p.dot_eye(17, 16)
    p.fill(ellipse(14, 19.5, 1.8, 1.5), "skin", shade=(1, 1))
    stache = ellipse(10.5, 21.5, 4, 1.8) | ellipse(17.5, 21.5, 4, 1.8)
    p.fill(stache, "stache", shade=None)
    p.put("stache", [(5, 20), (22, 20)])
    p.line("ink", 12, 24, 16, 24)
    return p


def zub():
    p = Pic("char_zub", 32, 32, skin="#ffc9b0", cheek="#ff8fa0", bonnet="#8fd0ff",
            dummy="#ffd02e", ring="#ff6fae", curl="#a8642a")
    bonnet = ellipse(16, 15, 15.5, 14.5)
    p.fill(bonnet, "bonnet")
    p.fill(poly([(3, 25), (8, 31.5), (12, 27)]) | poly([(29, 25), (24, 31.5), (20, 27)]),
           "bonnet", shade=(1, 1))
    face = ellipse(16, 18, 11.5, 11)
    p.fill(face, "skin")
    p.fill(capsule(16, 7, 18, 9, 1.2), "curl", shade=None)
    p.put("ink", [(16, 6), (19, 9)])
    for ex in (10, 20):
        p.fill(ellipse(ex + 0.5, 16, 2, 2.5), "ink", outline=False, shade=None)
        p.put("white", [(ex, 15)])
    p.flat(ellipse(7.5, 21, 2, 1.4) | ellipse(24.5, 21, 2, 1.4), "cheek")
    p.fill(ellipse(16, 24, 5, 3), "dummy", shade=(1, 1))
    p.fill(circle(16, 24, 2), "ring", shade=None)
    p.put("ink", [(15, 23), (16, 23), (15, 24), (16, 24)])
    return p


def kitty():
    p = Pic("char_kitty", 32, 32, fur="#9aa3b5", stripe="#5c6478", eye="#7fe05a",
            nose="#ff8aa8", ear="#ffb3c6", chin="#eef1f6")
    ears = poly([(2, 14), (3, 0.5), (13, 7)]) | poly([(30, 14), (29, 0.5), (19, 7)])
    p.fill(ears, "fur", shade=(1, 1))
    p.flat(poly([(5, 11), (5, 4), (10, 8)]) | poly([(27, 11), (27, 4), (22, 8)]), "ear")
    head = ellipse(16, 18, 15, 12.5) | ellipse(16, 26, 11, 6)
    p.fill(head, "fur")
    for y in (8, 11):
        p.line("stripe", 14, y, 14, y + 1)
        p.line("stripe", 17, y, 17, y + 1)
    p.put("stripe", [(15, 7), (16, 7), (15, 10), (16, 10)])
    for x, sgn in ((3, 1), (28, -1)):
        p.line("stripe", x, 16, x + 2 * sgn, 16)
        p.line("stripe", x, 19, x + 2 * sgn, 19)
    p.fill(ellipse(16, 25, 7, 5), "chin", outline=False, shade=None)
    for ex in (9, 23):
        p.fill(ellipse(ex, 16, 3.5, 3.2), "eye", shade=None)
        p.put("ink", rect(ex, 14, ex, 18))
        p.put("white", [(ex - 2, 15)])
    p.fill(poly([(14, 21), (18, 21), (16, 23.5)]), "nose", outline=False, shade=None)
    p.art(12, 23, ["...#...", "#..#..#", ".##.##."], {"#": "ink"})
    for y, dx in ((22, 0), (25, 1)):
        p.line("ink", 1, y - dx, 7, y)
        p.line("ink", 24, y, 30, y - dx)
    return p


def cow():
    p = Pic("char_cow", 32, 32, hide="#ffffff", patch="#2a2430", muzzle="#ffa7b8",
            horn="#f1e3b8", nostril="#a8405c", bell="#f0c020")
    p.colours["hide~"] = "#c8cbe0"
    horns = capsule(9, 5, 4, 3, 1.8) | capsule(4, 3, 2.5, 0, 1.4)
    p.fill(both(horns), "horn", shade=(1, 1))
    ears = poly([(7, 10), (0.5, 9), (1, 14), (7, 14)])
    p.fill(both(ears), "hide", shade=(1, 1))
    p.flat(both(rect(2, 11, 5, 12)), "muzzle")
    head = ellipse(16, 13, 11, 10)
    p.fill(head, "hide")
    p.flat(ellipse(10, 9, 5, 5) & head - {p_ for p_ in head if p_[0] < 7 and p_[1] < 6}, "patch")
    p.flat((ellipse(23, 16, 3, 4) & head), "patch")
    p.fill(ellipse(16, 24, 11, 7.5), "muzzle")
    for ex in (10, 21):
        p.fill(ellipse(ex + 0.5, 13.5, 1.7, 2.2), "ink", outline=False, shade=None)
        p.put("white", [(ex, 12)])
    p.fill(ellipse(11.5, 23.5, 1.6, 2.2) | ellipse(20.5, 23.5, 1.6, 2.2), "nostril", shade=None)
    p.line("ink", 13, 28, 19, 28)
    p.put("patch", [(9, 9)])
    p.put("hide", [(8, 10)])
    return p


def pig():
    p = Pic("char_pig", 32, 32, skin="#ffa6c0", snout="#ff7fa2", nostril="#8c2248",
            cheek="#ff6f94")
    ears = poly([(4, 13), (2, 1), (13, 6)]) | poly([(28, 13), (30, 1), (19, 6)])
    p.fill(ears, "skin", shade=(1, 1))
    p.fill(poly([(5, 10), (4, 4), (9, 7)]) | poly([(27, 10), (28, 4), (23, 7)]), "snout",
           outline=False, shade=None)
    p.fill(ellipse(16, 18, 15.5, 13), "skin")
    for ex in (10, 21):
        p.fill(ellipse(ex + 0.5, 13.5, 1.5, 2), "ink", outline=False, shade=None)
        p.put("white", [(ex, 12)])
    p.flat(ellipse(6, 20, 2.2, 1.5) | ellipse(26, 20, 2.2, 1.5), "cheek")
    p.fill(ellipse(16, 21, 7, 5), "snout", shade=(1, 1))
    p.fill(ellipse(13.5, 21, 1.2, 2) | ellipse(18.5, 21, 1.2, 2), "nostril", outline=False, shade=None)
    p.art(12, 27, ["#.....#", ".#####."], {"#": "ink"})
    return p


def freak():
    p = Pic("char_freak", 32, 32, body="#2ec4b6", spot="#ff4fb8", big="#fff36b",
            gum="#d12d5a", tooth="#fffdf0")
    feelers = capsule(5, 12, 2, 3, 1.3) | capsule(25, 10, 30, 2, 1.3) | capsule(16, 6, 14, 0, 1.1)
    p.fill(feelers, "body", shade=(1, 0))
    p.fill(circle(2, 2.5, 2) | circle(30, 2, 2), "spot", shade=None)
    body = poly([(4, 31), (2, 17), (8, 7), (17, 4), (26, 8), (30, 18), (28, 31)])
    p.fill(body, "body")
    for c in ((6, 25, 1.6), (26, 23, 2), (23, 8.5, 1.3), (4.5, 16, 1.2)):
        p.flat(circle(*c), "spot")
    p.fill(circle(12, 14, 6), "white", shade=(1, 1))
    p.fill(circle(13, 15, 3), "big", outline=False, shade=None)
    p.fill(circle(13.5, 15.5, 1.5), "ink", outline=False, shade=None)
    p.put("white", [(12, 13)])
    p.fill(circle(23, 15, 2.5), "white", shade=None)
    p.put("ink", [(23, 15), (23, 16)])
    mouth = poly([(8, 23), (25, 21), (22, 29), (11, 29)])
    p.fill(mouth, "gum", shade=None)
    p.put("tooth", [(11, 24), (12, 24), (12, 25), (16, 23), (16, 24), (21, 23), (21, 24), (21, 25),
                    (14, 28), (19, 27), (19, 28)])
    return p


def lumeno():
    p = Pic("char_lumeno", 31, 32, glass="#fff27a", glow="#ffffff", base="#9aa6b5",
            ray="#ffc21a", cheek="#ffb23a")
    p.colours["glass~"] = "#f2c93a"
    for a, b in (((1, 12), (4, 13)), ((2, 4), (5, 7)), ((29, 12), (26, 13)), ((28, 4), (25, 7)),
                 ((15, 0), (15, 2))):
        p.fill(capsule(a[0], a[1], b[0], b[1], 1.0), "ray", outline=False, shade=None)
    bulb = circle(15.5, 12.5, 10.5) | poly([(9, 19), (22, 19), (19.5, 25), (11.5, 25)])
    p.fill(bulb, "glass")
    p.flat(ellipse(10, 7, 2, 3), "glow")
    base = rect(11, 24, 20, 31)
    p.fill(base, "base", shade=(1, 0))
    for y in (26, 28):
        p.line("ink", 11, y, 20, y)
    p.put("ink", rect(14, 30, 17, 31))
    for ex in (11, 18):
        p.fill(ellipse(ex + 0.5, 12, 1.7, 2.4), "ink", outline=False, shade=None)
        p.put("white", [(ex, 11)])
    p.flat(ellipse(8.5, 16, 1.7, 1) | ellipse(22.5, 16, 1.7, 1), "cheek")
    p.art(12, 17, ["#.....#", ".#####."], {"#": "ink"})
    return p



def tubric_face(p, y0):
    """Tubric's square head with a flat-top, shared by his costume so he is known under it."""
    head = rect(9, y0, 22, y0 + 16) - {(9, y0), (22, y0), (9, y0 + 16), (22, y0 + 16)}
    p.fill(ellipse(8.5, y0 + 8, 1.8, 2.5) | ellipse(23.5, y0 + 8, 1.8, 2.5), "skin", shade=None)
    p.fill(head, "skin")
    p.line("ink", 11, y0 + 5, 14, y0 + 5)
    p.line("ink", 17, y0 + 5, 20, y0 + 5)
    p.dot_eye(12, y0 + 7)
    p.dot_eye(18, y0 + 7)
    p.put("skin~", [(15, y0 + 9), (16, y0 + 9), (16, y0 + 10)])
    p.put("ink", [(15, y0 + 11), (16, y0 + 11)])
    p.line("ink", 13, y0 + 13, 18, y0 + 13)
    p.put("ink", [(19, y0 + 12)])
    p.put("skin~", [(15, y0 + 15), (16, y0 + 15)])


def tubric():
    p = Pic("char_tubric", 32, 32, skin="#e0a070", hair="#ffd84a", top="#e23c3c")
    # The double biceps pose: upper arms out, forearms up, fists beside the head.
    for sgn in (-1, 1):
        def x(v):
            return 16 + sgn * v
        arm = capsule(x(8), 23, x(13), 22, 3.6) | capsule(x(13.2), 21, x(13.2), 9, 2.8)
        p.fill(arm, "skin", shade=(1, 1))
        p.fill(ellipse(x(10.8), 18.5, 3.8, 3.4), "skin", shade=(1, 1))
        p.fill(circle(x(13.2), 5.5, 3.2), "skin", shade=(1, 1))
        p.line("ink", int(x(13.2)) - 1, 5, int(x(13.2)) + 1, 5)
    torso = poly([(4, 25), (9, 19), (23, 19), (28, 25), (25, 31.5), (7, 31.5)])
    p.fill(torso, "skin")
    singlet = poly([(7, 31.5), (8, 25), (10, 22), (10, 19), (12, 19), (13, 23), (19, 23), (20, 19),
                    (22, 19), (22, 22), (24, 25), (25, 31.5)])
    p.fill(singlet, "top", shade=(1, 1))
    p.line("top~", 16, 25, 16, 28)
    p.fill(rect(12, 14, 19, 20), "skin", shade=(1, 0))
    tubric_face(p, 3)
    p.fill(rect(9, 0, 22, 4) - {(9, 0), (22, 0)}, "hair", shade=(0, 1))
    return p


def tzolgar():
    p = Pic("char_tzolgar", 32, 32, skin="#e0a070", cape="#6a2ca0", mask="#2a1a3a",
            crown="#ffc82a", gem="#27e0b0", lining="#e0304a")
    p.fill(poly([(0, 31.5), (0, 22), (5, 16), (26, 16), (31, 22), (31, 31.5)]), "lining", shade=None)
    p.fill(below(ellipse(16, 36, 17, 12), 24) | rect(0, 29, 31, 31), "skin")
    p.fill(poly([(0, 31.5), (1, 21), (7, 22), (12, 31.5)]) |
           poly([(31, 31.5), (30, 21), (24, 22), (19, 31.5)]), "cape", shade=(1, 1))
    p.fill(circle(16, 28, 3), "crown", shade=None)
    p.fill(circle(16, 28, 1.4), "gem", outline=False, shade=None)
    p.fill(rect(12, 18, 19, 24), "skin", shade=(1, 0))
    tubric_face(p, 7)
    mask = rect(9, 12, 22, 16) | poly([(9, 12), (4, 10), (9, 16)]) | poly([(22, 12), (27, 10), (22, 16)])
    p.fill(mask, "mask", shade=None)
    p.fill(rect(11, 13, 14, 15), "white", outline=False, shade=None)
    p.fill(rect(17, 13, 20, 15), "white", outline=False, shade=None)
    p.put("ink", [(13, 14), (13, 15), (18, 14), (18, 15)])
    crown = poly([(6, 9), (6, 2), (10, 5), (13, 0), (16, 4), (19, 0), (22, 5), (26, 2), (26, 9)])
    p.fill(crown, "crown", shade=(1, 1))
    p.fill(circle(16, 7, 1.6), "gem", shade=None)
    return p


def obrin_face(p, cy):
    """Obrin's family face: long oval, jug ears. Grandpa has the same face, older."""
    p.fill(both(ellipse(4, cy, 3, 4)), "skin", shade=(1, 1))
    p.fill(ellipse(16, cy, 11, 13), "skin")


def obrin():
    p = Pic("char_obrin", 32, 32, skin="#d8e6a4", hair="#7a4a22", nose="#f0a890",
            shirt="#3a9ad9", drip="#8ccf3a", bag="#a8b87a")
    p.fill(below(ellipse(16, 38, 15, 10), 28), "shirt")
    obrin_face(p, 16)
    hair = poly([(5, 12), (4, 5), (8, 2), (12, 3), (15, 0), (19, 3), (24, 1), (27, 5), (27, 12),
                 (24, 8), (20, 9), (16, 6), (12, 9), (8, 8)])
    p.fill(hair, "hair", shade=(1, 1))
    for ex in (10, 19):
        p.fill(ellipse(ex + 1.5, 14, 2.5, 2.5), "white", shade=None)
        p.put("ink", [(ex + 1, 15), (ex + 2, 15)])
        p.put("bag", [(ex, 17), (ex + 1, 17), (ex + 2, 17), (ex + 3, 17)])
    p.fill(ellipse(16, 19.5, 3.5, 3), "nose", shade=(1, 1))
    p.art(11, 24, ["#..##..#", ".##..##."], {"#": "ink"})
    p.fill(capsule(21, 26, 21, 28, 1), "drip", outline=False, shade=None)
    return p


def grandpa():
    p = Pic("char_grandpa", 32, 30, skin="#f0c8a8", hair="#f4f4f4", nose="#f08a80",
            vest="#8a6a4a", shirt="#e8e0c0")
    p.colours["hair~"] = "#b8bccc"
    p.fill(below(ellipse(16, 36, 15, 9), 26), "vest")
    p.fill(poly([(12, 26), (16, 30), (20, 26)]), "shirt", shade=None)
    puffs = circle(6, 8, 3.5) | circle(4, 12, 3.5) | circle(5, 16.5, 3)
    p.fill(both(puffs), "hair", shade=(1, 1))
    obrin_face(p, 15)
    p.line("skin~", 12, 4, 19, 4)
    p.line("skin~", 11, 6, 20, 6)
    brows = capsule(8, 10, 13, 10, 1.4) | capsule(18, 10, 23, 10, 1.4)
    p.fill(brows, "hair", shade=None)
    for ex in (10, 19):
        p.art(ex, 13, [".##.", "#..#"], {"#": "ink"})
    p.fill(ellipse(16, 17.5, 3.5, 3), "nose", shade=(1, 1))
    stache = ellipse(12, 21.5, 4.5, 2) | ellipse(20, 21.5, 4.5, 2)
    p.fill(stache, "hair", shade=(1, 1))
    p.line("ink", 14, 25, 18, 25)
    return p


def jorvin():
    p = Pic("char_jorvin", 32, 32, skin="#ffcfa8", beard="#e0542a", cap="#2f9e58",
            pom="#ffe14a", coat="#8a5a3a")
    p.fill(below(ellipse(16, 38, 16, 10), 28), "coat")
    p.fill(ellipse(16, 16, 10.5, 10), "skin", shade=(1, 1))
    beard = below(ellipse(16, 18, 13, 13), 17)
    p.fill(beard, "beard")
    stache = ellipse(11.5, 20, 4.5, 1.7) | ellipse(20.5, 20, 4.5, 1.7)
    p.fill(stache, "beard", shade=None)
    p.put("ink", [(14, 24), (15, 24), (16, 24), (17, 24)])
    p.fill(ellipse(16, 16.5, 2.2, 2), "skin", shade=(1, 1))
    p.dot_eye(11, 13)
    p.dot_eye(19, 13)
    cap = poly([(4, 11), (5, 4), (11, 1.5), (21, 1.5), (27, 4), (28, 11)])
    p.fill(cap, "cap")
    for x in range(7, 27, 3):
        p.line("cap~", x, 4, x, 8)
    p.fill(rect(4, 8, 27, 11), "cap", shade=(0, 1))
    p.fill(circle(16, 1.5, 2.5), "pom", shade=(1, 1))
    return p


def pelna():
    p = Pic("char_pelna", 32, 32, skin="#f6d2b8", hair="#2b2540", dress="#1fb8b0",
            flower="#ff6f9c", lips="#e2436a", bud="#ffe14a")
    p.fill(below(ellipse(16, 36, 14, 9), 27), "dress")
    p.fill(circle(5, 7, 5) | circle(27, 7, 5), "hair")
    p.fill(ellipse(16, 16, 10.5, 12), "hair")
    face = ellipse(16, 18, 8.5, 9.5)
    p.fill(face, "skin", shade=(1, 1))
    p.fill(poly([(7, 13), (10, 6), (16, 5), (22, 6), (25, 13), (20, 10), (14, 12), (10, 11)]), "hair",
           outline=False, shade=None)
    for ex in (11, 19):
        p.put("ink", rect(ex, 16, ex + 1, 18))
        p.put("white", [(ex, 16)])
        p.put("ink", [(ex - 1, 15), (ex + 2, 15)])
    p.put("skin~", [(16, 20), (15, 21)])
    p.fill(ellipse(16, 24, 2.5, 1.5), "lips", outline=False, shade=None)
    p.flat(ellipse(10, 21, 1.5, 1) | ellipse(22, 21, 1.5, 1), "flower")
    for c in ((27, 12),):
        petals = circle(c[0] - 1.8, c[1], 1.8) | circle(c[0] + 1.8, c[1], 1.8) | \
            circle(c[0], c[1] - 1.8, 1.8) | circle(c[0], c[1] + 1.8, 1.8)
        p.fill(petals, "flower", shade=None)
        p.fill(circle(c[0], c[1], 1.2), "bud", outline=False, shade=None)
    return p


def mrblomp():
    p = Pic("char_mrblomp", 32, 32, skin="#ffb68a", stache="#3a2a24", tie="#9b3ad8",
            suit="#2f5fb0", cheek="#ff7a6a")
    p.fill(below(ellipse(16, 36, 14, 10), 27), "suit")
    face = circle(16, 15, 14.5)
    p.fill(face, "skin")
    for x0, x1, y in ((9, 22, 3), (7, 23, 5), (6, 21, 7)):
        p.line("stache", x0, y + 1, x1, y)
    p.flat(ellipse(6, 18, 3, 2) | ellipse(26, 18, 3, 2), "cheek")
    for ex in (10, 20):
        p.fill(ellipse(ex + 1, 12.5, 2, 2.5), "white", shade=None)
        p.put("ink", [(ex + 1, 13), (ex + 1, 12)])
    p.fill(ellipse(16, 17, 3, 2.5), "skin", shade=(1, 1))
    stache = capsule(9, 20, 15, 21, 1.8) | capsule(17, 21, 23, 20, 1.8) | circle(7.5, 18.5, 1.5) | \
        circle(24.5, 18.5, 1.5)
    p.fill(stache, "stache", shade=None)
    p.line("ink", 14, 25, 18, 25)
    bow = poly([(9, 27), (16, 29.5), (9, 32)]) | poly([(23, 27), (16, 29.5), (23, 32)])
    p.fill(bow, "tie", shade=(1, 1))
    p.fill(rect(14, 28, 17, 31), "tie", shade=None)
    return p


def mrhat():
    p = Pic("char_mrhat", 32, 32, hat="#1f8c86", band="#ffcc33", skin="#f8d0a0", glass="#ddf4ff",
            coat="#b03a3a", daisy="#ffffff")
    p.fill(below(ellipse(16, 37, 12, 9), 28), "coat")
    face = ellipse(16, 23, 8, 8)
    p.fill(face, "skin")
    for ex in (12, 20):
        p.fill(circle(ex, 22, 2.8), "glass", shade=None)
        p.put("ink", [(ex, 22), (ex, 23)])
    p.put("ink", [(15, 22), (16, 22)])
    p.put("ink", [(15, 27), (16, 27), (17, 26)])
    crown = poly([(7, 17), (6, 1), (26, 0.5), (25, 17)])
    p.fill(crown, "hat")
    p.fill(rect(7, 12, 25, 15), "band", shade=(0, 1))
    p.fill(ellipse(16, 17.5, 16, 2.5), "hat", shade=(0, 1))
    p.fill(circle(22, 10.5, 2.5), "daisy", shade=None)
    p.put("band", [(22, 10), (21, 10), (22, 11), (21, 11)])
    return p


def gusk():
    p = Pic("char_gusk", 32, 32, hide="#9a6a48", snout="#c89470", tusk="#fff8e6", cap="#2a3f8a",
            brim="#101830", whisker="#5a3a26")
    p.colours["tusk~"] = "#d8d0c0"
    head = ellipse(16, 16, 15.5, 14)
    p.fill(head, "hide")
    p.fill(capsule(12, 22, 11, 30, 1.6) | capsule(20, 22, 21, 30, 1.6), "tusk", shade=(1, 0))
    snout = circle(11, 20, 5) | circle(21, 20, 5)
    p.fill(snout, "snout")
    for x, y in ((9, 19), (12, 21), (10, 22), (20, 19), (23, 21), (22, 22)):
        p.put("whisker", [(x, y)])
    p.fill(ellipse(16, 16, 2.6, 1.8), "ink", outline=False, shade=None)
    for ex in (9, 21):
        p.fill(circle(ex + 0.5, 11.5, 1.5), "ink", outline=False, shade=None)
        p.put("white", [(ex, 11)])
    cap = poly([(6, 7), (8, 1), (24, 1), (26, 7)])
    p.fill(cap, "cap", shade=(1, 0))
    p.fill(rect(6, 6, 26, 8), "brim", shade=None)
    p.fill(circle(16, 3.5, 1.5), "tusk", shade=None)
    return p


def mrtuvold():
    p = Pic("char_mrtuvold", 32, 31, skin="#f2c6a0", hair="#1e1a22", suit="#2f6b3a",
            tie="#e8c23a", collar="#ffffff")
    p.colours["hair~"] = "#4a4454"
    p.colours["collar~"] = "#c8d0e0"
    p.fill(below(ellipse(16, 36, 16, 10), 26), "suit")
    p.fill(poly([(11, 25), (16, 31), (21, 25)]), "collar", shade=None)
    p.fill(poly([(15, 26), (17, 26), (18, 31), (14, 31)]), "tie", shade=None)
    p.fill(both(ellipse(7, 14, 2, 3)), "skin", shade=None)
    face = ellipse(16, 14, 8.5, 12)
    p.fill(face, "skin", shade=(1, 1))
    # Slicked back to a sharp widow's peak.
    hair = poly([(7, 12), (7, 4), (11, 1), (21, 1), (25, 4), (25, 12), (23, 7), (16, 9), (9, 7)])
    p.fill(hair, "hair", shade=(1, 1))
    p.line("ink", 10, 11, 13, 12)
    p.line("ink", 18, 10, 21, 9)
    p.put("ink", [(11, 13), (12, 13), (19, 13), (20, 13), (19, 12)])
    p.put("white", [(20, 12)])
    p.put("skin~", [(16, 15), (16, 16), (16, 17), (15, 17)])
    p.line("hair", 12, 19, 20, 19)
    p.put("ink", [(13, 21), (14, 21), (15, 21), (16, 21), (17, 20)])
    goatee = poly([(14, 22), (18, 22), (16, 26.5)])
    p.fill(goatee, "hair", shade=None)
    return p


def quibbs():
    p = Pic("char_quibbs", 26, 30, skin="#ffd9b0", capa="#e8303a", capb="#ffc61a", bell="#fff0a0",
            cheek="#ff8a8a", suit="#7a3ad0")
    p.fill(below(ellipse(13, 33, 11, 8), 25), "suit")
    collar = poly([(1, 23), (4, 29.5), (7, 25), (10, 29.5), (13, 25), (16, 29.5), (19, 25),
                   (22, 29.5), (25, 23)])
    p.fill(collar, "capb", shade=(1, 1))
    for x in (4, 16):
        p.flat(poly([(x - 1.5, 25), (x, 28.5), (x + 1.5, 25)]), "capa")
    face = ellipse(13, 18.5, 8.5, 7.5)
    p.fill(face, "skin", shade=(1, 1))
    left = poly([(4, 14), (0.5, 2), (13, 11)])
    right = poly([(13, 11), (25.5, 2), (22, 14)])
    p.fill(left, "capa")
    p.fill(right, "capb")
    p.fill(rect(4, 11, 21, 14), "capb", shade=(0, 1))
    p.put("capa", [(x, y) for x in range(5, 21) for y in (12, 13) if (x // 2) % 2 == 0])
    p.fill(circle(1.5, 2, 2) | circle(24.5, 2, 2), "bell", shade=None)
    p.dot_eye(9, 16)
    p.dot_eye(16, 16)
    p.flat(ellipse(7, 20, 1.5, 1) | ellipse(19, 20, 1.5, 1), "cheek")
    p.art(9, 21, ["#......#", ".######."], {"#": "ink"})
    return p


def tegg():
    p = Pic("char_tegg", 32, 32, shell="#fff0d0", speck="#b07a4a", shoe="#e24a3a", cheek="#ff9a9a")
    p.fill(both(ellipse(10, 30, 4.5, 2.2)), "shoe", shade=(1, 0))
    p.fill(both(capsule(4, 17, 1.5, 14, 1.5)), "shell", shade=None)
    egg = below(ellipse(16, 19, 12.5, 11.5), 19) | above(ellipse(16, 19, 11, 18.5), 19)
    p.fill(egg, "shell", shade=(2, 1))
    crack = [(6, 9), (9, 11), (11, 8), (14, 11), (17, 8), (20, 11), (22, 8), (25, 10)]
    for a, b in zip(crack, crack[1:]):
        p.line("ink", a[0], a[1], b[0], b[1])
    for x, y in ((7, 23), (24, 15), (25, 24), (11, 4), (20, 28), (19, 3)):
        p.put("speck", [(x, y), (x + 1, y), (x, y + 1)])
    for ex in (11, 19):
        p.fill(ellipse(ex + 1, 17, 2.5, 3), "white", shade=None)
        p.put("ink", [(ex + 1, 17), (ex + 2, 17), (ex + 1, 18), (ex + 2, 18)])
    p.flat(ellipse(8.5, 21.5, 1.6, 1) | ellipse(23.5, 21.5, 1.6, 1), "cheek")
    p.art(12, 22, ["#......#", ".######."], {"#": "ink"})
    return p


def ulmaro():
    p = Pic("char_ulmaro", 26, 32, hat="#8a2040", moon="#ffe066", skin="#f2c8a8", beard="#f0f0f0",
            robe="#3a5ab8", star="#ffffff")
    p.colours["beard~"] = "#b8bccc"
    p.fill(below(ellipse(13, 36, 13, 9), 27), "robe")
    p.fill(ellipse(13, 17, 7, 6), "skin")
    beard = poly([(5, 17), (21, 17), (18, 27), (13, 31.5), (8, 27)])
    p.fill(beard, "beard", shade=(1, 1))
    hat = poly([(2, 15), (12, 0), (16, 0.5), (24, 15)])
    p.fill(hat, "hat")
    p.fill(ellipse(13, 14.5, 12.5, 2), "hat", shade=(0, 1))
    p.art(11, 5, ["..#..", ".###.", "#####", ".###.", ".#.#."], {"#": "moon"})
    p.put("star", [(17, 11), (9, 11), (15, 2)])
    p.put("ink", [(10, 18), (11, 18), (15, 18), (16, 18)])
    p.fill(ellipse(13, 20, 2, 1.5), "skin", shade=(1, 1))
    p.line("ink", 11, 23, 15, 23)
    return p


def fostro():
    p = Pic("char_fostro", 28, 32, skin="#d89a6a", beard="#5a3420", shades="#1a1a1a",
            shirt="#ff7a1a", leaf="#2fa84a", lens="#3a7ad0")
    p.fill(below(ellipse(14, 37, 14, 10), 27), "shirt")
    p.put("leaf", [(4, 29), (5, 29), (5, 30), (22, 29), (23, 30), (22, 30), (13, 30), (14, 30)])
    p.fill(ellipse(3, 14, 2, 3) | ellipse(25, 14, 2, 3), "skin", shade=None)
    head = ellipse(14, 13, 10.5, 12)
    p.fill(head, "skin")
    p.flat(ellipse(10, 4, 2, 1.2), "white")
    p.fill(ellipse(4.5, 11, 2.2, 4) | ellipse(23.5, 11, 2.2, 4), "beard", shade=None)
    beard = below(ellipse(14, 16, 12, 13), 17)
    p.fill(beard, "beard")
    p.fill(ellipse(14, 23, 3, 1.8), "skin~", outline=False, shade=None)
    p.fill(rect(4, 11, 24, 12), "shades", outline=False, shade=None)
    for ex in (9, 19):
        p.fill(circle(ex, 13, 3.5), "lens", shade=None)
        p.put("white", [(ex - 1, 12)])
    p.fill(ellipse(14, 17, 2, 2), "skin", shade=(1, 1))
    return p


def yelmo():
    p = Pic("char_yelmo", 26, 32, steel="#c4ccd8", plume="#e8283a", visor="#303848",
            rivet="#ffd24a", tabard="#2a70d0")
    p.colours["steel~"] = "#7f8ca2"
    p.fill(below(ellipse(13, 36, 13, 9), 28), "tabard")
    plume = capsule(13, 8, 17, 1, 2.5) | capsule(17, 1.5, 24, 2, 2) | capsule(22, 2, 25, 8, 1.6)
    p.fill(plume, "plume", shade=(1, 1))
    helm = above(ellipse(13, 17, 10, 11), 17) | rect(3, 17, 23, 28)
    p.fill(helm, "steel")
    p.fill(rect(13, 6, 13, 28), "steel~", outline=False, shade=None)
    p.fill(rect(4, 14, 22, 16), "visor", shade=None)
    for y in (20, 22, 24):
        for x in (7, 9, 17, 19):
            p.put("visor", [(x, y)])
    for x, y in ((5, 19), (21, 19), (5, 26), (21, 26)):
        p.put("rivet", [(x, y)])
    p.put("ink", [(7, 15), (8, 15), (18, 15), (19, 15)])
    p.put("rivet", [(8, 15), (19, 15)])
    return p


def flame():
    p = Pic("char_flame", 32, 32, red="#e8281e", orange="#ff8a1a", yellow="#ffe14a", core="#fff8d0")
    outer = poly([(16, 0), (21, 8), (25, 5), (28, 15), (30, 22), (27, 29), (20, 31.5), (12, 31.5),
                  (5, 29), (2, 22), (4, 13), (8, 9), (9, 15), (12, 10)])
    p.fill(outer, "red", shade=None)
    mid = poly([(17, 7), (21, 15), (24, 12), (26, 21), (23, 28), (16, 30), (9, 28), (6, 21), (9, 15),
                (11, 19), (14, 12)])
    p.flat(mid, "orange")
    inner = poly([(16, 15), (20, 21), (21, 26), (16, 29), (11, 26), (12, 21)])
    p.flat(inner, "yellow")
    p.flat(ellipse(16, 25.5, 2.5, 3), "core")
    return p


CAST = [alien, chef, cow, death, dravok, flame, fostro, freak, grandpa, gusk, jorvin, kitty,
        lumeno, mrblomp, mrhat, mrtuvold, mullo, mullo2, obrin, orvek, pelna, pig, quibbs, tegg,
        tubric, tzolgar, ulmaro, yelmo, zub]

SIZES = {"char_chef": (28, 32), "char_grandpa": (32, 30), "char_lumeno": (31, 32),
         "char_mrtuvold": (32, 31), "char_quibbs": (26, 30), "char_ulmaro": (26, 32),
         "char_fostro": (28, 32), "char_yelmo": (26, 32)}


def rgba_of(p):
    out = []
    for row in p.rows():
        line = []
        for key in row:
            if key is None:
                line.append(None)
            else:
                h = p.colour(key)
                line.append((int(h[1:3], 16), int(h[3:5], 16), int(h[5:7], 16)))
        out.append(line)
    return out


# ---------------------------------------------------------------- contact sheet (PNG)

FONT = {
    "a": ".###.|#...#|#####|#...#|#...#", "b": "####.|#...#|####.|#...#|####.",
    "c": ".####|#....|#....|#....|.####", "d": "####.|#...#|#...#|#...#|####.",
    "e": "#####|#....|####.|#....|#####", "f": "#####|#....|####.|#....|#....",
    "g": ".####|#....|#..##|#...#|.###.", "h": "#...#|#...#|#####|#...#|#...#",
    "i": "#####|..#..|..#..|..#..|#####", "j": "..###|...#.|...#.|#..#.|.##..",
    "k": "#...#|#..#.|###..|#..#.|#...#", "l": "#....|#....|#....|#....|#####",
    "m": "#...#|##.##|#.#.#|#...#|#...#", "n": "#...#|##..#|#.#.#|#..##|#...#",
    "o": ".###.|#...#|#...#|#...#|.###.", "p": "####.|#...#|####.|#....|#....",
    "q": ".###.|#...#|#.#.#|#..#.|.##.#", "r": "####.|#...#|####.|#..#.|#...#",
    "s": ".####|#....|.###.|....#|####.", "t": "#####|..#..|..#..|..#..|..#..",
    "u": "#...#|#...#|#...#|#...#|.###.", "v": "#...#|#...#|#...#|.#.#.|..#..",
    "w": "#...#|#...#|#.#.#|##.##|#...#", "x": "#...#|.#.#.|..#..|.#.#.|#...#",
    "y": "#...#|.#.#.|..#..|..#..|..#..", "z": "#####|...#.|..#..|.#...|#####",
    "0": ".###.|#..##|#.#.#|##..#|.###.", "1": "..#..|.##..|..#..|..#..|.###.",
    "2": "####.|....#|.###.|#....|#####", "3": "####.|....#|.###.|....#|####.",
    "4": "#..#.|#..#.|#####|...#.|...#.", "5": "#####|#....|####.|....#|####.",
    "6": ".###.|#....|####.|#...#|.###.", "7": "#####|...#.|..#..|..#..|..#..",
    "8": ".###.|#...#|.###.|#...#|.###.", "9": ".###.|#...#|.####|....#|.###.",
    "_": ".....|.....|.....|.....|#####",
    ".": ".....|.....|.....|.....|..#..", " ": ".....|.....|.....|.....|.....",
}


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def contact_sheet(pics, path):
    """Each picture at 4x on a checker, and at 1x on white, on the game's grey and on black."""
    cols, cw, ch = 6, 200, 176
    rows_n = (len(pics) + cols - 1) // cols
    w, h = cols * cw, rows_n * ch
    canvas = [[(236, 232, 224)] * w for _ in range(h)]

    def setpx(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            canvas[y][x] = c

    def text(x, y, s, scale=2, c=(20, 20, 30)):
        for s_ch in s:
            glyph = FONT.get(s_ch, FONT[" "]).split("|")
            for gy, line in enumerate(glyph):
                for gx, g in enumerate(line):
                    if g == "#":
                        for sy in range(scale):
                            for sx in range(scale):
                                setpx(x + gx * scale + sx, y + gy * scale + sy, c)
            x += 6 * scale

    for i, p in enumerate(pics):
        ox, oy = (i % cols) * cw + 8, (i // cols) * ch + 8
        img = rgba_of(p)
        for y in range(128):
            for x in range(128):
                checker = (200, 200, 210) if ((x // 8 + y // 8) % 2) else (250, 250, 252)
                setpx(ox + x, oy + y, checker)
        for y in range(p.h):
            for x in range(p.w):
                c = img[y][x]
                if c is None:
                    continue
                for sy in range(4):
                    for sx in range(4):
                        setpx(ox + x * 4 + sx, oy + y * 4 + sy, c)
        for k, bg in enumerate(((255, 255, 255), (192, 192, 192), (0, 0, 0))):
            bx, by = ox + 136, oy + k * 42
            for y in range(36):
                for x in range(36):
                    setpx(bx + x, by + y, bg)
            for y in range(p.h):
                for x in range(p.w):
                    if img[y][x] is not None:
                        setpx(bx + 2 + x, by + 2 + y, img[y][x])
        text(ox, oy + 136, p.name)
        text(ox, oy + 152, "%dx%d" % (p.w, p.h), scale=1, c=(90, 90, 100))
    write_png(path, w, h, canvas)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets", "pictures"))
    ap.add_argument("--sheet", help="also write a PNG contact sheet of all pictures here")
    args = ap.parse_args()
    pics = []
    for make in CAST:
        p = make()
        want = SIZES.get(p.name, (32, 32))
        if (p.w, p.h) != want:
            raise SystemExit("%s is %dx%d, wanted %dx%d" % (p.name, p.w, p.h, *want))
        p.outline_all()
        pics.append(p)
    os.makedirs(args.out, exist_ok=True)
    for p in pics:
        if len(p.colours_used()) + 1 > MAX_COLOURS:
            raise SystemExit("%s uses %d colours, more than %d" % (p.name, len(p.colours_used()) + 1, MAX_COLOURS))
        write_picture(os.path.join(args.out, p.name + ".png"), p.w, p.h, [c for row in rgba_of(p) for c in row])
    if args.sheet:
        os.makedirs(os.path.dirname(os.path.abspath(args.sheet)), exist_ok=True)
        contact_sheet(pics, args.sheet)
    print("wrote %d pictures" % len(pics), file=sys.stderr)


if __name__ == "__main__":
    main()
