#!/usr/bin/env python3
"""Builds the Debian package with cpack and checks it.

    check-deb.py build CPACK CPACK_CONFIG DIR
        Makes DIR afresh and builds the package into it.
    check-deb.py lintian DIR
        lintian reports no error and no warning about the package in DIR,
        and none of its informational tags of missing hardening.
    check-deb.py contents --version V --architecture A --license LICENSE --news NEWS.md --gui 0|1
                          DIR [-- EMULATOR...]
        The package in DIR is version V throughout, for the Debian
        architecture A and its programs built for A's processor, it depends
        on the libraries they link, its copyright file is LICENSE in
        Debian's machine-readable format, its changelog has the releases of
        NEWS.md, its programs carry no library search path (RPATH or
        RUNPATH), and its manual pages are there (with --gui 1, also the
        window program's, and its AppStream metainfo). Its programs run in
        EMULATOR when they are built for another processor.
"""
import argparse
import datetime
import email.utils
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys

failures = []


def fail(message):
    failures.append(message)


def tool(name, package):
    path = shutil.which(name)
    if not path:
        sys.exit(f"{name} not found: install the package {package} (tools/setup does)")
    return path


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, check=False, **kwargs)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result.stdout


def the_package(directory):
    packages = glob.glob(os.path.join(directory, "*.deb"))
    if len(packages) != 1:
        sys.exit(f"{directory} holds {len(packages)} packages, not one: run the deb-package-build test first")
    return packages[0]


