#!/usr/bin/env python3
"""Draws the program's icon: a blue tile with a white report sheet whose rows are bars, and
an orange magnifier ring. Writes lumoview.png (64 px, the tray's icon compiled into the
program) beside this script, and the installed icons under data/icons/hicolor: the SVG and
the usual PNG sizes, drawn from the same shapes. Run it again after changing the drawing."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
HICOLOR = os.path.join(HERE, "..", "..", "..", "data", "icons", "hicolor")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

BLUE = (31, 95, 168, 255)
SHEET = (250, 250, 252, 255)
ORANGE = (242, 140, 40, 255)
BARS = ((16, 24), (24, 18), (32, 22), (40, 12))  # row, length


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def colour_at(px, py):
    """The colour at a point of the 64-unit drawing."""
    colour = (0, 0, 0, 0)
    if inside_rounded(px, py, 2, 2, 62, 62, 12):
        colour = BLUE
    if inside_rounded(px, py, 12, 9, 44, 53, 3):
        colour = SHEET
        for row, length in BARS:
            if 17 <= px <= 17 + length and row <= py <= row + 4:
                colour = BLUE
    ring = ((px - 44) ** 2 + (py - 42) ** 2) ** 0.5
    if 8 <= ring <= 12:
        colour = ORANGE
    if 52 <= px <= 58 and 50 <= py <= 58 and abs((px - 49) - (py - 47)) <= 3:
        colour = ORANGE
    return colour


def pixel(x, y, size, samples):
    """The pixel's colour, averaged over samples x samples points (premultiplied alpha)."""
    scale = 64 / size
    total = [0.0, 0.0, 0.0, 0.0]
    for i in range(samples):
        for j in range(samples):
            r, g, b, a = colour_at((x + (i + 0.5) / samples) * scale, (y + (j + 0.5) / samples) * scale)
            total[0] += r * a
            total[1] += g * a
            total[2] += b * a
            total[3] += a
    if total[3] == 0:
        return (0, 0, 0, 0)
    alpha = total[3] / (samples * samples)
    return tuple(round(c / total[3]) for c in total[:3]) + (round(alpha),)


def png(size, samples):
    raw = b""
    for y in range(size):
        raw += b"\0" + b"".join(bytes(pixel(x, y, size, samples)) for x in range(size))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9))
    data += chunk(b"IEND", b"")
    return data


def svg():
    def rgb(c):
        return "#%02x%02x%02x" % c[:3]

    bars = "".join(
        f'  <rect x="17" y="{row}" width="{length}" height="4" fill="{rgb(BLUE)}"/>\n' for row, length in BARS
    )
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
        f'  <rect x="2" y="2" width="60" height="60" rx="12" fill="{rgb(BLUE)}"/>\n'
        f'  <rect x="12" y="9" width="32" height="44" rx="3" fill="{rgb(SHEET)}"/>\n'
        + bars
        + f'  <circle cx="44" cy="42" r="10" fill="none" stroke="{rgb(ORANGE)}" stroke-width="4"/>\n'
        f'  <polygon points="52,50 55,50 58,53 58,58 57,58 52,53" fill="{rgb(ORANGE)}"/>\n'
        "</svg>\n"
    )


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    write(os.path.join(HERE, "lumoview.png"), png(64, 1))
    write(os.path.join(HICOLOR, "scalable", "apps", "lumoview.svg"), svg().encode())
    for size in SIZES:
        write(os.path.join(HICOLOR, f"{size}x{size}", "apps", "lumoview.png"), png(size, 4))


if __name__ == "__main__":
    main()
