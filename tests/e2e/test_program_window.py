"""The real program's window under what users and other programs do to it on a real X server:
quick flicks out of the window, resizes, moves during a drag, unmapping, another client
destroying the window, screens smaller than the dialog, a second screen, a window manager
(openbox), and displays of other depths, their colours read through the window's colormap.

Settings as for test_program.py.
"""

import contextlib
import os
import subprocess
import time

import hostprobe
import test_program
import x11test
from test_program import DIALOG
from x11test import SCREEN_HEIGHT, SCREEN_WIDTH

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

    def assertEndsWithReturn(self, program):
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0, program.error_lines())
        self.assertEqual(program.error_lines(), [])

    def assertNotDragging(self, frame, before, name):
        """A program still dragging draws the band where the bare pointer goes: bring the
        pointer back over the window and see that the dialog stays as it was."""
        inside = self.screen_point(frame, DIALOG.drag_from)
        self.server.xdotool("mousemove", inside[0] + 90, inside[1] + 70)
        self.window_shows(frame, before, name)
        time.sleep(0.15)
        self.assertImagesEqual(self.server.screenshot().crop(*frame), before, name)

    def dialog_pixels(self):
        """The dialog as the port holds it, from a plain server that shows it as it is."""
        program, _, frame = self.open_dialog()
        before = self.server.screenshot().crop(*frame)
        self.assertEndsWithReturn(program)
        return before

    def drag_to_corner(self, program, frame, before):
        """Presses in the drag area of the window at `frame` and moves to a corner well inside
        it; returns the corner and the window as it then shows the band over `before`, once it
        does."""
        anchor = DIALOG.drag_from
        corner = (anchor[0] + 230, anchor[1] + 150)
        band = hostprobe.inverted(before, hostprobe.band_mask(frame[2], frame[3], anchor, corner))
        self.begin_drag(program, frame)
        self.server.xdotool("mousemove", *self.screen_point(frame, corner))
        self.window_shows(frame, band, "the band")
        return corner, band

    def assertDragShows(self, program, frame, before):
        """A drag in the window at `frame` shows the band over `before`, and the release
        restores it."""
        self.drag_to_corner(program, frame, before)
        self.server.xdotool("mouseup", 1)
        self.window_shows(frame, before, "after the release")


class FlickTests(WindowTestCase):
    """A press whose pointer leaves the window before the program has taken the press."""

    def flick_from(self, frame, local):
        x, y = self.screen_point(frame, local)
        self.server.xdotool("mousemove", x, y, "mousedown", 1, "mousemove", *FAR_AWAY,
                            "mouseup", 1)

    def check_flicks(self, core):
        program, _, frame = self.open_dialog_on(core)
        before = self.server.screenshot().crop(*frame)
        for attempt in range(FLICKS):
            with self.subTest(attempt=attempt):
                self.flick_from(frame, DIALOG.drag_from)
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
            for attempt in range(FLICKS):
                with self.subTest(attempt=attempt):
                    self.flick_from(frame, DIALOG.item1)
                    self.window_shows(frame, before, f"after flick {attempt}")
            self.assertIsNone(program.process.poll(), "a release outside Done is no hit")
            self.assertEndsWithReturn(program)


class WindowSystemTests(WindowTestCase):
    """What the window system and other programs do to the window."""

    def test_a_resize_from_outside_leaves_the_dialog_as_it_was(self):
        program, wid, frame = self.open_dialog()
        before = self.server.screenshot().crop(*frame)
        for size in ((300, 200), (800, 600)):
            with self.subTest(size=size):
                self.server.xdotool("windowsize", wid, *size)
                time.sleep(0.2)
                self.server.xdotool("windowsize", wid, frame[2], frame[3])
                self.window_shows(frame, before, f"resized {size}")
        with self.subTest("left at another size"):
            self.server.xdotool("windowsize", wid, 300, 200)
            self.window_shows(frame, before, "kept its size")
            self.assertEqual(self.server.window_geometry(wid), frame)
        with self.subTest("during a drag"):
            anchor = DIALOG.drag_from
            corner = (anchor[0] + 200, anchor[1] + 120)
            self.begin_drag(program, frame)
            self.move_and_settle(frame, corner)
            self.server.xdotool("windowsize", wid, 300, 200)
            mask = hostprobe.band_mask(frame[2], frame[3], anchor, corner)
            band = hostprobe.inverted(before, mask)
            self.window_shows(frame, band, "band after the resize")
            self.server.xdotool("mouseup", 1)
            self.window_shows(frame, before, "after the release")
        self.assertEndsWithReturn(program)

    def test_the_band_follows_the_pointer_when_the_window_moves_during_a_drag(self):
        program, wid, frame = self.open_dialog()
        before = self.server.screenshot().crop(*frame)
        anchor = DIALOG.drag_from
        self.begin_drag(program, frame)
        self.move_and_settle(frame, (anchor[0] + 100, anchor[1] + 60))
        self.server.xdotool("windowmove", wid, frame[0] + 180, frame[1] + 150)
        moved = self.server.window_geometry(wid)
        self.assertEqual(moved[:2], (frame[0] + 180, frame[1] + 150))
        for corner in ((anchor[0] + 250, anchor[1] + 170), (anchor[0] - 10, anchor[1] + 200)):
            with self.subTest(corner=corner):
                self.server.xdotool("mousemove", *self.screen_point(moved, corner))
                mask = hostprobe.band_mask(frame[2], frame[3], anchor, corner)
                self.window_shows(moved, hostprobe.inverted(before, mask), f"band {corner}")
        self.server.xdotool("mouseup", 1)
        self.window_shows(moved, before, "after the release")
        self.assertEndsWithReturn(program)

    def test_the_keyboard_works_again_when_the_window_is_shown_again(self):
        program, wid, frame = self.open_dialog()
        before = self.server.screenshot().crop(*frame)
        self.server.xdotool("windowunmap", wid)
        time.sleep(0.2)
        self.server.xdotool("windowmap", wid)
        self.window_shows(frame, before, "shown again")
        self.assertEndsWithReturn(program)

    def test_another_program_destroying_the_window_ends_with_one_line(self):
        program, wid, _ = self.open_dialog()
        self.server.xdotool("windowclose", wid)
        self.assertEqual(program.wait(5), 1)
        self.assertOneErrorLine(program, f"{self.name}: lost its window")


