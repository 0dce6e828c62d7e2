#!/usr/bin/env python3
"""A seeded monkey test of the built flinear program in Xvfb.

    flinear_monkey.py PROGRAM [--seed N] [--seconds S] [--actions N] [--verbose]
                      [--wine TEMPLATE]

With --wine, PROGRAM is the Windows build (flinear.exe), run under Wine in a
copy of the Wine prefix TEMPLATE that flinear_wine_e2e.py prepares; the
clipboard is then the Wine session's, reached through window_probe.exe
(named by FLINEAR_WINDOW_PROBE).

Random keys, typed and pasted texts (numbers in both notations, garbage,
texts of thousands of characters, umlauts and emoji, huge exponents) and
clicks go into the running program; every error dialog is answered with OK.
The run stops after S seconds or N actions, whichever comes first (without
either, after 20 s), and checks that 2x - 4 = 0 still gives "2,00"; it also
does so now and then along the way.

It holds the program to these rules:
  - it never crashes and never hangs: every clipboard round trip and every
    window query is answered within the time-out;
  - it ends only by an action that closes the window (Return or Space on
    the Close button, C on a push button, Alt+C, a click on Close), and then
    with exit code 0 and no sanitizer report; it is then started again;
  - every calculation shows a well-formed result or opens the error dialog,
    and OK in that dialog lets the program go on.

The focus is followed from the tab order of the form description, so the
monkey knows which of its actions can close the window or calculate. The
actions depend on the seed alone: the same seed replays the same actions.
The seed is printed first; when a rule breaks, the last 30 actions follow.
"""

import argparse
import collections
import os
import pathlib
import random
import re
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from flinear_e2e import TIMEOUT, WINDOW_TITLE, Display, Failure, Program  # noqa: E402

FORM = pathlib.Path(__file__).resolve().parents[2] / "res" / "TFLINEAR.form"
DIALOG_TITLE = "flinear"  # the application title: the executable's name
ACTIONS_SHOWN = 30
TYPING_DELAY_MS = 8

DIVISION_BY_ZERO = "Eingabefehler, Division durch NULL!"
# A result in a German locale: grouped fixed notation with two decimals, or
# the exponent notation from 10 to the power 36 on.
RESULT = re.compile(r"-?(\d{1,3}(\.\d{3})*,\d\d|\d,\d*E\+3[678])")
SANITIZER_REPORT = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                              r"UndefinedBehaviorSanitizer")

NOTHING, CALCULATES, CLOSES = "nothing", "calculates", "closes"


class Finding(Exception):
    """A rule of the program broke."""


class Control:
    def __init__(self, kind, name, properties):
        self.kind = kind
        self.name = name
        self.left, self.top = int(properties["Left"]), int(properties["Top"])
        self.width, self.height = int(properties["Width"]), int(properties["Height"])
        self.tab_order = int(properties.get("TabOrder", -1))
        self.is_edit = kind == "edit"
        # A close-kind button closes the window; its caption "&Close" makes
        # C its accelerator.
        self.closes = properties.get("Kind") == "bkClose"
        self.calculates = "OnClick" in properties


def focusable_controls(form=FORM):
    """The edit fields and buttons of the form description, in tab order."""
    controls, current = [], None
    for line in form.read_text(encoding="utf-8").splitlines():
        words = line.split(None, 2)
        if len(words) == 2 and words[0] in ("label", "edit", "button", "bitbtn"):
            current = (words[0], words[1], {})
        elif words == ["end"] and current:
            controls.append(Control(*current))
            current = None
        elif current and len(words) == 3 and words[1] == "=":
            current[2][words[0]] = words[2].strip('"')
    return sorted((c for c in controls if c.kind != "label" and c.tab_order >= 0), key=lambda c: c.tab_order)


# Texts --------------------------------------------------------------------

