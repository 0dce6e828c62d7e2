#!/usr/bin/env python3
"""The built flinear program on GNOME's Wayland session: a headless mutter
of its own, with XWayland beside it, as a user's GNOME desktop sets the
program's environment (both displays, the session's type and desktop), and
no toolkit platform chosen. Keys and clicks go through mutter's
RemoteDesktop interface, pictures come from its ScreenCast interface through
PipeWire, the windows' places from the X server, and the focus from AT-SPI.

    flinear_gnome.py PROGRAM MUTTER PIPEWIRE WIREPLUMBER GST_LAUNCH DBUS_DAEMON BUS_LAUNCHER SCENARIO [--picture FILE]

Each scenario starts its own private session bus with the accessibility
bus behind it, its own PipeWire with its session manager, its own mutter,
all in a runtime directory of their own, and its own flinear in a German
locale; it ends all of them and checks that they left nothing behind.
--picture saves the screen with the error dialog open, as a PNG file.
Needs the Python that Debian's pyatspi serves (with PyGObject's Gio).
"""

import ctypes
import ctypes.util
import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

import flinear_a11y as a11y
import flinear_e2e as e2e

check = e2e.check
wait_for = e2e.wait_for

MONITOR = (1280, 800)
DIALOG_TITLE = "flinear"  # the application title

