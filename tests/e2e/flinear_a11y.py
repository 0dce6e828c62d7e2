#!/usr/bin/env python3
"""The built flinear program as a screen reader meets it: its accessibility
tree read over AT-SPI, and driven through the interfaces that a screen
reader uses (editable text, actions), not through keys.

    flinear_a11y.py PROGRAM DBUS_DAEMON BUS_LAUNCHER SCENARIO

DBUS_DAEMON is dbus-daemon, BUS_LAUNCHER at-spi-bus-launcher. Each scenario starts its own Xvfb, a
private session bus with the accessibility bus behind it, and its own
flinear in a German locale; it ends all of them. Needs the Python that
Debian's pyatspi serves.
"""

import ctypes
import os
import signal
import subprocess
import sys

import flinear_e2e as e2e

check = e2e.check
wait_for = e2e.wait_for

APPLICATION = "flinear"  # the application title: the program's file name

# Every control: role, name, and the names of what it is labelled by and a
# label for. The coefficient label names both coefficients.
CONTROLS = [
    ("label", "Lösung einer linearen Gleichung der Form 0 = ax + b", [], []),
    ("label", "Eingabe der Koeffizienten a und b :", [], ["Koeffizient a", "Koeffizient b"]),
    ("label", "Lösung : ", [], ["Lösung"]),
    ("text", "Koeffizient a", ["Eingabe der Koeffizienten a und b :"], []),
    ("text", "Koeffizient b", ["Eingabe der Koeffizienten a und b :"], []),
    ("text", "Lösung", ["Lösung : "], []),
    ("push button", "Berechnen", [], []),
    ("push button", "Schließen", [], []),
]

ERROR_TEXT = ('"abc" is an invalid float.\n\n'
              "Press OK to ignore and risk data corruption.\nPress Cancel to kill the program.")


def become_subreaper():
    """Orphaned descendants come to this process, not to init, which in a
    container may never reap them."""
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    check(libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, "cannot adopt orphaned helpers")


def process_group(group):
    """The processes of the group, zombies included."""
    members = set()
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The fields after the command's parenthesis: state, parent, group.
                fields = stat.read().rsplit(")", 1)[1].split()
        except (OSError, ValueError, IndexError):
            continue
        if int(fields[2]) == group:
            members.add(int(entry))
    return members


class Process:
    """A process in a process group of its own, which ends with it: the
    buses start helpers that would outlive their parent. It also ends when
    the test does, even by a kill."""

    def __init__(self, args, env, **options):
        self.process = subprocess.Popen(args, env=env, start_new_session=True,
                                        preexec_fn=e2e.end_with_the_test, **options)

    def close(self):
        helpers = process_group(self.process.pid) - {self.process.pid}
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.process.wait(timeout=e2e.TIMEOUT)
        # A helper whose parent ended first has become ours to reap; one whose
        # parent lives on is reaped by that parent.
        def all_gone():
            for pid in helpers:
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass
            return not any(os.path.exists(f"/proc/{pid}") for pid in helpers)
        wait_for("the end of the helpers of " + self.process.args[0], all_gone)


