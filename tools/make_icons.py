#!/usr/bin/env python3
"""Draws the plug-in's two 16-colour icons and writes them as .ico files.

The picture is a function of the unit square, so the 16x16 and 32x32 icons are the
same drawing at two sizes and the files come out byte for byte the same every run:
a sealed envelope on a blue disc, with a red lark-wing stroke across its flap.
"""
import struct
import sys
from pathlib import Path

# The standard 16-colour palette (blue, green, red, reserved) as a BMP stores it.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # (r, g, b)
BLACK, NAVY, RED, WHITE, GREY, BLUE = 0, 4, 9, 15, 8, 12
TRANSPARENT = None


def colour_at(x, y):
    """Colour index at the centre of a pixel, in unit coordinates (y grows downwards)."""
    in_disc = (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.49 ** 2
    env_left, env_right, env_top, env_bottom = 0.14, 0.86, 0.30, 0.74
    in_envelope = env_left <= x <= env_right and env_top <= y <= env_bottom
    if in_envelope:
        edge = 0.06
        if (x - env_left < edge or env_right - x < edge or y - env_top < edge
                or env_bottom - y < edge):
            return BLACK
        # The flap: two lines from the top corners to the middle.
        flap_y = env_top + (0.5 - abs(x - 0.5)) * 0.8
        if abs(y - flap_y) < 0.05:
            return BLACK
        # A red stroke across the flap, like a wing.
        if abs((y - 0.62) + (x - 0.5) * 0.35) < 0.045 and 0.3 < x < 0.8:
            return RED
        return WHITE
    if in_disc:
        rim = (x - 0.5) ** 2 + (y - 0.5) ** 2 > 0.43 ** 2
        return NAVY if rim else BLUE
    return TRANSPARENT


def icon_image(size):
    """The BITMAPINFOHEADER, palette, 4-bit colour rows and 1-bit mask of one image."""
    pixels = [[colour_at((c + 0.5) / size, (r + 0.5) / size) for c in range(size)]
              for r in range(size)]
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    colour_rows = b""
    mask_rows = b""
    for row in reversed(pixels):  # bottom-up
        nibbles = [0 if p is None else p for p in row]
        data = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        colour_rows += data + b"\0" * (-len(data) % 4)
        bits = 0
        mask = b""
        for i, p in enumerate(row):
            bits = (bits << 1) | (1 if p is None else 0)
            if i % 8 == 7:
                mask += bytes([bits])
                bits = 0
        mask_rows += mask + b"\0" * (-len(mask) % 4)
    return header + palette + colour_rows + mask_rows


def ico_file(size):
    image = icon_image(size)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    (out / "translator16.ico").write_bytes(ico_file(16))
    (out / "plugin32.ico").write_bytes(ico_file(32))


if __name__ == "__main__":
    main()
