#!/usr/bin/env python3
"""The end-to-end tests' own X server: it takes a display number that no
lock file or socket holds, so that what a killed earlier run left behind is
never blamed on it when it ends.

    e2e_display_test.py
"""

import os
import random
import socket
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flinear_e2e as e2e  # noqa: E402


def free_numbers(count):
    """`count` different display numbers that nothing holds now."""
    numbers = []
    while len(numbers) < count:
        number = random.randrange(100, 30000)
        if number not in numbers and not any(os.path.lexists(path) for path in e2e.display_files(number)):
            numbers.append(number)
    return numbers


def dead_pid():
    """The process id of a process that has ended."""
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


class StaleFiles:
    """What a killed server leaves: its lock file, naming a process that is
    gone, and its socket. Removed again at the end of the test."""

    def __init__(self, test):
        self.paths = []
        test.addCleanup(self.remove)

    def lock(self, number):
        path = e2e.display_files(number)[0]
        with open(path, "x") as lock:
            lock.write(f"{dead_pid():10d}\n")
        self.paths.append(path)
        return path

    def socket(self, number):
        path = e2e.display_files(number)[1]
        folder = os.path.dirname(path)
        if not os.path.isdir(folder):
            os.mkdir(folder)
            os.chmod(folder, 0o1777)  # as the X server makes it
        stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        stale.bind(path)
        stale.close()  # the socket's file stays, with no server behind it
        self.paths.append(path)
        return path

    def remove(self):
        for path in self.paths:
            if os.path.lexists(path):
                os.unlink(path)


class DisplayNumbers(unittest.TestCase):
    def start(self, numbers):
        display = e2e.Display(numbers=numbers)
        self.addCleanup(lambda: display.server.poll() is None and display.server.kill())
        return display

    def test_a_stale_lock_is_passed_over_and_left_alone(self):
        held, free = free_numbers(2)
        stale = StaleFiles(self)
        lock = stale.lock(held)
        with open(lock) as planted:
            content = planted.read()
        display = self.start([held, free])
        self.assertEqual(display.name, f":{free}")
        display.close()  # fails if its server left its own files behind
        with open(lock) as kept:
            self.assertEqual(kept.read(), content)

    def test_a_stale_socket_is_passed_over(self):
        held, free = free_numbers(2)
        path = StaleFiles(self).socket(held)
        self.assertTrue(stat.S_ISSOCK(os.lstat(path).st_mode))
        display = self.start([held, free])
        self.assertEqual(display.name, f":{free}")
        display.close()

    def test_no_server_when_every_number_is_held(self):
        first, second = free_numbers(2)
        stale = StaleFiles(self)
        stale.lock(first)
        stale.socket(second)
        with self.assertRaisesRegex(e2e.Failure, "free of lock files and sockets"):
            self.start([first, second])

    def test_a_free_number_is_taken_and_cleaned_up(self):
        (free,) = free_numbers(1)
        display = self.start([free])
        self.assertEqual(display.name, f":{free}")
        # Started with -displayfd, Xvfb makes its socket and no lock file.
        lock, server_socket = e2e.display_files(free)
        self.assertTrue(stat.S_ISSOCK(os.lstat(server_socket).st_mode))
        self.assertFalse(os.path.lexists(lock))
        display.close()
        self.assertFalse(any(os.path.lexists(path) for path in e2e.display_files(free)))


if __name__ == "__main__":
    unittest.main()
