#!/usr/bin/env python3
"""The built flinear program in a real X server, driven by real key presses
and clicks (xdotool), its results read through the clipboard (xclip).

    flinear_e2e.py PROGRAM SCENARIO [--desktop DESKTOP] [--masks-traps LIBRARY]
                   [--emulator COMMAND...]
    flinear_e2e.py PROGRAM screenshot FILE [--desktop DESKTOP] [--emulator COMMAND...]

Each scenario starts its own Xvfb and its own flinear. There is no window
manager, so the focus is given back explicitly after a dialog closes.
DESKTOP names how the desktop scales programs (Xft.dpi or Qt's variables);
by default it does not. A PROGRAM built for another processor runs in its
emulator: COMMAND, the rest of the line, followed by PROGRAM. With
--masks-traps the program runs with LIBRARY preloaded, which masks the
floating-point traps before every wait of the event loop (masks_traps.cpp),
and the scenario passes only if the library said it did.
"""

import ctypes
import ctypes.util
import math
import os
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Lösen linearer Gleichungen"
# What masks_traps.cpp writes when it first masks the program's traps.
MASKED_TRAPS_NOTE = "masks_traps: masked the floating-point traps\n"


def time_budget(seconds):
    """A time budget of the tests, in seconds, times the factor in
    FLINEAR_TEST_TIME_SCALE (default 1), which the slower runs (sanitizers,
    Wine) raise."""
    factor = os.environ.get("FLINEAR_TEST_TIME_SCALE", "1")
    try:
        scale = float(factor)
    except ValueError:
        raise SystemExit(f"FLINEAR_TEST_TIME_SCALE is not a number: {factor!r}")
    if not scale > 0:
        raise SystemExit(f"FLINEAR_TEST_TIME_SCALE is not positive: {factor!r}")
    return seconds * scale


TIMEOUT = time_budget(10.0)

# The controls' stored places and sizes in the client area: left, top,
# width, height. The labels size themselves to their text; the others keep
# theirs and draw their frame on their edges.
STORED_LAYOUT = {
    "Label1": (33, 13, 368, 51),
    "Label2": (32, 88, 296, 22),
    "Label3": (33, 168, 78, 22),
    "e_a": (33, 123, 87, 30),
    "e_b": (138, 123, 88, 30),
    "e_ergebnis": (32, 200, 367, 30),
    "b_berechnen": (248, 123, 152, 32),
    "BitBtn1": (248, 248, 153, 34),
}
LABELS = ("Label1", "Label2", "Label3")
CLIENT_SIZE = (418, 307)
CLIENT_POSITION = (643, 262)


def edges_of(name):
    """left, top, right, bottom (exclusive) of a control in the layout."""
    left, top, width, height = STORED_LAYOUT[name]
    return left, top, left + width, top + height


def grown(edges, margin):
    left, top, right, bottom = edges
    return left - margin, top - margin, right + margin, bottom + margin


def centre(name):
    left, top, width, height = STORED_LAYOUT[name]
    return left + width // 2, top + height // 2


