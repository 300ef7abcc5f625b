"""A pointer for a headless wlroots desktop (sway), which has no input device of its own: without
one, the desktop gives its clients, XWayland included, no pointer at all.

It is a Wayland client of the desktop's virtual-pointer protocol (zwlr_virtual_pointer_v1),
written on the wire protocol itself, as Debian packages no Python binding of libwayland. The
pointer lives as long as the connection: XWayland 22.1 dumps core when a pointer that it has
seen goes away, so it is kept until the desktop ends.
"""

import socket
import struct

DISPLAY_ID = 1
# Requests by opcode: wl_display.sync, wl_display.get_registry, wl_registry.bind, the manager's
# create_virtual_pointer, and the pointer's motion_absolute and frame.
SYNC, GET_REGISTRY, BIND, CREATE_POINTER, MOTION_ABSOLUTE, FRAME = 0, 1, 0, 0, 1, 4
MANAGER = "zwlr_virtual_pointer_manager_v1"


class VirtualPointer:
    def __init__(self, socket_path, width, height):
        """`socket_path` is the desktop's Wayland socket; (width, height) its layout's size."""
        self.width, self.height = width, height
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(10)
        self._socket.connect(str(socket_path))
        self._last_id = DISPLAY_ID
        self._received = b""
        self._time = 0
        registry = self._new_id()
        self._send(DISPLAY_ID, GET_REGISTRY, struct.pack("<I", registry))
        names = {}
        for sender, opcode, body in self._roundtrip():
            if sender == registry and opcode == 0:  # wl_registry.global: name, interface, version
                name, length = struct.unpack_from("<II", body)
                names[body[8:8 + length - 1].decode()] = name
        if MANAGER not in names:
            raise OSError(f"the desktop offers no {MANAGER}")
        manager = self._new_id()
        self._send(registry, BIND, struct.pack("<I", names[MANAGER]) + _string(MANAGER) + struct.pack("<II", 1, manager))
        self._pointer = self._new_id()
        self._send(manager, CREATE_POINTER, struct.pack("<II", 0, self._pointer))  # the default seat
        list(self._roundtrip())

    def move(self, x, y):
        """Puts the pointer at (x, y) of the desktop's layout, once the desktop has taken it."""
        self._time += 1
        self._send(self._pointer, MOTION_ABSOLUTE, struct.pack("<IIIII", self._time, x, y, self.width, self.height))
        self._send(self._pointer, FRAME, b"")
        list(self._roundtrip())

    def close(self):
        self._socket.close()

    def _new_id(self):
        self._last_id += 1
        return self._last_id

    def _send(self, target, opcode, body):
        self._socket.sendall(struct.pack("<II", target, (8 + len(body)) << 16 | opcode) + body)

    def _roundtrip(self):
        """The events that come before the desktop's answer to a sync."""
        done = self._new_id()
        self._send(DISPLAY_ID, SYNC, struct.pack("<I", done))
        while True:
            while len(self._received) < 8 or len(self._received) < struct.unpack_from("<I", self._received, 4)[0] >> 16:
                data = self._socket.recv(4096)
                if not data:
                    raise OSError("the desktop closed the connection")
                self._received += data
            sender, word = struct.unpack_from("<II", self._received)
            size, opcode = word >> 16, word & 0xFFFF
            body, self._received = self._received[8:size], self._received[size:]
            if sender == DISPLAY_ID and opcode == 0:  # wl_display.error
                raise OSError(f"the desktop refused a request: {body!r}")
            if sender == done:
                return
            yield sender, opcode, body


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)
