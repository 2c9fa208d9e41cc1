#!/usr/bin/env python3
"""Draws the sample's images (small RGBA PNGs) and writes its sound (a mono
16-bit WAV) with the standard library only.

Run from this folder: python3 make-resources.py
"""
import math
import struct
import wave
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def coverage(distance):
    """Anti-aliased edge: 1 inside, 0 outside, a one-pixel ramp between."""
    return max(0.0, min(1.0, 0.5 - distance))


def rocket(x, y, size=48):
    # An orange body pointing right, a pale window and two fins.
    u, v = y / size - 0.5, 1 - x / size
    body = abs(u) < 0.18 * min(1.0, v / 0.3) and 0.05 < v < 0.8
    fins = 0.55 < v < 0.85 and abs(u) < 0.12 + 0.6 * (v - 0.55)
    window = math.hypot(u, v - 0.4) < 0.08
    if window:
        return (220, 240, 255, 255)
    if body:
        return (240, 140, 40, 255)
    if fins:
        return (200, 60, 50, 255)
    return (0, 0, 0, 0)


def spark(x, y, size=32):
    c = size / 2
    r = math.hypot(x - c, y - c)
    a = coverage(r - size * 0.45)
    light = 1 - 0.5 * r / c
    return (255, int(255 * light), int(120 * light), int(255 * a))


def write_blip(path, seconds=0.15, rate=22050):
    # A falling tone that fades out: 880 Hz down to 440 Hz.
    frames = bytearray()
    phase = 0.0
    count = int(seconds * rate)
    for i in range(count):
        t = i / count
        phase += 2 * math.pi * (880 - 440 * t) / rate
        frames.extend(struct.pack("<h", int(12000 * (1 - t) * math.sin(phase))))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


write_png("res/images/rocket.png", 48, 48, rocket)
write_png("res/images/spark.png", 32, 32, spark)
write_blip("res/sounds/blip.wav")
