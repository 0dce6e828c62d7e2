#!/usr/bin/env python3
"""flinear.exe, the Windows build, under Wine in a real X server, driven by
real key presses and clicks (xdotool), with the scenarios of flinear_e2e.py
and those that only the Windows build has.

    flinear_wine_e2e.py prepare TEMPLATE
        makes the Wine prefix TEMPLATE that the runs copy: "Arial" replaced
        by the metric-compatible Liberation Sans
    flinear_wine_e2e.py test TEMPLATE EXE
        a test program that needs windows, in the same surroundings; its
        output and exit code are the test's
    flinear_wine_e2e.py inspect MSI VERSION
        the installer's tables as msiinfo reads them: the files, the
        folder, the PATH entry, the shortcut, per-machine, the version
    flinear_wine_e2e.py run TEMPLATE EXE SCENARIO [EXTRA]
        one scenario, in a copy of TEMPLATE with a Wine server of its own
        and an Xvfb of its own; EXTRA is the program without its form
        description for the missing-form scenarios, the picture file for
        screenshot, the installer and the version that flinear-cli
        prints for msi
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

import flinear_e2e as e2e  # noqa: E402
import picture_pixels  # noqa: E402

# Wine started from here runs with the address layout fixed, as in
# wine-run (see there): with a random heap, Debian's Wine fails about once
# in a few thousand starts. The setting passes to every program started.
ADDR_NO_RANDOMIZE = 0x0040000
_libc = ctypes.CDLL(None, use_errno=True)
if _libc.personality(_libc.personality(0xFFFFFFFF) | ADDR_NO_RANDOMIZE) == -1:
    raise OSError(ctypes.get_errno(), "the address layout cannot be fixed for Wine")

check = e2e.check
Failure = e2e.Failure

# Wine's start-up in a fresh prefix copy takes longer than a Linux program's.
WINE_TIMEOUT = e2e.time_budget(20.0)
# A test program in one run: Wine without a window manager takes about two
# seconds for each window that a test shows and ends, and the Win32 tests
# show some forty.
TEST_PROGRAM_TIMEOUT = e2e.time_budget(240.0)
# Wine's own errors only, which a failed run shows with the program's.
WINE_QUIET = {"WINEDEBUG": "-all,err+all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
FONT_REPLACEMENTS = r"HKCU\Software\Wine\Fonts\Replacements"
# Runs Windows programs in a Wine prefix, and copies and removes prefixes.
WINE_RUN = os.path.join(HERE, "..", "..", "cmake", "toolchains", "wine-run")
# window_probe's exit code when another program has the clipboard open.
CLIPBOARD_BUSY = 3


def wine_env(prefix, **extra):
    env = dict(os.environ, WINEPREFIX=os.path.abspath(prefix), **WINE_QUIET)
    env.update(extra)
    return env


def wine_step(command, env, timeout):
    """A step of Wine's whose output is noise while it succeeds, and is
    shown with its status when it fails. The server and the services that
    the step starts live on and may write on: a file, not a pipe."""
    with tempfile.TemporaryFile() as output:
        done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                              timeout=timeout)
        output.seek(0)
        check(done.returncode == 0, f"{' '.join(command)} failed with status {done.returncode}:\n"
              + output.read().decode("utf-8", "replace"))


def prepare(template):
    """A new prefix at TEMPLATE, its server ended so that the registry is
    written; the runs copy it."""
    shutil.rmtree(template, ignore_errors=True)
    env = wine_env(template)
    env.pop("DISPLAY", None)
    wine_step(["wineboot", "-i"], env, timeout=300)
    # The fonts the layout names, resolved to metric-compatible ones.
    wine_step(["wine", "reg", "add", FONT_REPLACEMENTS, "/v", "Arial", "/t", "REG_SZ", "/d", "Liberation Sans", "/f"],
              env, timeout=120)
    wine_step(["wineserver", "-w"], env, timeout=120)
    with open(os.path.join(template, "user.reg"), encoding="utf-8", errors="replace") as registry:
        check('"Arial"="Liberation Sans"' in registry.read(), "the font replacement is not in the prefix")
    # Every copy gets a server directory of its own (see Prefix); the one
    # made for the preparation is not needed any more.
    subprocess.run([WINE_RUN, os.path.abspath(template), "--stop"], timeout=120, check=True)
    print(f"prepared {template}")


class Prefix:
    """A copy of the template with a Wine server of its own (wine-run
    --copy), ended and removed at the end."""

    def __init__(self, template):
        check(os.path.exists(os.path.join(template, "system.reg")), f"no prepared prefix at {template}")
        template = os.path.abspath(template)
        self.path = tempfile.mkdtemp(prefix="wine-run-", dir=os.path.dirname(template))
        try:
            subprocess.run([WINE_RUN, template, "--copy", self.path], timeout=120, check=True)
        except BaseException:
            shutil.rmtree(self.path, ignore_errors=True)
            raise

    def close(self):
        subprocess.run([WINE_RUN, self.path, "--remove"], timeout=120)

    def check_server_is_its_own(self):
        """Debian's Wine keeps the server's socket in the directory of the
        temporary folder that the prefix's "wineserver" file names: the
        copy's own, not the template's."""
        with open(os.path.join(self.path, "wineserver"), encoding="utf-8") as named:
            directory = os.path.join(os.environ.get("TMPDIR") or "/tmp", named.read())
        check(os.path.isdir(directory) and os.listdir(directory),
              f"Wine did not put the server of {self.path} in {directory}, the copy's own directory")


class WineProgram(e2e.Program):
    """One run of a Windows program under Wine in the display. The hidden
    application window carries the application title too; Wine maps it at
    its zero size as a 1 x 1 window, which the window lookups leave out."""

    window_timeout = WINE_TIMEOUT

    def __init__(self, display, prefix, exe, title=e2e.WINDOW_TITLE, error_output=subprocess.PIPE):
        self.display = display
        self.error_output = error_output
        self.env = wine_env(prefix.path, **display.env(LC_ALL="de_DE.UTF-8", LOCPATH=os.environ.get("LOCPATH", "")))
        self.process = subprocess.Popen(["wine", exe], env=self.env, stdout=subprocess.DEVNULL, stderr=error_output)
        self.window = self.find_window(title)
        prefix.check_server_is_its_own()
        self.focus()

    def run_probe(self, *command, input_text=None):
        """window_probe.exe (in FLINEAR_WINDOW_PROBE) in the program's Wine
        session, run to its end."""
        helper = os.environ.get("FLINEAR_WINDOW_PROBE")
        check(helper, "FLINEAR_WINDOW_PROBE does not name window_probe.exe")
        return subprocess.run(["wine", helper, *command], env=self.env, capture_output=True, timeout=WINE_TIMEOUT,
                              input=None if input_text is None else input_text.encode())

    def probe(self, *command):
        """window_probe's output; a failure names the status and what the
        probe and Wine said."""
        done = self.run_probe(*command)
        check(done.returncode == 0, f"window_probe {' '.join(command)} ended with status {done.returncode}, saying "
              f"{done.stderr.decode('utf-8', 'replace')!r}")
        return done.stdout.decode("utf-8")

    # The clipboard of the Wine session, which the program's copy reaches
    # at once (see window_probe.cpp). While the program has it open, for a
    # copy or a paste, no other program can open it: the probe waits.
    def clipboard_probe(self, *command, input_text=None):
        def done_with_the_clipboard():
            done = self.run_probe(*command, input_text=input_text)
            return done if done.returncode != CLIPBOARD_BUSY else None
        return e2e.wait_for("the clipboard, which another program keeps open", done_with_the_clipboard)

    def clipboard(self):
        done = self.clipboard_probe("clipboard")
        return done.stdout.decode("utf-8").strip() if done.returncode == 0 else ""

    def put_on_clipboard(self, text):
        done = self.clipboard_probe("set-clipboard", input_text=text)
        check(done.returncode == 0, f"the clipboard cannot be set: window_probe ended with status {done.returncode}, "
              f"saying {done.stderr.decode('utf-8', 'replace')!r}")

    def await_clipboard(self, text):
        """The probe has put the text on the clipboard before it ended."""

    def windows_titled(self, title):
        return [window for window in super().windows_titled(title) if self.size(window)[0] > 1]

    def size(self, window):
        info = self.display.run("xwininfo", "-id", window, check_status=False)
        values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        try:
            return int(values.get("Width", "0")), int(values.get("Height", "0"))
        except ValueError:
            return 0, 0

    def exit_code(self):
        try:
            return self.process.wait(timeout=WINE_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def screenshot(self, path):
        # ImageMagick's own import; another "import" may stand earlier on the
        # PATH.
        self.display.run("/usr/bin/import", "-window", self.window, path)


# Scenarios that only the Windows build has, or that need its means.

def tab_cycles_through_the_controls(p):
    # Each field with a text of its own tells where the focus is.
    p.type("1")
    p.keys("Tab")
    p.type("2")
    p.keys("Tab")
    p.type("3")
    p.keys("shift+Tab", "shift+Tab")
    check(p.copy_focused_field() == "1", "Shift+Tab does not go back from e_ergebnis to e_a")
    for keys in (("Tab",) * 5, ("shift+Tab",) * 5):
        p.keys(*keys)
        check(p.copy_focused_field() == "1", f"{keys[0]} five times does not come back to e_a")
    p.keys("shift+Tab", "shift+Tab", "shift+Tab")  # Close, Berechnen, e_ergebnis
    check(p.copy_focused_field() == "3", "Shift+Tab does not wrap from e_a to e_ergebnis")
    # The arrow keys on the buttons move along the tab order, wrapping.
    p.keys("Tab", "Down", "Right")  # Berechnen, Close, e_a
    check(p.copy_focused_field() == "1", "Down and Right on the buttons do not move on and wrap")
    p.keys("shift+Tab", "Up", "Left")  # Close, Berechnen, e_ergebnis
    check(p.copy_focused_field() == "3", "Up and Left on the buttons do not move back")
    p.keys("Tab", "shift+Right", "ctrl+Down", "Left")  # Berechnen, stays, stays, e_ergebnis
    check(p.copy_focused_field() == "3", "an arrow key with a modifier moved the focus")


def controls_are_placed_by_the_layout_rules(p):
    """Every control where the description puts it; each edit field as high
    as "Fj" in its font plus 8, Label2 and Label3 as large as their
    captions. Liberation Sans, in place of Arial, has Arial's advance
    widths and line spacing in its design, but Wine rounds the 19-pixel
    size differently from Windows: the sizes must be near those of Arial on
    Windows (30; 296 x 22 and 78 x 22), and exactly what the rules make of
    the font at hand."""
    output = p.probe("layout")
    controls = [(text, [int(n) for n in bounds.split()])
                for text, bounds in (line.split("\t") for line in output.splitlines())]

    def extent(text):
        measured = p.probe("extent", "-19", text)
        return [int(n) for n in measured.split()]
    stored = [
        ("Lösung einer linearen Gleichung der Form 0 = ax + b", [33, 13, 368, 51], "stored"),
        ("Eingabe der Koeffizienten a und b :", [32, 88, 296, 22], "caption"),
        ("Lösung : ", [33, 168, 78, 22], "caption"),
        ("0", [33, 123, 87, 30], "edit"),
        ("0", [138, 123, 88, 30], "edit"),
        ("0", [32, 200, 367, 30], "edit"),
        ("Berechnen", [248, 123, 152, 32], "stored"),
        ("&Close", [248, 248, 153, 34], "stored"),
    ]
    check(len(controls) == len(stored), f"{len(controls)} controls, not {len(stored)}: {controls}")
    fj = extent("Fj")[1]
    for (text, bounds), (want_text, want, rule) in zip(controls, stored):
        check(text == want_text and bounds[:2] == want[:2], f"{text!r} at {bounds[:2]}, not {want_text!r} at {want[:2]}")
        if rule == "stored":
            check(bounds[2:] == want[2:], f"{text!r} is {bounds[2:]}, not the stored {want[2:]}")
        elif rule == "caption":
            caption = extent(text)
            check(bounds[2:] == caption, f"{text!r} is {bounds[2:]}, not its caption's {caption}")
        else:
            check(bounds[2] == want[2] and bounds[3] == fj + 8, f"the field is {bounds[2:]}, not {want[2]} x {fj} + 8")
        check(all(abs(got - arial) <= 8 for got, arial in zip(bounds[2:], want[2:])),
              f"{text!r} is {bounds[2:]}, far from {want[2:]} in Arial")


def label_breaks_after_gleichung(p):
    """Label1's caption in two lines: "... linearen Gleichung" and "der Form
    0 = ax + b", in the blue of the label."""
    def blue_extent(rows, top, bottom):
        xs = [x for y in range(top, bottom) for x, (r, g, b, _) in enumerate(rows[y]) if b > 200 and r < 90 and g < 90]
        return (min(xs), max(xs)) if xs else None

    # Under load the window is painted a while after it is shown: the
    # picture counts once it holds blue and the next one is the same.
    path = os.path.join(p.display.runtime_dir, "window.png")
    previous = []

    def settled_picture():
        p.screenshot(path)
        _, _, rows = picture_pixels.rgba_rows(path)
        settled = previous == [rows] and blue_extent(rows, 13, 13 + 51)
        previous[:] = [rows]
        return rows if settled else None

    rows = e2e.wait_for("a settled picture of the window with a blue Label1", settled_picture)

    first = blue_extent(rows, 13, 13 + 27)
    second = blue_extent(rows, 13 + 27, 13 + 51)
    check(first and second, f"Label1 is not in two blue lines: {first}, {second}")
    # "Lösung einer linearen Gleichung" is about 330 pixels wide in Arial
    # at 24 pixels, "der Form 0 = ax + b" about 205; both begin at x = 33.
    check(30 <= first[0] <= 36 and 30 <= second[0] <= 36, f"Label1 does not begin at x = 33: {first}, {second}")
    check(first[1] - first[0] > 300, f"the first line ends before Gleichung: {first}")
    check(180 < second[1] - second[0] < 240, f"the second line is not 'der Form 0 = ax + b': {second}")


