#!/usr/bin/env python3
"""Draws the colour picker's sprite sheet (extensions/CCControlColourPickerSpriteSheet.plist
and .png) with the standard library only. The frames' sizes fit the picker's layout: the
panel is 196 x 176, the hue ring (160 x 160) sits 8 points in from the panel's lower-left
corner and the square (120 x 120) 28 points in, so both are centred 10 points left of the
panel's centre; the square's picking box runs from 35 to 95 points of its width and height.

Run from this folder: python3 make-colour-picker-sheet.py
"""
import math
import struct
import zlib

SHEET = "extensions/CCControlColourPickerSpriteSheet"
PAD = 2
# name: (x, y, width, height) in the texture, y from the top.
FRAMES = {
    "menuColourPanelBackground.png": (0, 0, 196, 176),
    "huePickerBackground.png": (196 + PAD, 0, 160, 160),
    "colourPicker.png": (196 + PAD + 160 + PAD, 0, 16, 16),
    "colourPickerBackground.png": (0, 176 + PAD, 120, 120),
    "colourPickerOverlay.png": (120 + PAD, 176 + PAD, 120, 120),
    "colourPickerShadow.png": (2 * (120 + PAD), 176 + PAD, 120, 120),
}
WIDTH, HEIGHT = 376, 300
BOX_LOW, BOX_HIGH = 35, 95


def coverage(distance):
    """Anti-aliased edge: 1 inside, 0 outside, a one-pixel ramp between."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_box(x, y, w, h, radius):
    """Signed distance to a rounded rectangle from (0, 0) to (w, h)."""
    qx = abs(x - w / 2) - (w / 2 - radius)
    qy = abs(y - h / 2) - (h / 2 - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def panel(x, y):
    a = coverage(rounded_box(x, y, 196, 176, 12))
    rim = coverage(-rounded_box(x, y, 196, 176, 12) - 2)
    shade = 58 if rim > 0.5 else 90
    return (shade, shade, shade + 8, int(230 * a))


def hue_rgb(hue):
    h = (hue % 360) / 60
    c = 1 - abs(h % 2 - 1)
    return [(1, c, 0), (c, 1, 0), (0, 1, c), (0, c, 1), (c, 0, 1), (1, 0, c)][int(h) % 6]


def ring(x, y):
    # The knob's hue at the angle measured with y upward, hue 0 at the left.
    dx, dy = x - 80, 80 - y
    r = math.hypot(dx, dy)
    a = min(coverage(r - 79.5), coverage(59.5 - r))
    hue = math.degrees(math.atan2(dy, dx)) + 180
    red, green, blue = hue_rgb(hue)
    return (int(255 * red), int(255 * green), int(255 * blue), int(255 * a))


def knob(x, y):
    r = math.hypot(x - 8, y - 8)
    outer = coverage(r - 7.5)
    inner = coverage(r - 5)
    if inner > 0.5 and r > 3.5:
        return (20, 20, 20, 255)
    return (255, 255, 255, int(255 * outer * (0 if r < 3.5 else 1)))


def in_box(x, y):
    return BOX_LOW <= x <= BOX_HIGH and BOX_LOW - 10 <= y <= BOX_HIGH - 10


def square(x, y):
    # White, tinted with the hue by the picker.
    return (255, 255, 255, 255 if in_box(x, y) else 0)


def overlay(x, y):
    # Saturation falls to the right: white over the hue.
    s = min(1.0, max(0.0, (x - BOX_LOW) / (BOX_HIGH - BOX_LOW)))
    return (255, 255, 255, int(255 * s) if in_box(x, y) else 0)


def shadow(x, y):
    # Brightness falls downward: black over everything. Image rows run from the top.
    v = min(1.0, max(0.0, (y - (BOX_LOW - 10)) / (BOX_HIGH - BOX_LOW)))
    return (0, 0, 0, int(255 * v) if in_box(x, y) else 0)


PAINTERS = {
    "menuColourPanelBackground.png": panel,
    "huePickerBackground.png": ring,
    "colourPicker.png": knob,
    "colourPickerBackground.png": square,
    "colourPickerOverlay.png": overlay,
    "colourPickerShadow.png": shadow,
}


def write_png(path, width, height, pixels):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        rows.extend(pixels[y * width * 4:(y + 1) * width * 4])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def write_plist(path):
    entries = []
    for name, (x, y, w, h) in FRAMES.items():
        entries.append(
            "<key>%s</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
            "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceSize</key><string>{%d,%d}</string></dict>" % (name, x, y, w, h, w, h))
    texture = SHEET.split("/")[-1] + ".png"
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n<dict><key>frames</key><dict>%s</dict>'
            "<key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>size</key><string>{%d,%d}</string>"
            "<key>textureFileName</key><string>%s</string></dict></dict>\n</plist>\n"
            % ("".join(entries), WIDTH, HEIGHT, texture))
    with open(path, "w") as out:
        out.write(text)


pixels = bytearray(WIDTH * HEIGHT * 4)
for name, (fx, fy, fw, fh) in FRAMES.items():
    paint = PAINTERS[name]
    for y in range(fh):
        for x in range(fw):
            offset = ((fy + y) * WIDTH + fx + x) * 4
            pixels[offset:offset + 4] = bytes(paint(x + 0.5, y + 0.5))
write_png(SHEET + ".png", WIDTH, HEIGHT, pixels)
write_plist(SHEET + ".plist")
