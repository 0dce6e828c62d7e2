#!/usr/bin/env python3
"""Checks the gzipped manual pages: flinear-cli(1) as help2man makes it of
the program's --help, flinear(1) as it is kept by hand.

    check-pages.py valid --version V --date YYYY-MM-DD PAGE.1.gz...
        Each page is compressed as Debian wants (gzip -9n), has a whatis
        entry that lexgrog reads, renders without a warning from man and
        groff, and carries V and the month and year of the date in its
        title line, as help2man writes them ("December 2026").

    check-pages.py help PROGRAM PAGE.1.gz
        The rendered page says everything that PROGRAM --help says, in the
        same order, with its usage lines in the SYNOPSIS, names no option
        that --help does not know, and shows PROGRAM --version. help2man
        reads a help text by its layout and places a line it does not know
        where it falls (usage lines that do not begin with "or:" end up in
        the DESCRIPTION, a heading followed by a flush-left paragraph in
        the text before it), without a word: this check says so.

    check-pages.py examples PROGRAM PAGE.1.gz
        Each command "$ ..." of the page's EXAMPLES, run by sh in the C
        locale with PROGRAM's folder first in PATH, prints the lines that
        the page shows under it. help2man copies the examples of
        flinear-cli.h2m as they are written; it runs none of them.

man and lexgrog come from the package man-db (tools/setup installs it).
"""
import datetime
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys

failures = []


def fail(message):
    failures.append(message)


def tool(name):
    path = shutil.which(name)
    if not path:
        sys.exit(f"{name} not found: install the package man-db (tools/setup does)")
    return path


def man_environment(width):
    env = dict(os.environ)
    for name in ("MANOPT", "MANPAGER", "PAGER", "MAN_KEEP_FORMATTING", "MANROFFOPT", "GROFF_SGR"):
        env.pop(name, None)
    env.update(LC_ALL="C.UTF-8", MANWIDTH=str(width), MAN_DISABLE_SECCOMP="1")
    return env


def render(page, width=80, warnings=False):
    """The page as man shows it in a UTF-8 terminal, without overstriking."""
    command = [tool("man")] + (["--warnings"] if warnings else []) + ["-E", "UTF-8", "-l", page]
    result = subprocess.run(command, capture_output=True, text=True, env=man_environment(width), check=False)
    return result.returncode, re.sub(r".\x08", "", result.stdout), result.stderr


# The months as help2man names them in the C locale (English).
MONTHS = ("January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December")


def check_valid(version, iso_date, pages):
    date = datetime.date.fromisoformat(iso_date)
    for page in pages:
        name = os.path.basename(page).removesuffix(".1.gz")
        with open(page, "rb") as file:
            data = file.read()
        # The gzip header: magic, deflate, no file name, no time, best compression.
        if data[:3] != b"\x1f\x8b\x08":
            fail(f"{page}: not gzip-compressed")
            continue
        if data[3] & 0x08:
            fail(f"{page}: the gzip header holds a file name (gzip -n leaves it out)")
        if data[4:8] != b"\0\0\0\0":
            fail(f"{page}: the gzip header holds a time stamp (gzip -n leaves it out)")
        if data[8] != 2:
            fail(f"{page}: not compressed with the highest level (gzip -9)")
        source = gzip.decompress(data).decode("utf-8")

        # .TH NAME SECTION DATE SOURCE MANUAL, each possibly in quotes.
        title_line = re.search(r"^\.TH .*$", source, re.MULTILINE)
        title = shlex.split(title_line.group(0).replace("\\-", "-")) if title_line else []
        month_year = f"{MONTHS[date.month - 1]} {date.year}"
        if len(title) < 5 or title[2] != "1":
            fail(f"{page}: no title line '.TH NAME 1 DATE SOURCE': {title_line.group(0) if title_line else ''}")
        else:
            if title[1] != name.upper():
                fail(f"{page}: the title is {title[1]}, not {name.upper()}")
            if title[3] != month_year:
                fail(f"{page}: the date is {title[3]!r}, not {month_year!r}")
            if not title[4].endswith(" " + version):
                fail(f"{page}: the source \"{title[4]}\" does not end in the version {version}")

        whatis = subprocess.run([tool("lexgrog"), page], capture_output=True, text=True, check=False)
        entry = re.fullmatch(r'.*: "(\S+) - (.+)"\n', whatis.stdout)
        if whatis.returncode != 0 or not entry:
            fail(f"{page}: lexgrog finds no whatis entry: {whatis.stdout}{whatis.stderr}")
        elif entry.group(1) != name:
            fail(f"{page}: the whatis entry names {entry.group(1)}, not {name}")

        for width in (80, 60):  # a narrow terminal breaks other lines
            status, text, warnings = render(page, width, warnings=True)
            if status != 0 or warnings:
                fail(f"{page}: man --warnings at width {width} says ({status}):\n{warnings}")
            elif "NAME" not in text or name not in text:
                fail(f"{page}: renders without its NAME section:\n{text}")


