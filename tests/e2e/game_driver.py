"""Drives the real vornexa binary in a private X session: starts it as a
desktop would, finds its window and canvas, reads the canvas back and sends
real key presses and clicks."""

import math
import os
import subprocess
import tempfile
import time

from gamemodel import CELL, HELD_ORIGIN, PLAY_ORIGIN, TARGET_ORIGIN, colour_of_code
from xsession import Deadline, wait_for

CANVAS_WIDTH, CANVAS_HEIGHT = 640, 480


def home_for(artifacts):
    """A fresh place for the game's kept settings and progress."""
    return tempfile.mkdtemp(prefix="home-", dir=artifacts)


class Game:
    def __init__(self, session, binary, artifacts, name, extra_env=None, audio_file=None, args=(), home=None,
                 layout=None):
        self.session = session
        self.artifacts = artifacts
        self.name = name
        # Settings and progress live in a home of the scenario's, never the caller's.
        self.home = home or home_for(artifacts)
        env = dict(session.env, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_STATE_HOME=os.path.join(self.home, "state"), DBUS_SESSION_BUS_ADDRESS=session.bus)
        if audio_file:
            env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio_file)
        env.update(extra_env or {})
        self.stderr_path = os.path.join(artifacts, name + ".stderr")
        self.started = time.monotonic()
        with open(self.stderr_path, "w") as log:
            self.process = subprocess.Popen([binary, *args], env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=log)
        session.processes.append(self.process)
        self.window = wait_for(self._find_window, 10, "the game's window")
        # Managed by the window manager, so minimize and the close box work.
        wait_for(lambda: ("0x%08x" % self.window) in session.run("wmctrl", "-l").stdout, 10, "the window to be managed")
        self.shots = 0
        # The menu bar's and the status bar's heights, found at the designed
        # size or given by an earlier run; the zoom the window is at.
        self.canvas_top, self.status_height = layout or (None, None)
        self.zoom = 0

    def _find_window(self):
        result = self.session.run("xdotool", "search", "--onlyvisible", "--name", "^Vornexa$", check=False)
        ids = result.stdout.split()
        return int(ids[0]) if len(ids) == 1 else None

    # Reading the screen.

    def shot(self):
        """The canvas as the window shows it; None until the first screen has
        been drawn, which shows where the canvas lies."""
        screenshot = self.session.screenshot(self.window)
        if self.canvas_top is None:
            self.canvas_top = canvas_top(screenshot)
            if self.canvas_top is None:
                return None
            self.status_height = screenshot.height - self.canvas_top - CANVAS_HEIGHT
        if screenshot.width == CANVAS_WIDTH and screenshot.height == self.canvas_top + CANVAS_HEIGHT + self.status_height:
            return Canvas(screenshot, self.canvas_top)
        return self.scaled(screenshot, self.zoom)

    def layout(self):
        return self.canvas_top, self.status_height

    def scaled(self, screenshot, zoom=0):
        """The canvas as a window of another size shows it: placed as the game
        places it between the menu bar and the status bar, read back at its
        own pixels (the centre of each scaled pixel)."""
        widget_height = screenshot.height - self.canvas_top - self.status_height
        return ScaledCanvas(screenshot, self.canvas_top, widget_height,
                            place_canvas(screenshot.width, widget_height, zoom))

    def save(self, label):
        self.shots += 1
        return self.session.save_screenshot(self.window, f"{self.name}-{self.shots:02d}-{label}")

    def wait_screen(self, condition, what, timeout=5):
        """Waits until condition(canvas) holds; saves the last screen when it never does."""
        last = []

        def check():
            canvas = self.shot()
            if canvas is None:
                return False
            last[:] = [canvas]
            return condition(canvas)

        try:
            return wait_for(check, timeout, what, interval=0.005)
        except Deadline:
            if last:
                path = os.path.join(self.artifacts, f"{self.name}-failed.png")
                last[0].screenshot.save_png(path)
                raise AssertionError(f"{what}: not seen within {timeout} s; last screen saved as {path}")
            raise

    # Input, as a user gives it.

    def key(self, *names):
        for name in names:
            self.session.run("xdotool", "key", "--clearmodifiers", name)

    def click(self, x, y, button=1, presses=1):
        """A click at canvas coordinates (x, y), in the middle of that pixel
        as the window shows it; with presses 2 or 3 a double or triple
        click."""
        canvas = self.shot()
        wx, wy = canvas.window_point(x, y)
        self.session.run("xdotool", "mousemove", "--window", str(self.window), str(wx), str(wy), "click", "--repeat",
                         str(presses), "--delay", "60", str(button))

    def choose_level(self, level):
        """Game > "a-b" > level, through the menu bar by keyboard: F10, then the
        submenu's mnemonic (1 to 5) and the level's (its last digit)."""
        self.choose(str((level - 1) // 10 + 1), str(level % 10))

    def choose(self, *mnemonics):
        """An item of the Game menu by its mnemonics. The menu takes them once
        the keyboard has selected an item in it."""
        self.key("F10", "Down", *mnemonics)

    def open_level_submenu(self, level):
        """Game > "a-b" of the level, open, by keyboard as choose_level."""
        self.key("F10", "Down", str((level - 1) // 10 + 1))

    def quit_from_menu(self):
        self.key("F10", "Up", "Return")

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.save("still-running")
            raise AssertionError(f"the game did not end within {timeout} s")

    def stderr(self):
        with open(self.stderr_path) as f:
            return f.read()


def canvas_top(screenshot):
    """Where the canvas starts below the menu bar: the first row of its top-left
    corner, which every screen leaves black from (0, 0) to (79, 95), while the
    menu bar above is not black. None while no screen is drawn."""
    if screenshot.width != CANVAS_WIDTH or screenshot.height <= CANVAS_HEIGHT:
        raise AssertionError(f"window of {screenshot.width} x {screenshot.height} cannot hold the canvas under a menu bar")
    black = bytes(3 * 80)
    for top in range(1, screenshot.height - CANVAS_HEIGHT + 1):
        if screenshot.pixel(0, top) != (0, 0, 0) or screenshot.pixel(0, top - 1) == (0, 0, 0):
            continue
        if screenshot.rgb(0, top, 80, 96) == black * 96:
            return top
    return None


def place_canvas(width, height, zoom=0):
    """Where the game puts the 640 x 480 canvas in a widget of that size:
    (scale, x, y, width, height), as ScaledView does."""
    fitting = min(width / CANVAS_WIDTH, height / CANVAS_HEIGHT)
    scale = zoom if 1 <= zoom <= fitting else fitting
    shown_width = math.floor(CANVAS_WIDTH * scale + 0.5)
    shown_height = math.floor(CANVAS_HEIGHT * scale + 0.5)
    return scale, (width - shown_width) // 2, (height - shown_height) // 2, shown_width, shown_height


class Canvas:
    """The canvas part of a window screenshot: 640 x 480 pixels between the
    menu bar above and the status bar below."""

    scale = 1

    def __init__(self, screenshot, top):
        self.screenshot = screenshot
        self.left = 0
        self.top = top

    def pixel(self, x, y):
        return self.screenshot.pixel(self.left + x, self.top + y)

    def window_point(self, x, y):
        return self.left + x, self.top + y

    def rgb(self):
        """The whole canvas as bytes, red, green and blue, row by row."""
        return self.screenshot.rgb(self.left, self.top, CANVAS_WIDTH, CANVAS_HEIGHT)

    def square_colour(self, x, y, size=CELL):
        """The colour of a uniform square, or None when it is not uniform."""
        first = self.pixel(x, y)
        for j in range(size):
            for i in range(size):
                if self.pixel(x + i, y + j) != first:
                    return None
        return first

    def board_colours(self, origin, exact=False):
        """[x][y] colours of a 12 x 12 board; exact checks every pixel of every cell."""
        ox, oy = origin
        if exact:
            return [[self.square_colour(ox + CELL * x, oy + CELL * y) for y in range(12)] for x in range(12)]
        return [[self.pixel(ox + CELL * x + 8, oy + CELL * y + 8) for y in range(12)] for x in range(12)]

    def shows_board(self, origin, board, exact=False):
        expected = [[colour_of_code(board[x][y]) for y in range(12)] for x in range(12)]
        return self.board_colours(origin, exact) == expected

    def shows_play(self, board, exact=False):
        return self.shows_board(PLAY_ORIGIN, board, exact)

    def shows_target(self, board, exact=False):
        return self.shows_board(TARGET_ORIGIN, board, exact)

    def held_colours(self):
        ox, oy = HELD_ORIGIN
        return tuple(self.square_colour(ox + CELL * dx, oy + CELL * dy) for dy in range(2) for dx in range(2))

    def shows_glyph(self, glyph, x, y, background):
        """The 32 x 32 glyph drawn at (x, y) over background(x, y), black being transparent."""
        for j in range(32):
            for i in range(32):
                g = glyph[j][i]
                want = g if g != (0, 0, 0) else background(x + i, y + j)
                if self.pixel(x + i, y + j) != want:
                    return False
        return True


class ScaledCanvas(Canvas):
    """The canvas shown at another scale: pixel(x, y) reads the middle of the
    square that canvas pixel became; left and top are where the image starts
    in the window."""

    def __init__(self, screenshot, widget_top, widget_height, placement):
        self.screenshot = screenshot
        self.scale, x, y, self.width, self.height = placement
        self.widget = (0, widget_top, screenshot.width, widget_height)
        self.left = x
        self.top = widget_top + y

    def window_point(self, x, y):
        return (self.left + math.floor((x + 0.5) * self.scale), self.top + math.floor((y + 0.5) * self.scale))

    def pixel(self, x, y):
        return self.screenshot.pixel(*self.window_point(x, y))

    def rgb(self):
        """The canvas's own pixels at a whole-number scale; None unless every
        canvas pixel is shown as a uniform square."""
        scale = int(self.scale)
        if scale != self.scale:
            raise AssertionError(f"no whole-number scale: {self.scale}")
        shown = self.screenshot.rgb(self.left, self.top, CANVAS_WIDTH * scale, CANVAS_HEIGHT * scale)
        own = downscaled_rgb(shown, scale)
        return own if shown == scaled_rgb(own, scale) else None

    def bars_black(self):
        """Whether the widget around the image is black throughout."""
        wx, wy, ww, wh = self.widget
        areas = [(wx, wy, ww, self.top - wy), (wx, self.top + self.height, ww, wy + wh - self.top - self.height),
                 (wx, self.top, self.left - wx, self.height),
                 (self.left + self.width, self.top, wx + ww - self.left - self.width, self.height)]
        return all(self.screenshot.rgb(x, y, w, h) == bytes(3 * w * h) for x, y, w, h in areas if w > 0 and h > 0)


def scaled_rgb(rgb, scale, width=CANVAS_WIDTH):
    """An image as bytes, every pixel made a square of scale x scale."""
    rows = [rgb[3 * width * j:3 * width * (j + 1)] for j in range(len(rgb) // (3 * width))]
    out = bytearray()
    for row in rows:
        line = b"".join(row[3 * i:3 * i + 3] * scale for i in range(width))
        out += line * scale
    return bytes(out)


def downscaled_rgb(rgb, scale, width=CANVAS_WIDTH):
    """Every scale-th pixel of every scale-th row."""
    big = width * scale
    out = bytearray()
    for j in range(0, len(rgb) // (3 * big), scale):
        row = rgb[3 * big * j:3 * big * (j + 1)]
        for i in range(0, big, scale):
            out += row[3 * i:3 * i + 3]
    return bytes(out)
