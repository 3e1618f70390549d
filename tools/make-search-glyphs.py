#!/usr/bin/env python3
"""Draws the glyphs of the grid's search footer and writes them as PNG files under
resources/BITMAP/: find next and previous arrows, the close cross (normal, hot, down) and the
highlight marker, each with its disabled look. Run it again after changing a drawing; the PNG
files are committed."""
import importlib.util
import os

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_spec = importlib.util.spec_from_file_location("make_icons", os.path.join(TOP, "tools", "make-icons.py"))
_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_icons)
Canvas = _icons.Canvas

BLUE, BLUE_DARK = (52, 110, 200), (24, 64, 140)
GREY, GREY_DARK = (168, 168, 168), (128, 128, 128)


def arrow(down, fill, edge):
    c = Canvas(16, 16)
    if down:
        c.fill(6, 2, 9, 8, fill)
        c.polygon([(2, 8), (14, 8), (8, 14)], fill)
        c.line(6, 2, 9, 2, edge)
    else:
        c.fill(6, 7, 9, 13, fill)
        c.polygon([(2, 8), (14, 8), (8, 2)], fill)
        c.line(6, 13, 9, 13, edge)
    return c


def cross(colour, back=None):
    c = Canvas(12, 12)
    if back:
        c.fill(0, 0, 11, 11, back)
    for d in range(2):
        c.line(2 + d, 2, 9, 9 - d, colour)
        c.line(2 + d, 9, 9, 2 + d, colour)
        c.line(2, 2 + d, 9 - d, 9, colour)
        c.line(2, 9 - d, 9 - d, 2, colour)
    return c


def marker(body, tip, ink):
    c = Canvas(16, 16)
    c.polygon([(9, 1), (14, 6), (7, 13), (2, 8)], body)
    c.polygon([(2, 8), (7, 13), (4, 15), (0, 11)], tip)
    c.fill(0, 14, 15, 15, ink)
    return c


if __name__ == "__main__":
    out = os.path.join(TOP, "resources", "BITMAP")
    arrow(True, BLUE, BLUE_DARK).png(os.path.join(out, "ASGARDOWN.png"))
    arrow(True, GREY, GREY_DARK).png(os.path.join(out, "ASGARDOWND.png"))
    arrow(False, BLUE, BLUE_DARK).png(os.path.join(out, "ASGARUP.png"))
    arrow(False, GREY, GREY_DARK).png(os.path.join(out, "ASGARUPD.png"))
    cross((96, 96, 96)).png(os.path.join(out, "ASGCLOSE.png"))
    cross((200, 40, 40)).png(os.path.join(out, "ASGCLOSEH.png"))
    cross((140, 20, 20), (220, 220, 220)).png(os.path.join(out, "ASGCLOSED.png"))
    marker((255, 220, 40), (120, 120, 120), (255, 236, 120)).png(os.path.join(out, "ASGHI.png"))
    marker((200, 200, 200), (150, 150, 150), (220, 220, 220)).png(os.path.join(out, "ASGHID.png"))
