#!/usr/bin/env python3
"""Writes vaskor.exe's icon and bitmap resources from the program's pixel table.

    make_resources.py platform/pixels.cpp OUTDIR
    make_resources.py --hicolor platform/pixels.cpp OUTDIR

The table is the C++ source that the program itself draws from: its palette, its letter key
and its image arrays are read from there, so the resources show exactly the program's pixels.
Output: OUTDIR/vaskor.ico (32x32 and 16x16), OUTDIR/tray.ico (16x16), OUTDIR/corner.bmp
(16x14), all 16-colour and fully opaque.

With --hicolor, the Linux program's icon in the hicolor theme's layout instead:
OUTDIR/<n>x<n>/apps/vaskor.png for each size of HICOLOR_SIZES. Each is one of the two program
icons enlarged by a whole factor, each table pixel an exact square (no blur): the largest that
fits, the 32-pixel table on a tie. What that leaves (22 and 24 hold the 16-pixel image) is a
transparent border around the centred image.
"""
import os
import re
import struct
import sys
import zlib

HICOLOR_SIZES = (16, 22, 24, 32, 48, 64)


def read_table(path):
    text = open(path, encoding="utf-8").read()
    palette_src = re.search(r"kPalette\[kPaletteSize\]\s*=\s*\{(.*?)\};", text, re.S).group(1)
    palette = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{6})", palette_src)]
    letters_src = re.search(r"kLetters\[\]\s*=\s*\{(.*?)\};", text, re.S).group(1)
    letters = {c: int(i) for c, i in re.findall(r"\{'(.)',\s*(\d+)\}", letters_src)}
    images = {}
    for name, body in re.findall(r"^constexpr const char\* (k\w+)\[\]\s*=\s*\{(.*?)\};", text, re.S | re.M):
        rows = re.findall(r'"([^"]*)"', body)
        if rows:
            images[name] = [[letters[c] for c in row] for row in rows]
    if len(palette) != 16:
        sys.exit("make_resources: the palette must have 16 colours")
    for name, rows in images.items():
        if any(len(r) != len(rows[0]) for r in rows):
            sys.exit("make_resources: rows of %s differ in length" % name)
    return palette, images


def palette_bytes(palette):
    return b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in palette)


def dib_4bit(rows):
    """Bottom-up 4-bit rows, each padded to a multiple of four bytes."""
    out = b""
    for row in reversed(rows):
        line = bytearray()
        for i in range(0, len(row), 2):
            hi = row[i]
            lo = row[i + 1] if i + 1 < len(row) else 0
            line.append((hi << 4) | lo)
        while len(line) % 4:
            line.append(0)
        out += bytes(line)
    return out


def info_header(width, height, size_image):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, size_image, 0, 0, 16, 0)


def icon_image(rows, palette):
    w, h = len(rows[0]), len(rows)
    xor = dib_4bit(rows)
    mask_stride = ((w + 31) // 32) * 4
    mask = b"\0" * (mask_stride * h)  # every pixel opaque
    return info_header(w, h * 2, len(xor) + len(mask)) + palette_bytes(palette) + xor + mask


def write_ico(path, images, palette):
    datas = [icon_image(rows, palette) for rows in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for rows, data in zip(images, datas):
        w, h = len(rows[0]), len(rows)
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    open(path, "wb").write(out + b"".join(datas))


def write_bmp(path, rows, palette):
    w, h = len(rows[0]), len(rows)
    bits = dib_4bit(rows)
    header_size = 14 + 40 + 64
    out = struct.pack("<2sIHHI", b"BM", header_size + len(bits), 0, 0, header_size)
    out += info_header(w, h, len(bits)) + palette_bytes(palette) + bits
    open(path, "wb").write(out)


def write_png(path, pixels):
    """pixels: rows of (r, g, b, a) tuples; written as 8-bit RGBA."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    out += chunk(b"IEND", b"")
    open(path, "wb").write(out)


def icon_square(size, sources, palette):
    """The largest whole-factor enlargement of one of sources (finest first) centred in a
    transparent size x size square."""
    best = None
    for rows in sources:
        factor = size // len(rows)
        if factor >= 1 and (best is None or factor * len(rows) > best[1] * len(best[0])):
            best = (rows, factor)
    rows, factor = best
    drawn = len(rows) * factor
    margin = (size - drawn) // 2
    square = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for y in range(drawn):
        for x in range(drawn):
            c = palette[rows[y // factor][x // factor]]
            square[margin + y][margin + x] = (c >> 16, (c >> 8) & 0xFF, c & 0xFF, 255)
    return square


def write_hicolor(out, images, palette):
    sources = [images["kProgramIcon32"], images["kProgramIcon16"]]
    for size in HICOLOR_SIZES:
        folder = os.path.join(out, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "vaskor.png"), icon_square(size, sources, palette))


def main():
    args = sys.argv[1:]
    hicolor = args[:1] == ["--hicolor"]
    if hicolor:
        args = args[1:]
    if len(args) != 2:
        sys.exit(__doc__)
    palette, images = read_table(args[0])
    out = args[1]
    if hicolor:
        write_hicolor(out, images, palette)
        return
    os.makedirs(out, exist_ok=True)
    write_ico(os.path.join(out, "vaskor.ico"),
              [images["kProgramIcon32"], images["kProgramIcon16"]], palette)
    write_ico(os.path.join(out, "tray.ico"), [images["kTrayIcon16"]], palette)
    write_bmp(os.path.join(out, "corner.bmp"), images["kCornerButton"], palette)


if __name__ == "__main__":
    main()