# Linux's input event code of the left mouse button, as mutter takes it.
BTN_LEFT = 0x110
# X keysyms of the keys the scenarios press.
KEYSYMS = {"Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "Shift_L": 0xFFE1}


def ensure_x11_socket_directory():
    """XWayland's sockets go to /tmp/.X11-unix, which mutter refuses unless
    it is writable for everyone and sticky, as the system makes it at boot.
    mutter itself would make it with the umask's mode and then refuse its
    own directory. So it is made here when missing, and given that mode
    when it is ours: by another test that has just made it, or by a mutter
    before. One of another owner is the machine's, reported as such."""
    path = "/tmp/.X11-unix"
    try:
        os.mkdir(path, 0o700)
    except FileExistsError:
        pass
    status = os.lstat(path)
    if stat.S_IMODE(status.st_mode) & 0o1022 != 0o1022 and status.st_uid == os.getuid():
        os.chmod(path, 0o1777)
        status = os.lstat(path)
    mode = stat.S_IMODE(status.st_mode)
    check(mode & 0o1022 == 0o1022, f"{path} has the mode {mode:o}: mutter needs it sticky and writable for all")


class XConnection:
    """A connection to XWayland of this process's own, for what the
    program's keyboard looks like from the X server."""

    def __init__(self, display, xauthority):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # Xlib reads the authority file's name from the environment only.
        os.environ["XAUTHORITY"] = xauthority
        self.connection = self.x11.XOpenDisplay(display.encode())
        check(self.connection, f"cannot open XWayland's display {display}")

    def key_is_down(self, keysym):
        keycode = self.x11.XKeysymToKeycode(self.connection, keysym)
        keys = ctypes.create_string_buffer(32)
        self.x11.XQueryKeymap(self.connection, keys)
        return bool(keys.raw[keycode // 8] & (1 << (keycode % 8)))

    def close(self):
        self.x11.XCloseDisplay(self.connection)


class Session:
    """A headless GNOME Wayland session: the buses, PipeWire and its session
    manager, and mutter with a virtual monitor and XWayland, each in its
    own process group, all ended by close(). Their runtime directory and
    settings are a temporary home's: nothing of the user's is read or
    written, and mutter's settings are its defaults, kept in memory."""

    SOCKET = "wayland-flinear"

    def __init__(self, tools):
        mutter, pipewire, wireplumber, self.gst_launch, dbus_daemon, launcher = tools
        ensure_x11_socket_directory()
        self.home = tempfile.mkdtemp(prefix="flinear-gnome-")
        self.runtime_dir = os.path.join(self.home, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.log = os.path.join(self.home, "mutter.log")
        self.display = self.managed_display = None
        self.buses = self.pipewire = self.wireplumber = self.mutter = None
        try:
            self.buses = a11y.Buses(self, dbus_daemon, launcher)
            self.pipewire = a11y.Process([pipewire], self.env(), stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            wait_for("PipeWire's socket", lambda: self.alive(self.pipewire, "pipewire") and
                     os.path.exists(os.path.join(self.runtime_dir, "pipewire-0")))
            self.wireplumber = a11y.Process([wireplumber], self.env(), stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            with open(self.log, "wb") as log:
                self.mutter = a11y.Process(
                    [mutter, "--headless", "--wayland", "--virtual-monitor", "%dx%d" % MONITOR,
                     f"--wayland-display={self.SOCKET}"],
                    self.env(GSETTINGS_BACKEND="memory"), stdout=log, stderr=subprocess.STDOUT)
            self.display = wait_for("mutter's X display", self.announced_display)
            self.xauthority = wait_for("XWayland's authority file", lambda: next(iter(
                glob.glob(os.path.join(self.runtime_dir, ".mutter-Xwaylandauth.*"))), None))
            wait_for("mutter's Wayland socket",
                     lambda: os.path.exists(os.path.join(self.runtime_dir, self.SOCKET)))
            # mutter names the display before it writes the authority file
            # and starts XWayland; a program that came too early would miss
            # XWayland and take Wayland.
            wait_for("XWayland to take clients", self.x_answers)
        except BaseException:
            self.close()
            raise

    def alive(self, process, name):
        check(process.process.poll() is None, f"{name} ended early: {self.log_text()}")
        return True

    def announced_display(self):
        self.alive(self.mutter, "mutter")
        found = re.search(r"Using public X11 display (:\d+), \(using (:\d+) for managed services\)", self.log_text())
        if not found:
            return None
        # The second display, XWayland's too, is mutter's own.
        self.managed_display = found.group(2)
        return found.group(1)

    def log_text(self):
        return e2e.log_text(self.log)

    def env(self, **extra):
        """The environment of a program in the session, as GNOME's session
        sets it: both displays, the session's type and desktop. No toolkit
        platform is chosen for the program."""
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "PIPEWIRE_REMOTE",
                     "XDG_SESSION_DESKTOP", *e2e.SCALE_VARIABLES):
            env.pop(name, None)
        env.update(XDG_RUNTIME_DIR=self.runtime_dir, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_STATE_HOME=os.path.join(self.home, "state"), XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME", WAYLAND_DISPLAY=self.SOCKET)
        if self.display:
            env.update(DISPLAY=self.display, XAUTHORITY=self.xauthority)
        env.update(extra)
        return env

    def x_answers(self):
        self.alive(self.mutter, "mutter")
        return self.x_run("xdotool", "getdisplaygeometry")[0] == 0

    def x_run(self, *args):
        done = subprocess.run(list(args), env=self.env(), capture_output=True, timeout=e2e.TIMEOUT)
        return done.returncode, done.stdout.decode(errors="replace").strip()

    def x_windows_titled(self, pid, title):
        """The shown X windows of the process titled `title`. The titles are
        compared here: xdotool's own match misses the main window's title,
        whose "ö" its older name property cannot hold."""
        status, windows = self.x_run("xdotool", "search", "--onlyvisible", "--pid", str(pid))
        return [window for window in windows.split() if self.x_run("xdotool", "getwindowname", window) == (0, title)]

    def x_property(self, window, name):
        """An X window's property as xprop prints its value, or None."""
        status, text = self.x_run("xprop", "-id", window, name)
        check(status == 0, f"xprop -id {window} {name} failed with {status}")
        found = re.match(rf"{name}\([A-Z]+\)(?::| =) (.*)", text)
        return found and found.group(1)

    def x_geometry(self, window):
        """left, top, width, height of an X window's client area on the
        screen: XWayland's root window is mutter's stage."""
        status, text = self.x_run("xwininfo", "-id", window)
        check(status == 0, f"xwininfo -id {window} failed with {status}")
        fields = [re.search(rf"{name}:\s+(-?\d+)", text) for name in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        check(all(fields), f"xwininfo gave no geometry:\n{text}")
        return tuple(int(field.group(1)) for field in fields)

    def close(self):
        """Ends mutter (with XWayland), the session manager, PipeWire and the
        buses, and removes the home; fails if mutter left a socket or lock
        file behind."""
        try:
            x_left = []
            if self.mutter:
                # mutter first, alone: it ends XWayland and removes the
                # sockets itself, which it cannot when XWayland goes first.
                self.mutter.process.terminate()
                try:
                    self.mutter.process.wait(timeout=e2e.TIMEOUT)
                    x_left = self.x_files_left()
                except subprocess.TimeoutExpired:
                    pass
            for process in (self.mutter, self.wireplumber, self.pipewire):
                if process:
                    process.close()
            if self.buses:
                self.buses.close()
            left = [path for path in (os.path.join(self.runtime_dir, name)
                                      for name in (self.SOCKET, self.SOCKET + ".lock"))
                    if os.path.lexists(path)]
            check(not left + x_left, f"mutter left behind {left + x_left}")
        finally:
            shutil.rmtree(self.home, ignore_errors=True)

    def x_files_left(self):
        """The X displays' lock files and sockets that mutter left. They are
        shared ground: once mutter has given the number up, another test's
        mutter may take it at once, and the file system may give the new
        files the old ones' inodes. A lock file is ours while it holds our
        mutter's process id; a socket, while its lock is ours or gone (a
        mutter makes its lock file before its socket)."""
        left = []
        for display in (self.display, self.managed_display):
            if not display:
                continue
            number = display[1:]
            lock, socket = f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"
            try:
                with open(lock) as text:
                    holder = text.read().strip()
            except FileNotFoundError:
                holder = None
            ours = holder == str(self.mutter.process.pid)
            left += [lock] if ours else []
            if (ours or holder is None) and os.path.lexists(socket):
                left.append(socket)
        return left


class RemoteDesktop:
    """A RemoteDesktop session of mutter's, with a ScreenCast stream of its
    monitor: the stream places the pointer, and PipeWire serves its
    pictures."""

    def __init__(self, session):
        from gi.repository import Gio, GLib
        self.GLib = GLib
        self.session = session
        self.bus = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        services = ("org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast")
        wait_for("mutter's RemoteDesktop and ScreenCast services", lambda: session.alive(session.mutter, "mutter") and
                 all(self.has_owner(name) for name in services))
        self.path, = self.call("RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop", "RemoteDesktop", "CreateSession")
        session_id = self.bus.call_sync(
            "org.gnome.Mutter.RemoteDesktop", self.path, "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")),
            None, Gio.DBusCallFlags.NONE, self.timeout_ms(), None).unpack()[0]
        screen_cast, = self.call("ScreenCast", "/org/gnome/Mutter/ScreenCast", "ScreenCast", "CreateSession",
                                 GLib.Variant("(a{sv})",
                                              ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)))
        # The monitor's picture with the pointer drawn into it.
        self.stream, = self.call("ScreenCast", screen_cast, "ScreenCast.Session", "RecordMonitor",
                                 GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 1)})))
        self.node = None

        def stream_added(_bus, _sender, _path, _interface, _signal, parameters):
            self.node = parameters.unpack()[0]
        self.subscription = self.bus.signal_subscribe(
            "org.gnome.Mutter.ScreenCast", "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded",
            self.stream, None, Gio.DBusSignalFlags.NONE, stream_added)
        self.call("RemoteDesktop", self.path, "RemoteDesktop.Session", "Start")
        context = GLib.MainContext.default()

        def node():
            while context.iteration(False):
                pass
            return self.node is not None
        wait_for("the screen cast's PipeWire stream", node)

    @staticmethod
    def timeout_ms():
        return int(e2e.TIMEOUT * 1000)

    def has_owner(self, name):
        return self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", self.GLib.Variant("(s)", (name,)), None, 0,
                                  self.timeout_ms(), None).unpack()[0]

    def call(self, service, path, interface, method, parameters=None):
        from gi.repository import Gio
        reply = self.bus.call_sync(f"org.gnome.Mutter.{service}", path, f"org.gnome.Mutter.{interface}", method,
                                   parameters, None, Gio.DBusCallFlags.NONE, self.timeout_ms(), None)
        return reply.unpack()

    def key(self, keysym):
        for pressed in (True, False):
            self.call("RemoteDesktop", self.path, "RemoteDesktop.Session", "NotifyKeyboardKeysym",
                      self.GLib.Variant("(ub)", (keysym, pressed)))

    def keys(self, *names):
        for name in names:
            self.key(KEYSYMS[name])

    def type(self, text):
        for character in text:
            self.key(ord(character))  # Latin-1 keysyms are the characters' codes

    def press(self, name, pressed):
        self.call("RemoteDesktop", self.path, "RemoteDesktop.Session", "NotifyKeyboardKeysym",
                  self.GLib.Variant("(ub)", (KEYSYMS[name], pressed)))

    def click(self, point):
        """A click at the point, once the pointer has got there: a press
        that came before would go to where the pointer was."""
        x, y = point
        self.call("RemoteDesktop", self.path, "RemoteDesktop.Session", "NotifyPointerMotionAbsolute",
                  self.GLib.Variant("(sdd)", (self.stream, float(x), float(y))))
        wait_for(f"the pointer at {x}, {y}",
                 lambda: self.session.x_run("xdotool", "getmouselocation", "--shell")[1].startswith(f"X={x}\nY={y}\n"))
        for pressed in (True, False):
            self.call("RemoteDesktop", self.path, "RemoteDesktop.Session", "NotifyPointerButton",
                      self.GLib.Variant("(ib)", (BTN_LEFT, pressed)))

    def picture(self, path):
        """The monitor's next frame, saved as a PNG file."""
        done = subprocess.run(
            [self.session.gst_launch, "-q", "pipewiresrc", f"path={self.node}", "num-buffers=1", "always-copy=true",
             "!", "videoconvert", "!", "pngenc", "!", "filesink", f"location={path}"],
            env=self.session.env(), capture_output=True, timeout=e2e.TIMEOUT)
        check(done.returncode == 0 and os.path.getsize(path) > 0,
              f"no picture from the screen cast ({done.returncode}): {done.stderr.decode(errors='replace')}")

    def close(self):
        self.bus.signal_unsubscribe(self.subscription)
        try:
            self.call("RemoteDesktop", self.path, "RemoteDesktop.Session", "Stop")
        finally:
            self.bus.close_sync(None)


