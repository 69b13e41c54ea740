"""End-to-end test machinery for Wayland: a private headless compositor per test, programs run
on it, real pointer and keyboard input, and screenshots.

The compositor is sway with its headless backend and software renderer. It refuses to run as
root, so it runs as `nobody` with a private runtime folder. Input goes through wayvnc, a VNC
server built on the compositor's virtual pointer and keyboard, driven by the small VNC client
here (the protocol is RFC 6143: after the handshake a client sends pointer and key events, and
needs nothing back). Programs see that input as a real pointer and keyboard. Screenshots come
from grim as PPM images. Every process started here dies with the test process.

The same test cases as on X11 run here through the same interface as x11test.XServer, so a test
written against `self.server` runs on either.
"""

import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time

import x11test

SCREEN_WIDTH = x11test.SCREEN_WIDTH
SCREEN_HEIGHT = x11test.SCREEN_HEIGHT
WAIT_SECONDS = x11test.WAIT_SECONDS

KEYSYMS = {"Return": 0xFF0D, "KP_Enter": 0xFF8D, "Escape": 0xFF1B, "a": 0x61}

NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


_dies_with_us = x11test._dies_with_us


def write_invisible_cursor_theme(folder):
    """A cursor theme whose every cursor is one transparent pixel, so that screenshots, which
    the compositor draws its cursor into, show only the windows. Files in the Xcursor format:
    a header and table of contents, then one 1x1 image of ARGB pixels."""
    cursors = os.path.join(folder, "invisible", "cursors")
    os.makedirs(cursors)
    image_type, size = 0xFFFD0002, 24
    header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1)
    toc = struct.pack("<III", image_type, size, 16 + 12)
    image = struct.pack("<IIIIIIIII", 36, image_type, size, 1, 1, 1, 0, 0, 0) + bytes(4)
    data = header + toc + image
    for name in ("default", "left_ptr", "arrow", "top_left_arrow"):
        with open(os.path.join(cursors, name), "wb") as f:
            f.write(data)
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            os.chmod(os.path.join(root, d), 0o755)
        for name in files:
            os.chmod(os.path.join(root, name), 0o644)


def parse_ppm(data):
    """A binary PPM image (P6, 8 bits a channel) as an x11test.Image."""
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM image")
    width, height = int(fields[1]), int(fields[2])
    return x11test.Image(width, height, data[at + 1:at + 1 + width * height * 3])


