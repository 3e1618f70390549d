#!/usr/bin/env python3
"""Draws the editor's own pictures and writes them as PNG files under resources/:
the main window's image list of menu and toolbar icons (16 x 16 each, one strip) and the
About box's program icon. Run it again after changing a drawing; the PNG files are committed."""
import math
import os
import struct
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c if len(c) == 4 else c + (255,)

    def fill(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= y + 0.5 < yb) or (yb <= y + 0.5 < ya):
                    xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.put(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(self.h):
            for x in range(self.w):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1:
                    self.put(x, y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x][3]:
                    self.put(ox + x, oy + y, other.px[y][x])

    def png(self, path):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


DARK = (64, 64, 64)
WHITE = (255, 255, 255)


def page():
    c = Canvas(16, 16)
    c.polygon([(2.5, 0.5), (10.5, 0.5), (14.5, 4.5), (14.5, 15.5), (2.5, 15.5)], WHITE)
    c.line(2, 0, 10, 0, DARK)
    c.line(2, 0, 2, 15, DARK)
    c.line(2, 15, 14, 15, DARK)
    c.line(14, 4, 14, 15, DARK)
    c.line(10, 0, 14, 4, DARK)
    c.line(10, 0, 10, 4, DARK)
    c.line(10, 4, 14, 4, DARK)
    for y in (7, 9, 11):
        c.line(5, y, 11, y, (150, 170, 200))
    return c


def folder():
    c = Canvas(16, 16)
    c.fill(1, 3, 6, 4, (214, 170, 40))
    c.fill(1, 4, 14, 13, (236, 196, 70))
    c.frame(1, 4, 14, 13, (150, 110, 20))
    c.polygon([(3.5, 7.5), (15.5, 7.5), (13.5, 13.5), (1.5, 13.5)], (252, 222, 120))
    c.line(3, 7, 15, 7, (150, 110, 20))
    return c


def floppy():
    c = Canvas(16, 16)
    c.fill(1, 1, 14, 14, (52, 92, 168))
    c.frame(1, 1, 14, 14, (28, 50, 100))
    c.fill(4, 2, 11, 6, WHITE)
    c.fill(9, 3, 10, 5, (52, 92, 168))
    c.fill(4, 9, 11, 14, (200, 200, 200))
    c.line(5, 11, 10, 11, (120, 120, 120))
    return c


def run():
    c = Canvas(16, 16)
    c.polygon([(3.5, 1.5), (14.5, 8), (3.5, 14.5)], (40, 150, 50))
    c.line(3, 1, 3, 14, (20, 90, 25))
    c.line(3, 1, 14, 8, (20, 90, 25))
    c.line(3, 14, 14, 8, (20, 90, 25))
    return c


def tick():
    c = Canvas(16, 16)
    for d in range(2):
        c.line(3, 8 + d, 6, 11 + d, (30, 30, 30))
        c.line(6, 11 + d, 12, 4 + d, (30, 30, 30))
    return c


def save_as():
    c = floppy()
    c.polygon([(9, 15), (10, 12), (14, 8), (16, 10), (12, 14)], (240, 200, 60))
    c.line(9, 15, 10, 12, DARK)
    c.line(10, 12, 14, 8, DARK)
    c.line(9, 15, 12, 14, DARK)
    return c


def help_icon():
    c = Canvas(16, 16)
    c.disc(8, 8, 7.5, (40, 90, 190))
    c.disc(8, 8, 6.5, (70, 130, 230))
    w = WHITE
    for x, y in [(6, 4), (7, 3), (8, 3), (9, 3), (10, 4), (10, 5), (9, 6), (8, 7), (8, 8), (7, 4), (9, 4), (8, 6)]:
        c.put(x, y, w)
    c.fill(7, 10, 8, 11, w)
    return c


def image_list():
    strip = Canvas(16 * 41, 16)
    for index, draw in {6: page, 7: folder, 8: floppy, 24: run, 25: tick, 30: save_as, 40: help_icon}.items():
        strip.blit(draw(), index * 16, 0)
    return strip


def about_icon():
    c = Canvas(58, 52)

    def cylinder(cx, top, colour, dark):
        c.fill(cx - 10, top + 3, cx + 10, top + 25, colour)
        c.ellipse(cx, top + 25, 10.5, 3.5, colour)
        c.ellipse(cx, top + 3, 10.5, 3.5, dark)
        for y in (top + 11, top + 18):
            c.line(cx - 10, y, cx + 10, y, dark)

    cylinder(13, 4, (92, 140, 210), (52, 92, 168))
    cylinder(44, 20, (150, 178, 96), (96, 124, 52))
    for d in range(2):
        c.line(24, 16 + d, 33, 16 + d, (60, 60, 60))
        c.line(24, 36 + d, 33, 36 + d, (60, 60, 60))
    c.polygon([(33, 12.5), (38, 17), (33, 21.5)], (60, 60, 60))
    c.polygon([(24, 32.5), (19, 37), (24, 41.5)], (60, 60, 60))
    return c


if __name__ == "__main__":
    image_list().png(os.path.join(TOP, "resources", "IMAGELIST", "MAINICONS.png"))
    about_icon().png(os.path.join(TOP, "resources", "PNG", "ABOUTICON.png"))
