"""The real program on a private X server, driven as a user drives it.

Settings (from CTest): ELASTRACK, the program; ELASTRACK_RESOURCES_FILE, the dialog template
it reads, from which the tests take its title and where its parts lie (see dialogtemplate.py).
When E2E_ARTIFACTS is set, a screenshot of the dialog in the middle of a
drag is left there as dialog-drag.png.
"""

import math
import os
import signal
import time

import dialogtemplate
import hostprobe
import x11test

DIALOG = dialogtemplate.load()
SWEEPS = 5
SWEEP_MOVES = 200


class ProgramTestCase(x11test.TestCase):
    def setUp(self):
        super().setUp()
        self.binary = os.environ["ELASTRACK"]
        self.name = os.path.basename(self.binary)

    def open_dialog(self):
        """Starts the program; returns it and its window's id and frame once the dialog shows."""
        program = self.start(self.binary)
        try:
            wid = self.server.find_window(program.pid)
        except TimeoutError as e:
            raise AssertionError(f"{e}; status {program.process.poll()}; "
                                 f"errors: {program.error_lines()}") from None
        frame = self.server.window_geometry(wid)
        # The dialog is drawn once it is on screen; give its first flush a moment to land.
        time.sleep(0.2)
        return program, wid, frame

    def screen_point(self, frame, local):
        return frame[0] + local[0], frame[1] + local[1]

    def begin_drag(self, program, frame):
        """Presses in the drag area and waits until the program has taken the anchor, which
        it samples after the press, wherever the pointer is by then."""
        x, y = self.screen_point(frame, DIALOG.drag_from)
        self.server.xdotool("mousemove", x, y, "mousedown", 1)
        program.wait_until_asleep()

    def window_shows(self, frame, expected, name):
        """Fails unless the window comes to show `expected`; returns what it shows."""
        image = self.shown(lambda: self.server.screenshot().crop(*frame), expected)
        self.assertImagesEqual(image, expected, name)
        return image

    def assertSweepsEndExactly(self, program, frame):
        """Sweeps the band's corner round a loop in many quick moves, a few times: the display
        server reads the window's pixels while the next steps are drawn, or is sent them a
        frame at a time, and however the reads and the steps interleave, what shows once the
        pointer stops is exact; so is the window after a release that ends the moves."""
        width, height = frame[2], frame[3]
        anchor = DIALOG.drag_from
        before = self.server.screenshot().crop(*frame)
        self.begin_drag(program, frame)
        for sweep in range(SWEEPS):
            with self.subTest(sweep=sweep):
                moves = []
                for i in range(SWEEP_MOVES):
                    t = 2 * math.pi * (i / SWEEP_MOVES + sweep / SWEEPS)
                    corner = (anchor[0] + 120 + int(110 * math.cos(t)),
                              anchor[1] + 80 + int(70 * math.sin(t)))
                    moves += ["mousemove", *self.screen_point(frame, corner)]
                self.server.xdotool(*moves)
                mask = hostprobe.band_mask(width, height, anchor, corner)
                self.window_shows(frame, hostprobe.inverted(before, mask), f"sweep {sweep}")
        # Released at the end of quick moves: the erase, drawn last, is what shows.
        self.server.xdotool(*moves, "mouseup", 1)
        self.window_shows(frame, before, "after the release")

    def move_and_settle(self, frame, local):
        """Moves the pointer to `local` and waits until the window stops changing."""
        self.server.xdotool("mousemove", *self.screen_point(frame, local))
        last = None
        for _ in range(40):
            image = self.server.screenshot().crop(*frame)
            if image == last:
                return image
            last = image
            time.sleep(0.05)
        return last


