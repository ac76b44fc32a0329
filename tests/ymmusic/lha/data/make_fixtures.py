#!/usr/bin/env python3
"""Writes the originals of the "-lh5-" fixtures and, where jlha is installed,
their level-0 archives made by jlha. Every original comes from a fixed LCG, so
the same bytes appear on every run."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


class Lcg:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, bound):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) % bound


WORDS = ("the chip plays a song of square waves and noise while blocks slide "
         "through the gap envelope period volume mixer register frame tone "
         "puzzle level picture colour cell board target window menu quit "
         "music sample drum tracker voice loop buffer stream output").split()


def text(size):
    rng = Lcg(1)
    out = []
    length = 0
    while length < size:
        words = [WORDS[rng.next(len(WORDS))] for _ in range(4 + rng.next(12))]
        line = " ".join(words).capitalize() + ".\n"
        out.append(line)
        length += len(line)
    return "".join(out).encode()[:size]


def binary(size):
    rng = Lcg(2)
    out = bytearray()
    while len(out) < size:
        kind = rng.next(4)
        if kind == 0:
            out += (0x1000 + 16 * rng.next(64)).to_bytes(4, "little")
        elif kind == 1:
            out += bytes([0x48, 0x89, 0xC0 + rng.next(8)])
        elif kind == 2:
            out += bytes(rng.next(256) for _ in range(1 + rng.next(6)))
        else:
            out += bytes(rng.next(3) for _ in range(8))
    return bytes(out[:size])


def runs(size):
    rng = Lcg(3)
    out = bytearray()
    while len(out) < size:
        out += bytes([rng.next(4) * 0x40]) * (1 + rng.next(2000))
    return bytes(out[:size])


def register_dump(frames):
    # Fourteen registers per frame, stored register by register as in an
    # interleaved song: each register row changes only now and then.
    rng = Lcg(4)
    rows = []
    for register in range(14):
        value = rng.next(256)
        row = bytearray()
        while len(row) < frames:
            row += bytes([value]) * (1 + rng.next(40))
            value = (value + rng.next(5) - 2) & 0xFF if register < 6 else rng.next(16)
        rows.append(bytes(row[:frames]))
    return b"".join(rows)


FIXTURES = {
    "text.txt": text(30000),
    "binary.bin": binary(40000),
    "runs.bin": runs(50000),
    "registers.bin": register_dump(5000),
}


def main():
    jlha = shutil.which("jlha")
    for name, data in FIXTURES.items():
        path = os.path.join(HERE, name)
        with open(path, "wb") as f:
            f.write(data)
        if not jlha:
            continue
        archive = os.path.join(HERE, os.path.splitext(name)[0] + ".lzh")
        if os.path.exists(archive):
            os.remove(archive)
        subprocess.run([jlha, "c0o5q", archive, name], cwd=HERE, check=True)
        with open(archive, "rb") as f:
            header = f.read(21)
        if header[2:7] != b"-lh5-" or header[20] != 0:
            sys.exit(f"jlha did not write a level-0 -lh5- member for {name}")


if __name__ == "__main__":
    main()
