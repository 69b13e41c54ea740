"""The window host's windows on a real X server: place, title, presented pixels, repair."""

import hostprobe
import x11test
from hostprobe import FRAME, TITLE


class WindowTests(hostprobe.ProbeTestCase):
    def test_window_has_the_title_place_and_size_asked_for(self):
        _, wid = self.open_probe()
        self.assertEqual(self.server.window_title(wid), TITLE)
        self.assertEqual(self.server.window_geometry(wid), FRAME)

    def test_presented_pixels_appear_where_the_window_is(self):
        self.open_probe()
        expected = x11test.Image.of(FRAME[2], FRAME[3], hostprobe.position_colour)
        self.assertImagesEqual(self.window_image(), expected, "window")

    def test_window_repaints_what_another_window_hid(self):
        left, top, width, height = FRAME
        cases = [
            ("part of the window", (left + 20, top + 30, 50, 40)),
            ("all of it and more", (left - 10, top - 10, width + 20, height + 20)),
        ]
        probe, _ = self.open_probe()
        expected = x11test.Image.of(width, height, hostprobe.position_colour)
        for name, cover in cases:
            with self.subTest(name):
                self.server.cover(*cover)
                self.assertShows(self.window_image, expected, name)

    def test_window_repaints_during_a_drag(self):
        left, top, width, height = FRAME
        probe, _ = self.open_probe()
        self.press_at(probe, left + 30, top + 30)
        self.drag_to(probe, left + 150, top + 120)
        during = self.window_image()
        self.server.cover(left + 40, top + 40, 100, 60)
        self.assertShows(self.window_image, during, "window during the drag")


if __name__ == "__main__":
    x11test.main()
