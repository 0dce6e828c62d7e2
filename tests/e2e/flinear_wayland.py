#!/usr/bin/env python3
"""The built flinear program as a native Wayland client, in a headless
weston of its own, read and driven over AT-SPI as flinear_a11y.py does it
under X.

    flinear_wayland.py PROGRAM WESTON DBUS_DAEMON BUS_LAUNCHER SCENARIO [--output-scale N]

Each scenario starts its own weston, with a runtime directory and socket of
its own, a private session bus with the accessibility bus behind it, and its
own flinear in a German locale, with no X display to fall back on; it ends
all of them and checks that they left nothing behind. --output-scale gives
weston's output that scale (1 by default), as a high-resolution desktop
does. Needs the Python that Debian's pyatspi serves.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import flinear_a11y as a11y
import flinear_e2e as e2e

check = e2e.check
wait_for = e2e.wait_for


class Compositor:
    """A headless weston. Its runtime directory is made for it and holds
    its socket and lock file, which it removes when it ends; the directory
    is removed after it."""

    SOCKET = "wayland-flinear"

    def __init__(self, weston, output_scale):
        self.home = tempfile.mkdtemp(prefix="flinear-wayland-")
        self.runtime_dir = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.log = os.path.join(self.home, "weston.log")
        self.process = None
        try:
            self.process = a11y.Process(
                [weston, "--backend=headless-backend.so", f"--socket={self.SOCKET}", "--no-config",
                 "--idle-time=0", "--width=2560", "--height=1600", f"--scale={output_scale}",
                 f"--log={self.log}"],
                self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            socket = os.path.join(self.runtime_dir, self.SOCKET)

            def listening():
                check(self.process.process.poll() is None, f"weston ended early: {self.log_text()}")
                return os.path.exists(socket)
            wait_for("weston's socket", listening)
        except BaseException:
            self.close()
            raise

    def log_text(self):
        return e2e.log_text(self.log)

    def env(self, **extra):
        """The environment of a client: this compositor and no X display,
        so that a program that cannot speak Wayland fails to start."""
        env = dict(os.environ)
        for name in ("DISPLAY", *e2e.SCALE_VARIABLES):
            env.pop(name, None)
        env.update(XDG_RUNTIME_DIR=self.runtime_dir, WAYLAND_DISPLAY=self.SOCKET, QT_QPA_PLATFORM="wayland")
        env.update(extra)
        return env

    def close(self):
        """Ends weston and its helpers, and removes the runtime directory
        with what the buses made in it; fails if weston left its socket or
        lock file behind."""
        try:
            if self.process:
                self.process.close()
                left = [name for name in (self.SOCKET, self.SOCKET + ".lock")
                        if os.path.lexists(os.path.join(self.runtime_dir, name))]
                check(not left, f"weston left behind {left}")
        finally:
            shutil.rmtree(self.home, ignore_errors=True)


# Scenarios. Each gets a fresh program and returns nothing; a Failure fails it.

def cancel_ends_the_program(p):
    field_a = a11y.named(p.frame, "text", "Koeffizient a")
    a11y.enter(field_a, "abc")
    a11y.press(a11y.named(p.frame, "push button", "Berechnen"))
    dialog = wait_for("the error dialog", lambda: p.top_level("alert"))
    buttons = [button for panel in dialog for button in panel if button.getRoleName() == "push button"]
    check([button.name for button in buttons] == ["OK", "Cancel"],
          f"the error dialog's buttons are {[button.name for button in buttons]}")
    a11y.press(buttons[1])
    check(p.exit_code() == 0, "Cancel in the error dialog does not exit with 0")


SCENARIOS = {
    # The start: the window by its title, with every control.
    "tree": a11y.every_control_has_its_role_name_and_label,
    # A calculation, the error dialog with its text and buttons answered
    # with OK, and the end by the Close button.
    "calculate": a11y.calculates_and_reads_the_error_dialog,
    "dialog-cancel": cancel_ends_the_program,
}


def main(argv):
    output_scale = "1"
    if len(argv) == 8 and argv[6] == "--output-scale" and argv[7].isdigit():
        output_scale = argv.pop()
        argv.pop()
    if len(argv) != 6 or argv[5] not in SCENARIOS:
        print(__doc__ + "\nScenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
        return 2
    path, weston, dbus_daemon, launcher, name = argv[1:]
    a11y.become_subreaper()
    compositor = None
    buses = None

    def start():
        nonlocal compositor, buses
        compositor = Compositor(weston, output_scale)
        buses = a11y.Buses(compositor, dbus_daemon, launcher)
        a11y.import_atspi()
        return a11y.Program(compositor, path)

    def close():
        try:
            if buses:
                buses.close()
        finally:
            if compositor:
                compositor.close()

    return e2e.report_run("e2e-wayland", name, start, SCENARIOS[name], close)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
