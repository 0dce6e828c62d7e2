#!/usr/bin/env python3
"""Start-up benchmark: time from spawning the process to the first paint of
its window, and peak memory up to then, for flinear and for a bare window
with the same controls, alternately: the Qt build offscreen and in Xvfb, or
the Windows build under Wine in Xvfb.

    tools/bench-startup.py [BUILD_DIR] [--runs N]
    tools/bench-startup.py --wine WINDOWS_BUILD_DIR [--runs N]

BUILD_DIR is a build with FLINEAR_BUILD_BENCHMARKS=ON (default build/bench);
with --wine one with FLINEAR_TOOLKIT=Win32 as well. Under Wine the time
counts from the start of the "wine" command, in a prefix of the build's own
whose Wine server runs throughout, and the memory is that of the program's
process.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time


def start_xvfb():
    # -noreset: each measured program is the server's only client, and a
    # server that resets when its last client leaves refuses the next one
    # that connects during the reset.
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def one_run(command, env):
    """Milliseconds to the first paint, and peak resident memory in MB. The
    Qt probe reports the clock at the paint; the Windows probe, whose clock
    is not this one, reports the paint alone, timed here on arrival."""
    read_end, write_end = os.pipe()
    started = time.monotonic_ns()
    child = subprocess.Popen(command, env=env, stdout=write_end, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as output:
        line = output.readline()
    arrived = time.monotonic_ns()
    _, status, usage = os.wait4(child.pid, 0)
    if not line.startswith("first-paint") or os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[-1]} did not report its first paint")
    painted = int(line.split()[1]) if line.startswith("first-paint-ns ") else arrived
    return (painted - started) / 1e6, usage.ru_maxrss / 1024


def wine_platform(build_dir, base):
    """The Windows build's probes and the surroundings to run them in: a
    prepared prefix in the build tree, its server started for the run."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "win32"))
    import flinear_wine_e2e as wine  # noqa: E402
    prefix = os.path.abspath(os.path.join(build_dir, "bench-wineprefix"))
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        wine.prepare(prefix)
    env = wine.wine_env(prefix, **base)
    subprocess.run(["wineserver", "-p"], env=env, check=False)
    probes = os.path.join(build_dir, "bench", "startup_win32")
    programs = {
        "flinear": ["wine", os.path.join(probes, "flinear_startup_probe.exe")],
        "bare window": ["wine", os.path.join(probes, "bare_window_startup_probe.exe")],
    }
    return programs, env, lambda: subprocess.run(["wineserver", "-k"], env=env, check=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", nargs="?", default="build/bench")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--wine", action="store_true", help="the Windows build under Wine in Xvfb")
    args = parser.parse_args()
    programs = {
        "flinear": [os.path.join(args.build_dir, "bench/startup/flinear_startup_probe")],
        "bare window": [os.path.join(args.build_dir, "bench/startup/bare_window_startup_probe")],
    }
    server, display = start_xvfb()
    stop_wine = None
    try:
        base = dict(os.environ, LC_ALL="C.UTF-8")
        base.pop("WAYLAND_DISPLAY", None)
        if args.wine:
            programs, env, stop_wine = wine_platform(args.build_dir, dict(base, DISPLAY=display))
            platforms = {"Wine": env}
        else:
            platforms = {
                "offscreen": dict(base, QT_QPA_PLATFORM="offscreen"),
                "Xvfb": dict(base, QT_QPA_PLATFORM="xcb", DISPLAY=display),
            }
        print(f"{'platform':10} {'program':12} {'first paint ms (median, p90)':>30} {'peak MB (median)':>18}")
        for platform, env in platforms.items():
            samples = {name: [] for name in programs}
            for name, program in programs.items():
                one_run(program, env)  # warm the caches
            for _ in range(args.runs):
                for name, program in programs.items():
                    samples[name].append(one_run(program, env))
            medians = {}
            for name in programs:
                times = sorted(t for t, _ in samples[name])
                memory = statistics.median(m for _, m in samples[name])
                medians[name] = (statistics.median(times), memory)
                p90 = times[int(len(times) * 0.9) - 1]
                print(f"{platform:10} {name:12} {medians[name][0]:22.1f} {p90:7.1f} {memory:18.1f}")
            ratio_time = medians["flinear"][0] / medians["bare window"][0]
            ratio_memory = medians["flinear"][1] / medians["bare window"][1]
            print(f"{platform:10} {'ratio':12} {ratio_time:22.2f} {'':7} {ratio_memory:18.2f}")
    finally:
        if stop_wine:
            stop_wine()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