class Buses:
    """A private session bus and the accessibility bus that the launcher
    starts on request of the first client (the program). From then on this
    process and every program it starts use them: the session bus's
    address replaces the caller's, and an accessibility bus address that
    the caller's desktop exports, which the client library would take
    first, is dropped."""

    def __init__(self, display, dbus_daemon, launcher):
        read_end, write_end = os.pipe()
        self.session = Process([dbus_daemon, "--session", "--nofork", f"--print-address={write_end}"],
                               display.env(), pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        try:
            os.close(write_end)
            address = e2e.read_reported_line(read_end)
            check(address is not None, "the session bus reported no address")
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
            os.environ.pop("AT_SPI_BUS_ADDRESS", None)
            self.launcher = Process([launcher, "--launch-immediately"], display.env(),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            self.session.close()
            raise

    def close(self):
        self.launcher.close()
        self.session.close()


class Program(e2e.Program):
    """flinear on the buses, and its accessible application."""

    def __init__(self, display, path):
        self.display = display
        self.error_output = subprocess.PIPE
        env = display.env(LC_ALL="de_DE.UTF-8", LOCPATH=os.environ.get("LOCPATH", ""),
                          QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        self.process = subprocess.Popen([path], env=env, stdout=subprocess.DEVNULL, stderr=self.error_output)
        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            check(self.process.poll() is None, f"flinear ended early: {self.stderr()}")
            desktop.clearCache()
            return next((child for child in desktop if child and child.name == APPLICATION), None)

        self.application = wait_for("flinear's registration on the accessibility bus", application)
        self.frame = wait_for("the main window as a frame", lambda: self.top_level("frame"))

    def top_level(self, role):
        """The program's top-level window of the role, or None."""
        self.application.clearCache()
        for child in self.application:
            # A window that closes while the list is read is gone, or
            # stands in it as None.
            try:
                if child is not None and child.getRoleName() == role:
                    return child
            except GLib.GError:
                pass
        return None


def named(parent, role, name):
    found = [child for child in parent if child.getRoleName() == role and child.name == name]
    check(len(found) == 1, f"{len(found)} controls of role {role!r} named {name!r}")
    return found[0]


def targets(accessible, relation):
    return [link.getTarget(i).name for link in accessible.getRelationSet()
            if link.getRelationType() == relation for i in range(link.getNTargets())]


def press(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{button.name!r} offers no Press action, only {names}")
    check(action.doAction(names.index("Press")), f"{button.name!r} refused to be pressed")


def enter(field, text):
    check(field.queryEditableText().setTextContents(text), f"{field.name!r} refused the text {text!r}")
    check(text_of(field) == text, f"{field.name!r} holds {text_of(field)!r}, not {text!r}")


def text_of(field):
    return field.queryText().getText(0, -1)


# Scenarios. Each gets a fresh program and returns nothing; a Failure fails it.

def every_control_has_its_role_name_and_label(p):
    check(p.frame.name == e2e.WINDOW_TITLE, f"the frame is named {p.frame.name!r}")
    found = [(child.getRoleName(), child.name) for child in p.frame]
    check(found == [(role, name) for role, name, _, _ in CONTROLS], f"the window holds {found}")
    for role, name, labelled_by, label_for in CONTROLS:
        control = named(p.frame, role, name)
        check(targets(control, pyatspi.RELATION_LABELLED_BY) == labelled_by,
              f"{name!r} is labelled by {targets(control, pyatspi.RELATION_LABELLED_BY)}")
        check(targets(control, pyatspi.RELATION_LABEL_FOR) == label_for,
              f"{name!r} is a label for {targets(control, pyatspi.RELATION_LABEL_FOR)}")


def calculates_and_reads_the_error_dialog(p):
    field_a, field_b, result = (named(p.frame, "text", name) for name in ("Koeffizient a", "Koeffizient b", "Lösung"))
    calculate = named(p.frame, "push button", "Berechnen")
    enter(field_a, "2")
    enter(field_b, "-4")
    press(calculate)
    wait_for("the result 2,00", lambda: text_of(result) == "2,00")

    enter(field_a, "abc")
    press(calculate)
    dialog = wait_for("the error dialog", lambda: p.top_level("alert"))
    check(dialog.name == APPLICATION, f"the error dialog is titled {dialog.name!r}")
    messages = [child.name for child in dialog if child.getRoleName() == "label"]
    check(messages == [ERROR_TEXT], f"the error dialog says {messages}")
    buttons = [button for panel in dialog for button in panel if button.getRoleName() == "push button"]
    check([button.name for button in buttons] == ["OK", "Cancel"],
          f"the error dialog's buttons are {[button.name for button in buttons]}")
    press(buttons[0])
    wait_for("the error dialog's end", lambda: p.top_level("alert") is None)
    check(text_of(result) == "2,00", f"the failed calculation changed the result to {text_of(result)!r}")

    press(named(p.frame, "push button", "Schließen"))
    check(p.exit_code() == 0, "closing does not exit with 0")


def import_atspi():
    """Imports the client library once the buses are up: it finds the
    accessibility bus through the session bus when it is first used."""
    global pyatspi, GLib
    import pyatspi
    from gi.repository import GLib


SCENARIOS = {
    "tree": every_control_has_its_role_name_and_label,
    "calculate": calculates_and_reads_the_error_dialog,
}


def main(argv):
    if len(argv) != 5 or argv[4] not in SCENARIOS:
        print(__doc__ + "\nScenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
        return 2
    path, dbus_daemon, launcher, name = argv[1:]
    become_subreaper()
    display = e2e.Display()
    buses = None

    def start():
        nonlocal buses
        buses = Buses(display, dbus_daemon, launcher)
        import_atspi()
        return Program(display, path)

    def close():
        if buses:
            buses.close()
        display.close()

    return e2e.report_run("e2e-a11y", name, start, SCENARIOS[name], close)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