# Control centres in client coordinates, from the window's layout.
BERECHNEN = centre("b_berechnen")
CLOSE = centre("BitBtn1")
E_B = centre("e_b")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=TIMEOUT):
    """The first true value of probe(), polled until the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        check(time.monotonic() < deadline, f"waited {timeout:.0f} s in vain for {what}")
        time.sleep(0.05)


def log_text(path):
    """What a server wrote into its log file so far; empty if it wrote none."""
    try:
        with open(path, errors="replace") as log:
            return log.read()
    except OSError:
        return ""


def read_reported_line(read_end):
    """The first line that a child writes to the pipe `read_end`, without its
    newline, or None when the child closes the pipe first or the time runs
    out. Closes `read_end`."""
    reported = b""
    deadline = time.monotonic() + TIMEOUT
    while not reported.endswith(b"\n"):
        # A child that neither writes nor closes the pipe must not hold the
        # read beyond the deadline.
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            break
        chunk = os.read(read_end, 256)
        if not chunk:
            break
        reported += chunk
    os.close(read_end)
    return reported.decode().strip() if reported.endswith(b"\n") else None


# What the user's environment may set to scale Qt programs; each test sets
# its own.
SCALE_VARIABLES = ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                   "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI")


class Desktop:
    """How a desktop scales its programs: by the Xft.dpi resource, as
    desktop settings do, or by Qt's own variables (env), over a screen of
    the given size whose resolution (dpi) matches the factor; Xvfb's own
    without a dpi. `scale` is the factor by which the window must come out
    enlarged."""

    def __init__(self, scale=1, xft_dpi=None, env=None, screen="1280x1024", dpi=None):
        self.scale, self.xft_dpi, self.env, self.screen = scale, xft_dpi, env or {}, screen
        self.server_options = ["-dpi", str(dpi)] if dpi else []

    def device(self, logical):
        """Device pixels for a length or coordinate in logical pixels,
        halves rounded up as Qt rounds them."""
        return math.floor(logical * self.scale + 0.5)


# The desktops that the tests name (--desktop).
DESKTOPS = {
    "96dpi": Desktop(xft_dpi=96, dpi=96),
    "192dpi": Desktop(scale=2, xft_dpi=192, screen="2560x1600", dpi=192),
    "scale-factor-2": Desktop(scale=2, env={"QT_SCALE_FACTOR": "2"}, screen="2560x1600", dpi=192),
    "screen-factors-2": Desktop(scale=2, env={"QT_SCREEN_SCALE_FACTORS": "2"}, screen="2560x1600", dpi=192),
    "144dpi": Desktop(scale=1.5, xft_dpi=144, screen="1920x1200", dpi=144),
    "scale-factor-1.25": Desktop(scale=1.25, env={"QT_SCALE_FACTOR": "1.25"}, screen="1600x1000", dpi=120),
}


def end_with_the_test():
    """Run in a server's process before it starts: the end of the test,
    even by a kill that it cannot handle, ends the server with SIGTERM, on
    which it removes its socket and lock file."""
    PR_SET_PDEATHSIG = 1
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_PDEATHSIG)")


def display_files(number):
    """The lock file and the socket of the X server of display `number`."""
    return f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"


def random_display_numbers(count=20):
    """Display numbers of our own at random: one that another run's server
    has just given up could still lose its socket to that server's exit."""
    return (random.randrange(100, 30000) for _ in range(count))


class Display:
    """An Xvfb server of our own.

    It runs with -noreset: by default an X server resets itself whenever its
    last client disconnects, and refuses connections during the reset. A
    short-lived client such as xdotool, polling for the window while the
    program is still starting, would otherwise leave the program unable to
    connect.
    """

    def __init__(self, desktop=None, numbers=None):
        """desktop: the Desktop that the server represents; by default one
        at 96 DPI, unscaled. numbers: the display numbers to try, in turn;
        by default random ones."""
        self.desktop = desktop or Desktop()
        # A number that a lock file or socket holds is passed over, even when
        # no server is behind it any more: started with -displayfd, Xvfb
        # makes no lock file and runs beside a stale one, which close()
        # would then blame on this server. Whatever close() finds was thus
        # made while it ran.
        for candidate in random_display_numbers() if numbers is None else numbers:
            if any(os.path.lexists(path) for path in display_files(candidate)):
                continue
            self.server, number = self.start_server(candidate)
            if number is not None:
                break
        else:
            raise Failure("no Xvfb could be started on a display number free of lock files and sockets")
        self.name = ":" + number
        self.runtime_dir = tempfile.mkdtemp(prefix="flinear-e2e-")
        if self.desktop.xft_dpi:
            # What a desktop's settings write for its scale: the resource
            # that xrdb keeps on the root window.
            self.run("xprop", "-root", "-format", "RESOURCE_MANAGER", "8s",
                     "-set", "RESOURCE_MANAGER", f"Xft.dpi:\t{self.desktop.xft_dpi}\n")

    def start_server(self, number):
        """The server and its display number, or None when the number is taken."""
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", self.desktop.screen + "x24",
             *self.desktop.server_options, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=end_with_the_test)
        os.close(write_end)
        reported = read_reported_line(read_end)
        if reported is not None:
            return server, reported
        server.kill()
        server.wait()
        return server, None

    def env(self, **extra):
        env = dict(os.environ)
        for name in SCALE_VARIABLES:
            env.pop(name, None)
        env.update(DISPLAY=self.name, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime_dir)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(self.desktop.env)
        env.update(extra)
        for name in [name for name, value in env.items() if value is None]:
            del env[name]
        return env

    def run(self, *args, check_status=True):
        done = subprocess.run(list(args), env=self.env(), capture_output=True, timeout=TIMEOUT)
        if check_status and done.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode(errors="replace").strip()

    def close(self):
        """Ends the server; fails if its socket or a lock file is left."""
        self.server.terminate()
        self.server.wait(timeout=TIMEOUT)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
        left = [path for path in display_files(self.name[1:]) if os.path.lexists(path)]
        check(not left, f"Xvfb left behind {left}")