def normalized(text):
    return " ".join(text.split())


def help_items(help_text):
    """The help text in pieces that the page must show in the same order: a
    line at the margin or indented by two spaces begins a piece, a line
    indented further continues it. The usage line is the SYNOPSIS, and the
    usage lines after it are shown without their "or:"; the heading
    "Options:" is the section OPTIONS, the other headings are shown as
    they are written."""
    items = []
    for line in help_text.splitlines():
        if not line.strip():
            continue
        usage = re.fullmatch(r"Usage: (.*)", line)
        more_usage = re.fullmatch(r"  or: +(.*)", line)
        if usage:
            items.append("SYNOPSIS " + usage.group(1))
        elif more_usage:
            items.append(more_usage.group(1))
        elif line.startswith("   ") and items:
            items[-1] += " " + line
        elif line == "Options:":
            items.append("OPTIONS")
        else:
            items.append(line)
    return [normalized(item) for item in items]


def run(program, option):
    result = subprocess.run([program, option], capture_output=True, text=True, check=False)
    if result.returncode != 0 or result.stderr:
        sys.exit(f"{program} {option} failed ({result.returncode}): {result.stderr}")
    return result.stdout


def check_help(program, page):
    help_text = run(program, "--help")
    version = run(program, "--version").strip()
    # Wide enough that no piece of the help text is broken, nor hyphenated.
    status, text, errors = render(page, width=1000)
    if status != 0:
        sys.exit(f"man cannot show {page} ({status}): {errors}")
    rendered = normalized(text)

    position = 0
    for item in help_items(help_text):
        found = rendered.find(item, position)
        if found < 0:
            before = rendered.find(item)
            where = "before the pieces it follows in --help" if before >= 0 else "nowhere"
            fail(f"{page}: --help says \"{item}\", the page shows it {where}")
        else:
            position = found + len(item)

    # Each heading of --help on a line of its own: a heading that help2man
    # took for the first words of a paragraph is not.
    shown_lines = {line.strip() for line in text.splitlines()}
    for heading in re.findall(r"^([A-Z][a-z]*(?: [a-z]+)*):$", help_text, re.MULTILINE):
        shown = "OPTIONS" if heading == "Options" else heading + ":"
        if shown not in shown_lines:
            fail(f"{page}: --help has the heading \"{heading}:\", the page shows no heading \"{shown}\"")

    known = set(re.findall(r"--[a-z][a-z-]*", help_text))
    for option in sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", rendered)) - known):
        fail(f"{page}: names the option {option}, which --help does not know")

    if version not in rendered:
        fail(f"{page}: does not show the version \"{version}\" of {program} --version")


def page_examples(text):
    """(command, [output lines]) of each "$ " line in the EXAMPLES section."""
    examples = []
    in_section = False
    for line in text.splitlines():
        if re.fullmatch(r"[A-Z][A-Z ]*", line):
            in_section = line == "EXAMPLES"
            continue
        indent = len(line) - len(line.lstrip(" "))
        if not in_section:
            continue
        if line.lstrip().startswith("$ "):
            examples.append((line.lstrip()[2:], []))
        elif examples and examples[-1] is not None and indent > 7 and line.strip():
            examples[-1][1].append(line.strip())
        elif examples and line.strip():
            examples.append(None)  # prose ends the output of the command before it
    return [example for example in examples if example]


def check_examples(program, page):
    status, text, errors = render(page, width=1000)
    if status != 0:
        sys.exit(f"man cannot show {page} ({status}): {errors}")
    examples = page_examples(text)
    if not examples:
        fail(f"{page}: EXAMPLES shows no command")
    env = dict(os.environ, LC_ALL="C")
    env["PATH"] = os.path.dirname(os.path.abspath(program)) + os.pathsep + env.get("PATH", "")
    for command, expected in examples:
        result = subprocess.run(["sh", "-c", command], capture_output=True, text=True, env=env, check=False)
        if result.returncode != 0 or result.stderr:
            fail(f"{page}: the example \"{command}\" fails ({result.returncode}): {result.stderr}")
        elif result.stdout.splitlines() != expected:
            fail(f"{page}: the example \"{command}\" prints\n{result.stdout}the page shows\n"
                 + "\n".join(expected))


def main(argv):
    if len(argv) >= 6 and argv[1] == "valid" and argv[2] == "--version" and argv[4] == "--date":
        check_valid(argv[3], argv[5], argv[6:])
    elif len(argv) == 4 and argv[1] == "help":
        check_help(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "examples":
        check_examples(argv[2], argv[3])
    else:
        sys.exit(__doc__)
    if failures:
        sys.exit("\n".join(failures))
    print("all checks passed")


if __name__ == "__main__":
    main(sys.argv)
