"""End-to-end test machinery: a private X server per test, programs run on it, input through
xdotool (XTEST, so the program sees real input), screenshots, and processor time.

Every wait is bounded. Each test case runs under an alarm, and every process started here dies
with the test process (setpriv --pdeathsig), so nothing outlives a test, even one that CTest
kills. Each X server picks its own free display number (Xvfb -displayfd), so tests run in
parallel.

Settings come from the environment, set by CTest:
  E2E_HELPER     the x11-test-helper program
  E2E_ARTIFACTS  where failing tests leave their screenshots (optional)
"""

import os
import select
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024
CASE_SECONDS = 40
WAIT_SECONDS = 10


def _dies_with_us(args):
    return ["setpriv", "--pdeathsig", "KILL", "--", *args]


class Image:
    """Pixels as 0xRRGGBB values, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return (self.rgb[i] << 16) | (self.rgb[i + 1] << 8) | self.rgb[i + 2]

    def crop(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            start = (y * self.width + left) * 3
            rows.append(self.rgb[start:start + width * 3])
        return Image(width, height, b"".join(rows))

    def __eq__(self, other):
        if not isinstance(other, Image):
            return NotImplemented
        return (self.width, self.height, self.rgb) == (other.width, other.height, other.rgb)

    def differences(self, other, limit=5):
        """Up to `limit` (x, y, ours, theirs) where the two images differ."""
        found = []
        for i in range(0, min(len(self.rgb), len(other.rgb)), 3):
            if self.rgb[i:i + 3] != other.rgb[i:i + 3]:
                x, y = (i // 3) % self.width, (i // 3) // self.width
                found.append((x, y, hex(self.pixel(x, y)), hex(other.pixel(x, y))))
                if len(found) == limit:
                    break
        return found

    def save_png(self, path):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        stride = self.width * 3
        raw = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

    def scaled(self, k):
        """Each pixel as a k x k block."""
        rows = []
        for y in range(self.height):
            row = b"".join(self.rgb[(y * self.width + x) * 3:(y * self.width + x) * 3 + 3] * k
                           for x in range(self.width))
            rows.extend([row] * k)
        return Image(self.width * k, self.height * k, b"".join(rows))

    @staticmethod
    def of(width, height, colour_at):
        """An image whose pixel (x, y) is colour_at(x, y)."""
        out = bytearray()
        for y in range(height):
            for x in range(width):
                c = colour_at(x, y)
                out += bytes(((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF))
        return Image(width, height, out)


def parse_xwd(data):
    """The image of an X window dump (ZPixmap, 24 or 32 bits per pixel, true colour)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, pixmap_format = fields[0], fields[2]
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolours = fields[14:17], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported window dump: format {pixmap_format}, {bits_per_pixel} bpp")
    step = bits_per_pixel // 8
    offset = header_size + ncolours * 12
    out = bytearray(width * height * 3)
    standard = masks == (0xFF0000, 0xFF00, 0xFF) and byte_order == 0
    for y in range(height):
        row = data[offset + y * bytes_per_line:offset + y * bytes_per_line + width * step]
        o = y * width * 3
        if standard:
            out[o:o + width * 3:3] = row[2::step]
            out[o + 1:o + width * 3:3] = row[1::step]
            out[o + 2:o + width * 3:3] = row[0::step]
            continue
        order = "little" if byte_order == 0 else "big"
        for x in range(width):
            value = int.from_bytes(row[x * step:(x + 1) * step], order)
            for k, mask in enumerate(masks):
                shift = (mask & -mask).bit_length() - 1
                out[o + x * 3 + k] = (value & mask) >> shift
    return Image(width, height, out)


