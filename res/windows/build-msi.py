#!/usr/bin/env python3
"""Builds the installer with wixl so that the same programs give the same
bytes, whenever and by whomever it is built.

    build-msi.py --wixl WIXL --msibuild MSIBUILD --version V --stage DIR
                 --wxs FLINEAR.WXS --program EXE --cli EXE --icon ICO
                 --output MSI

The sources are copied into DIR, where wixl reads them by relative paths.
Dates come from SOURCE_DATE_EPOCH (cmake/source-date-epoch sets it): the
files' dates in the cabinet, and the installer's creation and save dates,
which wixl takes from the clock and this script writes afresh.

The install folder goes on the machine's PATH, so that flinear-cli runs
from any new command prompt, and comes off it again on uninstall. wixl has
no Environment element ("unhandled child Component node Environment"), so
the Environment table and the two actions that read it are added to what
wixl made, by msibuild's SQL.

Windows Installer tells packages apart by their package code (the summary
information's revision number), which wixl draws at random. Here it is a
name-based UUID of everything the package is made of, so it changes with
the package and only with it. The product code is one for each version, so
that a newer version replaces an older one (MajorUpgrade), and a package of
the same version built again is the same product.
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import uuid

try:
    import olefile
except ImportError:
    sys.exit("build-msi.py needs Python's olefile: install the package python3-olefile (tools/setup does)")

# The installer's upgrade code (flinear.wxs): the namespace of the codes
# derived here.
UPGRADE_CODE = uuid.UUID("AC9D6B08-D89D-42F4-AB04-A0AFB474473E")

SUMMARY_STREAM = "\x05SummaryInformation"
PID_REVNUMBER = 9       # the package code, "{GUID}"
PID_CREATE_DTM = 12     # FILETIME
PID_LASTSAVE_DTM = 13   # FILETIME
VT_LPSTR = 0x1E
VT_FILETIME = 0x40
# 100-nanosecond steps between 1601-01-01 and 1970-01-01.
FILETIME_1970 = 116444736000000000


# The Environment table as Windows Installer defines it, with one row: the
# system's PATH ("*"), made on install if absent ("="), with the install
# folder appended ("[~];..."), which uninstalling takes off again ("-"); the
# row belongs to flinear-cli's component. The actions at their standard
# places in the sequence.
PATH_QUERIES = (
    "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, "
    "`Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)",
    "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) "
    "VALUES ('PATH', '=-*PATH', '[~];[INSTALLDIR]', 'Cli')",
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)",
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)",
)


def source_date():
    value = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not value.isdigit():
        sys.exit("build-msi.py: SOURCE_DATE_EPOCH is not set to a number of seconds "
                 "(run it through cmake/source-date-epoch)")
    return int(value)


def guid(code):
    return "{" + str(code).upper() + "}"


def product_code(version):
    return uuid.uuid5(UPGRADE_CODE, f"flinear {version} x64 product")


def package_code(version, defines, stage, files):
    """A name-based UUID of the version, wixl's variables, the queries that
    add the PATH entry, and each source file's name and SHA-256."""
    digest = hashlib.sha256()
    digest.update(f"version={version}\n".encode())
    for query in PATH_QUERIES:
        digest.update(f"query {query}\n".encode())
    for name, value in sorted(defines.items()):
        digest.update(f"define {name}={value}\n".encode())
    for name in sorted(files):
        with open(os.path.join(stage, name), "rb") as source:
            digest.update(f"file {name} {hashlib.sha256(source.read()).hexdigest()}\n".encode())
    return uuid.uuid5(UPGRADE_CODE, f"flinear package {digest.hexdigest()}")


def set_summary(msi, revision, seconds):
    """Writes the revision number and the creation and save dates into the
    summary information stream, in place: each new value has the size of
    the old, so the stream keeps its size."""
    ole = olefile.OleFileIO(msi, write_mode=True)
    try:
        stream = bytearray(ole.openstream(SUMMARY_STREAM).read())
        # Property set: header (28 bytes), then the first section's format
        # id (16) and offset (4); the section: size, property count, and
        # (id, offset) pairs, offsets from the section's start.
        (section,) = struct.unpack_from("<I", stream, 44)
        _, count = struct.unpack_from("<II", stream, section)
        offsets = dict(struct.unpack_from("<II", stream, section + 8 + 8 * i) for i in range(count))
        filetime = FILETIME_1970 + seconds * 10_000_000
        for pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM):
            if pid not in offsets:
                sys.exit(f"build-msi.py: {msi}: no date {pid} in the summary information")
            at = section + offsets[pid]
            if struct.unpack_from("<I", stream, at)[0] != VT_FILETIME:
                sys.exit(f"build-msi.py: {msi}: summary property {pid} is not a FILETIME")
            struct.pack_into("<Q", stream, at + 4, filetime)
        if PID_REVNUMBER not in offsets:
            sys.exit(f"build-msi.py: {msi}: no revision number in the summary information")
        at = section + offsets[PID_REVNUMBER]
        kind, length = struct.unpack_from("<II", stream, at)
        text = revision.encode("ascii") + b"\0"
        if kind != VT_LPSTR or length != len(text):
            sys.exit(f"build-msi.py: {msi}: the revision number is not a GUID string of {len(text)} bytes")
        stream[at + 8:at + 8 + length] = text
        ole.write_stream(SUMMARY_STREAM, bytes(stream))
    finally:
        ole.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--wixl", "--msibuild", "--version", "--stage", "--wxs", "--program", "--cli", "--icon", "--output"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    seconds = source_date()

    os.makedirs(args.stage, exist_ok=True)
    sources = {"flinear.exe": args.program, "flinear-cli.exe": args.cli,
               "mainicon.ico": args.icon, "flinear.wxs": args.wxs}
    for name, path in sources.items():
        staged = os.path.join(args.stage, name)
        shutil.copyfile(path, staged)
        # The cabinet keeps each file's date.
        os.utime(staged, (seconds, seconds))

    product = guid(product_code(args.version))
    defines = {"Version": args.version, "ProductCode": product, "ProgramFile": "flinear.exe",
               "CliFile": "flinear-cli.exe", "IconFile": "mainicon.ico"}
    package = guid(package_code(args.version, defines, args.stage, sources))

    output = os.path.abspath(args.output)
    partial = output + ".partial"
    command = [args.wixl, "-a", "x64", "-o", partial]
    for name, value in defines.items():
        command += ["-D", f"{name}={value}"]
    command.append("flinear.wxs")
    # The cabinet's dates are written in local time: UTC for everyone.
    environment = dict(os.environ, TZ="UTC")
    try:
        done = subprocess.run(command, cwd=args.stage, env=environment, check=False)
        if done.returncode != 0:
            sys.exit(f"build-msi.py: wixl failed with status {done.returncode}")
        command = [args.msibuild, partial]
        for query in PATH_QUERIES:
            command += ["-q", query]
        done = subprocess.run(command, check=False)
        if done.returncode != 0:
            sys.exit(f"build-msi.py: msibuild failed with status {done.returncode} adding the PATH entry")
        set_summary(partial, package, seconds)
        os.replace(partial, output)
    finally:
        if os.path.exists(partial):
            os.remove(partial)
    print(f"{output}: product code {product}, package code {package}")


if __name__ == "__main__":
    main()
