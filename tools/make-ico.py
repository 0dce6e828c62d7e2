#!/usr/bin/env python3
"""Write a Windows .ico file from square RGBA PNG images (standard library only).

Usage: make-ico.py OUTPUT.ico IMAGE.png...

Images of 256 px are stored PNG-compressed, as Windows Vista and later
expect; smaller ones as 32-bit BGRA bitmaps with an AND mask, which every
Windows version and every resource compiler reads. Entries are written in
the order given.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngread  # noqa: E402


def bitmap_entry(w, h, rows):
    """A 32-bit DIB (BITMAPINFOHEADER, bottom-up BGRA pixels, AND mask)."""
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        for r, g, b, a in rows[y]:
            pixels += bytes((b, g, r, a))
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray(mask_stride)
        for x, (_r, _g, _b, a) in enumerate(rows[y]):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return info + bytes(pixels) + bytes(mask)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out, inputs = argv[1], argv[2:]
    images = []
    for path in inputs:
        with open(path, "rb") as f:
            data = f.read()
        w, h, rows = pngread.decode(data)
        if w != h or w > 256:
            raise SystemExit("%s: icon images must be square, at most 256 px" % path)
        payload = data if w == 256 else bitmap_entry(w, h, rows)
        images.append((w, payload))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    for w, payload in images:
        dim = 0 if w == 256 else w
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(payload), offset)
        offset += len(payload)
        body += payload
    with open(out, "wb") as f:
        f.write(directory + body)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
