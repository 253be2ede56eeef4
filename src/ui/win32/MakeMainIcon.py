#!/usr/bin/env python3
"""Packs the main icon's PNG drawings into the Windows icon file MainIcon.ico.

The drawings come from the Qt window's own drawing code (ui/qt/MainIcon.cpp),
exported by the Linux build's export_icons program into
build/packaging/hicolor/<n>x<n>/apps/logger.png, so both windows show the
same icon. Run after a Linux build, from the top of the tree:

    python3 src/ui/win32/MakeMainIcon.py build/packaging/hicolor src/ui/win32/MainIcon.ico

The small sizes become 32-bit bitmaps with an AND mask, which every
Windows reads; 256 stays PNG, as Windows Vista and later take it. Only the
standard library: no image package is needed.
"""

import struct
import sys
import zlib
from pathlib import Path

BITMAP_SIZES = (16, 24, 32, 48, 64)
PNG_SIZES = (256,)


def read_png_rgba(data):
    """The pixels of an 8-bit RGBA, non-interlaced PNG, as rows of bytes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        raise ValueError("only 8-bit RGBA without interlacing is read")
    raw = zlib.decompress(idat)
    stride, rows, previous = width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            upper_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def bitmap_entry(width, height, rows):
    """A 32-bit icon bitmap: header, BGRA rows bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        mask_row = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                mask_row[x // 8] |= 0x80 >> (x % 8)
        mask += mask_row
    return header + bytes(pixels) + bytes(mask)


def main(root, output):
    entries = []
    for size in BITMAP_SIZES + PNG_SIZES:
        png = (Path(root) / f"{size}x{size}" / "apps" / "logger.png").read_bytes()
        width, height, rows = read_png_rgba(png)
        if (width, height) != (size, size):
            raise ValueError(f"{size}x{size}: the drawing is {width}x{height}")
        entries.append((size, png if size in PNG_SIZES else bitmap_entry(width, height, rows)))
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    images = b""
    for size, image in entries:
        side = size if size < 256 else 0  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(images))
        images += image
    Path(output).write_bytes(directory + images)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: MakeMainIcon.py <hicolor folder of export_icons> <output .ico>")
    main(sys.argv[1], sys.argv[2])