NUMBERS = [
    "0", "-0", "2", "-4", "1,5", "1.5", "-3,25E-2", "1e30", "1e-30", "1E38", "3,4e38", "3.5e38", "1e39",
    "-1e39", "1e-45", "1e-46", "1,4e-45", "1e999999", "-1e999999", "1e-999999", "9e-999999",
    "1.234,5", "1.234.567", "1,234.5", ",5", "5,", ".5", "5.", "1e", "e5", "+5", "--1", "+-1", " 1",
    "1 ", "1 000", "1,,5", "1..5", "1e+", "1e-", "0x10", "0x1p3", "nan", "NaN", "inf", "-Inf", "1e3.5",
    "340282346638528859811704183484516925440", "340282356779733661637539395458142568448",
    "0,000000000000000000000000000000000000000000001", "1d5", "$5", "5%", "1e0000000000000000001",
]
SYMBOLS = "äöüÄÖÜß€°§µ²³½¹⁰×÷−–—‚„“”‘’…·\u00a0\u2009\u200b\u202f"
EMOJI = ["😀", "🚀", "👍🏽", "🇩🇪", "🧮", "❤️", "1️⃣"]
OTHER_SCRIPTS = ["١٢٣", "۱۲", "१२३", "１２,５", "数字", "мир", "مرحبا", "e\u0301", "Ⅻ", "½"]
ASCII = "".join(chr(c) for c in range(0x21, 0x7f)) + " "


def number(rng):
    sign = rng.choice(["", "", "-", "+"])
    whole = "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 12))) or rng.choice(["", "0"])
    text = sign + whole
    if rng.random() < 0.6:
        text += rng.choice(",.") + "".join(rng.choice("0123456789") for _ in range(rng.randint(0, 9)))
    if rng.random() < 0.4:
        text += rng.choice("eE") + rng.choice(["", "+", "-"]) + str(rng.choice([0, 1, 5, 30, 38, 39, 45, 46,
                                                                              308, 309, 400, 999999]))
    return text


def garbage(rng, length):
    return "".join(rng.choice(ASCII) for _ in range(length))


def non_ascii(rng):
    parts = []
    for _ in range(rng.randint(1, 6)):
        parts.append(rng.choice([rng.choice(SYMBOLS), rng.choice(EMOJI), rng.choice(OTHER_SCRIPTS),
                                 rng.choice("0123456789,.-e")]))
    return "".join(parts)


def short_text(rng):
    kind = rng.random()
    if kind < 0.35:
        return number(rng)
    if kind < 0.6:
        return rng.choice(NUMBERS)
    if kind < 0.8:
        return garbage(rng, rng.randint(1, 20))
    return non_ascii(rng)


