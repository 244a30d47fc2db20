#!/usr/bin/env python3
"""Checks the installed theme icons: icon_check.py PIXELS_CPP HICOLOR_DIR SIZE...

Each HICOLOR_DIR/<n>x<n>/apps/vaskor.png must be an n x n RGBA image whose opaque pixels form
one centred square, fully opaque, framed by fully transparent ones; every opaque pixel has a
colour of the program's palette (a resampled image would have blends), and the square is a
whole enlargement of a 16- or 32-pixel table: blocks of that factor are of one colour.
"""
import os
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("not 8-bit RGBA without interlace")
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(w)])
        prev = line
    return w, h, rows


def check(path, size, palette):
    w, h, px = read_png(path)
    if (w, h) != (size, size):
        return "is %dx%d" % (w, h)
    opaque = [(x, y) for y in range(h) for x in range(w) if px[y][x][3] != 0]
    if not opaque:
        return "is empty"
    x0, y0 = min(x for x, _ in opaque), min(y for _, y in opaque)
    side = max(x for x, _ in opaque) - x0 + 1
    if max(y for _, y in opaque) - y0 + 1 != side or len(opaque) != side * side:
        return "opaque part is not a filled square"
    if x0 != y0 or x0 != (size - side) // 2:
        return "image not centred (at %d,%d, side %d)" % (x0, y0, side)
    if any(px[y][x][3] != 255 for x, y in opaque):
        return "has half-transparent pixels"
    blends = {px[y][x][:3] for x, y in opaque} - palette
    if blends:
        return "has colours outside the palette: %s" % sorted(blends)[:3]
    table = 32 if side % 32 == 0 else 16
    if side % table:
        return "side %d is no whole enlargement of a 16 or 32 table" % side
    f = side // table
    for by in range(y0, y0 + side, f):
        for bx in range(x0, x0 + side, f):
            block = {px[by + dy][bx + dx] for dy in range(f) for dx in range(f)}
            if len(block) != 1:
                return "block at %d,%d is not one colour: blurred" % (bx, by)
    return None


def main():
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "..", "app"))
    from make_resources import read_table
    palette = {(c >> 16, (c >> 8) & 0xFF, c & 0xFF) for c in read_table(sys.argv[1])[0]}
    root, sizes = sys.argv[2], [int(s) for s in sys.argv[3:]]
    failed = 0
    for size in sizes:
        path = "%s/%dx%d/apps/vaskor.png" % (root, size, size)
        try:
            problem = check(path, size, palette)
        except (OSError, ValueError, TypeError, zlib.error) as e:
            problem = str(e)
        if problem:
            print("FAIL: %s %s" % (path, problem), file=sys.stderr)
            failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
