#!/usr/bin/env python3
"""Runs two builds of flinear-cli on the same generated input and requires
byte-identical results: standard output, standard error and exit status.

    cli_compare.py [--lines N] [--seed S] [--windows] REFERENCE -- COMMAND...

REFERENCE is the flinear-cli of this machine; COMMAND runs the other one
(for the Windows build: the Wine wrapper, its prefix and flinear-cli.exe;
for a Linux build for another processor: qemu and flinear-cli). Each of
solve, parse and format reads N generated lines under several separator
settings. Separator options are given to each program as it takes them: the
POSIX build takes one byte, the Windows build (--windows) one character
that Windows-1252 holds, which arrives as UTF-8 here (LC_ALL must be a
UTF-8 locale for Wine to pass it on as such).
"""
import argparse
import random
import struct
import subprocess
import sys

# (decimal, thousands) as bytes of Windows-1252.
SEPARATOR_SETTINGS = [
    (b",", b"."),
    (b".", b","),
    (b".", b""),      # no thousands separator: the byte 0
    (b",", b" "),
    (b",", b"\x92"),  # U+2019, the Swiss one
    (b"\xb7", b"'"),  # U+00B7
    (b".", b"."),     # both the same
]


def option_bytes(name, separator, windows):
    if windows and separator and separator[0] >= 0x80:
        separator = separator.decode("cp1252").encode("utf-8")
    return b"--" + name + b"-separator=" + separator


def number_text(rng):
    """A coefficient text: mostly numbers in some notation, with the
    separators of every setting, blanks, exponents near the float limits,
    and now and then bytes that are no number at all."""
    kind = rng.random()
    if kind < 0.04:
        length = rng.randint(0, 12)
        return bytes(rng.choice(b"0123456789+-.,eE '\x92\xb7\xa0\xc3\xa4\r\x01x\x1b\x00\x7f\xff\"\\") for _ in range(length))
    sign = rng.choice([b"", b"", b"-", b"+"])
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 12))).encode()
    if rng.random() < 0.05 and len(digits) > 3:  # grouped
        mark = rng.choice([b".", b",", b" ", b"\x92", b"'"])
        digits = digits[:-3] + mark + digits[-3:]
    text = sign + digits
    if rng.random() < 0.4:
        text += rng.choice([b".", b",", b".", b",", b"\xb7"]) + "".join(
            rng.choice("0123456789") for _ in range(rng.randint(0, 9))).encode()
    if rng.random() < 0.3:
        exponent = rng.choice([rng.randint(-50, 50), rng.randint(-330, 330), rng.choice([38, 39, -38, -45, -46, 308, 309, 615])])
        text += rng.choice([b"e", b"E"]) + (b"+" if exponent >= 0 and rng.random() < 0.3 else b"") + str(exponent).encode()
    if rng.random() < 0.1:
        text = rng.choice([b" ", b"\t", b"  "]) + text + rng.choice([b"", b" ", b"\r"])
    return text


def bit_pattern_text(rng):
    kind = rng.random()
    if kind < 0.05:
        return bytes(rng.choice(b"0123456789abcdefABCDEFxg \r") for _ in range(rng.randint(0, 10)))
    if kind < 0.15:
        bits = rng.choice([0, 0x80000000, 0x7F800000, 0xFF800000, 0x7FC00000, 0x7F7FFFFF, 0x00000001, 0x807FFFFF,
                           0x7E967699, 0x449A5000])
    elif kind < 0.5:
        # numbers that round near a formatting boundary
        value = rng.choice([rng.uniform(-1e6, 1e6), rng.uniform(-1, 1), rng.uniform(-1e12, 1e12)])
        bits = struct.unpack("<I", struct.pack("<f", value))[0]
    else:
        bits = rng.getrandbits(32)
    text = b"%08X" % bits
    return text.lower() if rng.random() < 0.2 else text


def generate(command, lines, rng):
    out = []
    for _ in range(lines):
        if command == "solve":
            line = number_text(rng) + (b"\t" + number_text(rng) if rng.random() < 0.97 else b"")
        elif command == "parse":
            line = number_text(rng)
        else:
            line = bit_pattern_text(rng)
        out.append(line)
    return b"\n".join(out) + rng.choice([b"", b"\n"])


