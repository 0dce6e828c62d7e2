"""Minimal reader for 8-bit, non-interlaced PNG files (standard library only).

Used by make-ico.py and check-pictures.py. Returns the image as rows of
RGBA tuples; grey, grey+alpha, RGB and palette images are widened to RGBA.
"""

import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(ValueError):
    pass


def read_chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise PngError("not a PNG file")
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        if pos + 8 > len(data):
            raise PngError("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc) != 4:
            raise PngError("truncated chunk")
        if zlib.crc32(kind + body) != struct.unpack(">I", crc)[0]:
            raise PngError("bad CRC in chunk %r" % kind)
        yield kind, body
        pos += 12 + length
        if kind == b"IEND":
            return
    raise PngError("missing IEND")


def header(data):
    """(width, height, bit_depth, colour_type, interlace) of a PNG."""
    for kind, body in read_chunks(data):
        if kind != b"IHDR":
            raise PngError("first chunk is not IHDR")
        w, h, depth, ctype, _comp, _filt, interlace = struct.unpack(">IIBBBBB", body)
        return w, h, depth, ctype, interlace
    raise PngError("no IHDR")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data):
    """Return (width, height, rows) where rows[y][x] = (r, g, b, a)."""
    w, h, depth, ctype, interlace = header(data)
    if depth != 8 or interlace != 0:
        raise PngError("only 8-bit non-interlaced PNG is supported")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(ctype)
    if channels is None:
        raise PngError("bad colour type %d" % ctype)
    idat = b""
    palette = None
    trns = None
    for kind, body in read_chunks(data):
        if kind == b"IDAT":
            idat += body
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
    raw = zlib.decompress(idat)
    stride = w * channels
    if len(raw) != h * (stride + 1):
        raise PngError("image data has the wrong size")
    rows = []
    prev = bytearray(stride)
    for y in range(h):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 0xFF
            elif ftype == 2:
                line[i] = (line[i] + b) & 0xFF
            elif ftype == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif ftype == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
            elif ftype != 0:
                raise PngError("bad filter type %d" % ftype)
        prev = line
        row = []
        for x in range(w):
            px = line[x * channels:(x + 1) * channels]
            if ctype == 6:
                row.append(tuple(px))
            elif ctype == 2:
                row.append((px[0], px[1], px[2], 255))
            elif ctype == 4:
                row.append((px[0], px[0], px[0], px[1]))
            elif ctype == 0:
                row.append((px[0], px[0], px[0], 255))
            else:
                if palette is None or px[0] >= len(palette):
                    raise PngError("palette index out of range")
                alpha = trns[px[0]] if trns is not None and px[0] < len(trns) else 255
                row.append(palette[px[0]] + (alpha,))
        rows.append(row)
    return w, h, rows
