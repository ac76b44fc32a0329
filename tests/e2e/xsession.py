"""A private X display for the end-to-end tests: Xvfb at 24-bit colour with a
light window manager, exact screenshots through xwd, and input through
xdotool. Every process started here is ended by its process id."""

import os
import signal
import struct
import subprocess
import time
import zlib


class Deadline(Exception):
    pass


def wait_for(condition, timeout, what, interval=0.01):
    """Polls condition() until it returns a true value; raises after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Deadline(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Screenshot:
    """A window's pixels as read by xwd: a 24-bit TrueColor ZPixmap."""

    def __init__(self, data):
        header_size, _version, pixmap_format, depth, width, height = struct.unpack(">6I", data[:24])
        fields = struct.unpack(">25I", data[:100])
        bits_per_pixel = fields[11]
        bytes_per_line = fields[12]
        byte_order = fields[7]
        red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
        ncolors = fields[19]
        if pixmap_format != 2 or depth != 24 or bits_per_pixel not in (24, 32):
            raise ValueError(f"unexpected xwd image: format {pixmap_format}, depth {depth}, {bits_per_pixel} bpp")
        if (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise ValueError("unexpected colour masks")
        self.width = width
        self.height = height
        self._stride = bytes_per_line
        self._little = byte_order == 0
        self._bytes = bits_per_pixel // 8
        self._pixels = data[header_size + 12 * ncolors:]

    def pixel(self, x, y):
        offset = y * self._stride + self._bytes * x
        p = self._pixels[offset:offset + self._bytes]
        if self._little:
            return (p[2], p[1], p[0])
        return (p[-3], p[-2], p[-1])

    def save_png(self, path):
        rows = b"".join(b"\0" + b"".join(bytes(self.pixel(x, y)) for x in range(self.width))
                        for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

    def region(self, x, y, width, height):
        return [[self.pixel(x + i, y + j) for i in range(width)] for j in range(height)]

    def rgb(self, x, y, width, height):
        """The pixels of a rectangle as bytes, red, green and blue, row by row."""
        out = bytearray(3 * width * height)
        for j in range(height):
            start = (y + j) * self._stride + self._bytes * x
            row = self._pixels[start:start + self._bytes * width]
            line = bytearray(3 * width)
            if self._little:
                line[0::3], line[1::3], line[2::3] = row[2::self._bytes], row[1::self._bytes], row[0::self._bytes]
            else:
                offset = self._bytes - 3
                line[0::3] = row[offset::self._bytes]
                line[1::3] = row[offset + 1::self._bytes]
                line[2::3] = row[offset + 2::self._bytes]
            out[3 * width * j:3 * width * (j + 1)] = line
        return bytes(out)


class XSession:
    def __init__(self, artifacts, screen="1024x768x24"):
        self.artifacts = artifacts
        self.screen = screen
        self.processes = []
        self.display = None
        # No session bus unless a scenario starts one: every game is an
        # instance of its own, as in CI, whatever bus the caller has.
        self.bus = "unix:path=/nonexistent/vornexa-e2e-no-bus"

    def __enter__(self):
        read_end, write_end = os.pipe()
        with open(os.path.join(self.artifacts, "xvfb.log"), "w") as log:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
        os.close(write_end)
        self.processes.append(xvfb)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        with open(os.path.join(self.artifacts, "openbox.log"), "w") as log:
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL, stderr=log)
        self.processes.append(wm)
        wait_for(lambda: self._wm_running(), 10, "the window manager")
        return self

    def _wm_running(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                capture_output=True, text=True)
        return "window id" in result.stdout

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        return False

    def start_bus(self):
        """A private session bus for this display, ended with the session."""
        with open(os.path.join(self.artifacts, "dbus.log"), "w") as log:
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                   stdout=subprocess.PIPE, stderr=log, text=True)
        self.processes.append(bus)
        self.bus = bus.stdout.readline().strip()
        if not self.bus:
            raise RuntimeError("dbus-daemon did not start")

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, check=check)

    def xdotool(self, *args):
        return self.run("xdotool", *[str(a) for a in args]).stdout

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        values = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self, window):
        data = subprocess.run(["xwd", "-silent", "-id", str(window)], env=self.env,
                              capture_output=True, check=True).stdout
        return Screenshot(data)

    def save_screenshot(self, window, name):
        path = os.path.join(self.artifacts, name + ".png")
        self.screenshot(window).save_png(path)
        return path