class Program(a11y.Program):
    """flinear in the session, driven by the remote desktop; with a
    platform chosen as a user chooses it, in QT_QPA_PLATFORM."""

    def __init__(self, session, path, remote, chosen_platform=None):
        self.session = session
        self.remote = remote
        self.windows_env = session.env
        if chosen_platform:
            session.env = lambda **extra: self.windows_env(QT_QPA_PLATFORM=chosen_platform, **extra)
        try:
            super().__init__(session, path)
        finally:
            session.env = self.windows_env
        if chosen_platform:
            return
        # The program's windows are XWayland's: native Wayland ones have no
        # place that another program could read.
        windows = wait_for("the main window on XWayland",
                           lambda: session.x_windows_titled(self.process.pid, e2e.WINDOW_TITLE))
        check(len(windows) == 1, f"{len(windows)} main windows on XWayland")
        self.window = windows[0]
        wait_for("the focus on e_a", lambda: self.focused() == ["Koeffizient a"])
        # The remote desktop's first key press can be lost before it reaches
        # a client (seen with a letter, natively and through XWayland): a
        # Shift, which the program ignores, goes first, and the scenarios'
        # keys follow once XWayland has seen it go down and up.
        x = XConnection(session.display, session.xauthority)
        try:
            for pressed in (True, False):
                remote.press("Shift_L", pressed)
                wait_for("XWayland to see Shift " + ("down" if pressed else "up"),
                         lambda: x.key_is_down(KEYSYMS["Shift_L"]) == pressed)
        finally:
            x.close()

    def focused(self):
        """The names of the main window's controls that have the focus."""
        return [child.name for child in self.frame if child.getState().contains(a11y.pyatspi.STATE_FOCUSED)]

    def point_of(self, control):
        """A control's centre on the screen."""
        left, top, _, _ = self.session.x_geometry(self.window)
        x, y = e2e.centre(control)
        return left + x, top + y

    def dialog_window(self):
        self.dialog = wait_for("the error dialog", lambda: self.top_level("alert"))
        windows = wait_for("the error dialog on XWayland",
                           lambda: self.session.x_windows_titled(self.process.pid, DIALOG_TITLE))
        check(len(windows) == 1, f"{len(windows)} error dialogs on XWayland")
        return windows[0]

    def dialog_geometry(self):
        return self.session.x_geometry(self.dialog_window())

    def dialog_gone(self):
        return self.top_level("alert") is None and not self.session.x_windows_titled(self.process.pid, DIALOG_TITLE)


