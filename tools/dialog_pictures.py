#!/usr/bin/python3
"""Pictures of the error dialog over the main window on the desktops that
people have, for a closing note or a bug report: the screen with the
dialog of "abc" open.

    dialog_pictures.py PROGRAM FOLDER DESKTOP

tools/dialog-pictures installs what the desktops need and runs this once
for each desktop (the accessibility client keeps the first buses it met),
with Debian's python3. Desktops: gnome-wayland (headless mutter, the program as
it starts there, through XWayland), gnome-wayland-native (the same with
QT_QPA_PLATFORM=wayland), gnome-x11 (mutter on Xvfb), kde-wayland (a
virtual kwin_wayland, natively). Each runs on its own private buses and
runtime directory, like the end-to-end tests whose helpers it uses.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import flinear_a11y as a11y  # noqa: E402
import flinear_e2e as e2e  # noqa: E402
import flinear_gnome as gnome  # noqa: E402

check = e2e.check
wait_for = e2e.wait_for

GNOME_TOOLS = ["/usr/bin/mutter", "/usr/bin/pipewire", "/usr/bin/wireplumber", "/usr/bin/gst-launch-1.0",
               "/usr/bin/dbus-daemon", "/usr/libexec/at-spi-bus-launcher"]


def settled_picture(take, path):
    """A picture taken by take(path) again until two in a row are the same:
    the compositors animate a window that appears."""
    previous = None

    def same_as_before():
        nonlocal previous
        take(path)
        with open(path, "rb") as picture:
            current = picture.read()
        settled, previous = current == previous, current
        return settled
    wait_for("the screen to settle", same_as_before)


def open_the_dialog_over_atspi(p):
    """"abc" in e_a and Berechnen pressed, as a screen reader does it."""
    a11y.enter(a11y.named(p.frame, "text", "Koeffizient a"), "abc")
    a11y.press(a11y.named(p.frame, "push button", "Berechnen"))
    wait_for("the error dialog", lambda: p.top_level("alert"))


def gnome_wayland(path, picture, native):
    session = remote = program = None
    try:
        session = gnome.Session(GNOME_TOOLS)
        a11y.import_atspi()
        remote = gnome.RemoteDesktop(session)
        if native:
            class Native(a11y.Program):
                pass
            env = session.env
            session.env = lambda **extra: env(QT_QPA_PLATFORM="wayland", **extra)
            program = Native(session, path)
            open_the_dialog_over_atspi(program)
            session.env = env
            # The dialog's first frame drawn.
            wait_for("the dialog's frame", lambda: program.top_level("alert").getState().contains(
                a11y.pyatspi.STATE_SHOWING))
            settled_picture(remote.picture, picture)
        else:
            program = gnome.Program(session, path, remote)
            gnome.the_dialog_of_abc_after_a_click(program, None)
            settled_picture(remote.picture, picture)
    finally:
        if program:
            program.stop()
        if remote:
            remote.close()
        if session:
            session.close()


class X11Desktop:
    """mutter as the window manager of an Xvfb of our own."""

    def __init__(self):
        self.display = e2e.Display(e2e.Desktop(screen="1280x800"))
        self.buses = self.mutter = None
        self.log = tempfile.TemporaryFile(prefix="flinear-mutter-x11-")
        try:
            self.buses = a11y.Buses(self.display, "/usr/bin/dbus-daemon", "/usr/libexec/at-spi-bus-launcher")
            self.mutter = a11y.Process(["/usr/bin/mutter", "--x11", "--replace", f"--display={self.display.name}"],
                                       self.display.env(GSETTINGS_BACKEND="memory"), stdout=self.log,
                                       stderr=subprocess.STDOUT)
            wait_for("mutter as the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                     self.display.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_status=False))
        except BaseException:
            self.close()
            raise

    def env(self, **extra):
        return self.display.env(XDG_SESSION_TYPE="x11", XDG_CURRENT_DESKTOP="GNOME", **extra)

    def close(self):
        try:
            if self.mutter:
                self.mutter.close()
            if self.buses:
                self.buses.close()
        finally:
            self.log.close()
            self.display.close()


def gnome_x11(path, picture):
    desktop = program = None
    try:
        desktop = X11Desktop()
        a11y.import_atspi()
        program = a11y.Program(desktop, path)
        open_the_dialog_over_atspi(program)
        wait_for("the dialog on the screen", lambda: desktop.display.run(
            "xdotool", "search", "--onlyvisible", "--name", "^flinear$", check_status=False))
        settled_picture(lambda path: desktop.display.run("/usr/bin/import", "-window", "root", "png:" + path),
                        picture)
    finally:
        if program:
            program.stop()
        if desktop:
            desktop.close()


class KWin:
    """A virtual kwin_wayland with XWayland, as KDE's Wayland session runs
    it; its screenshot interface open to this process."""

    SOCKET = "wayland-flinear-kde"

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="flinear-kde-")
        self.runtime_dir = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.buses = self.kwin = None
        self.log = open(os.path.join(self.home, "kwin.log"), "wb")
        try:
            self.buses = a11y.Buses(self, "/usr/bin/dbus-daemon", "/usr/libexec/at-spi-bus-launcher")
            # A copy, without the capability that Debian's binary carries,
            # which a container without it cannot start.
            kwin = os.path.join(self.home, "kwin_wayland")
            shutil.copy("/usr/bin/kwin_wayland", kwin)
            self.kwin = a11y.Process(
                [kwin, "--virtual", "--no-lockscreen", "--width", "1280", "--height", "800",
                 "--socket", self.SOCKET],
                self.env(KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1"), stdout=self.log, stderr=subprocess.STDOUT)
            wait_for("kwin's socket", lambda: os.path.exists(os.path.join(self.runtime_dir, self.SOCKET)))
        except BaseException:
            self.close()
            raise

    def env(self, **extra):
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", *e2e.SCALE_VARIABLES):
            env.pop(name, None)
        env.update(XDG_RUNTIME_DIR=self.runtime_dir, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE", WAYLAND_DISPLAY=self.SOCKET,
                   HOME=self.home)
        env.update(extra)
        return env

    def picture(self, path):
        """The screen through KWin's ScreenShot2 interface: raw pixels into
        a pipe, then a PNG file by ImageMagick."""
        from gi.repository import Gio, GLib
        bus = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        read_end, write_end = os.pipe()
        fds = Gio.UnixFDList.new()
        fds.append(write_end)
        os.close(write_end)
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureActiveScreen",
            GLib.Variant("(a{sv}h)", ({"include-cursor": GLib.Variant("b", True)}, 0)), None,
            Gio.DBusCallFlags.NONE, int(e2e.TIMEOUT * 1000), fds, None)
        del fds
        metadata = reply.unpack()[0]
        data = b""
        while chunk := os.read(read_end, 1 << 16):
            data += chunk
        os.close(read_end)
        width, height, stride = metadata["width"], metadata["height"], metadata["stride"]
        check(len(data) >= stride * height, f"the screenshot holds {len(data)} bytes, not {stride * height}")
        rows = b"".join(data[row * stride:row * stride + width * 4] for row in range(height))
        # QImage::Format_RGB32 or ARGB32(_Premultiplied): BGRA bytes on a
        # little-endian machine.
        subprocess.run(["/usr/bin/convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-",
                        "-alpha", "off", "png:" + path], input=rows, check=True, timeout=e2e.TIMEOUT)
        bus.close_sync(None)

    def close(self):
        try:
            if self.kwin:
                self.kwin.close()
            if self.buses:
                self.buses.close()
        finally:
            self.log.close()
            shutil.rmtree(self.home, ignore_errors=True)


def kde_wayland(path, picture):
    kwin = program = None
    try:
        kwin = KWin()
        a11y.import_atspi()
        program = a11y.Program(kwin, path)
        open_the_dialog_over_atspi(program)
        wait_for("the dialog's frame", lambda: program.top_level("alert").getState().contains(
            a11y.pyatspi.STATE_SHOWING))
        settled_picture(kwin.picture, picture)
    finally:
        if program:
            program.stop()
        if kwin:
            kwin.close()


DESKTOPS = {
    "gnome-wayland": lambda path, picture: gnome_wayland(path, picture, native=False),
    "gnome-wayland-native": lambda path, picture: gnome_wayland(path, picture, native=True),
    "gnome-x11": gnome_x11,
    "kde-wayland": kde_wayland,
}


def main(argv):
    if len(argv) != 4 or argv[3] not in DESKTOPS:
        print(__doc__ + "\nDesktops: " + ", ".join(DESKTOPS), file=sys.stderr)
        return 2
    path, folder, name = os.path.abspath(argv[1]), argv[2], argv[3]
    os.makedirs(folder, exist_ok=True)
    a11y.become_subreaper()
    picture = os.path.join(folder, f"dialog-{name}.png")
    try:
        DESKTOPS[name](path, picture)
    except e2e.Failure as failure:
        print(f"{name}: FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"{name}: {picture}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