def long_text(rng):
    length = rng.randint(1000, 6000)
    kind = rng.randrange(7)
    if kind == 0:
        return "".join(rng.choice("0123456789") for _ in range(length))
    if kind == 1:
        return "1" + "0" * length
    if kind == 2:
        return "0," + "0" * length + "1"
    if kind == 3:
        return "9" * length + "e-" + str(length - rng.randint(0, 60))
    if kind == 4:
        return garbage(rng, length)
    if kind == 5:
        return "".join(rng.choice(EMOJI + list(SYMBOLS)) for _ in range(length // 4))
    return "-" + "1." * (length // 2) + "5"


def pasted_text(rng):
    kind = rng.random()
    if kind < 0.4:
        return long_text(rng)
    if kind < 0.5:
        # Line breaks and tabs reach a field only by the clipboard.
        return rng.choice(["1\n2", "3\t4", "\r\n", "1,5\n", "\n\n-2"])
    return short_text(rng)


# Keys, by where the focus is, with their weights.
FIELD_KEYS = [
    ("Tab", 8), ("shift+Tab", 4), ("Left", 2), ("Right", 2), ("Up", 1), ("Down", 1), ("shift+Left", 1),
    ("shift+Right", 1), ("ctrl+Left", 1), ("ctrl+Right", 1), ("Home", 2), ("End", 2), ("shift+Home", 1),
    ("shift+End", 1), ("BackSpace", 3), ("Delete", 1), ("space", 1), ("Return", 2), ("KP_Enter", 1),
    ("Escape", 1), ("ctrl+a", 2), ("ctrl+c", 2), ("ctrl+v", 2), ("ctrl+x", 1), ("ctrl+z", 1), ("alt+c", 0.25),
]
BUTTON_KEYS = [
    ("Tab", 6), ("shift+Tab", 4), ("Right", 2), ("Left", 2), ("Down", 1), ("Up", 1), ("shift+Right", 1),
    ("ctrl+Left", 1), ("alt+Down", 1), ("Home", 1), ("BackSpace", 1), ("Escape", 2), ("x", 1), ("o", 1),
    ("ctrl+a", 1), ("ctrl+c", 1), ("ctrl+v", 1), ("alt+x", 1), ("c", 0.3), ("C", 0.2), ("alt+c", 0.25),
]
# The keys that press the focused button: often "Berechnen", rarely Close,
# which ends the program.
PRESS_KEYS = {False: [("Return", 4), ("KP_Enter", 1), ("space", 3)],
              True: [("Return", 0.3), ("KP_Enter", 0.1), ("space", 0.2)]}


def weighted(rng, choices):
    names, weights = zip(*choices)
    return rng.choices(names, weights)[0]


def shown(action):
    """An action as the log shows it, long texts shortened."""
    parts = []
    for part in action:
        if isinstance(part, str) and len(part) > 40:
            part = f"{part[:30]!r}... ({len(part)} characters)"
        elif isinstance(part, str):
            part = repr(part)
        parts.append(str(part))
    return " ".join(parts)


class Monkey:
    def __init__(self, start_program, seed, verbose=False):
        """start_program(error_output) starts the program in the display."""
        self.start_program = start_program
        self.verbose = verbose
        self.rng = random.Random(seed)
        self.controls = focusable_controls()
        self.by_name = {c.name: i for i, c in enumerate(self.controls)}
        self.calculate_button = next(i for i, c in enumerate(self.controls) if c.calculates)
        if not self.controls[self.calculate_button - 1].is_edit:
            raise Failure("the monkey reads the result from the field before the calculate button")
        self.program = None
        self.error_output = None
        self.focus = 0
        self.actions = self.dialogs = self.calculations = self.results = self.restarts = self.round_trips = 0
        self.log = collections.deque(maxlen=ACTIONS_SHOWN)

    # The program ----------------------------------------------------------

    def start(self):
        if self.actions:
            self.restarts += 1
        self.error_output = tempfile.TemporaryFile(prefix="flinear-monkey-")
        self.program = self.start_program(self.error_output)
        self.focus = 0  # the first control in tab order takes the focus

    def program_output(self):
        """The error output of the program, which must have ended."""
        return self.program.stderr() if self.program else ""

    def ended(self, why):
        """Checks an end of the program that an action of the monkey caused."""
        try:
            code = self.program.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Finding(f"the program did not end after {why}")
        if code != 0:
            raise Finding(f"{why} ended the program with {describe_exit(code)}")
        if SANITIZER_REPORT.search(self.program_output()):
            raise Finding(f"a sanitizer report before {why}")
        # Wine keeps a closed window shown for a while; the next program's
        # window must not be taken for it.
        self.program.wait_until_gone(WINDOW_TITLE)
        self.program.wait_until_gone(DIALOG_TITLE)
        self.error_output.close()
        self.program = None

    def check_running(self, after):
        code = self.program.process.poll()
        if code is not None:
            raise Finding(f"the program ended after {after}, which cannot close it: {describe_exit(code)}")

    def dialog(self):
        found = self.program.windows_titled(DIALOG_TITLE)
        return found[0] if found else None

    def set_clipboard(self, text):
        """Puts the text on the clipboard before a key asks for it. A copy that
        the program had still to make may take it over once; then again."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            self.program.put_on_clipboard(text)
            for _ in range(20):
                if self.program.clipboard() == text.strip():
                    return
                time.sleep(0.01)
            if time.monotonic() > deadline:
                raise Failure("xclip did not keep the clipboard")

    def read_field(self, *keys):
        """After the keys, appends a marker to the focused field, copies the
        field and waits until the copy or an error dialog arrives; events
        reach the program in order, so every earlier key has been handled
        then. Without a dialog the marker is removed again. Returns the
        field's text or None, and the dialog or None."""
        self.round_trips += 1
        marker = f"x{self.round_trips}"
        sentinel = f"<monkey {self.round_trips}>"
        self.set_clipboard(sentinel)
        self.program.keys(*keys, "End")
        self.program.type(marker, TYPING_DELAY_MS)
        self.program.keys("ctrl+a", "ctrl+c")
        deadline = time.monotonic() + TIMEOUT
        while True:
            self.check_running("copying a field")
            dialog = self.dialog()
            if dialog:
                return None, dialog
            # A copy still pending from an earlier action comes first.
            text = self.program.clipboard()
            if text.endswith(marker):
                self.program.keys("End", *["BackSpace"] * len(marker))
                return text[:-len(marker)], self.dialog()
            if time.monotonic() > deadline:
                raise Finding(f"copying the field ({' '.join(keys)} End {marker} ctrl+a ctrl+c) got no answer "
                              f"within {TIMEOUT:.0f} s, the clipboard holds {text[:80]!r}: the program hangs, "
                              "or the focus is not where the tab order puts it")
            time.sleep(0.02)

    def answer_with_ok(self, dialog):
        self.program.focus(dialog)
        self.program.keys("alt+o")  # OK, whichever dialog button has the focus
        deadline = time.monotonic() + TIMEOUT
        while self.dialog():
            self.check_running("OK in the error dialog")
            if time.monotonic() > deadline:
                raise Finding("the error dialog did not close on OK")
            time.sleep(0.02)
        self.check_running("OK in the error dialog")
        self.program.focus()
        self.dialogs += 1

    # The focus, followed from the tab order ---------------------------------

    def focused(self):
        return self.controls[self.focus]

    def move(self, step):
        self.focus = (self.focus + step) % len(self.controls)

    def press(self, control):
        return CLOSES if control.closes else CALCULATES if control.calculates else NOTHING

    def key_effect(self, key):
        control = self.focused()
        if key == "alt+c":
            return CLOSES
        if key == "Tab":
            self.move(1)
        elif key == "shift+Tab":
            self.move(-1)
        elif not control.is_edit:
            if key in ("Right", "Down"):
                self.move(1)
            elif key in ("Left", "Up"):
                self.move(-1)
            elif key in ("Return", "KP_Enter", "space"):
                return self.press(control)
            elif key in ("c", "C"):
                return CLOSES
        return NOTHING

    # Actions ----------------------------------------------------------------

    def next_action(self):
        rng = self.rng
        control = self.focused()
        roll = rng.random()
        if roll < 0.02:
            return ("known-calculation",)
        if roll < 0.07:
            return ("probe",)
        if roll < 0.25:
            target = weighted(rng, [(c.name, 0.3 if c.closes else 6 if c.calculates else 3) for c in self.controls]
                              + [("background", 1)])
            if target == "background":
                return ("click", target, rng.randint(5, 25), rng.randint(250, 300))
            c = self.controls[self.by_name[target]]
            return ("click", target, rng.randint(c.left + 4, c.left + c.width - 5),
                    rng.randint(c.top + 4, c.top + min(c.height, 30) - 5))
        if control.is_edit:
            if roll < 0.40:
                return ("type", short_text(rng))
            if roll < 0.48:
                return ("paste", pasted_text(rng), rng.choice(["at the caret", "over all"]))
            return ("key", weighted(rng, FIELD_KEYS))
        return ("key", weighted(rng, BUTTON_KEYS + PRESS_KEYS[control.closes]))

    def perform(self, action):
        kind = action[0]
        p = self.program
        effect = NOTHING
        if kind == "key":
            p.keys(action[1])
            effect = self.key_effect(action[1])
        elif kind == "type":
            p.type(action[1], TYPING_DELAY_MS)
        elif kind == "paste":
            self.set_clipboard(action[1])
            p.keys(*(["ctrl+a"] if action[2] == "over all" else []), "ctrl+v")
        elif kind == "click":
            p.click((action[2], action[3]))
            if action[1] != "background":
                self.focus = self.by_name[action[1]]
                effect = self.press(self.focused()) if not self.focused().is_edit else NOTHING
        elif kind == "probe":
            self.probe()
        elif kind == "known-calculation":
            self.known_calculation()

        if effect == CLOSES:
            self.ended(shown(action))
        elif effect == CALCULATES:
            self.after_calculation()
        else:
            self.check_running(shown(action))
            if self.dialog():
                raise Finding(f"an error dialog opened after {shown(action)}, which calculates nothing")

    def after_calculation(self):
        """Reads the result, or answers the error dialog; either way the
        focus ends on the calculate button."""
        self.calculations += 1
        result, dialog = self.read_field("shift+Tab")
        if dialog:
            self.answer_with_ok(dialog)
        else:
            self.results += 1
            if not (result == DIVISION_BY_ZERO or RESULT.fullmatch(result)):
                raise Finding(f"the result field reads {result!r} after a calculation")
            if result.startswith("-") and not re.search("[1-9]", result):
                raise Finding(f"a result of zero shows a sign: {result!r}")
            self.program.keys("Tab")
        self.focus = self.calculate_button

    def probe(self):
        """A clipboard round trip through the focused field, or the field
        before it when a button has the focus."""
        keys = []
        while not self.focused().is_edit:
            keys.append("shift+Tab")
            self.move(-1)
        _, dialog = self.read_field(*keys)
        if dialog:
            raise Finding("an error dialog is open though nothing was calculated")

    def go_to(self, name):
        while self.focused().name != name:
            self.program.keys("Tab")
            self.move(1)

    def known_calculation(self):
        """2x - 4 = 0 gives 2,00: the floating-point settings survived."""
        self.go_to("e_a")
        self.program.keys("ctrl+a")
        self.program.type("2", TYPING_DELAY_MS)
        self.go_to("e_b")
        self.program.type("-4", TYPING_DELAY_MS)
        self.go_to(self.controls[self.calculate_button].name)
        self.program.keys("Return")
        self.calculations += 1
        result, dialog = self.read_field("shift+Tab")
        if dialog:
            raise Finding("2x - 4 = 0 opened the error dialog")
        if result != "2,00":
            raise Finding(f"2x - 4 = 0 gives {result!r}, not '2,00'")
        self.results += 1
        self.program.keys("Tab")
        self.focus = self.calculate_button

    # The run ----------------------------------------------------------------

    def run(self, seconds, actions):
        started = time.monotonic()
        while time.monotonic() - started < seconds and self.actions < actions:
            if not self.program:
                self.start()
            action = self.next_action()
            self.actions += 1
            self.log.append((self.actions, action))
            if self.verbose:
                print(f"{self.actions:>6}  {shown(action)}", flush=True)
            self.perform(action)
        if not self.program:
            self.start()
        self.log.append(("end", ("known-calculation",)))
        self.known_calculation()
        self.log.append(("end", ("key", "alt+c")))
        self.program.keys("alt+c")
        self.ended("Alt+C at the end of the run")

    def stop(self):
        if self.program:
            self.program.stop()


class WineRuns:
    """Starts the Windows build under Wine: in one copy of the prepared
    prefix, with one Wine server, for the whole run."""

    def __init__(self, display, exe, template):
        sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "win32"))
        import flinear_wine_e2e

        self.wine = flinear_wine_e2e
        self.display = display
        self.exe = exe
        self.template = template
        self.prefix = None

    def __call__(self, error_output):
        if not self.prefix:
            self.prefix = self.wine.Prefix(self.template)
        return self.wine.WineProgram(self.display, self.prefix, self.exe, error_output=error_output)

    def close(self):
        if self.prefix:
            self.prefix.close()


def describe_exit(code):
    return f"signal {-code}" if code < 0 else f"exit code {code}"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--seed", type=int, default=None, help="seed of the action stream (default: a new one)")
    parser.add_argument("--seconds", type=float, default=float("inf"), help="length of the run")
    parser.add_argument("--actions", type=int, default=None, help="number of actions")
    parser.add_argument("--verbose", action="store_true", help="print every action")
    parser.add_argument("--wine", metavar="TEMPLATE", help="run the Windows build under Wine, in a copy of this "
                        "prepared prefix")
    args = parser.parse_args(argv[1:])
    if args.seconds == float("inf") and args.actions is None:
        args.seconds = 20.0
    seed = args.seed if args.seed is not None else int.from_bytes(os.urandom(4), "little")
    limit = args.actions if args.actions is not None else sys.maxsize
    print(f"monkey: seed {seed}", flush=True)

    display = Display()
    if args.wine:
        start_program = WineRuns(display, args.program, args.wine)
    else:
        def start_program(error_output):
            return Program(display, args.program, error_output)
    monkey = Monkey(start_program, seed, args.verbose)
    started = time.monotonic()
    finding = None
    try:
        monkey.run(args.seconds, limit)
    except (Finding, Failure) as broken:
        finding = str(broken)
    except subprocess.TimeoutExpired as timeout:
        finding = f"no answer within {timeout.timeout:.0f} s to {' '.join(map(str, timeout.cmd))}"
    finally:
        monkey.stop()
        output = monkey.program_output() if finding else ""
        if args.wine:
            start_program.close()
        display.close()
    elapsed = time.monotonic() - started

    print(f"monkey: seed {seed}, {monkey.actions} actions, {monkey.calculations} calculations, "
          f"{monkey.results} results checked, {monkey.dialogs} dialogs answered, {monkey.restarts} restarts, "
          f"{elapsed:.0f} s, {1 if finding else 0} findings")
    if not finding:
        print("e2e monkey: 1 passed, 0 failed")
        return 0
    print(f"FINDING: {finding}", file=sys.stderr)
    print(f"the last {len(monkey.log)} actions:", file=sys.stderr)
    for number, action in monkey.log:
        print(f"  {number:>6}  {shown(action)}", file=sys.stderr)
    if output:
        print("the program's error output:\n" + output[-4000:], file=sys.stderr)
    wine_option = f" --wine {args.wine}" if args.wine else ""
    print(f"replay: {argv[0]} {args.program}{wine_option} --seed {seed} --actions {monkey.actions}", file=sys.stderr)
    print("e2e monkey: 0 passed, 1 failed")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
