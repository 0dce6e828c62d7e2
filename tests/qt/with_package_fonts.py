#!/usr/bin/env python3
"""Runs a command under a fontconfig configuration that knows only the fonts
of the named Debian packages, as on a system where nothing but the package's
dependencies is installed.

    with_package_fonts.py --fonts PACKAGE... --work DIR -- COMMAND...

The configuration is fontconfig's own (fonts.conf and the rules of
fontconfig-config, which every system with fontconfig has), with its font
folders replaced by one folder of links to the packages' font files, and a
cache of its own under DIR. The command's exit status is the script's.
"""
import argparse
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

FONT_SUFFIXES = (".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa", ".pcf.gz")
SYSTEM_CONFIG = "/etc/fonts/fonts.conf"
RULES_PACKAGE = "fontconfig-config"


def package_files(package):
    done = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"dpkg -L {package} failed ({done.returncode}): {done.stderr.strip()} "
                 "(tools/setup installs it)")
    return done.stdout.split()


def font_files(package):
    files = [path for path in package_files(package) if path.endswith(FONT_SUFFIXES) and os.path.isfile(path)]
    if not files:
        sys.exit(f"the package {package} holds no font files")
    return files


def rule_files():
    """fontconfig-config's rules, as its package enables them."""
    return sorted(path for path in package_files(RULES_PACKAGE)
                  if path.startswith("/etc/fonts/conf.d/") and path.endswith(".conf"))


def write_config(packages, work):
    shutil.rmtree(work, ignore_errors=True)
    fonts = os.path.join(work, "fonts")
    os.makedirs(fonts)
    for package in packages:
        for path in font_files(package):
            os.symlink(path, os.path.join(fonts, os.path.basename(path)))

    tree = ET.parse(SYSTEM_CONFIG)
    root = tree.getroot()
    # The system's folders, caches and further rules go; its own rules (the
    # spellings of the generic families) stay.
    for child in list(root):
        if child.tag in ("dir", "cachedir", "include"):
            root.remove(child)
    ET.SubElement(root, "dir").text = fonts
    ET.SubElement(root, "cachedir").text = os.path.join(work, "cache")
    for path in rule_files():
        ET.SubElement(root, "include").text = path
    config = os.path.join(work, "fonts.conf")
    tree.write(config, encoding="utf-8", xml_declaration=True)
    return config, fonts


def check_only_these_fonts(config, fonts):
    """fontconfig lists the linked fonts and no other."""
    env = dict(os.environ, FONTCONFIG_FILE=config)
    done = subprocess.run(["fc-list", "--format", "%{file}\n"], env=env, capture_output=True, text=True,
                          check=False)
    if done.returncode != 0:
        sys.exit(f"fc-list failed ({done.returncode}): {done.stderr.strip()} (package fontconfig)")
    listed = sorted(set(done.stdout.split("\n")) - {""})
    others = [path for path in listed if os.path.dirname(path) != fonts]
    if not listed or others:
        sys.exit(f"the configuration {config} lists {len(listed)} fonts, of which not the packages': {others}")
    return env


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fonts", nargs="+", required=True, help="the Debian packages whose fonts are known")
    parser.add_argument("--work", required=True, help="a folder made afresh for the configuration")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    config, fonts = write_config(args.fonts, args.work)
    env = check_only_these_fonts(config, fonts)
    print(f"FONTCONFIG_FILE={config}", flush=True)
    return subprocess.run(args.command, env=env, check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
