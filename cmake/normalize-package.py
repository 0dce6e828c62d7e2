#!/usr/bin/env python3
"""Rewrites the packages that cpack made so that the same files give the
same bytes, whoever packs them:

    normalize-package.py PACKAGE...

A ZIP (.zip): each entry keeps its name, its contents and its Unix
permissions; the entries come in the order of their names, each dated
SOURCE_DATE_EPOCH (UTC), compressed with deflate at level 9, and without
the extra fields in which an archiver records the builder's user and group
ids and the files' times.

A Debian package (.deb): the headers of its ar members (debian-binary,
control.tar.*, data.tar.*) are written as dpkg-deb writes them, owned by
0:0 with mode 100644 and dated SOURCE_DATE_EPOCH; cpack takes their mode
from files it wrote under the builder's umask.
"""
import os
import sys
import time
import zipfile

# MS-DOS dates begin in 1980.
EARLIEST = 315532800


def normalize_zip(path, seconds):
    date_time = time.gmtime(max(seconds, EARLIEST))[:6]
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    names = [info.filename for info, _ in entries]
    if len(set(names)) != len(names):
        sys.exit(f"normalize-package.py: {path} holds a name twice")
    partial = path + ".partial"
    try:
        with zipfile.ZipFile(partial, "w") as target:
            for info, data in sorted(entries, key=lambda entry: entry[0].filename):
                entry = zipfile.ZipInfo(info.filename, date_time)
                entry.create_system = 3  # Unix: the high half of the attributes is the mode
                entry.external_attr = info.external_attr
                target.writestr(entry, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
        os.replace(partial, path)
    finally:
        if os.path.exists(partial):
            os.remove(partial)


def normalize_deb(path, seconds):
    with open(path, "rb") as package:
        data = bytearray(package.read())
    if data[:8] != b"!<arch>\n":
        sys.exit(f"normalize-package.py: {path} is not an ar archive")
    at = 8
    while at < len(data):
        if at + 60 > len(data) or data[at + 58:at + 60] != b"`\n":
            sys.exit(f"normalize-package.py: {path}: no ar member header at offset {at}")
        size = int(data[at + 48:at + 58])
        # name (16), date (12), owner (6), group (6), mode (8), size (10), "`\n"
        data[at + 16:at + 48] = b"%-12d%-6d%-6d%-8s" % (seconds, 0, 0, b"100644")
        at += 60 + size + size % 2
    partial = path + ".partial"
    try:
        with open(partial, "wb") as package:
            package.write(data)
        os.replace(partial, path)
    finally:
        if os.path.exists(partial):
            os.remove(partial)


def main():
    value = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not value.isdigit() or len(sys.argv) < 2:
        sys.exit("usage: SOURCE_DATE_EPOCH=SECONDS normalize-package.py PACKAGE...")
    for path in sys.argv[1:]:
        if path.endswith(".zip"):
            normalize_zip(path, int(value))
        elif path.endswith(".deb"):
            normalize_deb(path, int(value))
        else:
            sys.exit(f"normalize-package.py: {path} is neither a .zip nor a .deb")


if __name__ == "__main__":
    main()