def eventually(what, checks):
    """Runs checks() until it passes: mutter manages a window that has
    appeared a moment later, and Qt settles the dialog's size. At the
    deadline the last failure stands."""
    failure = None

    def passed():
        nonlocal failure
        try:
            checks()
            return True
        except e2e.Failure as last:
            failure = last
            return False
    try:
        wait_for(what, passed)
    except e2e.Failure:
        raise failure


def check_dialog_modal_and_decorated_by_mutter(p):
    """What mutter knows of the dialog: modal for the main window, and
    framed by mutter's own title bar, which offers to close it but neither
    to minimise, maximise nor resize it."""
    dialog = p.dialog_window()
    transient_for = p.session.x_property(dialog, "WM_TRANSIENT_FOR")
    check(transient_for and int(transient_for.split()[-1], 16) == int(p.window),
          f"the dialog is transient for {transient_for}, not for the main window {int(p.window):#x}")
    state = (p.session.x_property(dialog, "_NET_WM_STATE") or "").split(", ")
    check("_NET_WM_STATE_MODAL" in state, f"the dialog's state {state} is not modal")
    extents = p.session.x_property(dialog, "_NET_FRAME_EXTENTS")
    check(extents and int(extents.split(", ")[2]) > 0, f"mutter draws the dialog no title bar: frame extents {extents}")
    actions = set((p.session.x_property(dialog, "_NET_WM_ALLOWED_ACTIONS") or "").split(", "))
    offered = actions & {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                         "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN"}
    check(not offered and "_NET_WM_ACTION_CLOSE" in actions, f"mutter offers the dialog {sorted(actions)}")


