#!/usr/bin/env python3
"""Draws the two programs' menu icons for the desktop's hicolor theme: a PNG drawn for each size, its
lines snapped to whole pixels and at least one pixel wide so that the small ones keep their outline
and the rink its centre line, and a scalable SVG of the same drawing. Writes
assets/icons/hicolor/<N>x<N>/apps/<id>.png and assets/icons/hicolor/scalable/apps/<id>.svg, plus a
review sheet docs/icons_sheet.png. Standard library only; the output is deterministic.

Usage: tools/make_desktop_icons.py [repository root]
"""

import os
import struct
import sys
import zlib

from make_pictures import (FACE_LINE, GLYPH, INK, PADDLE_DARK, PADDLE_LIGHT, PADDLE_RED, PUCK_GREY, Canvas,
                           Capsule, Ellipse, Poly, Rect, RoundRect, Union, vgrad)

SIZES = (16, 24, 32, 48, 64, 128, 256)
GAME_ID, PLAYER_ID = "com.example.Rinkulo", "com.example.Tunebox"

# A drawing is a list of layers, painted in order: (shapes, paint, opacity). A shape is a tuple
# ("rect", x0, y0, x1, y1), ("rrect", x0, y0, x1, y1, r), ("ellipse", cx, cy, rx, ry),
# ("capsule", x0, y0, x1, y1, width) or ("poly", (x, y)...); a paint is "#RRGGBB" or
# ("vgrad", y0, "#top", y1, "#bottom"). Both the PNGs and the SVG are made from the same layers.


class Grid:
    """Coordinates of a drawing made on 32 units at `size` pixels; snapped to whole pixels when the
    drawing is for a PNG, left as they are for the SVG."""

    def __init__(self, size, snap):
        self.k, self.snap = size / 32.0, snap

    def at(self, v):
        """A position of the 32-unit drawing, on a pixel edge."""
        return round(v * self.k) if self.snap else v * self.k

    def width(self, v):
        """A line's width: never thinner than a pixel, a whole number of them."""
        return max(1, round(v * self.k)) if self.snap else v * self.k

    def free(self, v):
        """A size that needs no snapping (radii of round things, which are smoothed anyway)."""
        return v * self.k


def game_icon(size, snap=True):
    """The rink from above with its centre line, goal mouths, the puck and the player's paddle."""
    g = Grid(size, snap)
    side, top, line = g.at(2.8), g.at(0.3), g.width(1.2)
    x0, x1, y0, y1 = side, size - side, top, size - top
    fx0, fx1, fy0, fy1 = x0 + line, x1 - line, y0 + line, y1 - line
    layers = [
        ([("rrect", x0, y0, x1, y1, g.free(5.2))], INK, 1.0),
        ([("rrect", fx0, fy0, fx1, fy1, max(0.5, g.free(5.2) - line))], ("vgrad", fy0, "#D6F7FA", fy1, "#A8E4EC"), 1.0),
    ]
    # The goal mouths, a quarter of the rink wide, and the centre line across its middle row(s).
    mouth, depth, centre = g.at(4.0), g.width(2.5), g.width(1.0)
    half = size / 2.0
    cy = (size - centre) // 2 if snap else half - centre / 2.0
    layers.append(([("rect", half - mouth, y0, half + mouth, fy0 + depth),
                    ("rect", half - mouth, fy1 - depth, half + mouth, y1),
                    ("rect", fx0, cy, fx1, cy + centre)], INK, 1.0))
    if size >= 32:  # faint scuffs on the ice, lost below that
        layers.append(([("capsule", g.free(6.5), g.free(5.5), g.free(9.5), g.free(7.5), g.free(1.2)),
                        ("capsule", g.free(6.0), g.free(9.0), g.free(8.5), g.free(9.8), g.free(1.2))], "#6FA6B0", 1.0))
    # The puck, then the paddle over it; each with an ink rim as wide as the rink's.
    px, py, pr = g.free(13.0), g.free(9.0), g.free(4.0)
    layers += [([("ellipse", px, py, pr + line, pr + line)], INK, 1.0),
               ([("ellipse", px, py, pr, pr)], PUCK_GREY, 1.0),
               ([("ellipse", px - pr * 0.3, py - pr * 0.3, pr * 0.35, pr * 0.35)], "#E8E8EC", 1.0)]
    qx, qy, qr = g.free(19.0), g.free(21.8), g.free(6.3)
    layers += [([("ellipse", qx, qy, qr + line, qr + line)], INK, 1.0),
               ([("ellipse", qx, qy, qr, qr)], PADDLE_RED, 1.0)]
    if size >= 24:  # the paddle's raised rim
        rim = g.free(1.2)
        layers += [([("ellipse", qx, qy, qr - rim, qr - rim)], PADDLE_DARK, 1.0),
                   ([("ellipse", qx, qy, qr - 2 * rim, qr - 2 * rim)], PADDLE_RED, 1.0)]
    layers += [([("ellipse", qx, qy, qr * 0.42, qr * 0.42)], PADDLE_DARK, 1.0),
               ([("ellipse", qx - qr * 0.1, qy - qr * 0.12, qr * 0.3, qr * 0.3)], PADDLE_LIGHT, 1.0)]
    return layers


