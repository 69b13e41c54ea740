"""The real program's window under what users and other programs do to it on a real X server:
quick flicks out of the window, resizes, moves during a drag, unmapping, another client
destroying the window, and screens smaller than the dialog.

Settings as for test_program.py.
"""

import contextlib
import os
import subprocess
import time

import hostprobe
import test_program
import x11test
from test_program import point

FLICKS = 20
FAR_AWAY = (900, 700)  # on the screen, well outside the dialog


@contextlib.contextmanager
def busy_processor(core):
    """Keeps processor `core` busy, so that a program sharing it runs in slices."""
    hog = subprocess.Popen(["setpriv", "--pdeathsig", "KILL", "--", "taskset", "-c", str(core),
                            "python3", "-c", "while True: pass"])
    try:
        yield
    finally:
        hog.kill()
        hog.wait()


class WindowTestCase(test_program.ProgramTestCase):
    def open_dialog_on(self, core=None):
        """Opens the dialog, its program bound to processor `core` when one is given."""
        if core is None:
            return self.open_dialog()
        program = self.start("taskset", "-c", str(core), self.binary)
        wid = self.server.find_window(program.pid)
        frame = self.server.window_geometry(wid)
        time.sleep(0.2)
        return program, wid, frame

    def wait_for(self, frame, expected, seconds=3.0):
        """The window's image once it equals `expected`, or the last one seen."""
        deadline = time.monotonic() + seconds
        while True:
            image = self.server.screenshot().crop(*frame)
            if image == expected or time.monotonic() > deadline:
                return image
            time.sleep(0.05)

    def assertEndsWithReturn(self, program):
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0, program.error_lines())
        self.assertEqual(program.error_lines(), [])


class FlickTests(WindowTestCase):
    """A press whose pointer leaves the window before the program has taken the press."""

    def flick_from(self, frame, local):
        x, y = self.screen_point(frame, local)
        self.server.xdotool("mousemove", x, y, "mousedown", 1, "mousemove", *FAR_AWAY,
                            "mouseup", 1)

    def assertNotDragging(self, frame, before, name):
        """A program still dragging draws the band where the bare pointer goes: bring the
        pointer back over the window and see that the dialog stays as it was."""
        inside = self.screen_point(frame, point("ELASTRACK_DRAG_FROM"))
        self.server.xdotool("mousemove", inside[0] + 90, inside[1] + 70)
        self.assertImagesEqual(self.wait_for(frame, before), before, name)
        time.sleep(0.15)
        self.assertImagesEqual(self.server.screenshot().crop(*frame), before, name)

    def check_flicks(self, core):
        program, _, frame = self.open_dialog_on(core)
        before = self.server.screenshot().crop(*frame)
        for attempt in range(FLICKS):
            with self.subTest(attempt=attempt):
                self.flick_from(frame, point("ELASTRACK_DRAG_FROM"))
                self.assertNotDragging(frame, before, f"after flick {attempt}")
        self.assertEndsWithReturn(program)

    def test_a_flick_out_of_the_drag_area_ends_the_drag(self):
        self.check_flicks(core=None)

    def test_a_flick_out_of_the_drag_area_ends_the_drag_on_a_busy_processor(self):
        with busy_processor(0):
            self.check_flicks(core=0)

    def test_pressing_done_and_leaving_at_once_lets_go_of_it(self):
        with busy_processor(0):
            program, _, frame = self.open_dialog_on(0)
            before = self.server.screenshot().crop(*frame)
            for attempt in range(FLICKS // 2):
                with self.subTest(attempt=attempt):
                    self.flick_from(frame, point("ELASTRACK_ITEM1"))
                    self.assertImagesEqual(self.wait_for(frame, before), before,
                                           f"after flick {attempt}")
            self.assertIsNone(program.process.poll(), "a release outside Done is no hit")
            self.assertEndsWithReturn(program)


if __name__ == "__main__":
    x11test.main()
