"""The real program on a private X server with its standard streams closed, or with its output
going into a pipe nobody reads: it ends as it does with them open, with the status it promises,
never hanging and never killed by SIGPIPE.

Settings (from CTest): ELASTRACK, the program.
"""

import os
import subprocess
import tempfile
import time

import x11test

# How the program's standard streams are set up: the descriptors closed before it starts, and
# whether output and error go into a pipe whose reader has gone, as in `elastrack 2>&1 | true`.
STREAMS = [
    ("standard error closed", (2,), False),
    ("input, output and error closed", (0, 1, 2), False),
    ("output and error into a pipe nobody reads", (), True),
]


class StreamTests(x11test.TestCase):
    def setUp(self):
        super().setUp()
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.malformed = os.path.join(folder.name, "malformed.json")
        with open(self.malformed, "w") as f:
            f.write("{")
        self.no_fonts = os.path.join(folder.name, "no-fonts.conf")
        with open(self.no_fonts, "w") as f:
            f.write('<?xml version="1.0"?>\n<fontconfig></fontconfig>\n')

    def start_with(self, closed, no_reader, **settings):
        """Starts the program with its streams set up so; returns its process."""
        read_end, write_end = os.pipe()
        os.close(read_end)
        output = write_end if no_reader else subprocess.DEVNULL
        try:
            process = subprocess.Popen(
                x11test._dies_with_us([os.environ["ELASTRACK"]]),
                env=self.server.env(**settings), stdin=subprocess.DEVNULL, stdout=output,
                stderr=output, preexec_fn=lambda: [os.close(fd) for fd in closed])
        finally:
            os.close(write_end)
        self.addCleanup(self.stop, process)
        return process

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.wait()

    @staticmethod
    def status(process, timeout=5):
        """The exit status as a shell reports it (128 plus the signal that ended it)."""
        try:
            status = process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout} s") from None
        return 128 - status if status < 0 else status

    def test_a_bad_resource_file_ends_with_status_1(self):
        for name, closed, no_reader in STREAMS:
            with self.subTest(name):
                process = self.start_with(closed, no_reader, TOOLBOX_RESOURCES=self.malformed)
                self.assertEqual(self.status(process), 1)

    def test_without_fonts_the_dialog_opens_and_return_ends_it(self):
        for name, closed, no_reader in STREAMS:
            with self.subTest(name):
                process = self.start_with(closed, no_reader, FONTCONFIG_FILE=self.no_fonts)
                try:
                    self.server.find_window(process.pid)
                except TimeoutError as e:
                    raise AssertionError(f"{e}; status {process.poll()}") from None
                # As in the other tests of the program: its first flush lands, then a key.
                time.sleep(0.2)
                self.server.xdotool("key", "Return")
                self.assertEqual(self.status(process), 0)


if __name__ == "__main__":
    x11test.main()
