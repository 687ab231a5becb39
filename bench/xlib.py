"""The little of Xlib the table-games benchmark needs, through ctypes: waiting for a window to be
mapped, moving the pointer as a device would (XTest), and a screenshot of the screen. Standard
library only."""

import ctypes
import ctypes.util
import struct
import time
import zlib

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XFree.argtypes = [ctypes.c_void_p]
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFFFFFFFFFF


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Display:
    def __init__(self, name):
        self.handle = _x11.XOpenDisplay(name.encode())
        if not self.handle:
            raise RuntimeError("cannot open display %s" % name)
        self.root = _x11.XDefaultRootWindow(self.handle)

    def close(self):
        _x11.XCloseDisplay(self.handle)

    def watch_maps(self):
        """From now on, top-level windows being mapped are reported to wait_for_map."""
        _x11.XSelectInput(self.handle, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        _x11.XFlush(self.handle)
        self._drain()

    def _drain(self):
        event = (ctypes.c_char * 192)()
        while _x11.XPending(self.handle):
            _x11.XNextEvent(self.handle, event)

    def wait_for_map(self, timeout):
        """The time.monotonic() at which the first top-level window (not a menu or tooltip) was mapped."""
        event = (ctypes.c_char * 192)()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while _x11.XPending(self.handle):
                _x11.XNextEvent(self.handle, event)
                mapped = _MapEvent.from_buffer(event)
                if mapped.type == MAP_NOTIFY and not mapped.override_redirect:
                    return time.monotonic()
            time.sleep(0.0005)
        return None

    def move_pointer(self, x, y):
        _xtst.XTestFakeMotionEvent(self.handle, 0, int(x), int(y), 0)
        _x11.XFlush(self.handle)

    def grab(self):
        """The whole screen as a Shot."""
        w, h = _x11.XDisplayWidth(self.handle, 0), _x11.XDisplayHeight(self.handle, 0)
        pointer = _x11.XGetImage(self.handle, self.root, 0, 0, w, h, ALL_PLANES, Z_PIXMAP)
        image = _XImage.from_address(pointer)
        if image.bits_per_pixel != 32:
            raise RuntimeError("screenshots need a 24-bit screen")
        stride = image.bytes_per_line
        raw = ctypes.string_at(image.data, stride * h)
        _x11.XFree(image.data)
        _x11.XFree(pointer)
        rgb = bytearray(w * h * 3)
        for y in range(h):
            line = raw[y * stride:y * stride + w * 4]
            row = slice(y * w * 3, (y + 1) * w * 3)
            part = bytearray(w * 3)
            part[0::3], part[1::3], part[2::3] = line[2::4], line[1::4], line[0::4]
            rgb[row] = part
        return Shot(w, h, bytes(rgb))


class Shot:
    def __init__(self, w, h, rgb):
        self.w, self.h, self.rgb = w, h, rgb

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.rgb[i:i + 3])

    def save(self, path):
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        stride = self.w * 3
        raw = b"".join(b"\x00" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.h))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