# Each control's text, and the name and value that a screen reader reads
# for it: the form description's name for the fields and buttons, the
# caption for the labels, and the system's value (a field's text). Without
# a name of their own, the fields would be named after the last label
# before them and the Close button "Close".
ACCESSIBLE_NAMES = [
    ("Lösung einer linearen Gleichung der Form 0 = ax + b",) * 2 + ("",),
    ("Eingabe der Koeffizienten a und b :",) * 2 + ("",),
    ("Lösung : ",) * 2 + ("",),
    ("0", "Koeffizient a", "0"),
    ("0", "Koeffizient b", "0"),
    ("0", "Lösung", "0"),
    ("Berechnen", "Berechnen", ""),
    ("&Close", "Schließen", ""),
]


def controls_are_named_for_screen_readers(p):
    output = p.probe("names")
    found = [tuple(line.split("\t")) for line in output.splitlines()]
    check(found == ACCESSIBLE_NAMES, f"the controls are named {found}")


def missing_form(answer, expected_exit_code):
    def scenario(p):
        dialog = p.window  # the only window: the error dialog
        if answer == "ok":
            p.keys("Return")
        else:
            p.keys("Escape")
        check(p.exit_code() == expected_exit_code,
              f"answering {answer} to the missing description does not exit with {expected_exit_code}")
        del dialog
    return scenario


