#!/usr/bin/env python3
"""Builds a package with cpack under two umasks and checks that the
builder's umask leaves no trace in it.

    check-umask.py CPACK CPACK_CONFIG GENERATOR DIR

Makes DIR afresh and builds the package (GENERATOR DEB or ZIP) twice, into
DIR/umask-022 under umask 022 and into DIR/umask-077 under umask 077. The
two packages must be the same bytes; in the one built under 077 every
folder must have the mode 0755, every program (a file in a folder bin/)
0755 and every other file 0644, all owned by root. A user who installs or
unpacks the package can then read all of it, whoever built it.
"""
import glob
import io
import os
import shutil
import stat
import subprocess
import sys
import tarfile
import zipfile

failures = []


def fail(message):
    failures.append(message)


def build(cpack, config, generator, directory, umask):
    # Only cpack runs under the umask; this process keeps its own.
    result = subprocess.run([cpack, "--config", config, "-G", generator, "-B", directory],
                            capture_output=True, text=True, check=False, umask=umask)
    if result.returncode != 0:
        sys.exit(f"cpack -G {generator} under umask {umask:03o} failed ({result.returncode}):\n"
                 f"{result.stdout}{result.stderr}")
    suffix = ".deb" if generator == "DEB" else ".zip"
    packages = glob.glob(os.path.join(directory, "*" + suffix))
    if len(packages) != 1:
        sys.exit(f"cpack -G {generator} under umask {umask:03o} made {len(packages)} packages in {directory}, not one")
    return packages[0]


def deb_entries(package):
    """(name, mode with its file type, owner) of each file of the package."""
    result = subprocess.run(["dpkg-deb", "--fsys-tarfile", package], capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit(f"dpkg-deb --fsys-tarfile {package} failed ({result.returncode}): {result.stderr.decode()}")
    entries = []
    with tarfile.open(fileobj=io.BytesIO(result.stdout)) as archive:
        for member in archive.getmembers():
            if member.isdir():
                kind = stat.S_IFDIR
            elif member.isfile():
                kind = stat.S_IFREG
            else:
                kind = 0
            owner = f"{member.uid}:{member.gid} {member.uname}:{member.gname}"
            entries.append((member.name.removeprefix("./").rstrip("/"), kind | member.mode, owner))
    return entries


def zip_entries(package):
    with zipfile.ZipFile(package) as archive:
        # A ZIP made on Unix keeps the mode, with its file type, in the high
        # half of the external attributes; it records no owner.
        return [(info.filename.rstrip("/"), info.external_attr >> 16, "none")
                for info in archive.infolist()]


def expected_mode(name, mode):
    if stat.S_ISDIR(mode):
        return stat.S_IFDIR | 0o755
    if stat.S_ISREG(mode):
        program = os.path.basename(os.path.dirname(name)) == "bin"
        return stat.S_IFREG | (0o755 if program else 0o644)
    return None


def check_modes(package, entries, owner):
    if not any(stat.S_ISDIR(mode) for _, mode, _ in entries):
        fail(f"{package} holds no folder: {entries}")
    if not any(os.path.basename(os.path.dirname(name)) == "bin" for name, _, _ in entries):
        fail(f"{package} holds no program in a folder bin/: {entries}")
    for name, mode, entry_owner in entries:
        expected = expected_mode(name, mode)
        if expected is None:
            fail(f"{package}: {name} is neither a folder nor a file (mode {mode:06o})")
        elif mode != expected:
            fail(f"{package}: {name} has the mode {mode:06o}, not {expected:06o}")
        if entry_owner != owner:
            fail(f"{package}: {name} is owned by {entry_owner}, not {owner}")


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in ("DEB", "ZIP"):
        sys.exit(__doc__)
    cpack, config, generator, directory = sys.argv[1:]
    shutil.rmtree(directory, ignore_errors=True)
    usual = build(cpack, config, generator, os.path.join(directory, "umask-022"), 0o022)
    strict = build(cpack, config, generator, os.path.join(directory, "umask-077"), 0o077)

    if generator == "DEB":
        check_modes(strict, deb_entries(strict), "0:0 root:root")
    else:
        check_modes(strict, zip_entries(strict), "none")
    with open(usual, "rb") as first, open(strict, "rb") as second:
        usual_bytes, strict_bytes = first.read(), second.read()
    if usual_bytes != strict_bytes:
        at = next((i for i, (x, y) in enumerate(zip(usual_bytes, strict_bytes)) if x != y),
                  min(len(usual_bytes), len(strict_bytes)))
        fail(f"{usual} ({len(usual_bytes)} bytes) and {strict} ({len(strict_bytes)} bytes) differ "
             f"from offset {at} on")
    if failures:
        sys.exit("\n".join(failures))
    print(f"the same {len(usual_bytes)} bytes under umask 022 and 077, folders 0755, programs 0755, "
          f"other files 0644: {strict}")


if __name__ == "__main__":
    main()
