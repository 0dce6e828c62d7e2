#!/usr/bin/env python3
"""Makes a gzipped manual page of a template.

    make-page.py --date YYYY-MM-DD --version V [--cli PROGRAM] TEMPLATE OUTPUT.gz [-- EMULATOR...]

Replaces @DATE@ and @VERSION@ in TEMPLATE. With --cli, PROGRAM's --help
becomes the sections @NAME@, @SYNOPSIS@, @DESCRIPTION@ and @SECTIONS@, and
PROGRAM's --version, which must end in V, becomes @VERSION@. A PROGRAM
built for another processor runs in EMULATOR. The help text is read by its
layout:

    Usage: PROGRAM ...             SYNOPSIS, one line each; more usage lines
           PROGRAM ...             are indented
    One line of description.       NAME's short description, and DESCRIPTION
    More description.              with the lines up to the first blank line
                                   (or heading)
    Heading:                       a section of its own, named in capitals
      TERM   text                  an entry: TERM, two or more spaces, its text
             more text             continues an entry
    Other text.                    a paragraph of the current section

Every character of the help text comes out as the same character in the
rendered page, so that the page says what --help says.
"""
import argparse
import gzip
import re
import subprocess
import sys


def escape(text):
    """Roff for plain text: backslashes, minus signs and quotes as ASCII."""
    text = text.replace("\\", "\\e").replace("-", "\\-").replace("'", "\\(aq").replace("`", "\\(ga")
    return "\\&" + text if text.startswith(".") else text


def synopsis_line(line):
    """The program and the commands in bold, metavariables in italics."""
    def word(match):
        token = match.group(0)
        if token.isupper():
            return "\\fI" + escape(token) + "\\fR"
        return "\\fB" + escape(token) + "\\fR"
    out = []
    last = 0
    for match in re.finditer(r"[A-Za-z][A-Za-z0-9_-]*", line):
        out.append(escape(line[last:match.start()]))
        out.append(word(match))
        last = match.end()
    out.append(escape(line[last:]))
    return "".join(out)


def term(text):
    """An entry's term: the option or word in bold, its argument in italics."""
    match = re.match(r"(--?[A-Za-z0-9-]*=|[^ ]+)(.*)$", text)
    head, tail = match.group(1), match.group(2)
    out = "\\fB" + escape(head) + "\\fR"
    if tail:
        space = tail[: len(tail) - len(tail.lstrip(" "))]
        out += space + "\\fI" + escape(tail.lstrip(" ")) + "\\fR"
    return out


class Page:
    def __init__(self):
        self.synopsis = []
        self.description = []  # lines, "" between paragraphs
        self.sections = []     # (name, [roff lines])

    def roff_sections(self):
        lines = []
        for name, body in self.sections:
            lines.append(".SH " + escape(name))
            lines.extend(body)
        return "\n".join(lines)


def read_help(text, program):
    page = Page()
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or not lines[0].startswith("Usage: "):
        sys.exit(f"{program} --help does not begin with 'Usage: '")
    indent = len("Usage: ")
    page.synopsis.append(lines[0][indent:])
    i = 1
    while i < len(lines) and lines[i].startswith(" " * indent) and lines[i].strip():
        page.synopsis.append(lines[i][indent:])
        i += 1
    while i < len(lines) and lines[i] and not re.fullmatch(r"[A-Z][a-z]*( [a-z]+)*:", lines[i]):
        if lines[i].startswith(" "):
            sys.exit(f"{program} --help: indented line in the description: {lines[i]!r}")
        page.description.append(lines[i])
        i += 1
    if not page.description:
        sys.exit(f"{program} --help has no description after its usage lines")

    body = None
    state = None  # "entry" or "paragraph" while one is open
    for line in lines[i:]:
        heading = re.fullmatch(r"([A-Z][a-z]*(?: [a-z]+)*):", line)
        entry = re.fullmatch(r"  ([^ ]+(?: [^ ]+)*)(?: {2,}(.*))?", line)
        if heading:
            body = []
            page.sections.append((heading.group(1).upper(), body))
            state = None
        elif not line:
            state = None
        elif body is None:
            sys.exit(f"{program} --help: text after the description that is under no heading: {line!r}")
        elif entry:
            body.append(".TP")
            body.append(term(entry.group(1)))
            if entry.group(2):
                body.append(escape(entry.group(2)))
            state = "entry"
        elif line.startswith("   ") and state == "entry":
            body.append(escape(line.strip()))
        elif not line.startswith(" "):
            if state != "paragraph":
                body.append(".PP")
            body.append(escape(line))
            state = "paragraph"
        else:
            sys.exit(f"{program} --help: cannot place the line {line!r}")
    return page


def run(program, option, emulator=()):
    result = subprocess.run([*emulator, program, option], capture_output=True, text=True, check=False)
    if result.returncode != 0 or result.stderr:
        sys.exit(f"{program} {option} failed ({result.returncode}): {result.stderr}")
    return result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--date", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cli")
    parser.add_argument("template")
    parser.add_argument("output")
    parser.add_argument("emulator", nargs="*")
    args = parser.parse_args()

    with open(args.template, encoding="utf-8") as file:
        text = file.read()
    values = {"DATE": args.date, "VERSION": escape(args.version)}
    if args.cli:
        version_line = run(args.cli, "--version", args.emulator).rstrip("\n")
        if "\n" in version_line or not version_line.endswith(" " + args.version):
            sys.exit(f"{args.cli} --version says {version_line!r}, not version {args.version}")
        page = read_help(run(args.cli, "--help", args.emulator), args.cli)
        name = version_line.rsplit(" ", 1)[0]
        summary = page.description[0].rstrip(".")
        summary = summary[:1].lower() + summary[1:]
        values["VERSION"] = escape(version_line)
        values["NAME"] = ".SH NAME\n" + escape(name) + " \\- " + escape(summary)
        values["SYNOPSIS"] = ".SH SYNOPSIS\n.nf\n" + "\n".join(map(synopsis_line, page.synopsis)) + "\n.fi"
        values["DESCRIPTION"] = ".SH DESCRIPTION\n" + "\n".join(
            escape(line) if line else ".PP" for line in page.description)
        values["SECTIONS"] = page.roff_sections()

    def substitute(match):
        key = match.group(1)
        if key not in values:
            sys.exit(f"{args.template}: @{key}@ has no value")
        return values[key]
    text = re.sub(r"@([A-Z]+)@", substitute, text)

    # gzip -9n: the highest compression, no file name and no time stamp.
    with open(args.output, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as out:
            out.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
