#!/usr/bin/env python3
"""Rewrites ZIP archives so that the same files give the same bytes:

    normalize-zip.py ARCHIVE...

Each entry keeps its name, its contents and its Unix permissions; the
entries come in the order of their names, each dated SOURCE_DATE_EPOCH
(UTC), compressed with deflate at level 9, and without the extra fields in
which an archiver records the builder's user and group ids and the files'
times.
"""
import os
import sys
import time
import zipfile

# MS-DOS dates begin in 1980.
EARLIEST = 315532800


def normalize(path, seconds):
    date_time = time.gmtime(max(seconds, EARLIEST))[:6]
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    names = [info.filename for info, _ in entries]
    if len(set(names)) != len(names):
        sys.exit(f"normalize-zip.py: {path} holds a name twice")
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


def main():
    value = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not value.isdigit() or len(sys.argv) < 2:
        sys.exit("usage: SOURCE_DATE_EPOCH=SECONDS normalize-zip.py ARCHIVE...")
    for path in sys.argv[1:]:
        normalize(path, int(value))


if __name__ == "__main__":
    main()