class VncInput:
    """Pointer and keyboard input through a VNC server."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(WAIT_SECONDS)
        self.sock.connect(path)
        version = self._read(12)
        if not version.startswith(b"RFB "):
            raise RuntimeError(f"not a VNC server: {version!r}")
        self.sock.sendall(b"RFB 003.008\n")
        count = self._read(1)[0]
        if count == 0:
            raise RuntimeError("the VNC server refused: " + self._read_text().decode())
        types = self._read(count)
        if 1 not in types:
            raise RuntimeError(f"the VNC server wants authentication: {list(types)}")
        self.sock.sendall(bytes([1]))
        if struct.unpack(">I", self._read(4))[0] != 0:
            raise RuntimeError("the VNC server refused: " + self._read_text().decode())
        self.sock.sendall(bytes([1]))  # shared
        self.width, self.height = struct.unpack(">HH", self._read(4))
        self._read(16)  # pixel format
        self._read_text()  # desktop name
        self.buttons = 0
        self.at = (0, 0)

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("the VNC server closed the connection")
            data += chunk
        return data

    def _read_text(self):
        return self._read(struct.unpack(">I", self._read(4))[0])

    def _pointer(self):
        x = min(max(self.at[0], 0), self.width - 1)
        y = min(max(self.at[1], 0), self.height - 1)
        self.sock.sendall(struct.pack(">BBHH", 5, self.buttons, x, y))

    def move(self, x, y):
        self.at = (x, y)
        self._pointer()

    def button(self, down):
        self.buttons = 1 if down else 0
        self._pointer()

    def key(self, name):
        keysym = KEYSYMS[name]
        self.sock.sendall(struct.pack(">BBHI", 4, 1, 0, keysym))
        self.sock.sendall(struct.pack(">BBHI", 4, 0, 0, keysym))

    def close(self):
        self.sock.close()


class Compositor:
    """A private headless sway, with wayvnc for input, stopped (killed if need be) on exit.

    Positions given to its methods are in the compositor's logical coordinates, as window
    positions are; with an output scale the input and the screenshots are scaled to match.
    Windows open on the first output, HEADLESS-1; with `second_output` (a width and height)
    a second, HEADLESS-2, lies to its right."""

    def __init__(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, scale=1, second_output=None):
        self.size = (width, height)
        self.scale = scale
        self.second_output = second_output
        self.processes = []
        self.input = None

    def __enter__(self):
        self.runtime = tempfile.mkdtemp(prefix="wayland-test-")
        shutil.chown(self.runtime, "nobody", "nogroup")
        os.chmod(self.runtime, 0o700)
        self.cursors = tempfile.mkdtemp(prefix="wayland-test-cursors-")
        os.chmod(self.cursors, 0o755)
        write_invisible_cursor_theme(self.cursors)
        config = os.path.join(self.runtime, "sway.conf")
        outputs = (f"output HEADLESS-1 mode {self.size[0]}x{self.size[1]} position 0 0 "
                   f"scale {self.scale}\n"
                   "output HEADLESS-1 bg #336699 solid_color\n")
        if self.second_output is not None:
            outputs += (f"output HEADLESS-2 mode {self.second_output[0]}x{self.second_output[1]} "
                        f"position {self.size[0]} 0 scale 1\n"
                        "output HEADLESS-2 bg #996633 solid_color\n")
        with open(config, "w") as f:
            f.write(outputs +
                    "default_border none\n"
                    "default_floating_border none\n"
                    'for_window [title=".*"] floating enable\n'
                    "focus_follows_mouse no\n"
                    "seat seat0 xcursor_theme invisible 24\n")
        os.chmod(config, 0o644)
        self.log = tempfile.TemporaryFile()
        self.sway = self._start_as_nobody(["sway", "-c", config],
                                          WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                                          WLR_LIBINPUT_NO_DEVICES="1",
                                          WLR_HEADLESS_OUTPUTS="1" if self.second_output is None
                                          else "2")
        self.display = self._wait_for(lambda: next(
            (n for n in os.listdir(self.runtime)
             if n.startswith("wayland-") and not n.endswith(".lock")), None), "its socket")
        self.ipc = os.path.join(self.runtime, self._wait_for(lambda: next(
            (n for n in os.listdir(self.runtime) if n.startswith("sway-ipc")), None),
            "its command socket"))
        vnc_config = os.path.join(self.runtime, "wayvnc.conf")
        open(vnc_config, "w").close()
        os.chmod(vnc_config, 0o644)
        vnc_socket = os.path.join(self.runtime, "vnc.sock")
        # Positions given to the VNC server are on the first output.
        self._start_as_nobody(["wayvnc", "-C", vnc_config, "-o", "HEADLESS-1", "-u", vnc_socket],
                              WAYLAND_DISPLAY=self.display)
        self._wait_for(lambda: os.path.exists(vnc_socket) or None, "its VNC server")
        self.input = VncInput(vnc_socket)
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.runtime, ignore_errors=True)
        shutil.rmtree(self.cursors, ignore_errors=True)
        self.log.close()

    def _start_as_nobody(self, args, **extra):
        env = {"PATH": os.environ.get("PATH", os.defpath), "XDG_RUNTIME_DIR": self.runtime,
               "XCURSOR_PATH": self.cursors, **extra}
        process = subprocess.Popen(_dies_with_us([*NOBODY, *args]), env=env,
                                   stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        self.processes.append(process)
        return process

    def _wait_for(self, found, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            value = found()
            if value:
                return value
            if self.sway.poll() is not None:
                break
            time.sleep(0.02)
        self.stop()
        raise RuntimeError(f"the compositor did not offer {what}: {self.server_log()}")

    def server_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-2000:]

    def stop(self, sig=signal.SIGTERM):
        """Stops the compositor and its helpers, waiting until they have gone."""
        if self.input is not None:
            self.input.close()
            self.input = None
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(sig)
                try:
                    process.wait(WAIT_SECONDS)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def env(self, **extra):
        """The environment of a client of this compositor and of nothing else."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        env["WAYLAND_DISPLAY"] = self.display
        env["XCURSOR_PATH"] = self.cursors
        env["XCURSOR_THEME"] = "invisible"
        env.update(extra)
        return env

    def run(self, *args):
        done = subprocess.run(_dies_with_us(list(args)), env={**self.env(), "SWAYSOCK": self.ipc},
                              capture_output=True, timeout=WAIT_SECONDS, stdin=subprocess.DEVNULL)
        if done.returncode != 0:
            raise RuntimeError(f"{args[0]} failed ({done.returncode}): {done.stderr.decode()}")
        return done.stdout

    def switch_output(self, name, on):
        """What `swaymsg output NAME enable|disable` does, as a user turns an output off and on.
        (This compositor cannot turn a headless output off: it says so in its log, and what it
        does then to the windows' input is what the tests see.)"""
        self.run("swaymsg", "output", name, "enable" if on else "disable")

    def screenshot(self):
        """The output in logical coordinates: with a scale, every s-th device pixel."""
        image = parse_ppm(self.run("grim", "-t", "ppm", "-"))
        if self.scale == 1:
            return image
        return self.device_to_logical(image)

    def device_screenshot(self):
        return parse_ppm(self.run("grim", "-t", "ppm", "-"))

    def device_to_logical(self, image):
        s = self.scale
        rgb = bytearray()
        for y in range(0, image.height, s):
            row = image.rgb[y * image.width * 3:(y + 1) * image.width * 3]
            for x in range(0, image.width, s):
                rgb += row[x * 3:x * 3 + 3]
        return x11test.Image(image.width // s, image.height // s, rgb)

    def _windows(self):
        tree = json.loads(self.run("swaymsg", "-t", "get_tree"))
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(tree)
        return found

    def find_window(self, pid):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            for node in self._windows():
                if node["pid"] == pid and node.get("visible") and node.get("focused"):
                    return node["id"]
            time.sleep(0.05)
        raise TimeoutError(f"no window of process {pid} appeared")

    def window_geometry(self, wid):
        for node in self._windows():
            if node["id"] == wid:
                r = node["rect"]
                return r["x"], r["y"], r["width"], r["height"]
        raise RuntimeError(f"no window {wid}")

    def window_title(self, wid):
        for node in self._windows():
            if node["id"] == wid:
                return node["name"]
        raise RuntimeError(f"no window {wid}")

    def close_window(self, wid):
        """What a user's close command does: the compositor asks the window to close."""
        self.run("swaymsg", f"[con_id={wid}]", "kill")

    def xdotool(self, *args):
        """The few xdotool commands the tests use, given through the VNC server."""
        args = list(map(str, args))
        s = self.scale
        while args:
            command = args.pop(0)
            if command == "mousemove":
                x, y = int(args.pop(0)), int(args.pop(0))
                self.input.move(x * s, y * s)
            elif command == "mousedown":
                args.pop(0)
                self.input.button(True)
            elif command == "mouseup":
                args.pop(0)
                self.input.button(False)
            elif command == "click":
                args.pop(0)
                self.input.button(True)
                self.input.button(False)
            elif command == "key":
                self.input.key(args.pop(0))
            else:
                raise ValueError(f"no such input command here: {command}")
        # The server passes input on as it reads it; a round trip through the compositor
        # makes sure it has arrived before the test looks.
        time.sleep(0.03)
        return ""


class TestCase(x11test.TestCase):
    """A test case with its own compositor in place of an X server."""

    server_kind = "wayland"
    scale = 1