def wine_run(display, prefix, *args):
    """A Windows program run to its end; its exit code. In the display: the
    first program of a Wine session starts the desktop, which serves every
    later one and must have the display for their windows."""
    return subprocess.run(["wine", *args], env=wine_env(prefix.path, **display.env()), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=WINE_TIMEOUT * 2).returncode


def registry_has(display, prefix, key, text):
    done = subprocess.run(["wine", "reg", "query", key, "/s"], env=wine_env(prefix.path, **display.env()),
                          capture_output=True, timeout=WINE_TIMEOUT)
    return text in done.stdout.decode(errors="replace")


def machine_path(display, prefix):
    """The machine's PATH, as the registry holds it."""
    key = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
    done = subprocess.run(["wine", "reg", "query", key, "/v", "PATH"], env=wine_env(prefix.path, **display.env()),
                          capture_output=True, timeout=WINE_TIMEOUT)
    check(done.returncode == 0, f"reg query {key} /v PATH failed with status {done.returncode}")
    for line in done.stdout.decode(errors="replace").splitlines():
        # "    PATH    REG_EXPAND_SZ    value", the value with its spaces
        fields = line.split(None, 2)
        if len(fields) == 3 and fields[0] == "PATH":
            return fields[2]
    check(False, f"no PATH under {key}")
    return ""


