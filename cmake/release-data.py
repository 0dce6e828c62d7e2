#!/usr/bin/env python3
"""The release data that the build takes from NEWS.md and LICENSE.

    release-data.py release NEWS.md VERSION
        prints "DATE;EPOCH": the release date of VERSION (YYYY-MM-DD) and
        its midnight UTC in seconds since 1970, a CMake list
    release-data.py debian-docs --news NEWS.md --license LICENSE
            --package NAME --maintainer "NAME <MAIL>" --homepage URL
            --output DIR
        writes the Debian package's DIR/changelog.gz (one entry for each
        release, newest first) and DIR/copyright (machine-readable, the MIT
        licence of LICENSE under Debian's name for it, Expat)

NEWS.md lists the releases newest first, each as a heading
"## VERSION (YYYY-MM-DD)" followed by "- " items, continued on indented
lines; VERSION must be the first. A NEWS.md or LICENSE of another form
stops the build with the line at fault.
"""

import argparse
import datetime
import email.utils
import gzip
import os
import re
import sys


class Unreadable(Exception):
    pass


def releases(news):
    """[(version, date, [item])] of NEWS.md, newest first; an item's
    continuation lines follow its first line after a newline."""
    found = []
    for number, line in enumerate(news.replace("\r", "").split("\n"), 1):
        if line.startswith("## "):
            heading = re.fullmatch(r"## (\d+\.\d+\.\d+) \((\d{4}-\d\d-\d\d)\)", line)
            if not heading:
                raise Unreadable(f'NEWS.md:{number}: a release heading is "## VERSION (YYYY-MM-DD)", not "{line}"')
            try:
                date = datetime.date.fromisoformat(heading.group(2))
            except ValueError:
                raise Unreadable(f"NEWS.md:{number}: {heading.group(2)} is not a date")
            found.append((heading.group(1), date, []))
        elif not found or line == "":
            continue  # the introduction, and blank lines
        elif line.startswith("- ") and line[2:].strip():
            found[-1][2].append(line[2:])
        elif line.startswith(" ") and line.strip() and found[-1][2]:
            found[-1][2][-1] += "\n" + line.lstrip(" ")
        else:
            raise Unreadable(f'NEWS.md:{number}: under a release heading, lines are "- " items '
                             f'or their indented continuations, not "{line}"')
    for version, _, items in found:
        if not items:
            raise Unreadable(f"NEWS.md: release {version} lists no changes")
    return found


def release_of(news, version):
    """The date of VERSION, which must be NEWS.md's newest release."""
    listed = releases(news)
    dates = {v: date for v, date, _ in listed}
    if version not in dates:
        raise Unreadable(f'NEWS.md has no entry "## {version} (YYYY-MM-DD)" for the version of '
                         "project(): add one with the release date and its changes")
    if listed[0][0] != version:
        raise Unreadable(f"NEWS.md begins with release {listed[0][0]}, but project() says "
                         f"{version}: the newest release comes first")
    return dates[version]


def midnight_utc(date):
    return datetime.datetime.combine(date, datetime.time(), datetime.timezone.utc)


def changelog(listed, package, maintainer):
    """The Debian changelog: an entry for each release, dated at midnight UTC."""
    entries = []
    for version, date, items in listed:
        changes = "\n".join("  * " + item.replace("\n", "\n    ") for item in items)
        entries.append(f"{package} ({version}) unstable; urgency=medium\n\n{changes}\n\n"
                       f" -- {maintainer}  {email.utils.format_datetime(midnight_utc(date))}\n")
    return "\n".join(entries)


def copyright_file(license_text, package, maintainer, homepage):
    license_text = license_text.replace("\r", "")
    parts = re.fullmatch(r"MIT License\n\nCopyright \(c\) ([^\n]+)\n\n(.+[^\n])\n*", license_text, re.DOTALL)
    if not parts:
        raise Unreadable('LICENSE is not "MIT License", a blank line, "Copyright (c) ..." and the '
                         f"licence text: update {os.path.basename(__file__)} with it")
    holders, terms = parts.groups()
    # Continuation lines of a field begin with a space; an empty line is " .".
    terms = "\n".join(" " + (line or ".") for line in terms.split("\n"))
    return ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            f"Upstream-Name: {package}\n"
            f"Upstream-Contact: {maintainer}\n"
            f"Source: {homepage}\n"
            "\n"
            "Files: *\n"
            f"Copyright: {holders}\n"
            "License: Expat\n"
            f"{terms}\n")


def read(path):
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except OSError as error:
        raise Unreadable(f"{path}: {error.strerror}")


def write(path, data):
    try:
        with open(path, "wb") as file:
            file.write(data)
    except OSError as error:
        raise Unreadable(f"{path}: {error.strerror}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    release = commands.add_parser("release")
    release.add_argument("news")
    release.add_argument("version")
    docs = commands.add_parser("debian-docs")
    for option in ("news", "license", "package", "maintainer", "homepage", "output"):
        docs.add_argument("--" + option, required=True)
    args = parser.parse_args(argv)
    try:
        if args.command == "release":
            date = release_of(read(args.news), args.version)
            print(f"{date.isoformat()};{int(midnight_utc(date).timestamp())}")
        else:
            text = changelog(releases(read(args.news)), args.package, args.maintainer)
            try:
                os.makedirs(args.output, exist_ok=True)
            except OSError as error:
                raise Unreadable(f"{args.output}: {error.strerror}")
            # As gzip -9n: no file name and no time in the header.
            write(os.path.join(args.output, "changelog.gz"), gzip.compress(text.encode(), 9, mtime=0))
            write(os.path.join(args.output, "copyright"),
                  copyright_file(read(args.license), args.package, args.maintainer, args.homepage).encode())
    except Unreadable as error:
        sys.stderr.write(f"release-data.py: {error}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
