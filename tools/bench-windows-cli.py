#!/usr/bin/env python3
"""flinear-cli.exe under Wine against the Linux flinear-cli, in one run.

    tools/bench-windows-cli.py [BUILD] [--lines N] [--runs R]

BUILD is the windows preset's build tree (build/windows), which holds both
programs: app/flinear-cli.exe and, built for this machine from the same
sources, host/app/flinear-cli. Each program runs solve, parse and format on
the same N generated lines (German separators), R times; the best time
counts. A last pair of solve runs measures the cost of one trapped overflow:
lines whose quotient overflows, against lines of the same texts that do
not, the difference divided by the number of lines.
"""
import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OPTIONS = ["--decimal-separator=,", "--thousands-separator=."]


def block(command, rng, size=10_000):
    lines = []
    for _ in range(size):
        if command == "format":
            value = rng.choice([rng.uniform(-1e6, 1e6), rng.uniform(-1, 1), rng.uniform(-1e30, 1e30)])
            lines.append(b"%08X" % struct.unpack("<I", struct.pack("<f", value))[0])
            continue
        a = f"{rng.uniform(-1e4, 1e4):.{rng.randint(0, 6)}f}".replace(".", ",")
        b = f"{rng.uniform(-1e6, 1e6):.{rng.randint(0, 3)}f}".replace(".", ",")
        if rng.random() < 0.1:
            a += f"e{rng.randint(-20, 20)}"
        lines.append((a + "\t" + b if command == "solve" else a).encode())
    return b"\n".join(lines) + b"\n"


def write_input(directory, name, one_block, lines, block_lines):
    path = os.path.join(directory, name)
    with open(path, "wb") as file:
        for _ in range(lines // block_lines):
            file.write(one_block)
    return path


def best_time(command, input_path, runs):
    best = float("inf")
    for _ in range(runs):
        with open(input_path, "rb") as stdin:
            started = time.perf_counter()
            subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
            best = min(best, time.perf_counter() - started)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    linux = [os.path.join(args.build, "host", "app", "flinear-cli")]
    wine_run = os.path.join(ROOT, "cmake", "toolchains", "wine-run")
    prefix = os.path.join(args.build, "wineprefix")
    windows = [wine_run, prefix, os.path.join(args.build, "app", "flinear-cli.exe")]
    for program in (linux[0], windows[-1]):
        if not os.path.exists(program):
            sys.exit(f"{program} is missing: cmake --preset windows && cmake --build --preset windows")
    os.environ["LC_ALL"] = "C.UTF-8"
    subprocess.run([wine_run, prefix, "--start"], check=True)
    rng = random.Random(7)
    block_lines = 10_000
    lines = max(block_lines, args.lines // block_lines * block_lines)
    print(f"{lines} lines per command, best of {args.runs} runs")
    print(f"{'command':<10}{'Linux s':>10}{'Wine s':>10}{'Wine/Linux':>12}{'Linux ns/line':>15}{'Wine ns/line':>14}")
    with tempfile.TemporaryDirectory() as directory:
        for command in ("solve", "parse", "format"):
            path = write_input(directory, command, block(command, rng), lines, block_lines)
            times = [best_time(program + OPTIONS + [command], path, args.runs) for program in (linux, windows)]
            os.remove(path)
            print(f"{command:<10}{times[0]:>10.2f}{times[1]:>10.2f}{times[1] / times[0]:>12.2f}"
                  f"{1e9 * times[0] / lines:>15.1f}{1e9 * times[1] / lines:>14.1f}")
        # One trapped overflow per line: (-1e30) / 1e-30, against 1e-30 / 1e-30.
        trap_lines = min(lines, 1_000_000)
        trapping = write_input(directory, "trapping", b"1e-30\t1e30\n" * block_lines, trap_lines, block_lines)
        calm = write_input(directory, "calm", b"1e-30\t1e-30\n" * block_lines, trap_lines, block_lines)
        print(f"trapped overflow, {trap_lines} lines:")
        for name, program in (("Linux", linux), ("Wine", windows)):
            cost = best_time(program + OPTIONS + ["solve"], trapping, args.runs) - \
                best_time(program + OPTIONS + ["solve"], calm, args.runs)
            print(f"  {name:<6}{1e6 * cost / trap_lines:>8.2f} µs per trap")
    subprocess.run([wine_run, prefix, "--stop"], check=True)


if __name__ == "__main__":
    main()
