#!/usr/bin/env python3
"""Reads a WAV file as other programs do: Python's wave module for the format
and the samples, a plain walk over the RIFF chunks for the LIST/INFO texts.

    read_wav.py FILE.wav SAMPLES_OUT

Writes the samples wave reads to SAMPLES_OUT and prints a JSON object with
the format, the frame count, the chunk ids in order, the INFO texts and
whether the RIFF size and the chunk sizes add up to the file."""
import json
import struct
import sys
import wave


def main():
    path, samples_out = sys.argv[1], sys.argv[2]
    with wave.open(path, "rb") as w:
        result = {
            "channels": w.getnchannels(),
            "width": w.getsampwidth(),
            "rate": w.getframerate(),
            "frames": w.getnframes(),
        }
        with open(samples_out, "wb") as out:
            out.write(w.readframes(w.getnframes()))

    with open(path, "rb") as f:
        data = f.read()
    result["riffSizeMatches"] = data[:4] == b"RIFF" and struct.unpack("<I", data[4:8])[0] == len(data) - 8
    chunks, info = [], {}
    pos = 12
    while pos + 8 <= len(data):
        chunk_id, size = struct.unpack("<4sI", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        chunks.append(chunk_id.decode("latin-1"))
        if chunk_id == b"LIST" and body[:4] == b"INFO":
            p = 4
            while p + 8 <= len(body):
                sub_id, sub_size = struct.unpack("<4sI", body[p:p + 8])
                info[sub_id.decode("latin-1")] = body[p + 8:p + 8 + sub_size].rstrip(b"\0").decode("latin-1")
                p += 8 + sub_size + (sub_size & 1)
        pos += 8 + size + (size & 1)
    result["chunks"] = chunks
    result["info"] = info
    result["chunksFillTheFile"] = pos == len(data)
    print(json.dumps(result, sort_keys=True))


if __name__ == "__main__":
    main()