class PlacementTests(WindowTestCase):
    def test_the_dialog_lies_on_a_screen_smaller_than_its_place(self):
        # The template puts the dialog at (120, 100), 520 by 400 pixels.
        cases = [
            ("fits when moved", (600, 450), (80, 50)),
            ("larger than the screen", (400, 300), (0, 0)),
            ("fits where it is", (1280, 1024), (120, 100)),
        ]
        for name, screen, corner in cases:
            with self.subTest(name):
                self.new_server(*screen)
                program, _, frame = self.open_dialog()
                self.assertEqual(frame[:2], corner)
                self.assertEqual(frame[2:], (520, 400))
                self.assertEndsWithReturn(program)


class ScreenTests(WindowTestCase):
    def test_the_dialog_opens_on_the_screen_the_display_names(self):
        before = self.dialog_pixels()
        # The screen named (".1") is too small for where the template puts the dialog, and the
        # first is large enough: the dialog is moved onto the screen named, as it is when that
        # screen is the only one.
        self.new_server(600, 450, screen_before=(SCREEN_WIDTH, SCREEN_HEIGHT))
        program, wid, frame = self.open_dialog()
        self.assertEqual(frame, (80, 50, 520, 400))
        self.window_shows(frame, before, "the dialog")
        self.assertDragShows(program, frame, before)
        self.assertEndsWithReturn(program)

    def test_the_band_stays_while_the_pointer_is_on_another_screen(self):
        before = self.dialog_pixels()
        self.new_server(SCREEN_WIDTH, SCREEN_HEIGHT, screen_before=(SCREEN_WIDTH, SCREEN_HEIGHT))
        program, _, frame = self.open_dialog()
        corner, band = self.drag_to_corner(program, frame, before)
        # The pointer goes over to the other screen with the button held, and back, and over
        # again: where it is there says nothing of where it is on this window's screen, so the
        # band stays where the pointer last was on it.
        elsewhere = ("mousemove", "--screen", "0", *map(str, FAR_AWAY))
        for attempt in range(3):
            self.server.run("xdotool", *elsewhere)
            time.sleep(0.15)
            self.assertImagesEqual(self.server.screenshot().crop(*frame), band,
                                   f"the pointer on the other screen, {attempt}")
            self.server.xdotool("mousemove", *self.screen_point(frame, corner))
            self.window_shows(frame, band, f"the pointer back, {attempt}")
        # Released there, the drag ends.
        self.server.run("xdotool", *elsewhere, "mouseup", "1")
        self.window_shows(frame, before, "after the release on the other screen")
        self.assertEndsWithReturn(program)


class WindowManagerTests(WindowTestCase):
    def test_the_content_lies_where_the_template_puts_it_under_openbox(self):
        # The template gives where the dialog's content lies on the screen, at (120, 100); the
        # window manager's frame goes round it.
        before = self.dialog_pixels()
        self.new_server(window_manager=True)
        program, wid, frame = self.open_dialog()
        self.assertEqual(frame, (120, 100, 520, 400))
        self.window_shows(frame, before, "the dialog")
        self.assertDragShows(program, frame, before)
        self.assertEndsWithReturn(program)