class DialogTests(ProgramTestCase):
    def test_dialog_shows_its_title(self):
        _, wid, _ = self.open_dialog()
        self.assertEqual(self.server.window_title(wid), DIALOG.title)

    def test_band_follows_the_drag_inside_and_outside_and_is_erased_on_release(self):
        program, _, frame = self.open_dialog()
        width, height = frame[2], frame[3]
        anchor = DIALOG.drag_from
        before = self.server.screenshot().crop(*frame)
        self.begin_drag(program, frame)
        corners = [(anchor[0] + 260, anchor[1] + 170), (width + 50, height + 30), (-30, -20)]
        for i, corner in enumerate(corners):
            with self.subTest(corner=corner):
                self.server.xdotool("mousemove", *self.screen_point(frame, corner))
                mask = hostprobe.band_mask(width, height, anchor, corner)
                band = hostprobe.inverted(before, mask)
                shown = self.window_shows(frame, band, f"band {corner}")
                if i == 0 and os.environ.get("E2E_ARTIFACTS"):
                    os.makedirs(os.environ["E2E_ARTIFACTS"], exist_ok=True)
                    shown.save_png(os.path.join(os.environ["E2E_ARTIFACTS"], "dialog-drag.png"))
        self.server.xdotool("mouseup", 1)
        self.server.xdotool("mousemove", *self.screen_point(frame, anchor))
        self.window_shows(frame, before, "after the release")

    def test_a_fast_sweep_ends_showing_the_band_exactly_where_it_stopped(self):
        program, _, frame = self.open_dialog()
        self.assertSweepsEndExactly(program, frame)

    def test_holding_still_in_a_drag_uses_almost_no_processor_time(self):
        program, _, frame = self.open_dialog()
        anchor = DIALOG.drag_from
        self.begin_drag(program, frame)
        self.move_and_settle(frame, (anchor[0] + 40, anchor[1] + 30))
        used = program.cpu_seconds()
        started = time.monotonic()
        time.sleep(1.0)
        used = program.cpu_seconds() - used
        self.assertLess(used, 0.05 * (time.monotonic() - started), f"{used:.3f} s of processor")
        self.server.xdotool("mouseup", 1)


class EndingTests(ProgramTestCase):
    def test_the_ways_to_end_the_program_end_it_with_status_0(self):
        cases = [
            ("click item 1", lambda wid, frame: self.server.xdotool(
                "mousemove", *self.screen_point(frame, DIALOG.item1), "click", 1)),
            ("Return", lambda wid, frame: self.server.xdotool("key", "Return")),
            ("Enter", lambda wid, frame: self.server.xdotool("key", "KP_Enter")),
            ("Escape", lambda wid, frame: self.server.xdotool("key", "Escape")),
            ("close request", lambda wid, frame: self.server.close_window(wid)),
        ]
        for name, action in cases:
            with self.subTest(name):
                program, wid, frame = self.open_dialog()
                action(wid, frame)
                self.assertEqual(program.wait(5), 0, program.error_lines())
                self.assertEqual(program.error_lines(), [])

    def test_losing_the_display_ends_with_one_line(self):
        for dragging in (False, True):
            with self.subTest("during a drag" if dragging else "in the dialog"):
                program, _, frame = self.open_dialog()
                if dragging:
                    self.begin_drag(program, frame)
                    self.move_and_settle(frame, (10, 10))
                self.server.stop(signal.SIGKILL)
                self.assertNotEqual(program.wait(5), 0)
                self.assertOneErrorLine(program, f"{self.name}: lost the connection to the display")
                self.new_server()

    def test_terminate_during_a_drag_ends_at_once_with_one_line(self):
        program, _, frame = self.open_dialog()
        self.begin_drag(program, frame)
        self.move_and_settle(frame, (10, 10))
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(5), 128 + signal.SIGTERM)
        self.assertOneErrorLine(program, f"{self.name}: terminated")
        self.server.xdotool("mouseup", 1)

    def test_no_display_at_start_gives_one_line_and_a_failure_status(self):
        # A display no test server takes: the number of a server that has just stopped may
        # already belong to another test's new server.
        if self.server_kind == "wayland":
            nobody_there = self.server.env(WAYLAND_DISPLAY="wayland-nobody-there")
        else:
            nobody_there = self.server.env(DISPLAY=":65533")
        self.server.stop()
        cases = [
            ("nothing named", {k: v for k, v in os.environ.items()
                               if k not in ("DISPLAY", "WAYLAND_DISPLAY")}),
            ("no server at the display named", nobody_there),
        ]
        for name, env in cases:
            with self.subTest(name):
                program = self.start(self.binary, env=env)
                self.assertNotEqual(program.wait(5), 0)
                self.assertOneErrorLine(program, f"{self.name}: cannot open the display")


if __name__ == "__main__":
    x11test.main()