def player_icon(size, snap=True):
    """A red rounded face with an ink outline and a light pair of quavers with their shadow."""
    g = Grid(size, snap)
    edge, line = (int(g.free(1.0)) if snap else g.free(1.0)), g.width(1.0)
    x0, x1 = edge, size - edge
    f0, f1 = x0 + line, x1 - line
    layers = [([("rrect", x0, x0, x1, x1, g.free(6.5))], FACE_LINE, 1.0),
              ([("rrect", f0, f0, f1, f1, g.free(6.5) - line)], ("vgrad", f0, "#FF4A3A", f1, "#C00000"), 1.0)]
    if size >= 24:  # a glint under the top edge
        layers.append(([("rrect", g.at(6.0), f0 + g.free(0.6), g.at(26.0), f0 + g.free(0.6) + g.width(1.0),
                         g.free(0.5))], "#FF9A8C", 1.0))
    stem = g.width(1.8)
    s1, s2 = g.at(12.4), g.at(23.4)
    top1, top2, foot1, foot2 = g.at(9.0), g.at(6.5), g.at(22.5), g.at(20.0)
    beam = max(1.5, g.free(3.5))
    rx, ry = g.free(3.6), g.free(2.8)
    note = [("ellipse", s1 + stem - rx, foot1, rx, ry), ("ellipse", s2 + stem - rx, foot2, rx, ry),
            ("rect", s1, top1, s1 + stem, foot1), ("rect", s2, top2, s2 + stem, foot2),
            ("poly", (s1, top1), (s2 + stem, top2), (s2 + stem, top2 + beam), (s1, top1 + beam))]
    dx, dy = (round(g.free(0.6)), max(1, round(g.free(0.9)))) if snap else (g.free(0.6), g.free(0.9))
    layers.append(([moved(s, dx, dy) for s in note], "#08090B", 0.8))
    layers.append((note, GLYPH, 1.0))
    return layers


def moved(shape, dx, dy):
    kind = shape[0]
    if kind == "poly":
        return (kind,) + tuple((x + dx, y + dy) for x, y in shape[1:])
    if kind in ("ellipse",):
        return (kind, shape[1] + dx, shape[2] + dy) + shape[3:]
    x0, y0, x1, y1 = shape[1:5]
    return (kind, x0 + dx, y0 + dy, x1 + dx, y1 + dy) + shape[5:]


# ---------------------------------------------------------------------------------------------
# PNG: the layers painted with supersampled coverage, written with straight alpha
# ---------------------------------------------------------------------------------------------


def canvas_shape(shape):
    kind, args = shape[0], shape[1:]
    if kind == "rect":
        return Rect(*args)
    if kind == "rrect":
        return RoundRect(*args)
    if kind == "ellipse":
        return Ellipse(*args)
    if kind == "capsule":
        return Capsule(*args)
    return Poly(*args)


def render(size, layers):
    c = Canvas(size, size)
    ss = 4 if size <= 64 else 3
    for shapes, paint, opacity in layers:
        if isinstance(paint, tuple):
            paint = vgrad(*paint[1:])
        c.fill(Union(*[canvas_shape(s) for s in shapes]), paint, ss=ss, alpha=opacity)
    return c


def rgba_png(w, h, px):
    """Premultiplied float pixels to an 8-bit RGBA PNG."""
    rows = []
    for j in range(h):
        row = bytearray(b"\x00")
        for r, g, b, a in px[j * w:(j + 1) * w]:
            if a <= 0.0:
                row += b"\x00\x00\x00\x00"
            else:
                row += bytes(int(round(min(1.0, v / a) * 255)) for v in (r, g, b)) + bytes([int(round(a * 255))])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------------------------
