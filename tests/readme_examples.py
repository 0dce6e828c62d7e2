#!/usr/bin/env python3
"""Runs the examples of the README's console blocks and compares what they
print with what the README shows, in each locale given.

    readme_examples.py README CLI_FOLDER LOCALE=DECIMAL_POINT...

A console block (```console) holds commands, each on a line that begins
with "$ ", and after each command the lines it prints. Every command runs
in bash, with CLI_FOLDER first on the PATH, once under each LOCALE (as
LC_ALL), whose decimal point must be DECIMAL_POINT, so that a locale the
system lacks cannot pass for the C locale; its standard output must be the lines shown, its standard error
empty and its status 0. A reader copies an example into whatever locale
his terminal has, so an example must not depend on it.
"""
import os
import re
import subprocess
import sys

TIMEOUT = 30


def examples(readme_text):
    """The (command, expected output) pairs of the console blocks."""
    found = []
    for block in re.findall(r"^```console\n(.*?)^```", readme_text, re.S | re.M):
        command = None
        output = []
        for line in block.splitlines():
            if line.startswith("$ "):
                if command is not None:
                    found.append((command, output))
                command, output = line[2:], []
            elif command is None:
                raise SystemExit(f"a console block begins with output, not with a command: {line!r}")
            else:
                output.append(line)
        if command is not None:
            found.append((command, output))
    return found


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    readme, cli_folder, locales = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(readme, encoding="utf-8") as file:
        pairs = examples(file.read())
    if not pairs:
        raise SystemExit(f"{readme} has no console example")
    failures = 0
    for locale_and_point in locales:
        locale, _, point = locale_and_point.partition("=")
        env = dict(os.environ, LC_ALL=locale, PATH=cli_folder + os.pathsep + os.environ.get("PATH", ""))
        in_force = subprocess.run(["locale", "decimal_point"], env=env, capture_output=True, timeout=TIMEOUT)
        if in_force.stdout.decode(errors="replace").strip() != point or in_force.stderr:
            raise SystemExit(f"the locale {locale} is not in force: its decimal point is "
                             f"{in_force.stdout!r}, not {point!r}; {in_force.stderr.decode(errors='replace')}")
        for command, expected in pairs:
            done = subprocess.run(["bash", "-c", command], env=env, capture_output=True, timeout=TIMEOUT)
            printed = done.stdout.decode(errors="replace").splitlines()
            errors = done.stderr.decode(errors="replace")
            if printed != expected or errors or done.returncode != 0:
                failures += 1
                print(f"FAIL under LC_ALL={locale}: $ {command}\n"
                      f"  shown in the README: {expected}\n"
                      f"  printed:             {printed}\n"
                      f"  standard error:      {errors!r}\n"
                      f"  status:              {done.returncode}")
            else:
                print(f"ok under LC_ALL={locale}: $ {command}")
    print(f"{len(pairs)} examples under {len(locales)} locales: {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
