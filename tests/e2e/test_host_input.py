"""The window host's input on a real X server, given through XTEST as a user gives it."""

import time

import hostprobe
import x11test
from hostprobe import FRAME


class DragTests(hostprobe.ProbeTestCase):
    def test_drag_follows_the_pointer_inside_and_outside_the_window(self):
        left, top, width, height = FRAME
        anchor = (left + 40, top + 30)
        # Window coordinates of the pointer: inside, beyond the right and bottom edges, and
        # beyond the left and top edges (negative).
        corners = [(150, 110), (width + 60, height + 40), (-25, -20), (20, 100)]
        probe, _ = self.open_probe()
        before = self.window_image()
        self.press_at(probe, *anchor)
        for corner in corners:
            with self.subTest(corner=corner):
                self.drag_to(probe, left + corner[0], top + corner[1])
                mask = hostprobe.band_mask(width, height, (anchor[0] - left, anchor[1] - top),
                                           corner)
                self.assertTrue(mask, "the figure touches the window")
                self.assertImagesEqual(self.window_image(), hostprobe.inverted(before, mask),
                                       f"band to {corner}")
        self.server.xdotool("mouseup", 1)
        self.assertEqual(probe.expect("up"), [str(left + 20), str(top + 100)])
        self.assertEqual(probe.expect("release"), [str(left + 20), str(top + 100)])
        self.assertImagesEqual(self.window_image(), before, "window after the release")

    def test_a_click_between_two_polls_is_seen_by_the_tracker(self):
        left, top, _, _ = FRAME
        probe, _ = self.open_probe()
        before = self.window_image()
        self.server.xdotool("mousemove", left + 10, top + 10, "mousedown", 1, "mouseup", 1)
        self.assertEqual(probe.expect("press"), [str(left + 10), str(top + 10)])
        self.assertEqual(probe.expect("up"), [str(left + 10), str(top + 10)])
        self.assertEqual(probe.expect("release"), [str(left + 10), str(top + 10)])
        self.assertImagesEqual(self.window_image(), before, "window after the click")

    def test_a_release_and_press_between_two_polls_end_the_drag_and_start_another(self):
        left, top, _, _ = FRAME
        probe, _ = self.open_probe()
        self.press_at(probe, left + 10, top + 10)
        self.drag_to(probe, left + 60, top + 50)
        self.server.xdotool("mouseup", 1, "mousedown", 1)
        self.assertEqual(probe.expect("up"), [str(left + 60), str(top + 50)])
        self.assertEqual(probe.expect("release"), [str(left + 60), str(top + 50)])
        self.assertEqual(probe.expect("press"), [str(left + 60), str(top + 50)])
        self.drag_to(probe, left + 90, top + 80)
        self.server.xdotool("mouseup", 1)
        self.assertEqual(probe.expect("up"), [str(left + 90), str(top + 80)])

    def test_holding_still_in_a_drag_uses_almost_no_processor_time(self):
        left, top, _, _ = FRAME
        probe, _ = self.open_probe()
        self.press_at(probe, left + 20, top + 20)
        self.drag_to(probe, left + 120, top + 90)
        used = probe.cpu_seconds()
        started = time.monotonic()
        time.sleep(1.0)
        used = probe.cpu_seconds() - used
        elapsed = time.monotonic() - started
        self.assertLess(used, 0.05 * elapsed, f"{used:.3f} s of processor in {elapsed:.2f} s")
        self.server.xdotool("mouseup", 1)
        probe.expect("release")


class EventTests(hostprobe.ProbeTestCase):
    def test_keys_arrive_as_events(self):
        keys = [("Return", "return"), ("KP_Enter", "enter"), ("Escape", "escape"), ("a", "other")]
        probe, _ = self.open_probe()
        for key, reported in keys:
            with self.subTest(key=key):
                self.server.xdotool("key", key)
                self.assertEqual(probe.expect("key"), [reported])

    def test_close_request_arrives_as_an_event(self):
        probe, wid = self.open_probe()
        self.server.close_window(wid)
        probe.expect("close")
        self.assertEqual(probe.wait(), 0, probe.error_lines())


if __name__ == "__main__":
    x11test.main()
