"""The program at a pixel scale: each of its pixels shown as a k x k block of the display's,
chosen by TOOLBOX_SCALE, the Wayland output's scale, Xft.dpi or GDK_SCALE, on X11 and on a
Wayland compositor.

Settings as for test_program.py.
"""

import os
import time

import hostprobe
import test_program
import waylandtest
import x11test
from test_program import DIALOG


class ScaledCase:
    def open_scaled(self, k, **env):
        """Opens the dialog; returns the program, the window's frame in display pixels, and
        the dialog's pixels as the port holds them (every k-th display pixel)."""
        program = self.start(self.binary, env=self.server.env(**env))
        wid = self.server.find_window(program.pid)
        frame = self.server.window_geometry(wid)
        time.sleep(0.2)
        return program, frame

    def at(self, frame, local, k):
        """The display position of the middle of the port pixel at `local`."""
        return frame[0] + local[0] * k + k // 2, frame[1] + local[1] * k + k // 2

    def check_drag(self, program, frame, k, reference, shot, blocks=None):
        """A drag where the pointer moves k display units a port pixel shows the unscaled
        dialog's band exactly, each pixel as a block of `blocks` (k unless given) screenshot
        pixels."""
        blocks = blocks or k
        width, height = reference.width, reference.height
        anchor = DIALOG.drag_from
        self.assertShows(shot, reference.scaled(blocks), "the dialog")
        self.server.xdotool("mousemove", *self.at(frame, anchor, k), "mousedown", 1)
        program.wait_until_asleep()
        # Inside the window, and beyond its top-left corner (the scaled window fills the
        # screen to its right and bottom edges).
        for corner in ((anchor[0] + 190, anchor[1] + 120), (-20, -15)):
            with self.subTest(corner=corner):
                self.server.xdotool("mousemove", *self.at(frame, corner, k))
                mask = hostprobe.band_mask(width, height, anchor, corner)
                expected = hostprobe.inverted(reference, mask).scaled(blocks)
                self.assertShows(shot, expected, f"band {corner}")
        self.server.xdotool("mouseup", 1)
        self.assertShows(shot, reference.scaled(blocks), "after the release")
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0, program.error_lines())
        self.assertEqual(program.error_lines(), [])


class X11ScaleTests(ScaledCase, test_program.ProgramTestCase):
    server_kind = "x11"

    def reference(self):
        program, frame = self.open_scaled(1)
        image = self.server.screenshot().crop(*frame)
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0)
        return image, frame

    def test_toolbox_scale_shows_each_pixel_as_a_block(self):
        reference, unscaled = self.reference()
        program, frame = self.open_scaled(2, TOOLBOX_SCALE="2")
        self.assertEqual(frame, (unscaled[0] * 2, unscaled[1] * 2, unscaled[2] * 2,
                                 unscaled[3] * 2))
        self.check_drag(program, frame, 2, reference,
                        lambda: self.server.screenshot().crop(*frame))

    def test_the_desktop_hints_choose_the_scale_and_toolbox_scale_wins(self):
        _, unscaled = self.reference()
        self.server.run("sh", "-c", "echo 'Xft.dpi: 192' | xrdb -merge")
        cases = [
            ("Xft.dpi 192", {}, 2),
            ("TOOLBOX_SCALE over Xft.dpi", {"TOOLBOX_SCALE": "1"}, 1),
            ("Xft.dpi over GDK_SCALE", {"GDK_SCALE": "3"}, 2),
        ]
        for name, env, k in cases:
            with self.subTest(name):
                program, frame = self.open_scaled(k, **env)
                self.assertEqual(frame[2:], (unscaled[2] * k, unscaled[3] * k))
                self.server.xdotool("key", "Return")
                self.assertEqual(program.wait(5), 0)
        self.server.run("xrdb", "-remove")
        with self.subTest("GDK_SCALE alone"):
            program, frame = self.open_scaled(2, GDK_SCALE="2")
            self.assertEqual(frame[2:], (unscaled[2] * 2, unscaled[3] * 2))
            self.server.xdotool("key", "Return")
            self.assertEqual(program.wait(5), 0)

    def test_a_bad_toolbox_scale_gives_one_line_and_a_failure_status(self):
        for value in ("0", "9", "1.5", "two", "-1"):
            with self.subTest(value=value):
                program = self.start(self.binary, env=self.server.env(TOOLBOX_SCALE=value))
                self.assertEqual(program.wait(5), 1)
                self.assertOneErrorLine(
                    program, f"{self.name}: TOOLBOX_SCALE must be a whole number from 1 to 8")


class WaylandScaleTests(ScaledCase, test_program.ProgramTestCase):
    server_kind = "wayland"
    scale = 2

    def test_an_output_of_scale_2_shows_each_pixel_as_a_2_by_2_block(self):
        # The port's pixels, from an output of scale 1.
        self.scale = 1
        self.new_server()
        program, frame = self.open_scaled(1)
        reference = self.server.screenshot().crop(*frame)
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0)

        self.scale = 2
        self.new_server()
        program, frame = self.open_scaled(2)
        # The window is as large as on the unscaled output, in the output's own units, and
        # the output shows each of its pixels as a sharp 2 x 2 block of its own.
        self.assertEqual(frame[2:], (reference.width, reference.height))
        device = tuple(v * 2 for v in frame)
        self.check_drag(program, frame, 1, reference,
                        lambda: self.server.device_screenshot().crop(*device), blocks=2)

    def test_toolbox_scale_enlarges_on_an_output_of_scale_2(self):
        program, frame = self.open_scaled(3, TOOLBOX_SCALE="3")
        self.assertEqual(frame[2:], (520 * 3 // 2, 400 * 3 // 2))
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0)


if __name__ == "__main__":
    x11test.main()
