#!/usr/bin/env python3
"""Draws lumoview.png, the program's icon: a blue tile with a white report sheet whose
rows are bars, and an orange magnifier ring. Run it again after changing the drawing."""
import struct
import zlib

SIZE = 64


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def pixel(x, y):
    px, py = x + 0.5, y + 0.5
    colour = (0, 0, 0, 0)
    if inside_rounded(px, py, 2, 2, 62, 62, 12):
        colour = (31, 95, 168, 255)
    if inside_rounded(px, py, 12, 9, 44, 53, 3):
        colour = (250, 250, 252, 255)
        for row, length in ((16, 24), (24, 18), (32, 22), (40, 12)):
            if 17 <= px <= 17 + length and row <= py <= row + 4:
                colour = (31, 95, 168, 255)
    ring = ((px - 44) ** 2 + (py - 42) ** 2) ** 0.5
    if 8 <= ring <= 12:
        colour = (242, 140, 40, 255)
    if 52 <= px <= 58 and 50 <= py <= 58 and abs((px - 49) - (py - 47)) <= 3:
        colour = (242, 140, 40, 255)
    return colour


def main():
    raw = b""
    for y in range(SIZE):
        raw += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open("lumoview.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
