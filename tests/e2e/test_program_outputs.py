"""The real program on a headless Wayland compositor with two outputs, one of them turned off
and on again between drags and in the middle of one, as on a desktop whose screen is unplugged
or switched off.

Settings as for test_program.py.
"""

import os
import sys

import test_program_window
import x11test
from test_program import DIALOG

PLAIN_CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "waylandclient.py")


class TwoOutputs:
    server_kind = "wayland"

    def new_server(self, *args, **settings):
        return super().new_server(*args, second_output=(800, 600), **settings)

    def switch(self, on):
        self.server.switch_output("HEADLESS-1", on)


class CompositorTests(TwoOutputs, x11test.TestCase):
    """What the compositor itself does, seen by a plain client of the tests' own."""

    def test_the_compositor_takes_the_pointer_held_in_a_drag_and_never_sends_the_release(self):
        client = self.start(sys.executable, PLAIN_CLIENT)
        client.expect("ready")
        frame = self.server.window_geometry(self.server.find_window(client.pid))
        inside = (frame[0] + 50, frame[1] + 40)
        # A drag in the window: the release comes, wherever the pointer is by then.
        self.server.xdotool("mousemove", *inside, "mousedown", 1)
        client.expect("button down")
        self.server.xdotool("mousemove", inside[0] + 300, inside[1], "mouseup", 1)
        client.expect("button up")
        # The same with the output turned off and on in the drag: the pointer is taken away
        # with the button held, and the release never comes.
        self.server.xdotool("mousemove", *inside, "mousedown", 1)
        client.expect("button down")
        self.switch(False)
        self.switch(True)
        self.server.xdotool("mouseup", 1)
        self.server.xdotool("mousemove", inside[0] + 10, inside[1] + 10)
        client.expect("motion")
        since = client.lines[len(client.lines) - 1 - client.lines[::-1].index("button down"):]
        self.assertIn("leave", since)
        self.assertNotIn("button up", since)


class OutputTests(TwoOutputs, test_program_window.WindowTestCase):

    def test_an_output_off_and_on_between_drags_changes_nothing(self):
        program, _, frame = self.open_dialog()
        before = self.server.screenshot().crop(*frame)
        self.switch(False)
        self.switch(True)
        self.window_shows(frame, before, "the dialog")
        self.assertDragShows(program, frame, before)
        self.assertEndsWithReturn(program)

    def test_an_output_off_and_on_in_a_drag_leaves_the_dialog_as_it_was(self):
        anchor = DIALOG.drag_from
        corner = (anchor[0] + 200, anchor[1] + 150)
        elsewhere = (anchor[0] + 100, anchor[1] + 60)
        cases = [
            ("released once it is on again", ["off", "on", "release"]),
            ("released while it is off", ["off", "release", "on"]),
            ("moved once it is on again", ["off", "on", "move", "release"]),
        ]
        program, _, frame = self.open_dialog()
        before = self.server.screenshot().crop(*frame)
        for name, steps in cases:
            with self.subTest(name):
                self.begin_drag(program, frame)
                self.move_and_settle(frame, corner)
                for step in steps:
                    if step in ("off", "on"):
                        self.switch(step == "on")
                    elif step == "move":
                        self.server.xdotool("mousemove", *self.screen_point(frame, elsewhere))
                    else:
                        self.server.xdotool("mouseup", 1)
                self.window_shows(frame, before, "after the release")
                self.assertNotDragging(frame, before, "with the bare pointer")
                # A drag afterwards is a drag like any other.
                self.assertDragShows(program, frame, before)
        self.assertEndsWithReturn(program)


if __name__ == "__main__":
    x11test.main()