def run(command, stdin):
    result = subprocess.run(command, input=stdin, capture_output=True)
    return result.returncode, result.stdout, result.stderr


def first_difference(a, b):
    a_lines, b_lines = a.split(b"\n"), b.split(b"\n")
    for number, (x, y) in enumerate(zip(a_lines, b_lines), 1):
        if x != y:
            return f"line {number}: {x!r} != {y!r}"
    return f"{len(a_lines)} lines != {len(b_lines)} lines"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=100_000)
    parser.add_argument("--seed", type=int, default=20260112)
    parser.add_argument("--windows", action="store_true", help="the other program is a Windows program")
    parser.add_argument("reference")
    parser.add_argument("other", nargs="+")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    reference, other = [args.reference], args.other

    runs = []
    inputs = {command: generate(command, args.lines, rng) for command in ("solve", "parse", "format")}
    for decimal, thousands in SEPARATOR_SETTINGS:
        for command, stdin in inputs.items():
            runs.append((decimal, thousands, [command], stdin))
    # Lines longer than the programs keep whole: blanks by the million
    # around numbers, texts too long to be one, and control bytes.
    million = 1_000_000
    long_lines = {
        "parse": b" " * million + b"7" + b"\t" * million + b"\n" + b"1" * million + b"\n" +
                 b"\x1b]0;x\x07" * 100_000 + b"\n" + b"\t" * 5000 + b"," + b" " * million + b"5\n",
        "solve": b"5" + b" " * million + b"\t" + b" " * million + b"-10\n" + b"x" * million + b"\t1\n2\t" +
                 b"\xff" * million + b"\n",
        "format": b"449A5000" + b" " * million + b"\n" + b"\x9b" * million,
    }
    for decimal, thousands in SEPARATOR_SETTINGS[:4]:
        for command, stdin in long_lines.items():
            runs.append((decimal, thousands, [command], stdin))
    # Single calls: results, errors, misuse, option forms, and operands
    # outside ASCII or with control characters.
    for operands in (["solve", "4", "-4000"], ["solve", "1e-30", "1e30"], ["solve", "0", "5"],
                     ["solve", "–5", "1"], ["solve", "2", "1,5e3"], ["solve", "1"], ["frobnicate"],
                     ["solve", "--", "--5", "1"], ["parse", "x"], ["solve", "\x1b]0;x\x07", "1"],
                     ["solve", "1", "\u009b2J\u202e\t\"\\"], ["solve", "0" * 300, "1"], ["\x1b[2J"],
                     ["--dec", ".", "--thou=,", "solve", "4", "-4000"], ["solve", "4", "--dec=.", "-4000"],
                     ["--vers"], ["--version=1"], ["--frobnicate"], ["solve", "1", "2", "--thousands-separator"],
                     ["--=x"], ["-h"]):
        runs.append((b",", b".", operands, b""))

    failures = 0
    for decimal, thousands, operands, stdin in runs:
        def command_line(base, windows):
            return base + [option_bytes(b"decimal", decimal, windows), option_bytes(b"thousands", thousands, windows)] + \
                [o.encode("utf-8") for o in operands]
        expected = run(command_line(reference, False), stdin)
        actual = run(command_line(other, args.windows), stdin)
        label = f"{' '.join(operands)} with decimal {decimal!r}, thousands {thousands!r}"
        if expected[0] != actual[0]:
            print(f"{label}: exit status {expected[0]} != {actual[0]}")
            failures += 1
        for name, a, b in (("output", expected[1], actual[1]), ("error output", expected[2], actual[2])):
            if a != b:
                print(f"{label}: {name} differs, {first_difference(a, b)}")
                failures += 1
        if not expected[1] and not expected[2]:
            print(f"{label}: the reference printed nothing")
            failures += 1
    lines = sum(stdin.count(b"\n") + 1 for *_, stdin in runs if stdin)
    print(f"{len(runs)} runs, {lines} input lines: {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
