"""Test cases around host-probe (E2E_HOST_PROBE): a window over the default host that shows a
pattern naming each pixel's place and follows presses like the band tracker."""

import os
import subprocess

import x11test

FRAME = (60, 50, 200, 150)  # left, top, width, height on the screen
TITLE = "Host probe"


def position_colour(x, y):
    """The colour the probe gives window pixel (x, y)."""
    return ((x & 0xFF) << 16) | ((y & 0xFF) << 8) | 0x5A


def band_mask(width, height, anchor, corner):
    """The window pixels the band figure from `anchor` to `corner` (window coordinates)
    inverts, as the toolbox draws it."""
    out = subprocess.run([os.environ["E2E_HOST_PROBE"], "--band-mask", str(width), str(height),
                          *map(str, anchor), *map(str, corner)],
                         capture_output=True, text=True, timeout=x11test.WAIT_SECONDS, check=True)
    return x11test.parse_pbm(out.stdout)[2]


def inverted(image, mask):
    """`image` with the colour of every pixel in `mask` inverted."""
    rgb = bytearray(image.rgb)
    for x, y in mask:
        i = (y * image.width + x) * 3
        rgb[i:i + 3] = bytes(255 - b for b in rgb[i:i + 3])
    return x11test.Image(image.width, image.height, rgb)


class ProbeTestCase(x11test.TestCase):
    def open_probe(self, frame=FRAME, title=TITLE):
        """Starts the probe and waits for its window; returns the program and the window id."""
        probe = self.start(os.environ["E2E_HOST_PROBE"], *frame, title)
        self.assertEqual(probe.expect("ready"), [str(v) for v in frame])
        return probe, self.server.find_window(probe.pid)

    def window_image(self, frame=FRAME):
        return self.server.screenshot().crop(*frame)

    def press_at(self, probe, x, y):
        """Presses the button at (x, y) on the screen and waits until the probe tracks it."""
        self.server.xdotool("mousemove", x, y)
        self.server.xdotool("mousedown", 1)
        self.assertEqual(probe.expect("press"), [str(x), str(y)])

    def drag_to(self, probe, x, y):
        self.server.xdotool("mousemove", x, y)
        self.assertEqual(probe.expect("drag"), [str(x), str(y)])