class Program:
    """One run of flinear in the display."""

    # How long a window may take to appear.
    window_timeout = TIMEOUT

    def __init__(self, display, path, error_output=subprocess.PIPE, env=None, emulator=()):
        """error_output takes the program's standard error: a pipe read once
        it has ended, or a file, for runs long enough to fill a pipe. env
        adds to the display's environment; None removes a variable. The
        program runs in the emulator command, if one is given."""
        self.display = display
        self.error_output = error_output
        self.path = path
        self.emulator = tuple(emulator)
        locales = os.environ.get("LOCPATH", "")
        self.process = subprocess.Popen(
            [*self.emulator, path], env=display.env(LC_ALL="de_DE.UTF-8", LOCPATH=locales, **(env or {})),
            stdout=subprocess.DEVNULL, stderr=error_output)
        self.window = self.find_window(WINDOW_TITLE)
        self.focus()

    def find_window(self, title):
        def first_shown():
            check(self.process.poll() is None,
                  f"the program ended early, with {self.process.returncode}: {self.stderr()}")
            return next(iter(self.windows_titled(title)), None)
        return wait_for(f"a window titled {title!r}", first_shown, self.window_timeout)

    def windows_titled(self, title):
        return self.display.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$",
                                check_status=False).split()

    def wait_until_gone(self, title):
        """Polls until no window of that title is shown: the next key must
        not reach a window that is closing."""
        wait_for(f"the window {title!r} to close", lambda: not self.windows_titled(title))

    def stderr(self):
        if self.process.poll() is None:
            return ""
        if self.process.stderr is None:
            self.error_output.seek(0)
            return self.error_output.read().decode(errors="replace")
        return self.process.stderr.read().decode(errors="replace")

    def focus(self, window=None):
        self.display.run("xdotool", "windowfocus", "--sync", window or self.window)

    def keys(self, *names):
        for name in names:
            self.display.run("xdotool", "key", "--clearmodifiers", name)

    def type(self, text, delay_ms=30):
        self.display.run("xdotool", "type", "--delay", str(delay_ms), "--", text)

    def click(self, point):
        """A click at `point` in the layout's (logical) client coordinates."""
        x, y = (self.display.desktop.device(v) for v in point)
        self.display.run("xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def clipboard(self):
        """The clipboard's text, without the white space around it."""
        return self.display.run("xclip", "-o", "-selection", "clipboard", check_status=False)

    def put_on_clipboard(self, text):
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(),
                       env=self.display.env(), timeout=TIMEOUT, check=True)

    def await_clipboard(self, text):
        """Returns once the clipboard reads `text`. xclip ends before the
        clipboard is taken: a process of its own takes it and serves it, and
        on a busy machine may take it only after a copy that the program
        made meanwhile, which it would then replace."""
        wait_for(f"the clipboard to read {text!r}", lambda: self.clipboard() == text)

    def copy_focused_field(self):
        """The text of the focused edit field, by Ctrl+A, Ctrl+C and the
        clipboard. The copy comes after every key sent before: once it has
        arrived, the program has handled them all."""
        return self.copied_by("the field's text", "ctrl+a", "ctrl+c")

    def copied_by(self, what, *keys):
        """What the keys put on the clipboard, which holds a sentinel
        before them."""
        sentinel = "<nothing copied>"
        self.put_on_clipboard(sentinel)
        self.await_clipboard(sentinel)
        self.keys(*keys)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            text = self.clipboard()
            if text != sentinel:
                return text
            time.sleep(0.05)
        raise Failure(f"{what} never reached the clipboard")

    def result_text(self):
        """e_ergebnis, reached from the focus on b_berechnen by Shift+Tab."""
        self.keys("shift+Tab")
        text = self.copy_focused_field()
        self.keys("Tab")
        return text

    def exit_code(self):
        try:
            return self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("flinear did not end")

    def close_window_like_the_close_box(self, window):
        """Sends WM_DELETE_WINDOW, as a window manager does for the close box."""
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]

        connection = x11.XOpenDisplay(self.display.name.encode())
        check(connection, "cannot open the display")
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(window)
        event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
        x11.XFlush(connection)
        x11.XCloseDisplay(connection)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