def build(cpack, config, directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    print(run([cpack, "--config", config, "-G", "DEB", "-B", directory]))
    print("built", the_package(directory))


# Informational tags that say a program lacks the hardening or the stripping
# that distributions give their packages.
HARDENING_TAGS = (
    "hardening-no-bindnow",
    "hardening-no-fortify-functions",
    "hardening-no-pie",
    "hardening-no-relro",
    "hardening-no-stackprotector",
    "binary-has-unneeded-section",
)


def lintian(directory):
    package = the_package(directory)
    command = [tool("lintian", "lintian"), "--fail-on", "error,warning", "--display-info",
               "--no-tag-display-limit", package]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    print(result.stdout, end="")
    tags = [line for line in result.stdout.splitlines()
            if re.match(r"[EW]: ", line) or any(f" {tag}" in line for tag in HARDENING_TAGS)]
    if result.returncode != 0 or tags:
        sys.exit(f"lintian finds errors, warnings or missing hardening in {package} ({result.returncode}):\n"
                 + "\n".join(tags) + "\n" + result.stderr)
    print("lintian: no error, no warning, no missing hardening")


def deb822_paragraphs(text):
    """Paragraphs of a Debian control-style file: {field: value}, a value's
    continuation lines joined by newlines without their leading space."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields = {}
        name = None
        for line in block.split("\n"):
            if line.startswith((" ", "\t")) and name:
                fields[name] += "\n" + line[1:]
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def check_copyright(path, license_path):
    with open(license_path, encoding="utf-8") as file:
        license_text = file.read()
    with open(path, encoding="utf-8") as file:
        paragraphs = deb822_paragraphs(file.read())
    header = paragraphs[0]
    if header.get("Format") != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
        fail(f"copyright: Format is {header.get('Format')!r}, not the machine-readable format 1.0")
    if header.get("Upstream-Name") != "flinear":
        fail(f"copyright: Upstream-Name is {header.get('Upstream-Name')!r}")
    files = [p for p in paragraphs[1:] if p.get("Files") == "*"]
    if len(files) != 1:
        fail("copyright: no single 'Files: *' paragraph")
        return
    holders = files[0].get("Copyright", "")
    if not holders or f"\nCopyright (c) {holders}\n" not in license_text:
        fail(f"copyright: Copyright is {holders!r}, which is not LICENSE's line \"Copyright (c) ...\"")
    name, _, body = files[0].get("License", "").partition("\n")
    if name != "Expat":
        fail(f"copyright: the licence is {name!r}, not Expat (the MIT licence of LICENSE)")
    body = "\n".join("" if line == "." else line for line in body.split("\n"))
    if not body.strip() or not license_text.rstrip("\n").endswith("\n\n" + body):
        fail(f"copyright: the licence text is not the end of LICENSE:\n{body}")


def check_changelog(path, news_path, version):
    """The changelog as dpkg-parsechangelog reads it: an entry for each
    release heading of NEWS.md, newest first, dated at midnight UTC of the
    heading's date, with NEWS.md's items."""
    with open(path, "rb") as file:
        data = file.read()
    if data[3] & 0x08 or data[4:8] != b"\0\0\0\0" or data[8] != 2:
        fail("changelog.gz: not compressed with gzip -9n (the header has a name, a time, or a lower level)")
    changelog = path.removesuffix(".gz")
    with open(changelog, "wb") as file:
        file.write(gzip.decompress(data))
    with open(news_path, encoding="utf-8") as file:
        news = file.read()
    news_words = " ".join(news.split())

    parse = tool("dpkg-parsechangelog", "dpkg-dev")
    entries = deb822_paragraphs(run([parse, "-l", changelog, "--all", "--format", "rfc822"]))
    headings = len(re.findall(r"^## ", news, re.MULTILINE))
    if len(entries) != headings:
        fail(f"changelog: {len(entries)} entries, NEWS.md has {headings} release headings")
    if not entries:
        return
    if entries[0].get("Version") != version:
        fail(f"changelog: the newest entry is {entries[0].get('Version')!r}, not {version}")
    previous = None
    for entry in entries:
        release = entry.get("Version")
        if entry.get("Source") != "flinear" or entry.get("Distribution") != "unstable":
            fail(f"changelog {release}: source {entry.get('Source')!r}, distribution {entry.get('Distribution')!r}")
        date = email.utils.parsedate_to_datetime(entry.get("Date", ""))
        if date.utcoffset() != datetime.timedelta(0) or date.time() != datetime.time():
            fail(f"changelog {release}: dated {entry.get('Date')!r}, not at midnight UTC")
        if f"\n## {release} ({date:%Y-%m-%d})\n" not in news:
            fail(f"changelog {release}: NEWS.md has no heading \"## {release} ({date:%Y-%m-%d})\"")
        if previous and date > previous:
            fail(f"changelog {release}: dated after the entry above it")
        previous = date
        items = [" ".join(item.split()) for item in re.split(r"^  \* ", entry.get("Changes", ""), flags=re.MULTILINE)[1:]]
        if not items:
            fail(f"changelog {release}: lists no changes")
        for item in items:
            if "- " + item not in news_words:
                fail(f"changelog {release}: the item \"{item}\" is not in NEWS.md")


# The ELF machine (e_machine) of the processor of each Debian architecture.
ELF_MACHINES = {
    "amd64": 62,
    "arm64": 183,
    "armhf": 40,
    "i386": 3,
    "ppc64el": 21,
    "riscv64": 243,
    "s390x": 22,
}


def elf_machine(path):
    """The e_machine field of an ELF file, or None for another file."""
    with open(path, "rb") as file:
        header = file.read(20)
    if len(header) < 20 or header[:4] != b"\x7fELF" or header[5] not in (1, 2):
        return None
    return int.from_bytes(header[18:20], "little" if header[5] == 1 else "big")


def contents(args):
    package = the_package(args.directory)
    dpkg_deb = tool("dpkg-deb", "dpkg")
    # The windowed program recommends Qt's Wayland platform, so that a
    # Wayland desktop runs it as a native client.
    recommends = "qt6-wayland" if args.gui == "1" else ""
    for field, expected in (("Package", "flinear"), ("Version", args.version), ("Recommends", recommends),
                            ("Architecture", args.architecture)):
        value = run([dpkg_deb, "-f", package, field]).strip()
        if value != expected:
            fail(f"control: {field} is {value!r}, not {expected!r}")
    # The font by hand; the C and C++ libraries, and Qt's for the window,
    # as dpkg-shlibdeps finds them linked.
    depends = {re.match(r"[^\s(]+", d.strip()).group(0)
               for d in run([dpkg_deb, "-f", package, "Depends"]).split(",") if d.strip()}
    needed = {"fonts-liberation", "libc6", "libstdc++6"} | ({"libqt6widgets6", "libqt6core6"} if args.gui == "1" else set())
    for name in sorted(needed - depends):
        fail(f"control: Depends lacks {name}: {sorted(depends)}")

    root = os.path.join(args.directory, "root")
    shutil.rmtree(root, ignore_errors=True)
    run([dpkg_deb, "-x", package, root])

    expected_files = ["usr/bin/flinear-cli", "usr/share/man/man1/flinear-cli.1.gz",
                      "usr/share/doc/flinear/copyright", "usr/share/doc/flinear/changelog.gz"]
    metainfo = "usr/share/metainfo/io.github.flinear.flinear.metainfo.xml"
    if args.gui == "1":
        expected_files += ["usr/bin/flinear", "usr/share/man/man1/flinear.1.gz", metainfo]
    missing = [f for f in expected_files if not os.path.isfile(os.path.join(root, f))]
    for name in missing:
        fail(f"the package lacks {name}")
    if missing:
        return

    machine = ELF_MACHINES.get(args.architecture)
    if machine is None:
        fail(f"no ELF machine known for the architecture {args.architecture}")
    for program in sorted(os.listdir(os.path.join(root, "usr/bin"))):
        found = elf_machine(os.path.join(root, "usr/bin", program))
        if machine is not None and found != machine:
            fail(f"usr/bin/{program} is built for ELF machine {found}, not {args.architecture}'s {machine}")

    # The programs link only the system's libraries, from its own folders:
    # a search path of their own ($ORIGIN and the like) has no place there.
    readelf = tool("readelf", "binutils")
    for program in sorted(os.listdir(os.path.join(root, "usr/bin"))):
        dynamic = run([readelf, "--dynamic", os.path.join(root, "usr/bin", program)])
        for line in dynamic.splitlines():
            if re.search(r"\((RPATH|RUNPATH)\)", line):
                fail(f"usr/bin/{program} has a library search path: {line.strip()}")

    cli_version = run(args.emulator + [os.path.join(root, "usr/bin/flinear-cli"), "--version"])
    if cli_version != f"flinear-cli {args.version}\n":
        fail(f"flinear-cli --version in the package says {cli_version!r}")
    if args.gui == "1":
        with open(os.path.join(root, metainfo), encoding="utf-8") as file:
            release = re.search(r'<release version="([^"]*)"', file.read())
        if not release or release.group(1) != args.version:
            fail(f"metainfo: the newest release is {release.group(1) if release else 'missing'}, not {args.version}")

    check_copyright(os.path.join(root, "usr/share/doc/flinear/copyright"), args.license)
    check_changelog(os.path.join(root, "usr/share/doc/flinear/changelog.gz"), args.news, args.version)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "build":
        build(*sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "lintian":
        lintian(sys.argv[2])
    elif len(sys.argv) > 1 and sys.argv[1] == "contents":
        parser = argparse.ArgumentParser(prog="check-deb.py contents")
        parser.add_argument("--version", required=True)
        parser.add_argument("--architecture", required=True)
        parser.add_argument("--license", required=True)
        parser.add_argument("--news", required=True)
        parser.add_argument("--gui", choices=("0", "1"), required=True)
        parser.add_argument("directory")
        parser.add_argument("emulator", nargs="*")
        contents(parser.parse_args(sys.argv[2:]))
    else:
        sys.exit(__doc__)
    if failures:
        sys.exit("\n".join(failures))
    print("all checks passed")


if __name__ == "__main__":
    main()
