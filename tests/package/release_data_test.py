#!/usr/bin/env python3
"""cmake/release-data.py on NEWS.md and LICENSE files of its own: what it
writes, and how it stops on a file of another form.

    release_data_test.py RELEASE_DATA_PY
"""
import gzip
import os
import subprocess
import sys
import tempfile
import unittest

RELEASE_DATA = None

NEWS = """# release notes

Introduction, not read.

## 1.1.0 (2027-03-01)

- A change on one line.
- A change continued
  on an indented line.

## 1.0.0 (2026-12-15)

- First release.
"""

CHANGELOG = """demo (1.1.0) unstable; urgency=medium

  * A change on one line.
  * A change continued
    on an indented line.

 -- A Maintainer <a@example.invalid>  Mon, 01 Mar 2027 00:00:00 +0000

demo (1.0.0) unstable; urgency=medium

  * First release.

 -- A Maintainer <a@example.invalid>  Tue, 15 Dec 2026 00:00:00 +0000
"""

LICENSE = """MIT License

Copyright (c) 2026 Some Holders

First paragraph
of the terms.

Second paragraph.
"""

COPYRIGHT = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: demo
Upstream-Contact: A Maintainer <a@example.invalid>
Source: https://example.invalid/demo

Files: *
Copyright: 2026 Some Holders
License: Expat
 First paragraph
 of the terms.
 .
 Second paragraph.
"""


def run(folder, *arguments, news=NEWS, license_text=LICENSE):
    for name, text in (("NEWS.md", news), ("LICENSE", license_text)):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
            file.write(text)
    return subprocess.run([sys.executable, RELEASE_DATA, *arguments], cwd=folder,
                          capture_output=True, text=True, timeout=60)


class Release(unittest.TestCase):
    def test_the_date_and_its_midnight_utc(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run(folder, "release", "NEWS.md", "1.1.0")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "2027-03-01;1803859200\n", ""))

    def test_news_of_another_form(self):
        rows = {
            "a heading without a date":
                (NEWS.replace("## 1.0.0 (2026-12-15)", "## 1.0.0"), "1.1.0",
                 'release-data.py: NEWS.md:11: a release heading is "## VERSION (YYYY-MM-DD)", not "## 1.0.0"\n'),
            "a date that is none":
                (NEWS.replace("2026-12-15", "2026-02-30"), "1.1.0",
                 "release-data.py: NEWS.md:11: 2026-02-30 is not a date\n"),
            "a line that is no item":
                (NEWS.replace("- First release.", "First release."), "1.1.0",
                 'release-data.py: NEWS.md:13: under a release heading, lines are "- " items or their '
                 'indented continuations, not "First release."\n'),
            "a release without changes":
                (NEWS.replace("- First release.\n", ""), "1.1.0",
                 "release-data.py: NEWS.md: release 1.0.0 lists no changes\n"),
            "the version not listed":
                (NEWS, "2.0.0",
                 'release-data.py: NEWS.md has no entry "## 2.0.0 (YYYY-MM-DD)" for the version of project(): '
                 "add one with the release date and its changes\n"),
            "the version not the newest":
                (NEWS, "1.0.0",
                 "release-data.py: NEWS.md begins with release 1.1.0, but project() says 1.0.0: "
                 "the newest release comes first\n"),
        }
        for name, (news, version, message) in rows.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                result = run(folder, "release", "NEWS.md", version, news=news)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (1, "", message))


class DebianDocs(unittest.TestCase):
    ARGUMENTS = ("debian-docs", "--news", "NEWS.md", "--license", "LICENSE", "--package", "demo",
                 "--maintainer", "A Maintainer <a@example.invalid>",
                 "--homepage", "https://example.invalid/demo", "--output", "docs")

    def test_changelog_and_copyright(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run(folder, *self.ARGUMENTS)
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            with open(os.path.join(folder, "docs", "changelog.gz"), "rb") as file:
                compressed = file.read()
            with open(os.path.join(folder, "docs", "copyright"), encoding="utf-8") as file:
                copyright_text = file.read()
        # gzip -9n's header: no name (flag 0x08), no time, the best level.
        self.assertEqual((compressed[3] & 0x08, compressed[4:8], compressed[8]), (0, b"\0\0\0\0", 2))
        self.assertEqual(gzip.decompress(compressed).decode(), CHANGELOG)
        self.assertEqual(copyright_text, COPYRIGHT)

    def test_a_license_of_another_form(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run(folder, *self.ARGUMENTS, license_text=LICENSE.replace("MIT License", "BSD License"))
        self.assertEqual((result.returncode, result.stderr),
                         (1, 'release-data.py: LICENSE is not "MIT License", a blank line, "Copyright (c) ..." '
                             "and the licence text: update release-data.py with it\n"))

    def test_an_output_folder_that_cannot_be_written(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "docs"), "w"):
                pass  # a file where the folder should be
            result = run(folder, *self.ARGUMENTS)
        self.assertEqual(result.returncode, 1)
        self.assertIn("docs", result.stderr)


if __name__ == "__main__":
    RELEASE_DATA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