def check_dialog_over_its_owner(p, picture):
    """The dialog over its owner, modal and decorated by mutter; its
    place and size."""
    placed = []
    eventually("the dialog over its owner", lambda: placed.append(dialog_over_its_owner(p)))
    eventually("the dialog modal and decorated by mutter", lambda: check_dialog_modal_and_decorated_by_mutter(p))
    if picture:
        p.remote.picture(picture)
    return placed[-1]


def dialog_over_its_owner(p):
    """The dialog over the main window: mutter centres a modal dialog on
    its parent horizontally, at the size that the dialog has when it is
    first shown, which the message box then settles by a few pixels, and
    lets it hang from the parent's title bar; a dialog placed as an
    ordinary window stands elsewhere."""
    left, top, width, height = p.session.x_geometry(p.window)
    d_left, d_top, d_width, d_height = p.dialog_geometry()
    owner_centre, dialog_centre = left + width / 2, d_left + d_width / 2
    check(abs(owner_centre - dialog_centre) <= 16,
          f"the dialog ({d_width} x {d_height} at {d_left}, {d_top}) is not centred on its owner "
          f"({width} x {height} at {left}, {top})")
    check(top <= d_top < top + height,
          f"the dialog's top ({d_top}) is not within its owner's ({top} to {top + height})")
    return d_left, d_top, d_width, d_height


def the_dialog_of_abc_after_a_click(p, picture):
    """"abc" in e_a and a click on Berechnen: the error dialog over the
    main window."""
    p.remote.type("abc")
    wait_for("abc in e_a", lambda: a11y.text_of(a11y.named(p.frame, "text", "Koeffizient a")) == "abc")
    p.remote.click(p.point_of("b_berechnen"))
    return check_dialog_over_its_owner(p, picture)


def click_on_the_owner_beside_the_dialog(p, dialog):
    """A click into e_ergebnis, which the dialog leaves uncovered."""
    x, y = p.point_of("e_ergebnis")
    left, top, width, height = dialog
    check(not (left <= x < left + width and top <= y < top + height),
          f"the dialog ({width} x {height} at {left}, {top}) covers e_ergebnis at {x}, {y}")
    p.remote.click((x, y))


