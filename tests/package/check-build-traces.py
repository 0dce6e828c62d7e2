#!/usr/bin/env python3
"""Fails when built files carry traces of where or when they were built:
two builds of one commit, in other folders or at other times, would then
differ.

    check-build-traces.py --source DIR --build DIR --fallback-date SECONDS
                          --dates PROGRAM... [--paths-only FILE...]

Where: the source and build trees' absolute paths, as UTF-8 or UTF-16, in
every file.

When (in the files after --dates): a time stamp of the build's own time,
that is one from a day before the oldest FILE was written up to now, that
is not a date the build may take: a commit's date (the source tree's
history), SOURCE_DATE_EPOCH of the environment, or SECONDS (the release
date, for a tree without history). Looked for are time stamps in
milliseconds, big-endian, anywhere (Qt's resource compiler writes the
files' times so); the PE header's and the resource directory's time stamps
of Windows programs; and the day of the build written out as a compiler's
__DATE__ ("Dec 16 2026") or as an ISO date, unless a date the build may
take falls on that day.
"""
import argparse
import os
import struct
import subprocess
import sys
import time

DAY = 86400
failures = []


def fail(message):
    failures.append(message)


def context(data, at, length):
    return data[max(0, at - 24):at + length + 24]


def check_paths(path, data, trees):
    for tree in trees:
        for encoding in ("utf-8", "utf-16-le"):
            needle = tree.encode(encoding)
            at = data.find(needle)
            if at >= 0:
                count = data.count(needle)
                fail(f"{path}: holds the path {tree} ({encoding}) {count} times, first at offset {at}: "
                     f"{context(data, at, len(needle))!r}")


def allowed_dates(source, fallback):
    dates = {0, fallback}
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        dates.add(int(os.environ["SOURCE_DATE_EPOCH"]))
    log = subprocess.run(["git", "-C", source, "log", "--format=%ct"], capture_output=True, text=True,
                         check=False)
    if log.returncode == 0:
        dates.update(int(line) for line in log.stdout.split())
    return dates


def pe_time_stamps(data):
    """(name, seconds) of the COFF header's and the resource directory's time
    stamps of a PE file; nothing for another kind of file."""
    if data[:2] != b"MZ" or len(data) < 0x40:
        return []
    (header,) = struct.unpack_from("<I", data, 0x3C)
    if data[header:header + 4] != b"PE\0\0":
        return []
    sections, stamp, _, _, optional_size = struct.unpack_from("<HIIIH", data, header + 6)
    stamps = [("the PE header's TimeDateStamp", stamp)]
    table = header + 24 + optional_size
    for index in range(sections):
        name, _, _, _, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * index)
        if name.rstrip(b"\0") == b".rsrc":
            stamps.append(("the resource directory's TimeDateStamp",
                           struct.unpack_from("<I", data, raw_offset + 4)[0]))
    return stamps


def loaded_data(data):
    """The bytes that a program loads, without its debug information, whose
    many small numbers can look like anything: the contents of an ELF
    file's allocated sections, or of a PE file's sections that are not
    discardable. The whole file for anything else."""
    if data[:4] == b"\x7fELF" and data[4] == 2:  # 64-bit ELF
        order = "<" if data[5] == 1 else ">"
        (table,) = struct.unpack_from(order + "Q", data, 0x28)
        entry_size, count = struct.unpack_from(order + "HH", data, 0x3A)
        parts = []
        for index in range(count):
            kind, flags, _, offset, size = struct.unpack_from(order + "IQQQQ", data, table + index * entry_size + 4)
            if flags & 0x2 and kind != 8:  # SHF_ALLOC, not SHT_NOBITS
                parts.append(data[offset:offset + size])
        return b"\0".join(parts)
    if data[:2] == b"MZ" and len(data) >= 0x40:
        (header,) = struct.unpack_from("<I", data, 0x3C)
        if data[header:header + 4] == b"PE\0\0":
            (sections,) = struct.unpack_from("<H", data, header + 6)
            (optional_size,) = struct.unpack_from("<H", data, header + 20)
            table = header + 24 + optional_size
            parts = []
            for index in range(sections):
                raw_size, raw_offset = struct.unpack_from("<II", data, table + 40 * index + 16)
                (characteristics,) = struct.unpack_from("<I", data, table + 40 * index + 36)
                if not characteristics & 0x02000000:  # IMAGE_SCN_MEM_DISCARDABLE
                    parts.append(data[raw_offset:raw_offset + raw_size])
            return b"\0".join(parts)
    return data


def check_dates(path, data, start, end, allowed):
    def from_build(seconds):
        return start <= seconds <= end and seconds not in allowed

    for name, seconds in pe_time_stamps(data):
        if from_build(seconds):
            fail(f"{path}: {name} is the build's time, {time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(seconds))} UTC")

    # Milliseconds, big-endian, in what the program loads: every stamp of
    # the window begins with one of a few 32-bit prefixes.
    loaded = loaded_data(data)
    for prefix in range((start * 1000) >> 32, ((end * 1000) >> 32) + 1):
        needle = struct.pack(">I", prefix)
        at = loaded.find(needle)
        while 0 <= at <= len(loaded) - 8:
            (milliseconds,) = struct.unpack_from(">Q", loaded, at)
            seconds, rest = divmod(milliseconds, 1000)
            if start <= seconds <= end and not (rest == 0 and seconds in allowed):
                fail(f"{path}: a time stamp of the build's time, {milliseconds} ms "
                     f"({time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(seconds))} UTC), "
                     f"in its loaded data: {context(loaded, at, 8)!r}")
            at = loaded.find(needle, at + 1)

    allowed_days = {time.strftime("%Y-%m-%d", time.gmtime(seconds)) for seconds in allowed}
    for day in range(start - start % DAY, end + 1, DAY):
        moment = time.gmtime(day)
        if time.strftime("%Y-%m-%d", moment) in allowed_days:
            continue
        month = time.strftime("%b", moment)
        texts = (f"{month} {moment.tm_mday:2d} {moment.tm_year}", time.strftime("%Y-%m-%d", moment))
        for text in texts:
            for encoding in ("utf-8", "utf-16-le"):
                at = data.find(text.encode(encoding))
                if at >= 0:
                    fail(f"{path}: holds the build's date \"{text}\" ({encoding}) at offset {at}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--fallback-date", type=int, required=True)
    parser.add_argument("--dates", nargs="+", required=True, metavar="PROGRAM")
    parser.add_argument("--paths-only", nargs="*", default=[], metavar="FILE")
    args = parser.parse_args()
    files = args.dates + args.paths_only

    trees = []
    for tree in (args.source, args.build):
        for form in (os.path.abspath(tree), os.path.realpath(tree)):
            if form not in trees:
                trees.append(form)
    allowed = allowed_dates(args.source, args.fallback_date)
    start = min(int(os.stat(path).st_mtime) for path in files) - DAY
    end = int(time.time()) + 3600
    for path in files:
        with open(path, "rb") as file:
            data = file.read()
        check_paths(path, data, trees)
        if path in args.dates:
            check_dates(path, data, start, end, allowed)

    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    print(f"build traces: {len(files)} files checked, {len(failures)} traces found")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