class DeviceImage:
    """Pixels as the display stores them: one whole number a pixel, rows top to bottom."""

    def __init__(self, width, height, values):
        self.width = width
        self.height = height
        self.values = list(values)

    def crop(self, left, top, width, height):
        rows = (self.values[(y * self.width + left):(y * self.width + left + width)]
                for y in range(top, top + height))
        return DeviceImage(width, height, [v for row in rows for v in row])

    def __eq__(self, other):
        if not isinstance(other, DeviceImage):
            return NotImplemented
        return (self.width, self.height, self.values) == (other.width, other.height,
                                                          other.values)

    def differences(self, other, limit=5):
        found = [(i % self.width, i // self.width, hex(a), hex(b))
                 for i, (a, b) in enumerate(zip(self.values, other.values)) if a != b]
        return found[:limit]

    @staticmethod
    def of(image, masks):
        """An RGB image as a display with these channel masks would store it: each 8-bit
        level keeps its top bits in a narrower channel, and repeats in a wider one."""
        def channel(level, mask):
            shift = (mask & -mask).bit_length() - 1
            bits = bin(mask).count("1")
            value = level >> (8 - bits) if bits <= 8 else (level << (bits - 8)) | (
                level >> (16 - bits))
            return value << shift
        values = []
        for y in range(image.height):
            for x in range(image.width):
                c = image.pixel(x, y)
                values.append(channel(c >> 16, masks[0]) | channel((c >> 8) & 0xFF, masks[1])
                              | channel(c & 0xFF, masks[2]))
        return DeviceImage(image.width, image.height, values)


def parse_xwd_values(data):
    """The stored pixel values of an X window dump (ZPixmap, 8, 16 or 32 bits per pixel)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, pixmap_format = fields[0], fields[2]
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolours = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (8, 16, 32):
        raise ValueError(f"unsupported window dump: format {pixmap_format}, {bits_per_pixel} bpp")
    step = bits_per_pixel // 8
    offset = header_size + ncolours * 12
    order = "little" if byte_order == 0 else "big"
    values = []
    for y in range(height):
        row = data[offset + y * bytes_per_line:offset + y * bytes_per_line + width * step]
        values.extend(int.from_bytes(row[i:i + step], order) for i in range(0, len(row), step))
    return DeviceImage(width, height, values)


def parse_xwd_colormap(data):
    """The channel masks of a window dump of a true or direct colour visual, and the colours its
    colormap gives each level of each channel: for red, green and blue, the 16-bit intensity
    of level 0, 1, ... up to the channel's largest."""
    fields = struct.unpack(">25I", data[:100])
    header_size, masks, ncolours = fields[0], fields[14:17], fields[19]
    entries = [struct.unpack(">IHHHBB", data[header_size + 12 * i:header_size + 12 * (i + 1)])
               for i in range(ncolours)]
    # Entry i of such a dump is the pixel whose every channel is at level i.
    tables = []
    for k, mask in enumerate(masks):
        largest = mask >> ((mask & -mask).bit_length() - 1)
        tables.append([entries[level][1 + k] for level in range(largest + 1)])
    return masks, tables


def colours_through(values, masks, tables):
    """The Image a DeviceImage shows through a colormap's channel tables (8 bits a channel)."""
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]

    def colour(x, y):
        v = values.values[y * values.width + x]
        return sum((tables[k][(v & masks[k]) >> shifts[k]] >> 8) << (16 - 8 * k)
                   for k in range(3))
    return Image.of(values.width, values.height, colour)