def enter_answers_ok_after_a_click_on_the_owner(p, picture):
    """A click into e_ergebnis while the dialog is open leaves the keyboard
    with the dialog: Enter answers OK, and the focus goes back to
    Berechnen, which had it, not to e_ergebnis."""
    click_on_the_owner_beside_the_dialog(p, the_dialog_of_abc_after_a_click(p, picture))
    p.remote.keys("Return")
    wait_for("the error dialog's end", p.dialog_gone)
    check(p.process.poll() is None, "OK ended the program")
    result = a11y.text_of(a11y.named(p.frame, "text", "Lösung"))
    check(result == "0", f"the failed calculation changed the result to {result!r}")
    wait_for("the focus back on Berechnen", lambda: p.focused() == ["Berechnen"])


def escape_answers_cancel_after_a_click_on_the_owner(p, picture):
    click_on_the_owner_beside_the_dialog(p, the_dialog_of_abc_after_a_click(p, picture))
    p.remote.keys("Escape")
    check(p.exit_code() == 0, "Escape in the error dialog does not exit with 0")


def enter_from_the_keyboard(p, picture):
    """The calculation started by Enter on Berechnen, reached by Tab: the
    dialog over the main window, Enter answers OK, and the focus is back on
    Berechnen; the next Enter calculates again."""
    p.remote.type("abc")
    p.remote.keys("Tab", "Tab", "Tab")
    wait_for("the focus on Berechnen", lambda: p.focused() == ["Berechnen"])
    p.remote.keys("Return")
    check_dialog_over_its_owner(p, picture)
    p.remote.keys("Return")
    wait_for("the error dialog's end", p.dialog_gone)
    check(p.process.poll() is None, "OK ended the program")
    wait_for("the focus back on Berechnen", lambda: p.focused() == ["Berechnen"])
    p.remote.keys("Return")
    p.dialog_geometry()
    p.remote.keys("Escape")
    check(p.exit_code() == 0, "Escape in the error dialog does not exit with 0")


def wayland_when_the_user_asks_for_it(p):
    """QT_QPA_PLATFORM=wayland: the program as a native Wayland client. Qt
    loads its one platform plugin before it makes any window, so the
    plugins in the running program's memory tell which it took."""
    with open(f"/proc/{p.process.pid}/maps") as maps:
        plugins = {os.path.basename(line.split()[-1]) for line in maps if "/platforms/libq" in line}
    check(plugins == {"libqwayland-generic.so"}, f"with QT_QPA_PLATFORM=wayland the program loaded {sorted(plugins)}")
    a11y.press(a11y.named(p.frame, "push button", "Schließen"))
    check(p.exit_code() == 0, "closing does not exit with 0")


SCENARIOS = {
    "click-enter": enter_answers_ok_after_a_click_on_the_owner,
    "click-escape": escape_answers_cancel_after_a_click_on_the_owner,
    "keyboard": enter_from_the_keyboard,
    "wayland-when-asked": lambda p, _picture: wayland_when_the_user_asks_for_it(p),
}
# The platform that the user chooses in each scenario; none by default.
CHOSEN_PLATFORMS = {"wayland-when-asked": "wayland"}


def main(argv):
    argv = list(argv)
    picture = None
    if len(argv) == 11 and argv[9] == "--picture":
        picture = os.path.abspath(argv.pop())
        argv.pop()
    if len(argv) != 9 or argv[8] not in SCENARIOS:
        print(__doc__ + "\nScenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
        return 2
    path, tools, name = argv[1], argv[2:8], argv[8]
    a11y.become_subreaper()
    session = remote = None

    def start():
        nonlocal session, remote
        session = Session(tools)
        a11y.import_atspi()
        remote = RemoteDesktop(session)
        return Program(session, path, remote, CHOSEN_PLATFORMS.get(name))

    def close():
        try:
            if remote:
                remote.close()
        finally:
            if session:
                session.close()

    return e2e.report_run("e2e-gnome-wayland", name, start, lambda p: SCENARIOS[name](p, picture), close)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