def command_prompt(display, prefix, command):
    """What a command prints when a new command prompt (cmd /c) runs it; the
    prompt takes the machine's PATH afresh from the registry. Wine's cmd
    ends with 0 whether it found a program for the command or not (and runs
    the right side of "||" even after a success), so the output alone
    tells: nothing when no program was found."""
    done = subprocess.run(["wine", "cmd", "/c", command], env=wine_env(prefix.path, **display.env()),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=WINE_TIMEOUT)
    return done.stdout.decode(errors="replace")


def installs_starts_and_uninstalls(display, prefix, msi, version):
    """The MSI for the whole machine: the programs in Program Files, their
    folder on the machine's PATH, the Start-menu shortcut, the entry in the
    installed programs; the installed program shows its window, flinear-cli
    runs from a new command prompt; uninstalling leaves none of it.

    Wine puts the shortcut in the user's Start menu, not in the one for all
    users: its installer sets ProgramMenuFolder from the user's Programs
    folder (CSIDL_PROGRAMS) whatever ALLUSERS says, where Windows takes the
    common one (CSIDL_COMMON_PROGRAMS) for ALLUSERS=1. The package asks for
    the whole machine (msi_contents checks it); Wine cannot show where
    Windows puts the shortcut."""
    drive_c = os.path.join(prefix.path, "drive_c")
    folder = os.path.join(drive_c, "Program Files", "flinear")
    uninstall_key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
    version_command = "flinear-cli --version"

    def shortcuts():
        return [os.path.join(root, name) for root, _, names in os.walk(drive_c) for name in names
                if name == "flinear.lnk"]

    check(wine_run(display, prefix, "msiexec", "/i", msi, "/qn") == 0, "msiexec /i failed")
    for program in ("flinear.exe", "flinear-cli.exe"):
        check(os.path.isfile(os.path.join(folder, program)), f"{program} is not in Program Files\\flinear")
    found = shortcuts()
    check(len(found) == 1 and os.sep.join(("Start Menu", "Programs")) in found[0],
          f"no Start-menu shortcut: {found}")
    check(registry_has(display, prefix, uninstall_key, "DisplayName    REG_SZ    flinear"),
          "no entry in the installed programs")
    path = machine_path(display, prefix)
    check(path.endswith(";C:\\Program Files\\flinear\\"), f"Program Files\\flinear is not appended to PATH: {path}")
    output = command_prompt(display, prefix, version_command)
    check(output == f"flinear-cli {version}\n", f"{version_command} in a new command prompt prints {output!r}")

    program = WineProgram(display, prefix, r"C:\Program Files\flinear\flinear.exe")
    program.keys("alt+F4")
    check(program.exit_code() == 0, "the installed program does not end with 0")

    check(wine_run(display, prefix, "msiexec", "/x", msi, "/qn") == 0, "msiexec /x failed")
    check(not os.path.exists(folder), "Program Files\\flinear is left after uninstalling")
    check(not shortcuts(), "the shortcut is left after uninstalling")
    check(not registry_has(display, prefix, uninstall_key, "flinear"), "the installed programs still list flinear")
    check(not registry_has(display, prefix, r"HKLM\Software\flinear", "StartMenuShortcut"),
          "the shortcut's registry value is left")
    path = machine_path(display, prefix)
    check("flinear" not in path, f"the machine's PATH still holds flinear: {path}")
    output = command_prompt(display, prefix, version_command)
    check(output == "", f"{version_command} still runs after uninstalling: it prints {output!r}")


