#!/usr/bin/env python3
"""Draws every picture of Rinkulo and Tunebox except the characters and writes them as PNG files
into assets/pictures/, plus a review sheet docs/pictures_sheet.png that shows each one at 1x and 4x
on the colour it sits on in the programs. Standard library only; the output is deterministic.

Usage: tools/make_pictures.py [repository root]
"""

import math
import os
import struct
import sys
import zlib

from picture_png import write_png

# ---------------------------------------------------------------------------------------------
# Colours and paints
# ---------------------------------------------------------------------------------------------


def rgb(hex_text, alpha=1.0):
    """'#RRGGBB' to a straight-alpha tuple of floats."""
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, alpha)


def mix(c0, c1, t):
    t = min(1.0, max(0.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vgrad(y0, c0, y1, c1):
    """Vertical gradient paint from c0 at y0 to c1 at y1."""
    c0, c1 = rgb(c0) if isinstance(c0, str) else c0, rgb(c1) if isinstance(c1, str) else c1
    return lambda x, y: mix(c0, c1, (y - y0) / (y1 - y0))


def rgrad(cx, cy, r, c0, c1):
    """Radial gradient paint from c0 at (cx, cy) to c1 at radius r."""
    c0, c1 = rgb(c0) if isinstance(c0, str) else c0, rgb(c1) if isinstance(c1, str) else c1
    return lambda x, y: mix(c0, c1, math.hypot(x - cx, y - cy) / r)


# ---------------------------------------------------------------------------------------------
# Shapes: each answers whether a point lies inside and gives a bounding box. Coordinates are
# continuous; pixel (i, j) covers [i, i+1) x [j, j+1). Angles are degrees with y pointing down,
# so 0 is to the right, 90 is down and 270 is up.
# ---------------------------------------------------------------------------------------------


class Rect:
    def __init__(self, x0, y0, x1, y1):
        self.b = (x0, y0, x1, y1)

    def contains(self, x, y):
        x0, y0, x1, y1 = self.b
        return x0 <= x < x1 and y0 <= y < y1


class RoundRect:
    def __init__(self, x0, y0, x1, y1, r):
        self.b, self.r = (x0, y0, x1, y1), r

    def contains(self, x, y):
        x0, y0, x1, y1 = self.b
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        r = self.r
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


class Ellipse:
    def __init__(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        self.c, self.rx, self.ry = (cx, cy), rx, ry
        self.b = (cx - rx, cy - ry, cx + rx, cy + ry)

    def contains(self, x, y):
        dx, dy = (x - self.c[0]) / self.rx, (y - self.c[1]) / self.ry
        return dx * dx + dy * dy <= 1.0


class Ring:
    """An annulus, or the part of it between angles a0 and a1 (clockwise on screen)."""

    def __init__(self, cx, cy, r_out, r_in, a0=None, a1=None):
        self.c, self.ro, self.ri, self.a = (cx, cy), r_out, r_in, (a0, a1)
        self.b = (cx - r_out, cy - r_out, cx + r_out, cy + r_out)

    def contains(self, x, y):
        dx, dy = x - self.c[0], y - self.c[1]
        d2 = dx * dx + dy * dy
        if not (self.ri * self.ri <= d2 <= self.ro * self.ro):
            return False
        a0, a1 = self.a
        if a0 is None:
            return True
        ang = math.degrees(math.atan2(dy, dx)) % 360.0
        return (ang - a0) % 360.0 <= (a1 - a0) % 360.0


class Poly:
    """A polygon, filled by the even-odd rule."""

    def __init__(self, *pts):
        self.p = list(pts)
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.b = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, x, y):
        inside, n = False, len(self.p)
        for i in range(n):
            (xa, ya), (xb, yb) = self.p[i], self.p[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                inside = not inside
        return inside


class Capsule:
    """A stroke of width w from one point to another, with round ends."""

    def __init__(self, x0, y0, x1, y1, w):
        self.p, self.h = (x0, y0, x1, y1), w / 2.0
        h = self.h
        self.b = (min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h)

    def contains(self, x, y):
        x0, y0, x1, y1 = self.p
        vx, vy = x1 - x0, y1 - y0
        L2 = vx * vx + vy * vy
        t = 0.0 if L2 == 0 else max(0.0, min(1.0, ((x - x0) * vx + (y - y0) * vy) / L2))
        dx, dy = x - (x0 + t * vx), y - (y0 + t * vy)
        return dx * dx + dy * dy <= self.h * self.h


class Union:
    def __init__(self, *shapes):
        self.s = shapes
        bs = [s.b for s in shapes]
        self.b = (min(b[0] for b in bs), min(b[1] for b in bs), max(b[2] for b in bs), max(b[3] for b in bs))

    def contains(self, x, y):
        return any(s.contains(x, y) for s in self.s)


class Minus:
    def __init__(self, shape, *holes):
        self.s, self.holes, self.b = shape, holes, shape.b

    def contains(self, x, y):
        return self.s.contains(x, y) and not any(h.contains(x, y) for h in self.holes)


class Clip:
    """The part of a shape that lies inside another."""

    def __init__(self, shape, window):
        self.s, self.w = shape, window
        a, c = shape.b, window.b
        self.b = (max(a[0], c[0]), max(a[1], c[1]), min(a[2], c[2]), min(a[3], c[3]))

    def contains(self, x, y):
        return self.s.contains(x, y) and self.w.contains(x, y)


class Turn:
    """A shape rotated by a degrees about (cx, cy) and then moved by (dx, dy)."""

    def __init__(self, shape, a, cx, cy, dx=0.0, dy=0.0):
        self.s, self.c, self.d = shape, (cx, cy), (dx, dy)
        self.cs, self.sn = math.cos(math.radians(a)), math.sin(math.radians(a))
        x0, y0, x1, y1 = shape.b
        pts = [self._fwd(px, py) for px, py in ((x0, y0), (x1, y0), (x0, y1), (x1, y1))]
        self.b = (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))

    def _fwd(self, x, y):
        cx, cy = self.c
        rx, ry = x - cx, y - cy
        return cx + rx * self.cs - ry * self.sn + self.d[0], cy + rx * self.sn + ry * self.cs + self.d[1]

    def contains(self, x, y):
        cx, cy = self.c
        rx, ry = x - self.d[0] - cx, y - self.d[1] - cy
        return self.s.contains(cx + rx * self.cs + ry * self.sn, cy - rx * self.sn + ry * self.cs)


class Grow:
    """A shape widened by about d in every direction: the outline under an outlined fill."""

    _DIRS = [(math.cos(2 * math.pi * k / 16), math.sin(2 * math.pi * k / 16)) for k in range(16)]

    def __init__(self, shape, d):
        self.s, self.d = shape, d
        x0, y0, x1, y1 = shape.b
        self.b = (x0 - d, y0 - d, x1 + d, y1 + d)
        self.offsets = [(0.0, 0.0)] + [(c * d, s * d) for c, s in self._DIRS] + \
                       [(c * d * 0.5, s * d * 0.5) for c, s in self._DIRS[::2]]

    def contains(self, x, y):
        return any(self.s.contains(x + ox, y + oy) for ox, oy in self.offsets)


def star_points(cx, cy, r_out, r_in, n=5, a0=270.0):
    pts = []
    for k in range(2 * n):
        r = r_out if k % 2 == 0 else r_in
        a = math.radians(a0 + 180.0 * k / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---------------------------------------------------------------------------------------------
# Canvas
# ---------------------------------------------------------------------------------------------


class Canvas:
    """Premultiplied RGBA floats; shapes are painted with supersampled coverage."""

    def __init__(self, w, h, background=None):
        self.w, self.h = w, h
        self.px = [(0.0, 0.0, 0.0, 0.0)] * (w * h)
        if background is not None:
            self.fill(Rect(0, 0, w, h), background)

    def fill(self, shape, paint, ss=4, alpha=1.0):
        """Paints shape with a colour or a paint function; ss x ss samples per pixel (1: hard edges)."""
        if isinstance(paint, str):
            paint = rgb(paint)
        x0, y0, x1, y1 = shape.b
        i0, j0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        i1, j1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        offs = [(k + 0.5) / ss for k in range(ss)]
        n = float(ss * ss)
        for j in range(j0, j1):
            for i in range(i0, i1):
                hits = 0
                for oy in offs:
                    for ox in offs:
                        if shape.contains(i + ox, j + oy):
                            hits += 1
                if hits:
                    c = paint(i + 0.5, j + 0.5) if callable(paint) else paint
                    self._over(i, j, c, c[3] * alpha * hits / n)

    def _over(self, i, j, c, a):
        k = j * self.w + i
        r, g, b, da = self.px[k]
        keep = 1.0 - a
        self.px[k] = (c[0] * a + r * keep, c[1] * a + g * keep, c[2] * a + b * keep, a + da * keep)

    def outlined(self, shape, paint, line, width=1.2, ss=4):
        """Fills shape over an outline of the given width: the house look of the game's icons."""
        self.fill(Grow(shape, width), line, ss)
        self.fill(shape, paint, ss)

    def pixmap(self, rows, palette, x=0, y=0):
        """Draws a hand-made pixel map: one string per row, one character per pixel, '.' for none."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch != "." and 0 <= x + i < self.w and 0 <= y + j < self.h:
                    self.px[(y + j) * self.w + x + i] = tuple(v for v in palette[ch][:3]) + (1.0,)

    def pixels(self):
        """Straight 8-bit colours, None where less than half covered (the pictures have on/off transparency)."""
        out = []
        for r, g, b, a in self.px:
            if a < 0.5:
                out.append(None)
            else:
                out.append(tuple(int(round(min(1.0, v / a) * 255)) for v in (r, g, b)))
        return out


# ---------------------------------------------------------------------------------------------
# Rinkulo: the rink
# ---------------------------------------------------------------------------------------------

RINK_W, RINK_H = 232, 383
RINK_FIELD = "#C4F2F6"
RINK_MARK = "#9ED8E2"  # faint markings, a shade darker than the field
CENTRE_ROW = 192  # the centre line lies at 2880 twips of the table, 15 twips per pixel
GOAL_X0, GOAL_X1 = 88, 144  # goal mouths span 1320..2160 twips
GOAL_DEPTH = 4


def draw_rink():
    c = Canvas(RINK_W, RINK_H, RINK_FIELD)
    cx, cy = RINK_W / 2.0, CENTRE_ROW + 0.5
    c.fill(Ring(cx, cy, 34.0, 32.8), RINK_MARK)
    c.fill(Ellipse(cx, cy, 2.5), RINK_MARK)
    # Creases in front of both goals, just as faint as the circle.
    c.fill(Ring(cx, 0.0, 40.0, 38.8, 0, 180), RINK_MARK)
    c.fill(Ring(cx, RINK_H, 40.0, 38.8, 180, 360), RINK_MARK)
    c.fill(Rect(0, CENTRE_ROW, RINK_W, CENTRE_ROW + 1), "#000000", ss=1)
    c.fill(Rect(GOAL_X0, 0, GOAL_X1, GOAL_DEPTH), "#000000", ss=1)
    c.fill(Rect(GOAL_X0, RINK_H - GOAL_DEPTH, GOAL_X1, RINK_H), "#000000", ss=1)
    return c


# ---------------------------------------------------------------------------------------------
# Rinkulo: icons. One look for all of them: flat fills with one highlight, a dark ink outline.
# ---------------------------------------------------------------------------------------------

INK = "#1F1D2B"
PUCK_GREY = "#C0C0C0"
PADDLE_RED, PADDLE_DARK, PADDLE_LIGHT = "#E8262B", "#A3141C", "#FF8A7A"
GOLD, GOLD_DARK, GOLD_LIGHT = "#F6C431", "#C98A12", "#FFF1A8"
SKIN, SKIN_DARK = "#F7C99B", "#E3A574"


def paddle_top(c, cx, cy, r):
    """A paddle seen from above: a red disc with a raised knob in its middle."""
    c.outlined(Ellipse(cx, cy, r), PADDLE_RED, INK)
    c.fill(Ring(cx, cy, r - 1.2, r - 2.4), PADDLE_DARK)
    c.fill(Ellipse(cx, cy, r * 0.42), PADDLE_DARK)
    c.fill(Ellipse(cx - r * 0.1, cy - r * 0.12, r * 0.3), PADDLE_LIGHT)


def puck_top(c, cx, cy, r):
    c.outlined(Ellipse(cx, cy, r), PUCK_GREY, INK)
    c.fill(Ellipse(cx - r * 0.3, cy - r * 0.3, r * 0.35), "#E8E8EC")


def icon_game():
    c = Canvas(32, 32)
    c.outlined(RoundRect(4, 1.5, 28, 30.5, 4.0), vgrad(2, "#D6F7FA", 30, "#A8E4EC"), INK)
    c.fill(Rect(4, 15.5, 28, 16.5), INK, ss=1)
    c.fill(Rect(12, 1.5, 20, 4), INK, ss=1)
    c.fill(Rect(12, 28, 20, 30.5), INK, ss=1)
    c.fill(Capsule(6.5, 5.5, 9.5, 7.5, 1.2), "#6FA6B0")
    c.fill(Capsule(6.0, 9.0, 8.5, 9.8, 1.2), "#6FA6B0")
    puck_top(c, 13.0, 9.0, 4.0)
    paddle_top(c, 19.0, 21.8, 6.3)
    return c


def icon_login():
    c = Canvas(32, 32)
    body = Clip(Ellipse(13.5, 31.5, 11.5, 10.0), Rect(0, 0, 32, 30.5))
    c.outlined(body, vgrad(21, "#4A8BE8", 31, "#2C5FB8"), INK)
    c.fill(Clip(Ellipse(13.5, 22.0, 4.0, 2.6), Rect(0, 22, 32, 32)), SKIN_DARK)
    head = Ellipse(13.5, 12.5, 6.8, 7.3)
    c.outlined(head, SKIN, INK)
    hair = Clip(Union(Ellipse(13.5, 8.0, 7.6, 5.0), Ellipse(9.0, 9.5, 3.0, 3.4)), head)
    c.fill(hair, "#6B3A1E")
    c.fill(Ellipse(11.2, 13.6, 0.9, 1.2), INK)
    c.fill(Ellipse(15.8, 13.6, 0.9, 1.2), INK)
    c.fill(Ring(13.5, 14.4, 2.9, 2.1, 35, 145), INK)
    # A key: the way in.
    key = Union(Ellipse(24.0, 17.5, 4.6), Capsule(24.0, 21.0, 24.0, 30.0, 2.8),
                Rect(24.0, 25.2, 28.0, 27.0), Rect(24.0, 28.2, 27.0, 30.0))
    c.outlined(Minus(key, Ellipse(24.0, 16.4, 1.6)), vgrad(13, GOLD_LIGHT, 30, GOLD_DARK), INK)
    return c


def icon_win():
    c = Canvas(32, 32)
    c.outlined(Poly((6, 1), (13, 1), (19.5, 15), (13.5, 17)), "#E8262B", INK)
    c.outlined(Poly((26, 1), (19, 1), (12.5, 15), (18.5, 17)), "#2E6FE0", INK)
    c.fill(Poly((6, 1), (13, 1), (13.8, 2.7), (6.8, 2.7)), "#FF8A7A")
    medal = Ellipse(16, 21, 9.5)
    c.outlined(medal, rgrad(13, 17, 13, GOLD_LIGHT, GOLD_DARK), INK)
    c.fill(Ring(16, 21, 7.4, 6.4), GOLD_DARK)
    c.fill(Poly(*star_points(16, 21.4, 5.2, 2.2)), "#FFF6CF")
    return c


def icon_loose():
    c = Canvas(32, 32)
    c.outlined(Ellipse(16, 16, 13.8), rgrad(12, 11, 18, "#FFE98A", "#F2B730"), INK)
    c.fill(Capsule(8.0, 10.4, 12.8, 8.4, 1.7), INK)
    c.fill(Capsule(19.2, 8.4, 24.0, 10.4, 1.7), INK)
    c.fill(Ellipse(11.0, 14.0, 1.5, 2.1), INK)
    c.fill(Ellipse(21.0, 14.0, 1.5, 2.1), INK)
    c.fill(Ring(16, 26.5, 6.2, 4.8, 215, 325), INK)
    tear = Union(Ellipse(8.6, 22.0, 2.3), Poly((6.4, 21.4), (10.8, 21.4), (8.6, 17.0)))
    c.outlined(tear, "#4FA8F0", INK, 1.0)
    c.fill(Ellipse(8.0, 21.6, 0.7), "#D8F0FF")
    return c


def icon_about():
    c = Canvas(32, 32)
    c.outlined(Ellipse(16, 16, 13.8), rgrad(12, 10, 19, "#6FB2FF", "#1F5FC8"), INK)
    c.fill(Ellipse(16, 9.0, 2.6), "#FFFFFF")
    c.fill(Union(RoundRect(13.6, 13.0, 18.4, 24.0, 1.0), Rect(12.2, 22.0, 19.8, 24.6),
                 Rect(12.6, 13.0, 16, 15.2)), "#FFFFFF")
    return c


# ---------------------------------------------------------------------------------------------
# Rinkulo: decorations of the result windows
# ---------------------------------------------------------------------------------------------


def deco_trophy():
    c = Canvas(32, 32)
    shine = vgrad(3, GOLD_LIGHT, 20, GOLD_DARK)
    c.outlined(Union(Ring(6.5, 10.0, 4.6, 2.6, 90, 290), Ring(25.5, 10.0, 4.6, 2.6, 250, 90)), GOLD, INK)
    cup = Union(Clip(Ellipse(16, 4, 10, 14.5), Rect(0, 4, 32, 32)), Rect(6, 3, 26, 5))
    c.outlined(cup, shine, INK)
    c.fill(Capsule(10.5, 6.5, 11.5, 12.5, 1.6), GOLD_LIGHT)
    c.outlined(Poly((14.2, 18), (17.8, 18), (18.6, 23), (13.4, 23)), GOLD_DARK, INK)
    c.outlined(RoundRect(10, 23, 22, 26, 0.8), GOLD, INK)
    c.outlined(Rect(8, 26, 24, 30.5), vgrad(26, "#8A5430", 30.5, "#5A3420"), INK)
    c.fill(Rect(13, 27.3, 19, 29.2), GOLD_LIGHT)
    return c


def deco_star():
    c = Canvas(32, 32)
    star = Poly(*star_points(15.5, 17.5, 13.2, 5.6))
    c.outlined(star, rgrad(13, 13, 16, GOLD_LIGHT, GOLD), INK)
    c.fill(Ellipse(12.8, 17.2, 1.1, 1.6), INK)
    c.fill(Ellipse(18.2, 17.2, 1.1, 1.6), INK)
    c.fill(Ring(15.5, 18.6, 3.2, 2.2, 25, 155), INK)
    for x, y, r in ((27.5, 5.0, 3.6), (4.5, 5.5, 2.6)):
        c.outlined(Poly(*star_points(x, y, r, r * 0.34, 4)), "#FFFFFF", INK, 0.9)
    return c


def deco_cloud():
    c = Canvas(32, 32)
    cloud = Union(Ellipse(9.5, 14.0, 6.0), Ellipse(16.5, 10.5, 7.5), Ellipse(23.5, 14.0, 5.5),
                  RoundRect(4, 13, 29, 20, 3.5))
    c.outlined(cloud, vgrad(4, "#C9CFD8", 20, "#7D8694"), INK)
    c.fill(Ellipse(14.0, 8.5, 3.4, 2.0), "#E4E8EE")
    for x, y in ((9.0, 25.0), (17.0, 27.5), (24.5, 24.5)):
        drop = Union(Ellipse(x, y, 2.2), Poly((x - 2.05, y - 0.8), (x + 2.05, y - 0.8), (x, y - 5.0)))
        c.outlined(drop, "#3F9CF0", INK, 1.0)
        c.fill(Ellipse(x - 0.6, y - 0.3, 0.6), "#CFEBFF")
    return c


def deco_broken_paddle():
    c = Canvas(32, 32)
    crack = [(16.0, 1.0), (14.0, 8.5), (17.5, 13.0), (14.5, 18.5), (17.0, 23.5), (15.5, 31.0)]
    left = Poly(*([(-1, -1)] + crack + [(-1, 33)]))
    right = Poly(*([(33, -1)] + crack + [(33, 33)]))
    # The halves fall apart from the bottom, so the crack gapes at the top.
    for half, turn, dx in ((left, -7.0, -1.6), (right, 7.0, 1.6)):
        def part(shape):
            return Turn(Clip(shape, half), turn, 16, 28, dx, 0.5)
        c.outlined(part(Ellipse(16, 16, 12.5)), PADDLE_RED, INK)
        c.fill(part(Ring(16, 16, 10.9, 9.6)), PADDLE_DARK)
        c.outlined(part(Ellipse(16, 16, 5.4)), "#C81C24", INK, 0.9)
        c.fill(part(Ellipse(14.4, 14.2, 2.0)), PADDLE_LIGHT)
    return c


# ---------------------------------------------------------------------------------------------
# Rinkulo: mouse pointers, drawn by hand as pixel maps (hard edges read best at pointer size)
# ---------------------------------------------------------------------------------------------

POINTER_PALETTE = {"K": rgb("#000000"), "W": rgb("#FFFFFF"), "B": rgb("#2E6FE0"), "Y": rgb("#FFD23A"),
                   "G": rgb("#2FB24C"), "R": rgb("#E8262B")}

HAND = [
    "......KKK............",
    ".....KWWWK...........",
    ".....KWWWK...........",
    ".....KWWWK...........",
    ".....KWWWK...........",
    ".....KWWWK...........",
    ".....KWWWKKKKK.......",
    ".....KWWWKWWWKKKKK...",
    ".....KWWWKWWWKWWWKKKK",
    ".....KWWWKWWWKWWWKWWK",
    ".KKK.KWWWKWWWKWWWKWWK",
    "KWWWKKWWWWWWWWWWWKWWK",
    "KWWWWKWWWWWWWWWWWWWWK",
    ".KWWWKWWWWWWWWWWWWWWK",
    ".KWWWWWWWWWWWWWWWWWWK",
    "..KWWWWWWWWWWWWWWWWWK",
    "..KWWWWWWWWWWWWWWWWWK",
    "...KWWWWWWWWWWWWWWWK.",
    "....KWWWWWWWWWWWWWWK.",
    "....KWWWWWWWWWWWWWK..",
    ".....KWWWWWWWWWWWWK..",
    ".....KKKKKKKKKKKKKK..",
    ".....KBBBBBBBBBBBBK..",
    ".....KBBBBBBBBBBBBK..",
    ".....KKKKKKKKKKKKKK..",
]

NUMBER_BADGE = [
    ".KKKKKKKKKK.",
    "KYYYYYYYYYYK",
    "KYYYKYYKYYYK",
    "KYYYKYYKYYYK",
    "KYKKKKKKKKYK",
    "KYYYKYYKYYYK",
    "KYYYKYYKYYYK",
    "KYKKKKKKKKYK",
    "KYYYKYYKYYYK",
    "KYYYKYYKYYYK",
    "KYYYYYYYYYYK",
    ".KKKKKKKKKK.",
]

ARROW = [
    "K...........",
    "KK..........",
    "KWK.........",
    "KWWK........",
    "KWWWK.......",
    "KWWWWK......",
    "KWWWWWK.....",
    "KWWWWWWK....",
    "KWWWWWWWK...",
    "KWWWWWWWWK..",
    "KWWWWWWWWWK.",
    "KWWWWWWKKKKK",
    "KWWWKWWK....",
    "KWWKKWWK....",
    "KWK..KWWK...",
    "KK...KWWK...",
    "K.....KWWK..",
    "......KWWK..",
    ".......KK...",
]

# A dial from green through yellow to red, its needle leaning to the strong side.
GAUGE_BADGE = [
    ".KKKKKKKKKKKKK.",
    "KWWWWWWWWWWWWWK",
    "KWWWWYYYYYWWWWK",
    "KWWGGWWWWWRRWWK",
    "KWGGWWWWWWKRRWK",
    "KWGWWWWWWKWWRWK",
    "KGGWWWWWKWWWRRK",
    "KGWWWWWKKWWWWRK",
    "KWWWWWKKKWWWWWK",
    "KWWWWWWKWWWWWWK",
    ".KKKKKKKKKKKKK.",
]

HOTSPOT_LIST = (7, 0)  # the tip of the pointing finger
HOTSPOT_SKILL = (0, 0)  # the tip of the arrow


def cursor_list():
    c = Canvas(32, 32)
    c.pixmap(HAND, POINTER_PALETTE, 0, 0)
    c.pixmap(NUMBER_BADGE, POINTER_PALETTE, 19, 19)
    return c


def cursor_skill():
    c = Canvas(32, 32)
    c.pixmap(ARROW, POINTER_PALETTE, 0, 0)
    c.pixmap(GAUGE_BADGE, POINTER_PALETTE, 17, 21)
    return c


# ---------------------------------------------------------------------------------------------
# Rinkulo: the About picture, a cartoon of the game's (made-up) maker
# ---------------------------------------------------------------------------------------------

ME_W, ME_H = 117, 152
OUTLINE = "#3A2418"
HAIR, HAIR_DARK = "#8A4B22", "#5E2F14"
HOODIE, HOODIE_DARK = "#F28C28", "#C96512"


def about_me():
    c = Canvas(ME_W, ME_H, vgrad(0, "#DDF8FA", ME_H, "#A6E2EC"))
    cx = ME_W / 2.0
    # Behind the head, the centre circle and line of a rink.
    c.fill(Ring(cx, 70, 50, 47.5), "#8FD2DE")
    c.fill(Rect(0, 69, ME_W, 71.5), "#8FD2DE")

    # Shoulders in a hoodie, with the hood lying round the neck.
    c.outlined(Ellipse(cx, 166, 56, 46), vgrad(120, HOODIE, 152, HOODIE_DARK), OUTLINE, 1.4)
    c.outlined(Ellipse(cx, 123.5, 27, 9.5), HOODIE_DARK, OUTLINE, 1.2)
    c.fill(Ellipse(cx, 122.0, 15, 5.5), "#B9704A")
    c.fill(Union(Rect(48.5, 100, 68.5, 122), Ellipse(cx, 122, 10, 3.5)), SKIN_DARK)
    for x0, x1 in ((49.5, 47.5), (67.5, 69.5)):
        c.fill(Capsule(x0, 128, x1, 143, 2.2), "#FFF4E6")
        c.fill(Ellipse(x1, 144.2, 1.9, 2.4), "#6E7B8C")
    # A small paddle-and-puck badge on the chest.
    c.outlined(Ellipse(88, 138, 6.2), "#FFFFFF", OUTLINE, 1.0)
    c.fill(Ellipse(89.6, 139.6, 3.0), PADDLE_RED)
    c.fill(Ellipse(85.6, 135.6, 1.7), "#8E8E96")

    # Hair behind the head, ears, head.
    back_hair = Union(Ellipse(cx, 58, 34, 30), Ellipse(30, 70, 8, 14), Ellipse(87, 70, 8, 14))
    c.outlined(back_hair, HAIR_DARK, OUTLINE, 1.3)
    tuft = Union(Poly((53, 46), (58, 25), (63, 46)), Poly((59, 46), (70, 29), (69, 46)))
    c.outlined(tuft, HAIR, OUTLINE, 1.2)
    # A pencil tucked behind the right ear.
    pencil = Turn(Union(Rect(84, 56, 104, 60), Poly((104, 56), (109, 58), (104, 60))), -28, 96, 58)
    c.outlined(pencil, "#FFCF3A", OUTLINE, 1.0)
    c.fill(Turn(Poly((106.5, 57.2), (109, 58), (106.5, 58.8)), -28, 96, 58), OUTLINE)
    c.fill(Turn(Rect(84, 56, 87, 60), -28, 96, 58), "#FF8FA8")

    for ex in (27.0, 90.0):
        c.outlined(Ellipse(ex, 79, 6.5, 8.5), SKIN, OUTLINE, 1.3)
        c.fill(Ellipse(ex + (1.2 if ex < cx else -1.2), 79, 3.0, 4.8), SKIN_DARK)
    head = Ellipse(cx, 74, 31, 35)
    c.outlined(head, rgrad(52, 66, 42, "#FCD9B2", SKIN), OUTLINE, 1.4)

    # Fringe: a cap of hair with a wavy lower edge (the tuft behind it will not lie down).
    fringe = Clip(Union(Ellipse(37, 46, 13, 12), Ellipse(52, 44, 12, 13), Ellipse(67, 45, 13, 12),
                        Ellipse(82, 50, 10, 12), Rect(20, 20, 100, 45)), Ellipse(cx, 74, 32.4, 36.4))
    c.fill(fringe, vgrad(36, HAIR, 58, HAIR_DARK))
    c.fill(Clip(Union(Capsule(38, 48, 47, 43, 2.0), Capsule(64, 43, 73, 47, 2.0)), head), "#B4682F")

    # Eyebrows, glasses, eyes.
    c.fill(Capsule(37, 62, 50, 59.5, 3.2), HAIR_DARK)
    c.fill(Capsule(67, 59.5, 80, 62, 3.2), HAIR_DARK)
    for ex in (45.0, 72.0):
        c.fill(Ellipse(ex, 77, 10.0), "#FFFFFF", alpha=0.35)
        c.fill(Ellipse(ex, 78, 2.9, 3.8), "#2A1A14")
        c.fill(Ellipse(ex + 1.0, 76.6, 1.2), "#FFFFFF")
        c.fill(Ring(ex, 77, 11.3, 9.4), "#2B2B3A")
    c.fill(Capsule(55.5, 75.2, 61.5, 75.2, 2.2), "#2B2B3A")
    c.fill(Capsule(22.5, 74, 34.2, 75.5, 2.0), "#2B2B3A")
    c.fill(Capsule(82.8, 75.5, 94.5, 74, 2.0), "#2B2B3A")

    # Nose, cheeks, freckles, a wide open grin.
    c.fill(Ellipse(cx, 90, 4.2, 3.2), "#E9A57A")
    c.fill(Ellipse(cx - 1.2, 89, 1.4, 1.0), "#FFE2C8")
    for x in (36.0, 81.0):
        c.fill(Ellipse(x, 94, 5.5, 3.2), "#FF8C8C", alpha=0.45)
    for x, y in ((33, 89), (37, 90.5), (40.5, 88.5), (76.5, 88.5), (80, 90.5), (84, 89)):
        c.fill(Ellipse(x, y, 0.9), "#C9784E")
    mouth = Clip(Ellipse(cx, 96, 13.5, 9.5), Rect(0, 96, ME_W, ME_H))
    c.outlined(mouth, "#7A1E2C", OUTLINE, 1.3)
    c.fill(Clip(Ellipse(cx, 107, 8, 5), mouth), "#F06E7E")
    c.fill(Clip(Rect(0, 96, ME_W, 99.4), mouth), "#FFFFFF")
    return c


# ---------------------------------------------------------------------------------------------
# Tunebox: buttons, thumb and icon. Gunmetal faces with light glyphs; corners are the window's
# pure red so that the rounded faces sit cleanly on it.
# ---------------------------------------------------------------------------------------------

PLAYER_RED = "#FF0000"
FACE_LINE = "#101114"
GLYPH = "#EEF2F7"


def button_face(w, h, r=3.0):
    c = Canvas(w, h, PLAYER_RED)
    c.fill(RoundRect(0, 0, w, h, r), FACE_LINE)
    c.fill(RoundRect(1, 1, w - 1, h - 1, r - 1), vgrad(1, "#7C838F", h - 1, "#24272D"))
    if h > 12:  # the small window buttons have no room for a glint above their glyph
        c.fill(Rect(2.5, 1, w - 2.5, 2), "#A9B0BB")
    return c


def glyph(c, shape):
    """A light glyph with a dark shadow one pixel below it, so it reads on the metal."""
    c.fill(Turn(shape, 0, 0, 0, 0, 1), "#08090B", alpha=0.8)
    c.fill(shape, GLYPH)


def btn_back():
    c = button_face(24, 19)
    glyph(c, Union(Rect(6, 5, 8, 14), Poly((8, 9.5), (18, 4.5), (18, 14.5))))
    return c


def btn_stop():
    c = button_face(23, 19)
    glyph(c, Rect(7, 5, 16, 14))
    return c


def btn_play():
    c = button_face(23, 19)
    glyph(c, Poly((8, 4.5), (8, 14.5), (17, 9.5)))
    return c


def btn_pause():
    c = button_face(23, 19)
    glyph(c, Union(Rect(7, 5, 10, 14), Rect(13, 5, 16, 14)))
    return c


def btn_forward():
    c = button_face(23, 19)
    glyph(c, Union(Poly((5, 4.5), (5, 14.5), (15, 9.5)), Rect(15, 5, 17, 14)))
    return c


def btn_open():
    c = button_face(24, 19)
    glyph(c, Union(Poly((6.5, 11), (17.5, 11), (12, 4.5)), Rect(7, 12, 17, 14)))
    return c


def btn_repeat():
    c = button_face(22, 19)
    cx, cy, r, end = 11.0, 9.5, 4.0, math.radians(290)
    base = (cx + r * math.cos(end), cy + r * math.sin(end))
    tx, ty = -math.sin(end), math.cos(end)  # the way the loop runs at its end
    nx, ny = math.cos(end) * 3.0, math.sin(end) * 3.0
    head = Poly((base[0] + tx * 3.6, base[1] + ty * 3.6), (base[0] + nx, base[1] + ny), (base[0] - nx, base[1] - ny))
    glyph(c, Union(Ring(cx, cy, r + 1.1, r - 1.1, 10, 291), head))
    return c


def btn_minimise():
    c = button_face(28, 9, 2.0)
    glyph(c, Poly((10.5, 2.5), (17.5, 2.5), (14, 6.0)))
    return c


def btn_close():
    c = button_face(28, 9, 2.0)
    glyph(c, Rect(10, 3, 18, 5))
    return c


def thumb():
    c = Canvas(42, 14, "#000000")
    c.fill(RoundRect(0, 0, 42, 14, 6.5), "#4A4F58")
    c.fill(RoundRect(1, 1, 41, 13, 5.5), vgrad(1, "#FAFBFD", 13, "#8E96A2"))
    for x in (16, 20, 24):
        c.fill(Rect(x, 4, x + 1, 10), "#5B626E")
        c.fill(Rect(x + 1, 4, x + 2, 10), "#FFFFFF")
    return c


def icon_player():
    c = Canvas(32, 32)
    c.fill(RoundRect(1, 1, 31, 31, 6.5), FACE_LINE)
    c.fill(RoundRect(2, 2, 30, 30, 5.5), vgrad(2, "#FF4A3A", 30, "#C00000"))
    c.fill(RoundRect(6, 2.6, 26, 3.6, 0.5), "#FF9A8C")
    note = Union(Ellipse(10.5, 22.5, 3.6, 2.8), Ellipse(21.5, 20.0, 3.6, 2.8),
                 Rect(12.4, 9.0, 14.2, 22.5), Rect(23.4, 6.5, 25.2, 20.0),
                 Poly((12.4, 9.0), (25.2, 6.5), (25.2, 10.0), (12.4, 12.5)))
    c.fill(Turn(note, 0, 0, 0, 0.6, 0.9), "#08090B", alpha=0.8)
    c.fill(note, GLYPH)
    return c


# ---------------------------------------------------------------------------------------------
# The pictures, and the sheet that shows them
# ---------------------------------------------------------------------------------------------

CHECKER = "checker"

# (file, drawing, hot spot, what it sits on in the programs)
PICTURES = [
    ("rink.png", draw_rink, None, "#FFFF80"),
    ("icon_game.png", icon_game, None, CHECKER),
    ("icon_login.png", icon_login, None, CHECKER),
    ("icon_win.png", icon_win, None, CHECKER),
    ("icon_loose.png", icon_loose, None, CHECKER),
    ("icon_about.png", icon_about, None, CHECKER),
    ("cursor_list.png", cursor_list, HOTSPOT_LIST, "#FFC0C0"),
    ("cursor_skill.png", cursor_skill, HOTSPOT_SKILL, "#D4D0C8"),
    ("about_me.png", about_me, None, "#C0C0FF"),
    ("deco_win1.png", deco_trophy, None, "#8080FF"),
    ("deco_win2.png", deco_star, None, "#8080FF"),
    ("deco_lose1.png", deco_cloud, None, "#FF8000"),
    ("deco_lose2.png", deco_broken_paddle, None, "#FF8000"),
    ("btn_back.png", btn_back, None, PLAYER_RED),
    ("btn_stop.png", btn_stop, None, PLAYER_RED),
    ("btn_play.png", btn_play, None, PLAYER_RED),
    ("btn_pause.png", btn_pause, None, PLAYER_RED),
    ("btn_forward.png", btn_forward, None, PLAYER_RED),
    ("btn_open.png", btn_open, None, PLAYER_RED),
    ("btn_repeat.png", btn_repeat, None, PLAYER_RED),
    ("btn_minimise.png", btn_minimise, None, PLAYER_RED),
    ("btn_close.png", btn_close, None, PLAYER_RED),
    ("thumb.png", thumb, None, "#000000"),
    ("icon_player.png", icon_player, None, CHECKER),
]

FONT = {  # 3 x 5 capitals for the sheet's labels, rows separated by '/'
    "A": ".#./#.#/###/#.#/#.#", "B": "##./#.#/##./#.#/##.", "C": ".##/#../#../#../.##",
    "D": "##./#.#/#.#/#.#/##.", "E": "###/#../##./#../###", "F": "###/#../##./#../#..",
    "G": ".##/#../#.#/#.#/.##", "H": "#.#/#.#/###/#.#/#.#", "I": "###/.#./.#./.#./###",
    "J": "..#/..#/..#/#.#/.#.", "K": "#.#/#.#/##./#.#/#.#", "L": "#../#../#../#../###",
    "M": "#.#/###/###/#.#/#.#", "N": "##./#.#/#.#/#.#/#.#", "O": ".#./#.#/#.#/#.#/.#.",
    "P": "##./#.#/##./#../#..", "Q": ".#./#.#/#.#/##./.##", "R": "##./#.#/##./#.#/#.#",
    "S": ".##/#../.#./..#/##.", "T": "###/.#./.#./.#./.#.", "U": "#.#/#.#/#.#/#.#/###",
    "V": "#.#/#.#/#.#/#.#/.#.", "W": "#.#/#.#/###/###/#.#", "X": "#.#/#.#/.#./#.#/#.#",
    "Y": "#.#/#.#/.#./.#./.#.", "Z": "###/..#/.#./#../###", "0": "###/#.#/#.#/#.#/###",
    "1": ".#./##./.#./.#./###", "2": "##./..#/.#./#../###", "3": "##./..#/.#./..#/##.",
    "4": "#.#/#.#/###/..#/..#", "5": "###/#../##./..#/##.", "6": ".##/#../###/#.#/###",
    "7": "###/..#/.#./.#./.#.", "8": "###/#.#/###/#.#/###", "9": "###/#.#/###/..#/##.",
    "_": ".../.../.../.../###", ".": ".../.../.../.../.#.", "-": ".../.../###/.../...",
    " ": ".../.../.../.../...", ",": ".../.../.../.#./#..", ":": ".../.#./.../.#./...",
}


class Sheet:
    def __init__(self, w, h, colour=(236, 236, 232)):
        self.w, self.h = w, h
        self.px = [colour] * (w * h)

    def rect(self, x, y, w, h, colour):
        for j in range(max(0, y), min(self.h, y + h)):
            x0, x1 = max(0, x), min(self.w, x + w)
            self.px[j * self.w + x0:j * self.w + x1] = [colour] * (x1 - x0)

    def checker(self, x, y, w, h, cell):
        for j in range(y, y + h):
            for i in range(x, x + w):
                dark = ((i - x) // cell + (j - y) // cell) % 2
                self.px[j * self.w + i] = (200, 200, 200) if dark else (248, 248, 248)

    def text(self, x, y, s, scale=2, colour=(40, 40, 48)):
        for k, ch in enumerate(s):
            for j, row in enumerate(FONT.get(ch.upper(), FONT[" "]).split("/")):
                for i, bit in enumerate(row):
                    if bit == "#":
                        self.rect(x + (k * 4 + i) * scale, y + j * scale, scale, scale, colour)

    def image(self, x, y, w, h, pixels, scale):
        for j in range(h):
            for i in range(w):
                p = pixels[j * w + i]
                if p is not None:
                    self.rect(x + i * scale, y + j * scale, scale, scale, p)

    def png(self):
        raw = b"".join(b"\x00" + bytes(v for p in self.px[j * self.w:(j + 1) * self.w] for v in p)
                       for j in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def make_sheet(drawn, width=1400):
    pad, label_h, gap = 6, 14, 16
    items = [(name, c.w, c.h, c.pixels(), hotspot, backdrop) for (name, _, hotspot, backdrop), c in drawn]

    def label(name, w, h, hotspot):
        return "%s %dx%d" % (name, w, h) + (" hot %d,%d" % hotspot if hotspot else "")

    placed, x, y, row_h = [], gap, gap, 0
    for item in items:
        name, w, h, _, hotspot, _ = item
        cw = max(w * 5 + 4 * pad + gap // 2, len(label(name, w, h, hotspot)) * 8)
        ch = label_h + h * 4 + 2 * pad
        if x + cw > width - gap:
            x, y, row_h = gap, y + row_h + gap, 0
        placed.append((x, y, item))
        x, row_h = x + cw + gap, max(row_h, ch)
    sheet = Sheet(width, y + row_h + gap)
    for x, y, (name, w, h, pixels, hotspot, backdrop) in placed:
        sheet.text(x, y, label(name, w, h, hotspot))
        for scale, bx in ((1, x), (4, x + w + 2 * pad + gap // 2)):
            by = y + label_h
            bw, bh = w * scale + 2 * pad, h * scale + 2 * pad
            if backdrop == CHECKER:
                sheet.checker(bx, by, bw, bh, 4 * scale)
            else:
                sheet.rect(bx, by, bw, bh, tuple(int(backdrop[k:k + 2], 16) for k in (1, 3, 5)))
            sheet.image(bx + pad, by + pad, w, h, pixels, scale)
            if hotspot and scale == 4:
                hx, hy = bx + pad + hotspot[0] * 4, by + pad + hotspot[1] * 4
                sheet.rect(hx + 1, hy + 1, 2, 2, (0, 200, 255))
    return sheet


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    pictures_dir = os.path.join(root, "assets", "pictures")
    os.makedirs(pictures_dir, exist_ok=True)
    drawn = []
    for entry in PICTURES:
        c = entry[1]()
        write_png(os.path.join(pictures_dir, entry[0]), c.w, c.h, c.pixels())
        drawn.append((entry, c))
    docs = os.path.join(root, "docs")
    os.makedirs(docs, exist_ok=True)
    with open(os.path.join(docs, "pictures_sheet.png"), "wb") as f:
        f.write(make_sheet(drawn).png())


if __name__ == "__main__":
    main()