# Scenarios. Each gets a fresh program and returns nothing; a Failure fails it.

def starts_with_the_stored_layout(p):
    """The client area at its stored place and size, in device pixels times
    the desktop's factor."""
    geometry = p.display.run("xwininfo", "-id", p.window)
    x, y = (p.display.desktop.device(v) for v in CLIENT_POSITION)
    width, height = (p.display.desktop.device(v) for v in CLIENT_SIZE)
    check(f"Absolute upper-left X:  {x}\n" in geometry and f"Absolute upper-left Y:  {y}\n" in geometry,
          f"client area not at ({x}, {y}):\n{geometry}")
    check(f"Width: {width}\n" in geometry and f"Height: {height}\n" in geometry,
          f"client area not {width} x {height}:\n{geometry}")
    check(p.display.run("xdotool", "getwindowname", p.window) == WINDOW_TITLE, "wrong caption")
    check(p.copy_focused_field() == "0", "e_a does not start with 0 and the focus")


def types_tabs_and_calculates_with_enter(p):
    p.type("4")               # replaces the selected "0"
    p.keys("Tab")
    p.type("-4000")
    p.keys("Tab", "Tab", "Return")  # e_ergebnis, b_berechnen, press
    check(p.result_text() == "1.000,00", "4x - 4000 = 0 does not show 1.000,00")
    p.keys("shift+Tab", "shift+Tab", "shift+Tab")  # back to e_a
    p.type("3")
    p.keys("Tab")
    p.type("1")
    p.keys("Tab", "Tab")
    p.click(BERECHNEN)
    check(p.result_text() == "-0,33", "3x + 1 = 0 does not show -0,33")


def enter_in_a_field_does_nothing(p):
    p.type("2")
    p.keys("Return", "KP_Enter", "Escape")
    check(p.copy_focused_field() == "2", "Enter or Escape changed e_a")
    p.keys("Tab", "Tab")
    check(p.copy_focused_field() == "0", "Enter in a field calculated")
    # Both copies came after Escape, so the program went on past it.
    check(p.process.poll() is None, "Escape ended the program")


def reports_an_overflow_and_goes_on_after_ok(p, result_before="0"):
    """From e_a, its text selected: 1e-30x + 1e30 = 0 overflows; after OK
    the result shows what it showed before, and the next calculation
    works."""
    p.type("1e-30")
    p.keys("Tab")
    p.type("1e30")
    p.keys("Tab", "Tab", "Return")
    dialog = p.find_window("flinear")  # the application title
    p.focus(dialog)
    p.keys("Return")  # OK is the default button
    p.wait_until_gone("flinear")
    check(p.process.poll() is None, "OK ended the program")
    p.focus()
    check(p.result_text() == result_before, "the failed calculation changed e_ergebnis")
    p.keys("shift+Tab", "shift+Tab", "shift+Tab")
    p.type("2")
    p.keys("Tab")
    p.type("-4")
    p.keys("Tab", "Tab", "space")
    check(p.result_text() == "2,00", "the next calculation after OK does not work")