# SVG: the same layers, unsnapped, on a 32-unit view box
# ---------------------------------------------------------------------------------------------


def svg_number(v):
    return ("%.3f" % v).rstrip("0").rstrip(".")


def svg_shape(shape, fill):
    kind, a = shape[0], [svg_number(v) if not isinstance(v, tuple) else v for v in shape[1:]]
    n = svg_number
    if kind == "rect":
        x0, y0, x1, y1 = shape[1:]
        return '<rect x="%s" y="%s" width="%s" height="%s"%s/>' % (n(x0), n(y0), n(x1 - x0), n(y1 - y0), fill)
    if kind == "rrect":
        x0, y0, x1, y1, r = shape[1:]
        return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s"%s/>' % (n(x0), n(y0), n(x1 - x0), n(y1 - y0),
                                                                            n(r), fill)
    if kind == "ellipse":
        return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s/>' % (a[0], a[1], a[2], a[3], fill)
    if kind == "capsule":
        stroke = fill.replace("fill=", "stroke=")
        return ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke-width="%s" stroke-linecap="round"%s/>'
                % (a[0], a[1], a[2], a[3], a[4], stroke))
    points = " ".join("%s,%s" % (n(x), n(y)) for x, y in shape[1:])
    return '<polygon points="%s"%s/>' % (points, fill)


def svg(layers):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">']
    gradients = 0
    for shapes, paint, opacity in layers:
        if isinstance(paint, tuple):
            gradients += 1
            _, y0, c0, y1, c1 = paint
            out.append('<linearGradient id="g%d" gradientUnits="userSpaceOnUse" x1="0" y1="%s" x2="0" y2="%s">'
                       '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
                       % (gradients, svg_number(y0), svg_number(y1), c0, c1))
            fill = ' fill="url(#g%d)"' % gradients
        else:
            fill = ' fill="%s"' % paint
        body = [svg_shape(s, fill) for s in shapes]
        if opacity < 1.0:
            out.append('<g opacity="%s">%s</g>' % (svg_number(opacity), "".join(body)))
        else:
            out.extend(body)
    out.append("</svg>")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------------------------
# The review sheet: every size at 1x, and each enlarged to 256 px pixel for pixel, on a checker
# ---------------------------------------------------------------------------------------------


def sheet(drawn):
    pad = 8
    rows = len(drawn)
    width = pad + sum(s + pad for s in SIZES) + sum(256 + pad for s in SIZES)
    height = pad + rows * (256 + pad)
    px = [(236, 236, 232)] * (width * height)
    for row, canvases in enumerate(drawn):
        y = pad + row * (256 + pad)
        x = pad
        for scale_to in (None, 256):
            for size, c in zip(SIZES, canvases):
                scale = 1 if scale_to is None else scale_to // size
                for j in range(size * scale):
                    for i in range(size * scale):
                        dark = ((i // 8) + (j // 8)) % 2
                        back = (200, 200, 200) if dark else (248, 248, 248)
                        r, g, b, a = c.px[(j // scale) * size + i // scale]
                        px[(y + j) * width + x + i] = tuple(int(round((v + bk / 255.0 * (1 - a)) * 255))
                                                            for v, bk in zip((r, g, b), back))
                x += size * scale + pad
    raw = b"".join(b"\x00" + bytes(v for p in px[j * width:(j + 1) * width] for v in p) for j in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    icons = os.path.join(root, "assets", "icons", "hicolor")
    drawn = []
    for app_id, drawing in ((GAME_ID, game_icon), (PLAYER_ID, player_icon)):
        canvases = []
        for size in SIZES:
            folder = os.path.join(icons, "%dx%d" % (size, size), "apps")
            os.makedirs(folder, exist_ok=True)
            c = render(size, drawing(size))
            with open(os.path.join(folder, app_id + ".png"), "wb") as f:
                f.write(rgba_png(size, size, c.px))
            canvases.append(c)
        drawn.append(canvases)
        folder = os.path.join(icons, "scalable", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, app_id + ".svg"), "w") as f:
            f.write(svg(drawing(32, snap=False)))
    with open(os.path.join(root, "docs", "icons_sheet.png"), "wb") as f:
        f.write(sheet(drawn))


if __name__ == "__main__":
    main()
