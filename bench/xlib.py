"""The little of Xlib the table-games benchmark needs, through ctypes: waiting for a window to be
mapped, moving the pointer as a device would (XTest), a screenshot of the screen or of part of it, and
the frames a window is drawn in (XDamage). Standard library only."""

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

_xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
_xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
_xdamage.XDamageCreate.restype = ctypes.c_ulong
_xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
_xdamage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
_xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
DAMAGE_REPORT_NON_EMPTY = 3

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

    def frames(self, window, seconds, each=None):
        """The times at which the window was drawn anew over the seconds: one a burst of drawing, however
        many requests it took (the window's damage is taken back 2 ms after each report). `each`, when
        given, is called after each frame with its time (the frame is complete by then)."""
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not _xdamage.XDamageQueryExtension(self.handle, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        damage = _xdamage.XDamageCreate(self.handle, int(window), DAMAGE_REPORT_NON_EMPTY)
        _x11.XFlush(self.handle)
        self._drain()
        _xdamage.XDamageSubtract(self.handle, damage, 0, 0)
        _x11.XFlush(self.handle)
        event = (ctypes.c_char * 192)()
        times = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            reported = False
            while _x11.XPending(self.handle):
                _x11.XNextEvent(self.handle, event)
                if ctypes.c_int.from_buffer(event).value == event_base.value:
                    reported = True
            if reported:
                at = time.monotonic()
                time.sleep(0.002)
                self._drain()
                _xdamage.XDamageSubtract(self.handle, damage, 0, 0)
                _x11.XFlush(self.handle)
                times.append(at)
                if each:
                    each(at)
            else:
                time.sleep(0.0005)
        _xdamage.XDamageDestroy(self.handle, damage)
        _x11.XFlush(self.handle)
        return times

    def find_colour(self, x, y, w, h, rgb):
        """Where on the screen the colour first shows in the area, row by row; None where it does not."""
        pointer = _x11.XGetImage(self.handle, self.root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
        image = _XImage.from_address(pointer)
        stride = image.bytes_per_line
        raw = ctypes.string_at(image.data, stride * h)
        _x11.XFree(image.data)
        _x11.XFree(pointer)
        at = raw.find(bytes((rgb[2], rgb[1], rgb[0])))
        while at >= 0 and at % 4:
            at = raw.find(bytes((rgb[2], rgb[1], rgb[0])), at + 1)
        return None if at < 0 else (x + (at % stride) // 4, y + at // stride)

    def grab(self, x=0, y=0, w=None, h=None):
        """The whole screen, or the part of it given, as a Shot."""
        w = w or _x11.XDisplayWidth(self.handle, 0)
        h = h or _x11.XDisplayHeight(self.handle, 0)
        pointer = _x11.XGetImage(self.handle, self.root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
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