def ctrl_c_copies_the_dialog(p):
    """Ctrl+C in the overflow's dialog puts its title, text and buttons on
    the clipboard as Windows' message boxes copy themselves; the dialog
    stays open, and OK then answers it."""
    p.type("1e-30")
    p.keys("Tab")
    p.type("1e30")
    p.keys("Tab", "Tab", "Return")
    dialog = p.find_window("flinear")
    p.focus(dialog)
    copied = p.copied_by("the dialog's text", "ctrl+c")
    # The clipboard as the tests read it: without the last line's CR LF.
    expected = ("---------------------------\r\n"
                "flinear\r\n"
                "---------------------------\r\n"
                "Floating point overflow.\r\n"
                "\r\n"
                "Press OK to ignore and risk data corruption.\r\n"
                "Press Cancel to kill the program.\r\n"
                "---------------------------\r\n"
                "OK   Cancel\r\n"
                "---------------------------")
    check(copied == expected, f"Ctrl+C copied {copied!r}")
    check(p.windows_titled("flinear"), "Ctrl+C closed the dialog")
    p.keys("Return")
    p.wait_until_gone("flinear")
    p.focus()
    # The result is read by keys after OK: the program went on past it.
    check(p.result_text() == "0", "the failed calculation changed e_ergebnis")
    check(p.process.poll() is None, "OK after Ctrl+C ended the program")


def a_whole_session(p):
    """The program started, two calculations, the error dialog of an
    overflow answered with OK, another calculation, and the window closed
    with its button: exit status 0."""
    types_tabs_and_calculates_with_enter(p)
    p.keys("shift+Tab", "shift+Tab", "shift+Tab")  # from b_berechnen back to e_a
    reports_an_overflow_and_goes_on_after_ok(p, result_before="-0,33")
    p.click(CLOSE)
    check(p.exit_code() == 0, "closing after the session does not exit with 0")


def answer_dialog_and_expect_exit(keys, title="flinear"):
    """The conversion error of "abc", its dialog (titled with the application
    title) answered with keys or the close box."""
    def scenario(p):
        p.type("abc")
        p.keys("Tab", "Tab", "Tab", "Return")
        dialog = p.find_window(title)
        p.focus(dialog)
        if keys == "close box":
            p.close_window_like_the_close_box(dialog)
        else:
            p.keys(*keys)
        check(p.exit_code() == 0, "ending from the error dialog does not exit with 0")
    return scenario


def ends_with(action):
    def scenario(p):
        action(p)
        check(p.exit_code() == 0, "closing does not exit with 0")
    return scenario


def alt_c_from_a_field(p):
    p.keys("Tab")
    p.type("c")  # a letter in a field is text, not the accelerator
    check(p.copy_focused_field() == "c", "typing c into e_b did not insert it")
    p.keys("alt+c")


def c_on_the_calculate_button(p):
    p.keys("Tab", "Tab", "Tab")
    p.type("c")


def click_into_e_b_selects_on_release(p):
    """A click into e_b gives it the focus with its whole text selected, so
    that the next key replaces it. e_a's text is typed first, so that only
    e_b's "0" can be selected: the copy comes after the click, so it was
    handled, and copies nothing unless the click selected."""
    p.type("5")  # replaces e_a's selected "0"
    p.click(E_B)
    check(p.copied_by("the text the click selected", "ctrl+c") == "0",
          "the click into e_b did not select its text")
    p.type("7")
    check(p.copy_focused_field() == "7", "the click into e_b did not select its text")
    p.keys("shift+Tab")
    check(p.copy_focused_field() == "5", "the click into e_b changed e_a")