SCENARIOS = dict(e2e.SCENARIOS)
SCENARIOS.update({
    "tab-cycle": tab_cycles_through_the_controls,
    "dialog-alt-f4": e2e.answer_dialog_and_expect_exit(("alt+F4",)),
    "alt-f4": e2e.ends_with(lambda p: p.keys("alt+F4")),
    "control-layout": controls_are_placed_by_the_layout_rules,
    "accessible-names": controls_are_named_for_screen_readers,
    "label-wrap": label_breaks_after_gleichung,
    "missing-form-ok": missing_form("ok", 217),
    "missing-form-cancel": missing_form("cancel", 0),
    # Copied to rechner.neu.exe: the dialog's title follows.
    "renamed": e2e.answer_dialog_and_expect_exit(("Escape",), title="rechner.neu"),
})


def run(template, exe, name, extra):
    display = e2e.Display()
    prefix = None

    def start():
        nonlocal prefix
        prefix = Prefix(template)
        if name == "msi":
            return None
        if name.startswith("missing-form"):
            check(extra, "the missing-form scenarios need the program without its form description")
            return WineProgram(display, prefix, extra, title=os.path.splitext(os.path.basename(extra))[0])
        if name == "renamed":
            renamed = os.path.join(prefix.path, "drive_c", "rechner.neu.exe")
            shutil.copy(exe, renamed)
            return WineProgram(display, prefix, renamed)
        return WineProgram(display, prefix, exe)

    def act(program):
        if name == "msi":
            check(extra, "the msi scenario needs the installer")
            msi, version = extra
            installs_starts_and_uninstalls(display, prefix, os.path.abspath(msi), version)
        elif name == "screenshot":
            e2e.screenshot(display, program, extra)
        else:
            SCENARIOS[name](program)

    def close():
        if prefix:
            prefix.close()
        display.close()

    return e2e.report_run("wine-e2e", name, start, act, close)


