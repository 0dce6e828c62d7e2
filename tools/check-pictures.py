#!/usr/bin/env python3
"""Check the committed pictures in res/pictures.

Usage: check-pictures.py PICTURES_DIR
       check-pictures.py --rerender RSVG_CONVERT PICTURES_DIR

The first form checks that every PNG has its size, is 8-bit RGBA, and shows
what it should at the places that matter (transparent corners, an opaque
button, a black paw, a door with a brass knob on a grey floor), that the
door at twice the size is the same drawing with each pixel doubled, and that
mainicon.ico holds exactly the six icon images. The second form renders the
SVG sources again and checks that the committed PNGs match them, so that a
changed source without its rendering is caught.

The pictures are read by ImageMagick, the icon file by icotool (package
icoutils); what this checks besides is what the pictures must show, which
no tool knows.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_pixels  # noqa: E402

ICON_SIZES = (256, 128, 64, 48, 32, 16)
SOURCES = [("btn_close.svg", 16, "btn_close.png"), ("btn_close.svg", 32, "btn_close@2x.png")]
SOURCES += [("mainicon.svg", s, "mainicon-%d.png" % s) for s in (256, 128, 64, 48)]
SOURCES += [("mainicon-small.svg", s, "mainicon-%d.png" % s) for s in (32, 16)]

errors = []


def fail(msg):
    errors.append(msg)


def load(path, size):
    with open(path, "rb") as f:
        data = f.read()
    w, h, depth, ctype = picture_pixels.png_format(path)
    if (w, h) != (size, size):
        fail("%s: %dx%d, expected %dx%d" % (path, w, h, size, size))
        return data, None
    if depth != 8 or ctype != 6:
        fail("%s: not 8-bit RGBA (depth %d, colour type %d)" % (path, depth, ctype))
    return data, picture_pixels.rgba_rows(path)[2]


def is_black(p):
    return p[3] == 255 and max(p[:3]) <= 40


def is_blue(p):
    return p[3] == 255 and p[2] > 120 and p[2] > p[0] + 50 and p[2] > p[1] + 20


def check_icon(path, size, rows):
    # Transparent outside the circle: the four corners.
    for x, y in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
        if rows[y][x][3] != 0:
            fail("%s: corner (%d,%d) is not transparent" % (path, x, y))
    # Every pixel well inside the circle is opaque.
    c = (size - 1) / 2.0
    r_in = size * 0.42
    total = blue = black = 0
    for y in range(size):
        for x in range(size):
            d2 = (x - c) ** 2 + (y - c) ** 2
            if d2 <= r_in * r_in:
                p = rows[y][x]
                total += 1
                if p[3] != 255:
                    fail("%s: pixel (%d,%d) inside the button is not opaque" % (path, x, y))
                    return
                blue += is_blue(p)
                black += is_black(p)
    # A blue button carrying a black paw: both take a good share of the face.
    if blue < total * 0.35:
        fail("%s: only %d of %d pixels of the button are blue" % (path, blue, total))
    if not total * 0.12 <= black <= total * 0.5:
        fail("%s: %d of %d pixels are black; expected a paw print" % (path, black, total))
    # The large pad sits below the middle, the toes above it: the lower
    # centre is black, the very centre of the top row of toes is not.
    pad = rows[int(size * 0.66)][size // 2]
    if not is_black(pad):
        fail("%s: no black pad at the lower centre (%r)" % (path, pad))
    gap = rows[int(size * 0.22)][size // 2]
    if is_black(gap):
        fail("%s: black between the two middle toes (%r)" % (path, gap))
    # The toes: black above the pad on both sides of the middle.
    upper = rows[: int(size * 0.45)]
    left = sum(is_black(p) for row in upper for p in row[: size // 2])
    right = sum(is_black(p) for row in upper for p in row[size // 2:])
    if left == 0 or right == 0 or abs(left - right) > max(left, right) * 0.1:
        fail("%s: toes not on both sides alike (left %d, right %d)" % (path, left, right))


def check_door(path, rows):
    opaque = [(x, y) for y in range(16) for x in range(16) if rows[y][x][3] == 255]
    partial = [(x, y) for y in range(16) for x in range(16) if 0 < rows[y][x][3] < 255]
    if partial:
        fail("%s: half-transparent pixels %r; the picture should sit on the pixel grid"
             % (path, partial[:5]))
    if rows[0][0][3] or rows[0][15][3] or rows[15][0][3] or rows[15][15][3]:
        fail("%s: corners are not transparent" % path)
    if not 60 <= len(opaque) <= 200:
        fail("%s: %d opaque pixels" % (path, len(opaque)))

    def brownish(p):
        r, g, b, a = p
        return a == 255 and r > g > b and r - b > 40

    def brass(p):
        r, g, b, a = p
        return a == 255 and r > 180 and g > 130 and r - b > 140 and r - g < 80

    def grey(p):
        r, g, b, a = p
        return a == 255 and max(r, g, b) - min(r, g, b) < 12 and 60 < r < 200

    # The floor: the lowest opaque row is grey and wider than the door.
    bottom = max(y for _, y in opaque)
    floor = [x for x in range(16) if rows[bottom][x][3] == 255]
    if not floor or not all(grey(rows[bottom][x]) for x in floor):
        fail("%s: lowest row %d is not a grey floor line" % (path, bottom))
    door_rows = [y for y in range(bottom) if any(brownish(p) for p in rows[y])]
    if len(door_rows) < 10:
        fail("%s: the door is only %d rows high" % (path, len(door_rows)))
    door_cols = [x for x in range(16) if any(brownish(rows[y][x]) for y in door_rows)]
    if floor and door_cols and not (min(floor) < min(door_cols) and max(floor) > max(door_cols)):
        fail("%s: the floor line does not reach beyond the door" % path)
    # Brown and tan: dark and light wood both present.
    shades = {rows[y][x][:3] for y in door_rows for x in range(16) if brownish(rows[y][x])}
    lum = sorted(sum(s) for s in shades)
    if len(shades) < 2 or lum[-1] - lum[0] < 150:
        fail("%s: the door lacks both brown and tan" % path)
    # The knob: brass pixels in the right half of the door, halfway up.
    knob = [(x, y) for y in door_rows for x in range(16) if brass(rows[y][x])]
    if not knob:
        fail("%s: no brass knob" % path)
    elif door_cols:
        mid = (min(door_cols) + max(door_cols)) / 2.0
        if not all(x > mid for x, _ in knob):
            fail("%s: the knob is not on the right of the door" % path)
        if not all(door_rows[0] + 3 <= y <= door_rows[-1] - 3 for _, y in knob):
            fail("%s: the knob is not halfway up the door" % path)


def check_doubled(path, rows):
    """The picture for screens scaled by 2: the same drawing as `rows`, each
    pixel a sharp 2 x 2 block, not a blurred enlargement."""
    size = len(rows)
    doubled = load(path, 2 * size)[1]
    if doubled is None:
        return
    for y in range(2 * size):
        for x in range(2 * size):
            if doubled[y][x] != rows[y // 2][x // 2]:
                fail("%s: pixel (%d,%d) is %r, not %r as at (%d,%d) of the %d px picture"
                     % (path, x, y, doubled[y][x], rows[y // 2][x // 2], x // 2, y // 2, size))
                return


def check_ico(path, pngs):
    """The icon file holds the six sizes, each the same pixels as its PNG,
    the 256 px one stored as that PNG file itself (as Windows Vista and
    later read it), the others as 32-bit bitmaps (which every Windows
    reads)."""
    icotool = shutil.which("icotool")
    if not icotool:
        fail("icotool not found: install the package icoutils (tools/setup does)")
        return
    listed = subprocess.run([icotool, "--list", path], capture_output=True, text=True, timeout=60)
    if listed.returncode != 0:
        fail("%s: icotool --list failed (%d): %s" % (path, listed.returncode, listed.stderr.strip()))
        return
    entries = [tuple(int(n) for n in m) for m in re.findall(
        r"^--icon --index=\d+ --width=(\d+) --height=(\d+) --bit-depth=(\d+)", listed.stdout, re.MULTILINE)]
    if [(s, s, 32) for s in ICON_SIZES] != entries:
        fail("%s: images (width, height, bits) %r, expected %r"
             % (path, entries, [(s, s, 32) for s in ICON_SIZES]))
    with tempfile.TemporaryDirectory() as tmp:
        extracted = subprocess.run([icotool, "--extract", "--output", tmp, path],
                                   capture_output=True, text=True, timeout=60)
        if extracted.returncode != 0:
            fail("%s: icotool --extract failed (%d): %s" % (path, extracted.returncode, extracted.stderr.strip()))
            return
        for name in sorted(os.listdir(tmp)):
            w = picture_pixels.png_format(os.path.join(tmp, name))[0]
            if w in pngs and picture_pixels.rgba_rows(os.path.join(tmp, name))[2] != pngs[w][1]:
                fail("%s: the %d px image differs from mainicon-%d.png" % (path, w, w))
    # How each image is stored, which icotool does not tell.
    with open(path, "rb") as f:
        data = f.read()
    for i in range(struct.unpack("<H", data[4:6])[0]):
        w, _, _, _, _, _, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i: 22 + 16 * i])
        w = w or 256
        payload = data[offset: offset + size]
        if w == 256 and w in pngs and payload != pngs[w][0]:
            fail("%s: the 256 px image is not mainicon-256.png, PNG-compressed" % path)
        elif w != 256 and struct.unpack("<IiiHH", payload[:16]) != (40, w, 2 * w, 1, 32):
            fail("%s: the %d px image is not a 32-bit bitmap" % (path, w))


def check_committed(pics):
    pngs = {}
    for size in ICON_SIZES:
        path = os.path.join(pics, "mainicon-%d.png" % size)
        data, rows = load(path, size)
        if rows is not None:
            pngs[size] = (data, rows)
            check_icon(path, size, rows)
    path = os.path.join(pics, "btn_close.png")
    _, rows = load(path, 16)
    if rows is not None:
        check_door(path, rows)
        check_doubled(os.path.join(pics, "btn_close@2x.png"), rows)
    check_ico(os.path.join(pics, "mainicon.ico"), pngs)


def check_rerender(rsvg, pics):
    # Renderer versions differ a little in antialiasing; a changed drawing
    # differs by far more than this.
    tolerance = 24
    with tempfile.TemporaryDirectory() as tmp:
        for svg, size, png in SOURCES:
            out = os.path.join(tmp, png)
            subprocess.run([rsvg, "--width", str(size), "--height", str(size),
                            "--format", "png", "--output", out,
                            os.path.join(pics, svg)], check=True)
            fresh = picture_pixels.rgba_rows(out)[2]
            committed = load(os.path.join(pics, png), size)[1]
            if committed is None:
                continue
            worst = max(abs(a - b)
                        for r1, r2 in zip(fresh, committed)
                        for p1, p2 in zip(r1, r2)
                        for a, b in zip(p1, p2))
            if worst > tolerance:
                fail("%s does not match %s rendered at %d px (difference %d); "
                     "run tools/render-pictures.sh" % (png, svg, size, worst))


def main(argv):
    try:
        if len(argv) == 2:
            check_committed(argv[1])
        elif len(argv) == 4 and argv[1] == "--rerender":
            check_rerender(argv[2], argv[3])
        else:
            sys.stderr.write(__doc__)
            return 2
    except picture_pixels.Unreadable as error:
        fail(str(error))
    for e in errors:
        print("FAIL:", e, flush=True)
    if errors:
        return 1
    print("pictures OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
