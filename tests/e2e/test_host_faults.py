"""How a program on the window host ends when the display is missing, goes away, or the
program is told to stop: one line on standard error and a defined status, never a hang."""

import os
import signal

import hostprobe
import x11test
from hostprobe import FRAME


class NoDisplayTests(x11test.TestCase):
    def test_no_display_gives_one_line_and_a_failure_status(self):
        cases = [
            ("nothing named", {}),
            ("no server there", {"DISPLAY": ":32000"}),
            ("only a driver that shows nothing", {"DISPLAY": ":32000",
                                                  "SDL_VIDEODRIVER": "offscreen"}),
        ]
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for name, extra in cases:
            with self.subTest(name):
                probe = self.start(os.environ["E2E_HOST_PROBE"], *FRAME, "t", env={**base, **extra})
                self.assertEqual(probe.wait(), 1)
                self.assertOneErrorLine(probe, "host-probe: cannot open the display")
                self.assertEqual(probe.lines, [])


class LostDisplayTests(hostprobe.ProbeTestCase):
    def test_losing_the_display_ends_the_program_with_one_line(self):
        left, top, _, _ = FRAME
        for dragging in (True, False):
            with self.subTest(dragging=dragging):
                probe, _ = self.open_probe()
                if dragging:
                    self.press_at(probe, left + 10, top + 10)
                    self.drag_to(probe, left + 50, top + 40)
                self.server.stop(signal.SIGKILL)
                self.assertEqual(probe.wait(5), 1)
                self.assertOneErrorLine(probe, "host-probe: lost the connection to the display")
                self.new_server()


class SignalTests(hostprobe.ProbeTestCase):
    def test_interrupt_and_terminate_end_a_drag_at_once(self):
        left, top, _, _ = FRAME
        cases = [(signal.SIGINT, "interrupted"), (signal.SIGTERM, "terminated")]
        for sig, said in cases:
            with self.subTest(signal=sig.name):
                probe, _ = self.open_probe()
                self.press_at(probe, left + 10, top + 10)
                self.drag_to(probe, left + 50, top + 40)
                probe.process.send_signal(sig)
                self.assertEqual(probe.wait(5), 128 + sig)
                self.assertOneErrorLine(probe, f"host-probe: {said}")
                self.server.xdotool("mouseup", 1)


if __name__ == "__main__":
    x11test.main()
