"""What the game must show, worked out independently of the game: the palette,
the screen layout, the font sheet's glyph cells, the wobble's sine table, and
the board model's predictions (from vornexa-oracle and vornexa-solve)."""

import math
import os
import struct
import subprocess
import zlib

CELL = 16
PLAY_ORIGIN = (80, 96)
TARGET_ORIGIN = (384, 96)
HELD_ORIGIN = (312, 256)
GLYPH = 32


def colour_of_code(code):
    intensity = 255 if code & 8 else 127
    return (intensity if code & 4 else 0, intensity if code & 2 else 0, intensity if code & 1 else 0)


def sine_table():
    return [int((math.sin(i * 3.141592653589793 / 128) + 1.0) * 63.0) for i in range(256)]


def glyph_x(i):
    """Left edge of the i-th glyph of a text, i counted from 1."""
    return 192 + 32 * i


def decode_png_rgb(path):
    """Pixels of an 8-bit RGB, non-interlaced PNG as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                raise ValueError("expected 8-bit RGB without interlace")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 3 * width
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(width)])
        previous = line
    return rows


class Font:
    """The glyph cells of the font sheet; black pixels are transparent."""

    def __init__(self, path):
        self.sheet = decode_png_rgb(path)

    def cell(self, char):
        k = ord(char) - 32
        top, left = 32 * (k // 10), 32 * (k % 10)
        return [row[left:left + 32] for row in self.sheet[top:top + 32]]


def expected_screen(font, level, target, board, held):
    """The whole canvas of a level in play as the game must draw it: 640 x 480
    pixels as bytes, red, green and blue, row by row."""
    width, height = 640, 480
    pixels = bytearray(3 * width * height)

    def square(left, top, size, colour):
        row = bytes(colour) * size
        for j in range(size):
            start = 3 * ((top + j) * width + left)
            pixels[start:start + 3 * size] = row

    for y in range(12):
        for x in range(12):
            square(PLAY_ORIGIN[0] + CELL * x, PLAY_ORIGIN[1] + CELL * y, CELL, colour_of_code(board[x][y]))
            square(TARGET_ORIGIN[0] + CELL * x, TARGET_ORIGIN[1] + CELL * y, CELL, colour_of_code(target[x][y]))
    for k, code in enumerate(held):
        square(HELD_ORIGIN[0] + CELL * (k % 2), HELD_ORIGIN[1] + CELL * (k // 2), CELL, colour_of_code(code))
    for i, char in enumerate("LEVEL:%02d" % level, start=1):
        for j, line in enumerate(font.cell(char)):
            for k, colour in enumerate(line):
                if colour != (0, 0, 0):
                    start = 3 * (j * width + glyph_x(i) + k)
                    pixels[start:start + 3] = bytes(colour)
    return bytes(pixels)


def slide_frame(screen, board, blocks, step, offset):
    """A designed screen (bytes from expected_screen) with the blocks at the
    given top-left cells of the board drawn offset pixels short of their
    places, back along step (dx, dy) in cells, as a slide shows them."""
    width = 640
    pixels = bytearray(screen)
    dx, dy = step
    sx = -offset if dx > 0 else offset if dx < 0 else 0
    sy = -offset if dy > 0 else offset if dy < 0 else 0

    def square(left, top, size, colour):
        row = bytes(colour) * size
        for j in range(size):
            start = 3 * ((top + j) * width + left)
            pixels[start:start + 3 * size] = row

    for bx, by in blocks:
        square(PLAY_ORIGIN[0] + CELL * bx, PLAY_ORIGIN[1] + CELL * by, 2 * CELL, (0, 0, 0))
    for bx, by in blocks:
        for ox in range(2):
            for oy in range(2):
                square(PLAY_ORIGIN[0] + CELL * (bx + ox) + sx, PLAY_ORIGIN[1] + CELL * (by + oy) + sy, CELL,
                       colour_of_code(board[bx + ox][by + oy]))
    return bytes(pixels)


def cells_of(hex_board):
    """144 hex digits, row by row, as board[x][y]."""
    return [[int(hex_board[y * 12 + x], 16) for y in range(12)] for x in range(12)]


def blocks_of(board, gap=None):
    """The board's 2 x 2 blocks as a sorted list, leaving out the gap."""
    found = []
    for by in range(0, 12, 2):
        for bx in range(0, 12, 2):
            if gap == (bx, by):
                continue
            found.append((board[bx][by], board[bx + 1][by], board[bx][by + 1], board[bx + 1][by + 1]))
    return sorted(found)


class Tools:
    def __init__(self, build_dir):
        self.oracle = os.path.join(build_dir, "tools", "oracle", "vornexa-oracle")
        self.solver = os.path.join(build_dir, "tools", "solver", "vornexa-solve")
        self.levels = {}

    def predict(self, level, load=None):
        """(target, board, gap, held) with boards as [x][y]; held as (tl, tr, bl, br)."""
        args = [self.oracle, "--level", str(level)] + (["--load", str(load)] if load else [])
        target, board, gap, held = subprocess.run(args, capture_output=True, text=True, check=True).stdout.split("\n")[:4]
        gx, gy = (int(v) for v in gap.split())
        return cells_of(target), cells_of(board), (gx, gy), tuple(int(c, 16) for c in held)

    def target(self, level):
        if level not in self.levels:
            self.levels[level] = self.predict(level)[0]
        return self.levels[level]

    def solve(self, target_level, board, held):
        hex_board = "".join("%x" % board[x][y] for y in range(12) for x in range(12))
        hex_held = "%x%x%x%x" % held
        out = subprocess.run([self.solver, "--level", str(target_level), hex_board, hex_held],
                             capture_output=True, text=True, check=True).stdout
        return out.split()


def move_gap(board, gap, direction):
    """The board model's MoveGap on a copy: (board, gap) afterwards, or None at an edge."""
    gx, gy = gap
    dx, dy = {"Left": (-2, 0), "Right": (2, 0), "Up": (0, -2), "Down": (0, 2)}[direction]
    nx, ny = gx + dx, gy + dy
    if not (0 <= nx <= 10 and 0 <= ny <= 10):
        return None
    moved = [column[:] for column in board]
    for ox in range(2):
        for oy in range(2):
            moved[gx + ox][gy + oy], moved[nx + ox][ny + oy] = board[nx + ox][ny + oy], board[gx + ox][gy + oy]
    return moved, (nx, ny)