def parse_pbm(text):
    """A plain PBM image as a set of (x, y) of its 1 pixels, with its size."""
    tokens = text.split()
    if tokens[0] != "P1":
        raise ValueError("not a plain PBM image")
    width, height = int(tokens[1]), int(tokens[2])
    bits = "".join(tokens[3:])
    ones = {(i % width, i // width) for i, b in enumerate(bits) if b == "1"}
    return width, height, ones


class XServer:
    """A private Xvfb on a free display number, stopped (killed if need be) on exit.

    With `screen_before` (a width and height), the server has that screen first and the one
    of `width` by `height` second, and its clients are told to use the second, as a display
    name ending in ".1" tells them. With `window_manager`, openbox manages the server's
    windows from the start."""

    def __init__(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, depth=24, screen_before=None,
                 window_manager=False):
        self.size = (width, height)
        self.depth = depth
        self.screen_before = screen_before
        self.window_manager = window_manager
        self.process = None
        self.display = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.log = tempfile.TemporaryFile()
        try:
            screens = ([self.screen_before] if self.screen_before else []) + [self.size]
            screen_args = [arg for i, (w, h) in enumerate(screens)
                           for arg in ("-screen", str(i), f"{w}x{h}x{self.depth}")]
            self.process = subprocess.Popen(
                _dies_with_us(["Xvfb", "-displayfd", str(write_end), *screen_args,
                               "-nolisten", "tcp", "-noreset"]),
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log,
                stderr=self.log)
            os.close(write_end)
            number = b""
            deadline = time.monotonic() + WAIT_SECONDS
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    self.stop()
                    raise RuntimeError("Xvfb did not start: " + self.server_log())
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip() + (".1" if self.screen_before else "")
        # Ready as it says, but on a loaded machine its first connections have been refused
        # now and then: a client that gets in (trying again if need be) makes sure of it.
        self.run("xdotool", "getdisplaygeometry")
        if self.window_manager:
            self.manager = subprocess.Popen(
                _dies_with_us(["openbox", "--sm-disable"]), env=self.env(),
                stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
            self.helper("wait-for-window-manager", WAIT_SECONDS * 800)
        return self


    def __exit__(self, *exc):
        self.stop()
        self.log.close()

    def server_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def stop(self, sig=signal.SIGTERM):
        """Stops the server (at once with SIGKILL), waiting until it has gone."""
        manager = getattr(self, "manager", None)
        if manager is not None and manager.poll() is None:
            manager.kill()
            manager.wait()
        if self.process is None or self.process.poll() is not None:
            return
        self.process.send_signal(sig)
        try:
            self.process.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def env(self, **extra):
        """The environment of a client of this server and of nothing else."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["DISPLAY"] = self.display
        env.update(extra)
        return env

    def run(self, *args, timeout=WAIT_SECONDS):
        """Runs a client to its end; returns its standard output, raising if it fails.

        A client that cannot connect is tried again a few times: on a loaded machine the
        server has been seen to refuse a connection now and then, right after another client
        of it was killed."""
        for attempt in range(5):
            done = subprocess.run(_dies_with_us(list(args)), env=self.env(), capture_output=True,
                                  timeout=timeout, stdin=subprocess.DEVNULL)
            refused = b"Can't open display" in done.stderr or b"unable to open display" in done.stderr
            if done.returncode == 0 or not refused or self.process.poll() is not None:
                break
            time.sleep(0.1 * (attempt + 1))
        if done.returncode != 0:
            raise RuntimeError(f"{args[0]} failed ({done.returncode}): {done.stderr.decode()}")
        return done.stdout


    def xdotool(self, *args):
        """Input as a user gives it: through XTEST, which the program cannot tell from a mouse.
        The pointer moves on the clients' screen (xdotool's own default is screen 0)."""
        args = list(map(str, args))
        if self.screen_before:
            args = [a for arg in args
                    for a in ([arg, "--screen", "1"] if arg == "mousemove" else [arg])]
        return self.run("xdotool", *args).decode()

    def screenshot(self):
        return parse_xwd(self.run("xwd", "-root", "-silent"))

    def device_window_image(self, wid):
        """A window's pixels as the display stores them, in the window's own visual. (A dump
        of the whole screen would convert windows of other visuals to the root's.)"""
        return parse_xwd_values(self.run("xwd", "-id", str(wid), "-silent", "-nobdrs"))

    def window_colours(self, wid):
        """The colours a window's pixels stand for in the window's own colormap, as the screen
        shows them while that colormap is installed (a window manager installs it with the
        focus), with the colormap's channel masks and tables."""
        dump = self.run("xwd", "-id", str(wid), "-silent", "-nobdrs")
        masks, tables = parse_xwd_colormap(dump)
        return colours_through(parse_xwd_values(dump), masks, tables)

    def screen_colour_tables(self):
        """The channel masks and tables of the screen's own colormap."""
        return parse_xwd_colormap(self.run("xwd", "-root", "-silent"))

    def find_window(self, pid):
        """The id of the visible window of process `pid`, once it has one."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            found = subprocess.run(
                _dies_with_us(["xdotool", "search", "--onlyvisible", "--pid", str(pid)]),
                env=self.env(), capture_output=True, timeout=WAIT_SECONDS)
            ids = found.stdout.split()
            if ids:
                return int(ids[0])
            time.sleep(0.05)
        raise TimeoutError(f"no window of process {pid} appeared")

    def window_geometry(self, wid):
        """(left, top, width, height) of a window's content on the screen. (xdotool adds a
        window manager's frame's offset twice.)"""
        values = dict(line.strip().split(": ", 1) for line in
                      self.run("xwininfo", "-id", str(wid)).decode().splitlines() if ": " in line)
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                              "Width", "Height"))

    def window_title(self, wid):
        return self.xdotool("getwindowname", wid).strip()

    def helper(self, *args):
        return self.run(os.environ["E2E_HELPER"], *map(str, args))

    def close_window(self, wid):
        """What a window manager does when the user clicks a window's close box."""
        self.helper("close", wid)

    def cover(self, left, top, width, height, milliseconds=200):
        """Hides an area behind another window for a while, so what is beneath must repaint."""
        self.helper("cover", left, top, width, height, milliseconds)


class Program:
    """A program run on an X server (or with the environment given), with its standard output
    read line by line with bounded waits, its standard error kept, and its processor time."""

    def __init__(self, args, env):
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(_dies_with_us(list(map(str, args))), env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=self.errors)
        self.pending = b""
        self.lines = []

    @property
    def pid(self):
        # setpriv runs the program in its own process, so the pid is the program's.
        return self.process.pid

    def _read_line(self, deadline):
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        self.lines.append(line.decode())
        return self.lines[-1]

    def expect(self, prefix, timeout=WAIT_SECONDS):
        """The next output line that starts with `prefix`, skipping others; fails after
        `timeout` seconds or when the program ends first."""
        deadline = time.monotonic() + timeout
        while True:
            line = self._read_line(deadline)
            if line is None:
                raise AssertionError(f"no line starting {prefix!r} in time; output so far: "
                                     f"{self.lines[-10:]}; errors: {self.error_lines()}")
            if line.startswith(prefix):
                return line.split()[1:]

    def wait(self, timeout=WAIT_SECONDS):
        """The exit status; fails if the program has not ended within `timeout` seconds.
        A program ended by a signal has status 128 plus the signal, as a shell reports."""
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout} s") from None
        return 128 - status if status < 0 else status

    def error_lines(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace").splitlines()

    def cpu_seconds(self):
        """Processor time used so far, user and system, from /proc."""
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_until_asleep(self, quiet=0.15, timeout=WAIT_SECONDS):
        """Returns once the program has slept through `quiet` seconds: it has handled all the
        input it had and waits for more. A program that reacts to input by sampling the
        pointer (a drag takes its anchor so) has then sampled it; on a busy machine that can
        be long after the input was sent."""
        deadline = time.monotonic() + timeout
        since = time.monotonic()
        while time.monotonic() < deadline:
            try:
                with open(f"/proc/{self.pid}/stat") as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except FileNotFoundError:
                return
            now = time.monotonic()
            if state != "S":
                since = now
            elif now - since >= quiet:
                return
            time.sleep(0.005)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.errors.close()


class TestCase(unittest.TestCase):
    """A test case with its own X server, a time limit, and cleanup of all it started."""

    def setUp(self):
        def out_of_time(*_):
            raise TimeoutError(f"test case took longer than {CASE_SECONDS} s")

        signal.signal(signal.SIGALRM, out_of_time)
        signal.alarm(CASE_SECONDS)
        self.addCleanup(signal.alarm, 0)
        self.new_server()

    # Which display server the cases run on: "x11", or "wayland" for a headless compositor
    # (see waylandtest.py); E2E_SERVER chooses for the tests that can run on either.
    server_kind = os.environ.get("E2E_SERVER", "x11")

    def new_server(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, depth=24, **settings):
        """Starts another display server for the rest of the test case, in place of the
        last; `settings` are XServer's or the Compositor's further settings."""
        if self.server_kind == "wayland":
            import waylandtest
            self.server = waylandtest.Compositor(width, height, getattr(self, "scale", 1),
                                                 **settings)
        else:
            self.server = XServer(width, height, depth, **settings)
        self.server.__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        return self.server

    def start(self, *args, env=None):
        program = Program(args, env if env is not None else self.server.env())
        self.addCleanup(program.stop)
        return program

    def shown(self, shot, expected, seconds=5.0):
        """What `shot()` gives once it equals `expected`, or the last image seen when
        `seconds` have passed: the program draws at its own pace, which under a sanitizer on
        a busy machine may pause for longer than any fixed wait."""
        deadline = time.monotonic() + seconds
        while True:
            image = shot()
            if image == expected or time.monotonic() > deadline:
                return image
            time.sleep(0.05)

    def assertShows(self, shot, expected, name, seconds=5.0):
        """Fails unless `shot()` comes to give `expected` within `seconds`."""
        self.assertImagesEqual(self.shown(shot, expected, seconds), expected, name)

    def assertImagesEqual(self, actual, expected, name):
        """Compares two images; on a mismatch leaves both as PNG files for a look."""
        if actual == expected:
            return
        where = os.environ.get("E2E_ARTIFACTS")
        saved = ""
        if where and hasattr(actual, "save_png"):
            os.makedirs(where, exist_ok=True)
            base = os.path.join(where, f"{self.id()}.{name}")
            actual.save_png(base + ".actual.png")
            expected.save_png(base + ".expected.png")
            saved = f"; saved as {base}.*.png"
        self.fail(f"{name}: images differ at {actual.differences(expected)}{saved}")

    def assertOneErrorLine(self, program, starts_with):
        lines = program.error_lines()
        self.assertEqual(len(lines), 1, f"expected one line on standard error, got {lines}")
        self.assertTrue(lines[0].startswith(starts_with), lines[0])


def main():
    unittest.main(verbosity=2)
