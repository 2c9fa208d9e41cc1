#!/usr/bin/env python3
"""Draws the demo's images (small RGBA PNGs) with the standard library only.

Run from this folder: python3 make-images.py
"""
import math
import struct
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


def star(x, y, size=64, points=5):
    cx = cy = size / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx) + math.pi / 2
    sector = (angle % (2 * math.pi / points)) / (2 * math.pi / points)
    outer, inner = size * 0.47, size * 0.2
    edge = inner + (outer - inner) * abs(1 - 2 * sector) ** 1.6
    a = coverage(r - edge)
    shade = 1 - 0.35 * r / outer
    return (int(255 * shade), int(210 * shade), int(60 * shade), int(255 * a))


def ball(x, y, size=48):
    c = size / 2
    r = math.hypot(x - c, y - c)
    a = coverage(r - size * 0.46)
    light = max(0.0, 1 - math.hypot(x - c * 0.7, y - c * 0.7) / size)
    return (int(60 + 150 * light), int(140 + 110 * light), 255, int(255 * a))


def ship(x, y, size=64):
    # A wedge pointing up, with a lighter cockpit.
    u, v = x / size, y / size
    half = 0.42 * v
    inside = v > 0.08 and v < 0.92 and abs(u - 0.5) < half
    cockpit = math.hypot(u - 0.5, v - 0.45) < 0.08
    if not inside:
        return (0, 0, 0, 0)
    if cockpit:
        return (200, 240, 255, 255)
    return (230, 80, 90, 255)


def coin(x, y, size=32, frames=4):
    # A gold coin turning about its upright axis: frame i is seen at an angle
    # of i quarter turns over two, so its width narrows and widens again.
    frame = int(x // size)
    u, v = x - frame * size - size / 2, y - size / 2
    width = max(0.15, abs(math.cos(frame * math.pi / frames)))
    r = math.hypot(u / width, v)
    a = coverage((r - size * 0.44) * min(1.0, width * 2))
    rim = r > size * 0.34
    shade = 0.75 if rim else 1.0
    return (int(250 * shade), int(200 * shade), int(50 * shade), int(255 * a))


write_png("res/images/star.png", 64, 64, star)
write_png("res/images/ball.png", 48, 48, ball)
write_png("res/images/ship.png", 64, 64, ship)
write_png("res/images/coin.png", 128, 32, coin)
