"""Writes a picture as a compact PNG: an indexed image with the transparent entry (if any) first, the
other colours by frequency, which a few dozen colours of pixel art compress into a few hundred bytes.
Pictures with more than 256 colours are written as 8-bit RGBA. Standard library only, deterministic."""

import struct
import zlib


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_bytes(w, h, pixels):
    """pixels: w * h entries, row by row, each an (r, g, b) tuple of 0..255 or None for transparent."""
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    colours = sorted((c for c in counts if c is not None), key=lambda c: (-counts[c], c))
    if None in counts:
        colours.insert(0, None)
    if len(colours) <= 256:
        depth = next(d for d in (1, 2, 4, 8) if len(colours) <= 1 << d)
        index = {c: i for i, c in enumerate(colours)}
        per_byte = 8 // depth
        rows = []
        for j in range(h):
            row = [index[p] for p in pixels[j * w:(j + 1) * w]]
            row += [0] * (-len(row) % per_byte)
            packed = bytearray()
            for k in range(0, len(row), per_byte):
                byte = 0
                for v in row[k:k + per_byte]:
                    byte = (byte << depth) | v
                packed.append(byte)
            rows.append(b"\x00" + bytes(packed))
        header = struct.pack(">IIBBBBB", w, h, depth, 3, 0, 0, 0)
        plte = b"".join(bytes(c if c is not None else (0, 0, 0)) for c in colours)
        extra = _chunk(b"PLTE", plte)
        if colours[0] is None:
            extra += _chunk(b"tRNS", b"\x00")
    else:
        rows = [b"\x00" + b"".join(bytes(p + (255,)) if p is not None else b"\x00\x00\x00\x00"
                                   for p in pixels[j * w:(j + 1) * w]) for j in range(h)]
        header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
        extra = b""
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + extra
            + _chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + _chunk(b"IEND", b""))


def write_png(path, w, h, pixels):
    with open(path, "wb") as f:
        f.write(png_bytes(w, h, pixels))
