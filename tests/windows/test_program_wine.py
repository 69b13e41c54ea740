"""The Windows program (elastrack.exe) under Wine on a private X server, driven as a user drives
it: the cases of test_program.py and the flicks of test_program_window.py, its window pixel for
pixel the Linux program's for the same input, the scale, and the files it finds beside itself.

Settings (from CTest): ELASTRACK, the Windows program; WINE64, Wine's loader; WINEPREFIX, the
prefix of the Wine session the fixture started; ELASTRACK_LINUX, E2E_HELPER and E2E_HOST_PROBE,
the Linux program and the end-to-end tests' helpers from a Linux build of the same source;
ELASTRACK_RESOURCES_FILE as for test_program.py. Every program starts in a folder of its own,
not its own: it finds its files from where it is.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import hostprobe  # noqa: E402
import test_program  # noqa: E402
import test_program_scale  # noqa: E402
import test_program_window  # noqa: E402
import x11test  # noqa: E402
from test_program import DIALOG  # noqa: E402

WINE64 = os.environ["WINE64"]
LINUX_PROGRAM = os.environ["ELASTRACK_LINUX"]
NAME = "elastrack"


class WineCase:
    """Runs the Windows program through Wine's loader, which becomes the program's own
    process (so its pid is the one Wine gives the window), and gives its window the keyboard:
    without a window manager, keys go where the X pointer is unless a window holds the focus."""

    def setUp(self):
        super().setUp()
        for needed in (self.binary, LINUX_PROGRAM, os.environ["E2E_HELPER"],
                       os.environ["E2E_HOST_PROBE"]):
            if not os.path.exists(needed):
                self.fail(f"{needed} is missing: the tests under Wine compare with a Linux build "
                          "of the same source (ELASTRACK_LINUX_BUILD)")
        self.name = NAME
        elsewhere = tempfile.mkdtemp(prefix="wine-case-")
        self.addCleanup(shutil.rmtree, elsewhere, ignore_errors=True)
        os.chdir(elsewhere)

    def start(self, *args, env=None):
        args = [a for arg in args for a in ((WINE64, arg) if arg == self.binary else (arg,))]
        return super().start(*args, env=env)

    def copy_program(self, *files):
        """A copy of the program in a new folder, with those of its files named beside it."""
        folder = tempfile.mkdtemp(prefix="wine-program-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copy(self.binary, folder)
        for file in files:
            shutil.copy(os.path.join(os.path.dirname(self.binary), file), folder)
        return folder, os.path.join(folder, os.path.basename(self.binary))

    def take_focus(self, wid):
        self.server.xdotool("windowfocus", "--sync", wid)

    def open_dialog(self):
        program, wid, frame = super().open_dialog()
        self.take_focus(wid)
        return program, wid, frame

    def open_dialog_on(self, core=None):
        program, wid, frame = super().open_dialog_on(core)
        self.take_focus(wid)
        return program, wid, frame


class WineDialogTests(WineCase, test_program.DialogTests):
    pass


class WineEndingTests(WineCase, test_program.EndingTests):
    # Wine ends the process itself when the X server goes, with Xlib's own line (a Windows
    # desktop does not go away under its programs); and it has no SIGTERM to turn into a
    # console event.
    test_losing_the_display_ends_with_one_line = None
    test_terminate_during_a_drag_ends_at_once_with_one_line = None

    def test_no_display_at_start_gives_one_line_and_a_failure_status(self):
        # Under Wine a window can only be made on an X server; without one the call fails
        # without saying why, and the line says what it can.
        self.server.stop()
        unset = {k: v for k, v in self.server.env().items() if k != "DISPLAY"}
        for name, env in [("nothing named", unset),
                          ("no server at the display named", self.server.env(DISPLAY=":65533"))]:
            with self.subTest(name):
                program = self.start(self.binary, env=env)
                self.assertEqual(program.wait(10), 1)
                self.assertEqual(program.error_lines(),
                                 [f"{NAME}: cannot open the display: no window can be made"])

    def test_losing_the_x_server_ends_the_program(self):
        program, _, frame = self.open_dialog()
        self.begin_drag(program, frame)
        self.server.stop(signal.SIGKILL)
        self.assertEqual(program.wait(5), 1)
        self.new_server()

    def test_ctrl_c_during_a_drag_ends_at_once_with_one_line(self):
        # Wine turns SIGINT into the console's Ctrl+C event.
        program, _, frame = self.open_dialog()
        self.begin_drag(program, frame)
        self.move_and_settle(frame, (10, 10))
        program.process.send_signal(signal.SIGINT)
        self.assertEqual(program.wait(5), 130)
        self.assertEqual(program.error_lines(), [f"{NAME}: interrupted"])
        self.server.xdotool("mouseup", 1)


class WineFlickTests(WineCase, test_program_window.FlickTests):
    pass


class LikeLinuxTests(WineCase, test_program.ProgramTestCase):
    def test_the_window_is_the_linux_programs_before_during_and_after_a_drag(self):
        linux_server = x11test.XServer()
        linux_server.__enter__()
        self.addCleanup(linux_server.__exit__, None, None, None)
        linux = x11test.Program([LINUX_PROGRAM], linux_server.env())
        self.addCleanup(linux.stop)
        linux_frame = linux_server.window_geometry(linux_server.find_window(linux.pid))
        program, _, frame = self.open_dialog()
        self.assertEqual(frame, linux_frame)

        servers = [(self.server, program), (linux_server, linux)]

        def both(*args):
            for server, running in servers:
                server.xdotool(*args)
                running.wait_until_asleep()

        def compare(name):
            expected = linux_server.screenshot().crop(*frame)
            self.assertShows(lambda: self.server.screenshot().crop(*frame), expected, name)

        time.sleep(0.2)
        compare("before the drag")
        both("mousemove", *self.screen_point(frame, DIALOG.drag_from), "mousedown", 1)
        for corner in [(DIALOG.drag_from[0] + 200, DIALOG.drag_from[1] + 150),
                       (frame[2] + 60, frame[3] + 40), (-25, -35)]:
            both("mousemove", *self.screen_point(frame, corner))
            compare(f"band to {corner}")
        both("mouseup", 1)
        compare("after the release")


class WineScaleTests(WineCase, test_program_scale.ScaledCase, test_program.ProgramTestCase):
    def open_scaled(self, k, **env):
        program = self.start(self.binary, env=self.server.env(**env))
        wid = self.server.find_window(program.pid)
        self.take_focus(wid)
        frame = self.server.window_geometry(wid)
        time.sleep(0.2)
        return program, frame

    def reference(self):
        program, frame = self.open_scaled(1)
        image = self.server.screenshot().crop(*frame)
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0)
        return image, frame

    def set_log_pixels(self, dpi):
        """The prefix's DPI, as Windows' display settings set it; None for the default."""
        key = r"HKCU\Control Panel\Desktop"
        command = ([WINE64, "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                    str(dpi), "/f"] if dpi else [WINE64, "reg", "delete", key, "/v",
                                                 "LogPixels", "/f"])
        subprocess.run(command, env=self.server.env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=x11test.WAIT_SECONDS, check=dpi is not None)

    def test_toolbox_scale_and_the_windows_dpi_show_each_pixel_as_a_block(self):
        reference, unscaled = self.reference()
        doubled = tuple(v * 2 for v in unscaled)
        with self.subTest("TOOLBOX_SCALE=2"):
            program, frame = self.open_scaled(2, TOOLBOX_SCALE="2")
            self.assertEqual(frame, doubled)
            self.check_drag(program, frame, 2, reference,
                            lambda: self.server.screenshot().crop(*frame))
        self.addCleanup(self.set_log_pixels, None)
        self.set_log_pixels(192)
        with self.subTest("LogPixels 192"):
            program, frame = self.open_scaled(2)
            self.assertEqual(frame, doubled)
            self.check_drag(program, frame, 2, reference,
                            lambda: self.server.screenshot().crop(*frame))
        with self.subTest("TOOLBOX_SCALE over LogPixels"):
            program, frame = self.open_scaled(1, TOOLBOX_SCALE="1")
            self.assertEqual(frame, unscaled)
            self.server.xdotool("key", "Return")
            self.assertEqual(program.wait(5), 0)

    def test_a_dialog_beyond_the_screens_edges_is_moved_onto_it(self):
        # The template's dialog at (700, 500): at scale 2 it would reach past the screen's
        # right and bottom edges, so it lies against them instead. (A dialog larger than the
        # whole screen is not tried: Wine takes a window covering the screen for a full-screen
        # one and ends the program with an X error when it closes.)
        folder, copy = self.copy_program("DejaVuSans.ttf")
        with open(os.environ["ELASTRACK_RESOURCES_FILE"]) as f:
            templates = json.load(f)
        bounds = templates["dialogs"][0]["bounds"]
        width, height = bounds["right"] - bounds["left"], bounds["bottom"] - bounds["top"]
        bounds.update(left=700, top=500, right=700 + width, bottom=500 + height)
        with open(os.path.join(folder, "dialogs.json"), "w") as f:
            json.dump(templates, f)
        program = self.start(WINE64, copy, env=self.server.env(TOOLBOX_SCALE="2"))
        wid = self.server.find_window(program.pid)
        self.take_focus(wid)
        self.assertEqual(self.server.window_geometry(wid),
                         (x11test.SCREEN_WIDTH - 2 * width, x11test.SCREEN_HEIGHT - 2 * height,
                          2 * width, 2 * height))
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0, program.error_lines())

    def test_a_bad_toolbox_scale_gives_one_line_and_a_failure_status(self):
        program = self.start(self.binary, env=self.server.env(TOOLBOX_SCALE="two"))
        self.assertEqual(program.wait(5), 1)
        self.assertEqual(program.error_lines(), [
            f'{NAME}: TOOLBOX_SCALE must be a whole number from 1 to 8, not "two"'])


class FilesBesideTheProgramTests(WineCase, test_program.ProgramTestCase):
    """The program copied to a folder of its own with what a user unpacks beside it."""

    def test_a_broken_template_gives_one_line_and_status_1(self):
        folder, copy = self.copy_program("DejaVuSans.ttf")
        with open(os.path.join(folder, "dialogs.json"), "w") as f:
            f.write('{"dialogs": [')
        program = self.start(WINE64, copy)
        self.assertEqual(program.wait(5), 1)
        lines = program.error_lines()
        self.assertEqual(len(lines), 1, lines)
        # Wine names the file on its drive Z:, which holds the whole Linux file system.
        windows_name = "Z:" + os.path.join(folder, "dialogs.json").replace("/", "\\")
        self.assertTrue(lines[0].startswith(f"{NAME}: {windows_name}: "), lines[0])

    def test_closed_standard_streams_change_nothing_but_what_is_seen(self):
        # Each descriptor closed in turn before Wine starts the program: it is put on NUL,
        # and the program ends as the broken template makes it end, never hanging or
        # crashing.
        folder, copy = self.copy_program("DejaVuSans.ttf")
        with open(os.path.join(folder, "dialogs.json"), "w") as f:
            f.write("[")
        for fd in (0, 1, 2):
            with self.subTest(closed=fd):
                done = subprocess.run(
                    ["setpriv", "--pdeathsig", "KILL", "--", "sh", "-c",
                     f'exec "$0" "$1" {fd}>&-', WINE64, copy],
                    env=self.server.env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE, timeout=x11test.WAIT_SECONDS)
                self.assertEqual(done.returncode, 1, done.stderr)
                said = done.stderr.decode() if fd != 2 else ""
                self.assertEqual(said.count("\n"), 1 if fd != 2 else 0, said)

    def test_without_the_font_the_dialog_works_without_its_text(self):
        folder, copy = self.copy_program("dialogs.json")
        program = self.start(WINE64, copy)
        wid = self.server.find_window(program.pid)
        self.take_focus(wid)
        self.server.xdotool("key", "Return")
        self.assertEqual(program.wait(5), 0)
        font = "Z:" + os.path.join(folder, "DejaVuSans.ttf").replace("/", "\\")
        self.assertEqual(program.error_lines(), [
            f"{NAME}: no sans font found: {font} is missing; dialog text is left out"])


if __name__ == "__main__":
    x11test.main()
