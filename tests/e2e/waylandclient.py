"""A plain Wayland client of the tests' own, with nothing between it and the compositor: one white
window, whose pointer events it writes on standard output, one a line:

    ready                  the window has been shown
    enter X Y | leave      the pointer came into the window, or went
    motion X Y             in the window's coordinates
    button down|up         the left button

It speaks the wire protocol itself (each message: the object, its size and opcode, then its
arguments in 32-bit words; a file descriptor travels beside its message), and asks only for
the core interfaces and xdg_wm_base, so what it sees is what the compositor sends.

    python3 waylandclient.py [TITLE]
"""

import array
import mmap
import os
import socket
import struct
import sys

WIDTH, HEIGHT = 200, 150
BTN_LEFT = 0x110


class Connection:
    def __init__(self):
        path = os.environ["WAYLAND_DISPLAY"]
        if not path.startswith("/"):
            path = os.path.join(os.environ["XDG_RUNTIME_DIR"], path)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2  # 1 is the display
        self.handlers = {}  # object id -> function(opcode, payload)
        self.pending = b""

    def new_id(self, handler=None):
        oid = self.next_id
        self.next_id += 1
        if handler is not None:
            self.handlers[oid] = handler
        return oid

    def send(self, oid, opcode, payload=b"", fd=None):
        header = struct.pack("<II", oid, ((8 + len(payload)) << 16) | opcode)
        if fd is None:
            self.sock.sendall(header + payload)
        else:
            self.sock.sendmsg([header + payload],
                              [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [fd]))])

    def dispatch(self):
        """Reads what the compositor has sent and hands each message to its object."""
        data = self.sock.recv(65536)
        if not data:
            raise SystemExit("waylandclient: the compositor closed the connection")
        self.pending += data
        while len(self.pending) >= 8:
            oid, word = struct.unpack("<II", self.pending[:8])
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.pending) < size:
                break
            payload, self.pending = self.pending[8:size], self.pending[size:]
            handler = self.handlers.get(oid)
            if handler is not None:
                handler(opcode, payload)


def text(value):
    data = value.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def read_text(payload, at):
    length = struct.unpack_from("<I", payload, at)[0]
    return payload[at + 4:at + 4 + length - 1].decode(), at + 4 + length + (-length % 4)


def fixed(payload, at):
    return struct.unpack_from("<i", payload, at)[0] // 256


def say(line):
    print(line, flush=True)


def main():
    title = sys.argv[1] if len(sys.argv) > 1 else "Plain client"
    c = Connection()
    globals_ = {}

    def on_display(opcode, payload):
        if opcode == 0:  # error
            oid, code = struct.unpack_from("<II", payload)
            raise SystemExit(f"waylandclient: error {code} on object {oid}: "
                             f"{read_text(payload, 8)[0]}")

    def on_registry(opcode, payload):
        if opcode == 0:  # global
            name = struct.unpack_from("<I", payload)[0]
            interface, at = read_text(payload, 4)
            globals_.setdefault(interface, name)

    synced = []
    c.handlers[1] = on_display
    registry = c.new_id(on_registry)
    c.send(1, 1, struct.pack("<I", registry))  # get_registry
    callback = c.new_id(lambda opcode, payload: synced.append(True))
    c.send(1, 0, struct.pack("<I", callback))  # sync
    while not synced:
        c.dispatch()

    def bind(interface, version, handler=None):
        oid = c.new_id(handler)
        c.send(registry, 0, struct.pack("<I", globals_[interface]) + text(interface) +
               struct.pack("<II", version, oid))
        return oid

    compositor = bind("wl_compositor", 1)
    shm = bind("wl_shm", 1)
    wm_base = None

    def on_wm_base(opcode, payload):
        if opcode == 0:  # ping
            c.send(wm_base, 3, payload[:4])  # pong
    wm_base = bind("xdg_wm_base", 1, on_wm_base)
    seat = bind("wl_seat", 1)

    surface = c.new_id()
    c.send(compositor, 0, struct.pack("<I", surface))  # create_surface
    configured = []
    xdg_surface = None

    def on_xdg_surface(opcode, payload):
        if opcode == 0:  # configure: acknowledged, and the surface shown again
            c.send(xdg_surface, 4, payload[:4])
            configured.append(True)
            if buffer is not None:
                c.send(surface, 1, struct.pack("<Iii", buffer, 0, 0))  # attach
                c.send(surface, 2, struct.pack("<iiii", 0, 0, WIDTH, HEIGHT))  # damage
                c.send(surface, 6)  # commit
    buffer = None
    xdg_surface = c.new_id(on_xdg_surface)
    c.send(wm_base, 2, struct.pack("<II", xdg_surface, surface))  # get_xdg_surface
    toplevel = c.new_id()
    c.send(xdg_surface, 1, struct.pack("<I", toplevel))  # get_toplevel
    c.send(toplevel, 2, text(title))  # set_title
    c.send(surface, 6)  # commit, to be configured
    while not configured:
        c.dispatch()

    size = WIDTH * HEIGHT * 4
    fd = os.memfd_create("waylandclient")
    os.ftruncate(fd, size)
    pixels = mmap.mmap(fd, size)
    pixels.write(b"\xff" * size)
    pool = c.new_id()
    c.send(shm, 0, struct.pack("<Ii", pool, size), fd=fd)  # create_pool
    os.close(fd)
    buffer = c.new_id()
    c.send(pool, 0, struct.pack("<IiiiiI", buffer, 0, WIDTH, HEIGHT, WIDTH * 4, 1))  # XRGB8888
    c.send(surface, 1, struct.pack("<Iii", buffer, 0, 0))  # attach
    c.send(surface, 2, struct.pack("<iiii", 0, 0, WIDTH, HEIGHT))  # damage
    c.send(surface, 6)  # commit

    def on_pointer(opcode, payload):
        if opcode == 0:  # enter
            say(f"enter {fixed(payload, 8)} {fixed(payload, 12)}")
        elif opcode == 1:
            say("leave")
        elif opcode == 2:
            say(f"motion {fixed(payload, 4)} {fixed(payload, 8)}")
        elif opcode == 3:
            button, state = struct.unpack_from("<II", payload, 8)
            if button == BTN_LEFT:
                say("button down" if state else "button up")
    pointer = c.new_id(on_pointer)
    c.send(seat, 0, struct.pack("<I", pointer))  # get_pointer
    synced.clear()
    callback = c.new_id(lambda opcode, payload: synced.append(True))
    c.send(1, 0, struct.pack("<I", callback))
    while not synced:
        c.dispatch()
    say("ready")
    while True:
        c.dispatch()


if __name__ == "__main__":
    main()
