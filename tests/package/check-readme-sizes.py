#!/usr/bin/env python3
"""Checks the sizes that the README states for what a user downloads
against the files this build made.

    check-readme-sizes.py README NAME=FILE...

For each NAME, the README must say "`NAME` is N kB", "`NAME` N kB" or
"`NAME` (N kB)", with N within a tenth of FILE's size in kB (1000 bytes):
a figure that a change of the code made untrue fails here, not in a
reader's download. FILE may be a pattern (a package's name holds its
version and processor); it must match one file. FILE may also name a
member of a Debian package, as PACKAGE//PATH, for the programs as the
package ships them (stripped).
"""
import glob
import os
import re
import subprocess
import sys
import tarfile

TOLERANCE = 0.10


def size_of(file):
    package, _, member = file.partition("//")
    matches = glob.glob(package)
    if len(matches) != 1:
        raise SystemExit(f"{package} matches {len(matches)} files, not one: {matches}")
    if not member:
        return os.path.getsize(matches[0])
    # The package's files as dpkg-deb unpacks them, read as a stream.
    with subprocess.Popen(["dpkg-deb", "--fsys-tarfile", matches[0]], stdout=subprocess.PIPE) as unpacking:
        # Read to the end: dpkg-deb fails when its reader leaves early.
        with tarfile.open(fileobj=unpacking.stdout, mode="r|") as archive:
            sizes = {entry.name.lstrip("./"): entry.size for entry in archive}
    if unpacking.returncode != 0:
        raise SystemExit(f"dpkg-deb --fsys-tarfile {matches[0]} failed with status {unpacking.returncode}")
    size = sizes.get(member)
    if size is None:
        raise SystemExit(f"{matches[0]} holds no {member}")
    return size


def main():
    if len(sys.argv) < 3 or any("=" not in each for each in sys.argv[2:]):
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as file:
        readme = " ".join(file.read().split())
    failures = []
    for pair in sys.argv[2:]:
        name, _, file = pair.partition("=")
        stated = re.findall(r"`" + re.escape(name) + r"`(?: is)? \(?(\d+) kB", readme)
        actual = size_of(file) / 1000
        if len(stated) != 1:
            failures.append(f"the README states the size of `{name}` {len(stated)} times, not once "
                            f"(it is {actual:.0f} kB)")
        elif abs(int(stated[0]) - actual) > TOLERANCE * actual:
            failures.append(f"the README says `{name}` is {stated[0]} kB; it is {actual:.0f} kB")
        else:
            print(f"`{name}`: {stated[0]} kB stated, {actual:.0f} kB built")
    if failures:
        raise SystemExit("\n".join(failures))


if __name__ == "__main__":
    main()