class DisplayNameTests(WindowTestCase):
    def test_a_wayland_name_without_a_runtime_folder_says_so_in_one_line(self):
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
        program = self.start(self.binary, env={**base, "WAYLAND_DISPLAY": "wayland-0"})
        self.assertEqual(program.wait(5), 1)
        self.assertOneErrorLine(program,
                                f'{self.name}: cannot open the display "wayland-0": '
                                "XDG_RUNTIME_DIR is not set")

    def test_x11_is_used_quietly_beside_an_unreachable_wayland_name(self):
        env = {k: v for k, v in self.server.env().items() if k != "XDG_RUNTIME_DIR"}
        program = self.start(self.binary, env={**env, "WAYLAND_DISPLAY": "wayland-0"})
        self.server.find_window(program.pid)
        time.sleep(0.2)
        self.assertEndsWithReturn(program)


    def test_the_host_is_the_one_named_or_the_first_display_that_opens(self):
        import waylandtest
        compositor = waylandtest.Compositor()
        compositor.__enter__()
        self.addCleanup(compositor.__exit__, None, None, None)
        both = compositor.env(DISPLAY=self.server.display)
        cases = [
            ("both offered: X11 first", both, self.server),
            ("TOOLBOX_HOST=x11", {**both, "TOOLBOX_HOST": "x11"}, self.server),
            ("TOOLBOX_HOST=wayland", {**both, "TOOLBOX_HOST": "wayland"}, compositor),
            ("SDL_VIDEODRIVER=wayland", {**both, "SDL_VIDEODRIVER": "wayland"}, compositor),
            # As SDL's own list of drivers did: a display that does not open is passed over.
            ("DISPLAY names no server", {**both, "DISPLAY": ":65533"}, compositor),
        ]
        for name, env, server in cases:
            with self.subTest(name):
                program = self.start(self.binary, env=env)
                server.find_window(program.pid)
                time.sleep(0.2)
                server.xdotool("key", "Return")
                self.assertEqual(program.wait(5), 0, program.error_lines())
                self.assertEqual(program.error_lines(), [])

class VisualTests(WindowTestCase):
    """Displays of other depths show the same pixels in their own format, exactly."""

    # The channel masks of the visual the window gets at each depth of the test server.
    MASKS = {
        8: (0x07, 0x38, 0xC0),
        15: (0x7C00, 0x03E0, 0x001F),
        16: (0xF800, 0x07E0, 0x001F),
        30: (0x3FF00000, 0x000FFC00, 0x000003FF),
    }

    def test_every_true_colour_depth_shows_the_dialog_and_the_band_exactly(self):
        anchor = DIALOG.drag_from
        corner = (anchor[0] + 230, anchor[1] + 150)
        # The port's own pixels, from a display that stores them as they are.
        program, _, frame = self.open_dialog()
        before = self.server.screenshot().crop(*frame)
        self.assertEndsWithReturn(program)
        band = hostprobe.inverted(before, hostprobe.band_mask(frame[2], frame[3], anchor,
                                                              corner))
        for depth, masks in self.MASKS.items():
            with self.subTest(depth=depth):
                self.new_server(depth=depth)
                program, wid, frame = self.open_dialog()
                shot = lambda: self.server.device_window_image(wid)
                self.assertShows(shot, x11test.DeviceImage.of(before, masks), "the dialog")
                self.begin_drag(program, frame)
                self.server.xdotool("mousemove", *self.screen_point(frame, corner))
                self.assertShows(shot, x11test.DeviceImage.of(band, masks), "the band")
                self.server.xdotool("mouseup", 1)
                self.assertShows(shot, x11test.DeviceImage.of(before, masks), "after the release")
                self.assertEndsWithReturn(program)

    def test_the_colours_through_the_windows_colormap_are_the_screens(self):
        # The window's visual may have a colormap of its own (at 16 bits, SDL's ramps in it
        # made black (8, 0, 8)), which the screen shows once it is installed: its colours for
        # the window's pixel values are those the screen's own colormap gives the same values.
        before = self.dialog_pixels()
        for depth in (15, 16, 30):  # the depths whose screens have colours of their own
            with self.subTest(depth=depth):
                masks = self.MASKS[depth]
                self.new_server(depth=depth)
                # (Taken while only the root is shown: a dump of a screen that shows windows of
                # several visuals converts them all to 24 bits.)
                screen_masks, tables = self.server.screen_colour_tables()
                self.assertEqual(screen_masks, masks)
                program, wid, _ = self.open_dialog()
                expected = x11test.colours_through(x11test.DeviceImage.of(before, masks), masks,
                                                   tables)
                self.assertShows(lambda: self.server.window_colours(wid), expected, "the dialog")
                self.assertEndsWithReturn(program)

    def test_a_colour_table_visual_gives_one_line_and_a_failure_status(self):
        self.new_server(depth=8)
        env = self.server.env(SDL_VIDEO_X11_VISUALID="0x21")  # the server's PseudoColor visual
        program = self.start(self.binary, env=env)
        self.assertEqual(program.wait(5), 1)
        self.assertOneErrorLine(program, f"{self.name}: cannot open the display")


if __name__ == "__main__":
    x11test.main()