class Picture:
    """The client area of a window as the screen shows it, in device pixels."""

    # How far a pixel may stray from the background colour and still count
    # as background (antialiasing at the edges of a frame).
    INK_THRESHOLD = 24

    def __init__(self, program):
        geometry = program.display.run("xwininfo", "-id", program.window)
        self.width, self.height = (int(line.split(":")[1]) for line in geometry.splitlines()
                                   if line.strip().startswith(("Width:", "Height:")))
        # ImageMagick's own import; another "import" may stand earlier on the PATH.
        raw = subprocess.run(["/usr/bin/import", "-window", program.window, "-depth", "8", "rgb:-"],
                             env=program.display.env(), capture_output=True, timeout=TIMEOUT, check=True).stdout
        check(len(raw) == 3 * self.width * self.height,
              f"the window's picture has {len(raw)} bytes, not 3 x {self.width} x {self.height}")
        self.raw = raw
        self.background = self.pixel(1, 1)

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return self.raw[at:at + 3]

    def inked_columns(self, y, left, right):
        """The columns of row y from left to right (exclusive) that are not
        background."""
        raw, limit = self.raw, self.INK_THRESHOLD
        red, green, blue = self.background
        start = 3 * y * self.width
        return [x for x in range(left, right)
                if abs(raw[start + 3 * x] - red) > limit or abs(raw[start + 3 * x + 1] - green) > limit
                or abs(raw[start + 3 * x + 2] - blue) > limit]

    def ink_lines(self, box):
        """The drawn parts of box (left, top, right, bottom, exclusive),
        one (left, top, right, bottom) for each run of rows with ink: the
        lines of a text, or one for a frame."""
        left, top, right, bottom = box
        lines, current = [], None
        for y in range(max(top, 0), min(bottom, self.height)):
            xs = self.inked_columns(y, max(left, 0), min(right, self.width))
            if xs and current:
                current = [min(current[0], xs[0]), current[1], max(current[2], xs[-1] + 1), y + 1]
            elif xs:
                current = [xs[0], y, xs[-1] + 1, y + 1]
            elif current:
                lines.append(tuple(current))
                current = None
        if current:
            lines.append(tuple(current))
        return lines


def painted_picture(program, device):
    """The window's picture once every control shows on it, at the places
    that device() gives for the layout's: the window is mapped before the
    program has drawn into it."""
    def painted():
        picture = Picture(program)
        drawn = all(picture.ink_lines(tuple(device(v) for v in grown(edges_of(name), 3)))
                    for name in STORED_LAYOUT)
        return picture if drawn else None
    return wait_for("the window drawn with every control", painted)


def scaled_as_a_whole(p):
    """The window at the desktop's factor is the window at factor 1
    enlarged, as Windows enlarges a program without DPI awareness: every
    framed control at its stored place and size times the factor, and the
    text of every label in the same lines, each as wide and high as at
    factor 1 times the factor. At factor 1 the two are the same, pixel for
    pixel."""
    desktop = p.display.desktop
    scaled = painted_picture(p, desktop.device)
    p.stop()
    # The same program, its scaling switched off: the window at factor 1.
    unscaled_program = Program(p.display, p.path,
                               env={"QT_ENABLE_HIGHDPI_SCALING": "0", "QT_SCALE_FACTOR": None,
                                    "QT_SCREEN_SCALE_FACTORS": None}, emulator=p.emulator)
    try:
        if desktop.scale == 1:
            # The caret in e_a blinks: pictures of the two are alike only
            # in the same phase of it.
            def alike():
                picture = painted_picture(unscaled_program, Desktop().device)
                return picture if picture.raw == scaled.raw else None
            unscaled = wait_for("the window at factor 1 to look as without scaling, pixel for pixel", alike)
        else:
            unscaled = painted_picture(unscaled_program, Desktop().device)
    finally:
        unscaled_program.stop()
    check((unscaled.width, unscaled.height) == CLIENT_SIZE,
          f"without scaling the client area is {unscaled.width} x {unscaled.height}")
    check((scaled.width, scaled.height) == tuple(desktop.device(v) for v in CLIENT_SIZE),
          f"the scaled client area is {scaled.width} x {scaled.height}")
    for name in STORED_LAYOUT:
        around = grown(edges_of(name), 3)
        found = scaled.ink_lines(tuple(desktop.device(v) for v in around))
        if name in LABELS:
            expected = [tuple(desktop.device(v) for v in line) for line in unscaled.ink_lines(around)]
            check(len(found) == len(expected) and all(abs(a - b) <= 2 for f, e in zip(found, expected)
                                                      for a, b in zip(f, e)),
                  f"{name}'s text lines stand at {found}, not near {expected} (factor 1 enlarged)")
        else:
            expected = [tuple(desktop.device(v) for v in edges_of(name))]
            check(found == expected, f"{name} is drawn at {found}, not at {expected}")
    label1 = unscaled.ink_lines(grown(edges_of("Label1"), 3))
    check(len(label1) == 2, f"Label1 shows {len(label1)} lines at factor 1, not 2")