def inspect_installer(msi, version):
    def table(name):
        done = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, timeout=60, check=True)
        # Three header lines: column names, column types, the table's name.
        return [line.split("\t") for line in done.stdout.decode().splitlines()[3:]]

    files = {row[2].split("|")[-1] for row in table("File")}
    check(files == {"flinear.exe", "flinear-cli.exe"}, f"the installer holds {sorted(files)}")
    folders = {row[0]: row for row in table("Directory")}
    check(folders.get("INSTALLDIR", [None, None])[1] == "ProgramFiles64Folder", "not installed into Program Files")
    shortcuts = table("Shortcut")
    check(len(shortcuts) == 1 and shortcuts[0][1] == "ProgramMenuFolder" and shortcuts[0][4].endswith("flinear.exe")
          and shortcuts[0][8] != "", f"no Start-menu shortcut with an icon to flinear.exe: {shortcuts}")
    path_entries = table("Environment")
    check(path_entries == [["PATH", "=-*PATH", "[~];[INSTALLDIR]", "Cli"]],
          f"the install folder is not appended to the machine's PATH with flinear-cli: {path_entries}")
    sequence = {row[0]: row[2] for row in table("InstallExecuteSequence")}
    check(sequence.get("WriteEnvironmentStrings") == "5200" and sequence.get("RemoveEnvironmentStrings") == "3300",
          "the installer does not write and remove the PATH entry: "
          f"{sequence.get('WriteEnvironmentStrings')}, {sequence.get('RemoveEnvironmentStrings')}")
    properties = {row[0]: row[1] for row in table("Property")}
    check(properties.get("ALLUSERS") == "1", "the installer is not for the whole machine")
    check(properties.get("ProductVersion") == version, f"version {properties.get('ProductVersion')}, not {version}")
    check(properties.get("ARPPRODUCTICON"), "the installed programs show no icon")
    print("installer inspected: 1 passed, 0 failed")
    return 0


def run_test_program(template, exe):
    display = e2e.Display()
    prefix = None
    try:
        prefix = Prefix(template)
        done = subprocess.run(["wine", exe], env=wine_env(prefix.path, **display.env()), timeout=TEST_PROGRAM_TIMEOUT)
        return done.returncode
    finally:
        if prefix:
            prefix.close()
        display.close()


def main(argv):
    if len(argv) >= 3 and argv[1] == "prepare":
        prepare(argv[2])
        return 0
    if len(argv) >= 4 and argv[1] == "inspect":
        try:
            return inspect_installer(argv[2], argv[3])
        except Failure as failure:
            print(f"installer inspected: FAILED: {failure}", file=sys.stderr)
            return 1
    if len(argv) >= 4 and argv[1] == "test":
        return run_test_program(argv[2], argv[3])
    if len(argv) >= 5 and argv[1] == "run" and (argv[4] in SCENARIOS or argv[4] in ("screenshot", "msi")):
        if argv[4] == "msi":
            return run(argv[2], argv[3], argv[4], tuple(argv[5:7]) if len(argv) > 6 else None)
        return run(argv[2], argv[3], argv[4], argv[5] if len(argv) > 5 else None)
    print(__doc__ + "\nScenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
