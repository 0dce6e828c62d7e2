"""A picture's pixels, read by ImageMagick (package imagemagick).

Used by check-pictures.py and the Windows end-to-end tests. ImageMagick is
called by its Debian path: another convert or identify may stand earlier on
the PATH.
"""

import subprocess

IDENTIFY = "/usr/bin/identify"
CONVERT = "/usr/bin/convert"


class Unreadable(Exception):
    pass


def _run(command):
    try:
        result = subprocess.run(command, capture_output=True, timeout=60)
    except FileNotFoundError:
        raise Unreadable(f"{command[0]} not found: install the package imagemagick (tools/setup does)")
    if result.returncode != 0:
        raise Unreadable(f"{' '.join(command)} failed ({result.returncode}): "
                         f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def png_format(path):
    """(width, height, bit depth, colour type) as the PNG file's header
    states them, before any conversion."""
    fields = _run([IDENTIFY, "-format", "%w %h %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]",
                   path]).split()
    if len(fields) != 4:
        raise Unreadable(f"{path}: identify read no PNG header ({fields!r})")
    return tuple(int(field) for field in fields)


def rgba_rows(path):
    """(width, height, rows): the picture's rows top to bottom, each a list
    of (r, g, b, a) tuples of 8 bits."""
    width, height = (int(n) for n in _run([IDENTIFY, "-format", "%w %h", path]).split())
    data = _run([CONVERT, path, "-depth", "8", "rgba:-"])
    if len(data) != 4 * width * height:
        raise Unreadable(f"{path}: {len(data)} bytes of pixels for {width}x{height}")
    pixels = [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]
    return width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]