SCENARIOS = {
    "layout": starts_with_the_stored_layout,
    "scaled-as-a-whole": scaled_as_a_whole,
    "calculate": types_tabs_and_calculates_with_enter,
    "enter-in-field": enter_in_a_field_does_nothing,
    "click-selects": click_into_e_b_selects_on_release,
    "dialog-ok": reports_an_overflow_and_goes_on_after_ok,
    "dialog-cancel": answer_dialog_and_expect_exit(("Tab", "space")),
    "dialog-escape": answer_dialog_and_expect_exit(("Escape",)),
    "dialog-close-box": answer_dialog_and_expect_exit("close box"),
    "dialog-copy": ctrl_c_copies_the_dialog,
    "close-button": ends_with(lambda p: p.click(CLOSE)),
    "close-box": ends_with(lambda p: p.close_window_like_the_close_box(p.window)),
    "alt-c": ends_with(alt_c_from_a_field),
    "c-on-button": ends_with(c_on_the_calculate_button),
    "enter-on-close": ends_with(lambda p: p.keys("shift+Tab", "Return")),
    "session": a_whole_session,
}


def screenshot(display, program, path):
    """The window after 4x - 4000 = 0, for the README."""
    program.type("4")
    program.keys("Tab")
    program.type("-4000")
    program.keys("Tab", "Tab", "Return", "shift+Tab")
    # Shift+Tab selects e_ergebnis's text, and Ctrl+C, handled after the
    # keys before it, copies it; then the window is drawn once two pictures
    # in a row are the same.
    check(program.copied_by("the result", "ctrl+c") == "1.000,00", "4x - 4000 = 0 does not show 1.000,00")
    previous = []

    def drawn():
        raw = Picture(program).raw
        still = previous == [raw]
        previous[:] = [raw]
        return still
    wait_for("the window drawn and still", drawn)
    # ImageMagick's own import; another "import" may stand earlier on the PATH.
    display.run("/usr/bin/import", "-window", program.window, "png:" + path)


def main(argv):
    argv = list(argv)
    emulator = ()
    if "--emulator" in argv:
        at = argv.index("--emulator")
        emulator = tuple(argv[at + 1:])
        del argv[at:]
        if not emulator:
            print(__doc__ + "\n--emulator needs a command", file=sys.stderr)
            return 2
    desktop = None
    if "--desktop" in argv[:-1]:
        at = argv.index("--desktop")
        desktop = DESKTOPS.get(argv[at + 1])
        if desktop is None:
            print(__doc__ + "\nDesktops: " + ", ".join(DESKTOPS), file=sys.stderr)
            return 2
        del argv[at:at + 2]
    masks_traps = None
    if "--masks-traps" in argv[:-1]:
        at = argv.index("--masks-traps")
        masks_traps = os.path.abspath(argv[at + 1])
        del argv[at:at + 2]
    if len(argv) < 3 or argv[2] not in SCENARIOS and argv[2] != "screenshot":
        print(__doc__ + "\nScenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
        return 2
    path, name = argv[1], argv[2]
    display = Display(desktop)

    def act(program):
        if name == "screenshot":
            screenshot(display, program, argv[3])
        else:
            SCENARIOS[name](program)
        if masks_traps:
            program.stop()
            check(MASKED_TRAPS_NOTE in program.stderr(), f"{masks_traps} never found the traps to mask")

    env = {"LD_PRELOAD": masks_traps} if masks_traps else None
    return report_run("e2e", name, lambda: Program(display, path, env=env, emulator=emulator), act, display.close)


def report_run(suite, name, start, act, close):
    """Runs act on the program that start gives (or None), reports the
    outcome in one line, and runs close whatever happened; the exit code of
    the test."""
    program = None
    try:
        program = start()
        act(program)
        print(f"{suite} {name}: 1 passed, 0 failed")
        return 0
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"{suite} {name}: FAILED: {failure}", file=sys.stderr)
        if program:
            program.stop()
            print(program.stderr(), file=sys.stderr)
        print(f"{suite} {name}: 0 passed, 1 failed")
        return 1
    finally:
        if program:
            program.stop()
        close()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
