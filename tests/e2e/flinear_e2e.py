#!/usr/bin/env python3
"""The built flinear program in a real X server, driven by real key presses
and clicks (xdotool), its results read through the clipboard (xclip).

    flinear_e2e.py PROGRAM SCENARIO [--screenshot FILE]

Each scenario starts its own Xvfb and its own flinear. There is no window
manager, so the focus is given back explicitly after a dialog closes.
"""

import ctypes
import ctypes.util
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Lösen linearer Gleichungen"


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

# Control centres in client coordinates, from the window's layout.
BERECHNEN = (248 + 152 // 2, 123 + 32 // 2)
CLOSE = (248 + 153 // 2, 248 + 34 // 2)
E_B = (138 + 88 // 2, 123 + 30 // 2)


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


class Display:
    """An Xvfb server of our own.

    It runs with -noreset: by default an X server resets itself whenever its
    last client disconnects, and refuses connections during the reset. A
    short-lived client such as xdotool, polling for the window while the
    program is still starting, would otherwise leave the program unable to
    connect.
    """

    def __init__(self):
        # A random display number of our own: one that another run's server
        # has just given up could still lose its socket to that server's exit.
        for _ in range(20):
            self.server, number = self.start_server(random.randrange(100, 30000))
            if number is not None:
                break
        else:
            raise Failure("no Xvfb could be started")
        self.name = ":" + number
        self.runtime_dir = tempfile.mkdtemp(prefix="flinear-e2e-")

    @staticmethod
    def start_server(number):
        """The server and its display number, or None when the number is taken."""
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        reported = read_reported_line(read_end)
        if reported is not None:
            return server, reported
        server.kill()
        server.wait()
        return server, None

    def env(self, **extra):
        env = dict(os.environ)
        env.update(DISPLAY=self.name, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.runtime_dir)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def run(self, *args, check_status=True):
        done = subprocess.run(list(args), env=self.env(), capture_output=True, timeout=TIMEOUT)
        if check_status and done.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode(errors="replace").strip()

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=TIMEOUT)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class Program:
    """One run of flinear in the display."""

    # How long a window may take to appear.
    window_timeout = TIMEOUT

    def __init__(self, display, path, error_output=subprocess.PIPE):
        """error_output takes the program's standard error: a pipe read once
        it has ended, or a file, for runs long enough to fill a pipe."""
        self.display = display
        self.error_output = error_output
        locales = os.environ.get("LOCPATH", "")
        self.process = subprocess.Popen(
            [path], env=display.env(LC_ALL="de_DE.UTF-8", LOCPATH=locales),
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
        x, y = point
        self.display.run("xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def settle(self):
        """Lets the program handle what was sent so far."""
        time.sleep(0.3)

    def clipboard(self):
        """The clipboard's text, without the white space around it."""
        return self.display.run("xclip", "-o", "-selection", "clipboard", check_status=False)

    def put_on_clipboard(self, text):
        subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(),
                       env=self.display.env(), timeout=TIMEOUT, check=True)

    def copy_focused_field(self):
        """The text of the focused edit field, by Ctrl+A, Ctrl+C and the
        clipboard. The copy comes after every key sent before: once it has
        arrived, the program has handled them all."""
        sentinel = "<nothing copied>"
        self.put_on_clipboard(sentinel)
        self.keys("ctrl+a", "ctrl+c")
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            text = self.clipboard()
            if text != sentinel:
                return text
            time.sleep(0.05)
        raise Failure("the field's text never reached the clipboard")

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

    def still_running(self):
        self.settle()
        return self.process.poll() is None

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
    geometry = p.display.run("xwininfo", "-id", p.window)
    check("Absolute upper-left X:  643" in geometry and "Absolute upper-left Y:  262" in geometry,
          f"client area not at (643, 262):\n{geometry}")
    check("Width: 418" in geometry and "Height: 307" in geometry, f"client area not 418 x 307:\n{geometry}")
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
    check(p.still_running(), "Escape ended the program")


def reports_an_overflow_and_goes_on_after_ok(p):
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
    check(p.result_text() == "0", "the failed calculation changed e_ergebnis")
    p.keys("shift+Tab", "shift+Tab", "shift+Tab")
    p.type("2")
    p.keys("Tab")
    p.type("-4")
    p.keys("Tab", "Tab", "space")
    check(p.result_text() == "2,00", "the next calculation after OK does not work")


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
    p.click(E_B)
    p.settle()
    p.type("7")
    check(p.copy_focused_field() == "7", "the click into e_b did not select its text")


SCENARIOS = {
    "layout": starts_with_the_stored_layout,
    "calculate": types_tabs_and_calculates_with_enter,
    "enter-in-field": enter_in_a_field_does_nothing,
    "click-selects": click_into_e_b_selects_on_release,
    "dialog-ok": reports_an_overflow_and_goes_on_after_ok,
    "dialog-cancel": answer_dialog_and_expect_exit(("Tab", "space")),
    "dialog-escape": answer_dialog_and_expect_exit(("Escape",)),
    "dialog-close-box": answer_dialog_and_expect_exit("close box"),
    "close-button": ends_with(lambda p: p.click(CLOSE)),
    "close-box": ends_with(lambda p: p.close_window_like_the_close_box(p.window)),
    "alt-c": ends_with(alt_c_from_a_field),
    "c-on-button": ends_with(c_on_the_calculate_button),
    "enter-on-close": ends_with(lambda p: p.keys("shift+Tab", "Return")),
}


def screenshot(display, program, path):
    """The window after 4x - 4000 = 0, for the README."""
    program.type("4")
    program.keys("Tab")
    program.type("-4000")
    program.keys("Tab", "Tab", "Return", "shift+Tab")
    program.settle()
    # ImageMagick's own import; another "import" may stand earlier on the PATH.
    display.run("/usr/bin/import", "-window", program.window, "png:" + path)


def main(argv):
    if len(argv) < 3 or argv[2] not in SCENARIOS and argv[2] != "screenshot":
        print(__doc__ + "\nScenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
        return 2
    path, name = argv[1], argv[2]
    display = Display()

    def act(program):
        if name == "screenshot":
            screenshot(display, program, argv[3])
        else:
            SCENARIOS[name](program)

    return report_run("e2e", name, lambda: Program(display, path), act, display.close)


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
