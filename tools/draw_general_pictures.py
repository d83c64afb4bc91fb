#!/usr/bin/env python3
"""Draws the icon strips of the sample meta-models into data/MetaModels/<name>/res/.

icons.bmp is the icon strip (16 by 16 pixels per icon, magenta where the icon is see-through);
DataModel/res/icons.bmp is the data-modelling sample's strip. Every file is a plain 24-bit BMP.
The small pictures inside General's node shapes are not bitmaps: a bitmap is drawn opaque, so
Def.tdl draws them of shape figures, through which the node's own colour shows. Run this again
after changing an icon and commit what it writes.
"""
import os
import struct
import sys

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
INK = (51, 68, 102)        # the outline colour of the nodes
BLUE = (70, 120, 200)
PALE_BLUE = (221, 238, 255)
YELLOW = (240, 190, 40)
PALE_YELLOW = (255, 244, 204)
GREEN = (60, 150, 70)
PALE_GREEN = (216, 240, 216)
NOTE_YELLOW = (255, 255, 224)
GREY = (128, 128, 128)


class Canvas:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill_rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, dash=0):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        error, step = dx + dy, 0
        while True:
            if not dash or (step // dash) % 2 == 0:
                self.put(x0, y0, colour)
            step += 1
            if x0 == x1 and y0 == y1:
                return
            twice = 2 * error
            if twice >= dy:
                error += dy
                x0 += sx
            if twice <= dx:
                error += dx
                y0 += sy

    def polygon(self, points, fill, outline):
        """Fills by the even-odd rule at pixel centres, then draws the edges."""
        if fill is not None:
            for y in range(self.height):
                crossings = []
                for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                    if (ay <= y + 0.5 < by) or (by <= y + 0.5 < ay):
                        crossings.append(ax + (y + 0.5 - ay) * (bx - ax) / (by - ay))
                crossings.sort()
                for left, right in zip(crossings[::2], crossings[1::2]):
                    for x in range(self.width):
                        if left <= x + 0.5 <= right:
                            self.put(x, y, fill)
        if outline is not None:
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                self.line(ax, ay, bx, by, outline)

    def rounded(self, x0, y0, x1, y1, radius, fill, outline):
        """A rectangle with quarter-circle corners of the given radius."""
        def inside(x, y, shrink):
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= (radius - shrink + 0.5) ** 2
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if not inside(x, y, 0):
                    continue
                edge = not inside(x, y, 1) or x in (x0, x1) or y in (y0, y1)
                colour = outline if edge and outline is not None else fill
                if colour is not None:
                    self.put(x, y, colour)

    def blit(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                self.put(left + x, top + y, other.pixels[y][x])


def write_bmp(canvas, path):
    """A bottom-up 24-bit BMP: a 14-byte file header, a 40-byte info header, padded rows."""
    row_bytes = (canvas.width * 3 + 3) & ~3
    image_size = row_bytes * canvas.height
    header = struct.pack("<2sIHHI", b"BM", 54 + image_size, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, image_size,
                       2835, 2835, 0, 0)
    rows = []
    for y in reversed(range(canvas.height)):
        row = bytearray()
        for red, green, blue in canvas.pixels[y]:
            row += bytes((blue, green, red))
        row += bytes(row_bytes - len(row))
        rows.append(bytes(row))
    with open(path, "wb") as out:
        out.write(header + info + b"".join(rows))


# --- The icons, one 16 by 16 picture each, in the order of their indexes -----------------------

def icon_project(c):      # a folder
    c.polygon([(1, 3), (6, 3), (7, 5), (14, 5), (14, 13), (1, 13)], YELLOW, INK)


def icon_diagram(c):      # a sheet with two boxes and a line between them
    c.fill_rect(1, 1, 14, 14, WHITE)
    c.polygon([(1, 1), (14, 1), (14, 14), (1, 14)], None, INK)
    c.fill_rect(3, 3, 7, 6, PALE_BLUE)
    c.polygon([(3, 3), (7, 3), (7, 6), (3, 6)], None, BLUE)
    c.fill_rect(8, 9, 12, 12, PALE_GREEN)
    c.polygon([(8, 9), (12, 9), (12, 12), (8, 12)], None, GREEN)
    c.line(5, 7, 10, 8, INK)


def icon_block(c):
    c.rounded(1, 3, 14, 12, 3, PALE_BLUE, BLUE)


def icon_decision(c):
    c.polygon([(7, 1), (14, 8), (7, 14), (1, 8)], PALE_YELLOW, YELLOW)


def icon_terminal(c):
    c.rounded(0, 4, 15, 11, 4, PALE_GREEN, GREEN)


def icon_comment(c):      # a note with its corner folded
    c.polygon([(2, 1), (10, 1), (13, 4), (13, 14), (2, 14)], NOTE_YELLOW, INK)
    c.line(10, 1, 10, 4, INK)
    c.line(10, 4, 13, 4, INK)
    for y in (7, 9, 11):
        c.line(4, y, 11, y, GREY)


def icon_flow(c):         # a line with an arrowhead
    c.line(1, 12, 12, 3, INK)
    c.line(2, 12, 13, 3, INK)
    c.polygon([(14, 1), (13, 7), (8, 2)], INK, INK)


def icon_association(c):  # a dotted line between two dots
    c.line(3, 12, 12, 3, INK, dash=2)
    c.fill_rect(1, 12, 3, 14, INK)
    c.fill_rect(12, 1, 14, 3, INK)


def icon_text(c):         # the letter T
    c.fill_rect(2, 2, 13, 4, INK)
    c.fill_rect(7, 4, 9, 14, INK)


def icon_notes(c):        # a page of lines
    c.fill_rect(2, 1, 13, 14, WHITE)
    c.polygon([(2, 1), (13, 1), (13, 14), (2, 14)], None, INK)
    for y in (4, 6, 8, 10, 12):
        c.line(4, y, 11, y, BLUE)


ICONS = [icon_project, icon_diagram, icon_block, icon_decision, icon_terminal, icon_comment,
         icon_flow, icon_association, icon_text, icon_notes]


# --- The data-modelling sample's icons ---------------------------------------------------------

def icon_entity(c):       # a box with a title bar
    c.fill_rect(1, 3, 14, 12, WHITE)
    c.fill_rect(1, 3, 14, 6, PALE_BLUE)
    c.polygon([(1, 3), (14, 3), (14, 12), (1, 12)], None, INK)
    c.line(1, 6, 14, 6, INK)


def icon_relationship(c):  # a line with a crow's foot at one end and a bar at the other
    c.line(1, 8, 14, 8, INK)
    c.line(3, 5, 3, 11, INK)
    c.line(10, 8, 14, 4, INK)
    c.line(10, 8, 14, 12, INK)


def icon_database(c):     # a cylinder
    c.rounded(2, 2, 13, 13, 3, PALE_YELLOW, YELLOW)
    c.line(3, 5, 12, 5, YELLOW)
    c.line(3, 9, 12, 9, YELLOW)


def icon_table(c):        # a grid
    c.fill_rect(1, 2, 14, 13, WHITE)
    c.fill_rect(1, 2, 14, 4, PALE_GREEN)
    c.polygon([(1, 2), (14, 2), (14, 13), (1, 13)], None, GREEN)
    for y in (4, 7, 10):
        c.line(1, y, 14, y, GREEN)
    c.line(6, 2, 6, 13, GREEN)


def icon_column(c):       # one highlighted row of a grid
    c.polygon([(1, 2), (14, 2), (14, 13), (1, 13)], None, GREY)
    c.fill_rect(2, 6, 13, 9, PALE_GREEN)
    c.polygon([(2, 6), (13, 6), (13, 9), (2, 9)], None, GREEN)


DATA_MODEL_ICONS = [icon_project, icon_diagram, icon_entity, icon_relationship, icon_database,
                    icon_table, icon_column, icon_text]


def icon_strip(icons):
    strip = Canvas(16 * len(icons), 16, MAGENTA)
    for index, draw in enumerate(icons):
        icon = Canvas(16, 16, MAGENTA)
        draw(icon)
        strip.blit(icon, 16 * index, 0)
    return strip


def main():
    """Arguments: the General res folder, then the DataModel one (both default to data/)."""
    here = os.path.dirname(os.path.abspath(__file__))
    models = os.path.join(here, "..", "data", "MetaModels")
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(models, "General", "res")
    data_model = sys.argv[2] if len(sys.argv) > 2 else os.path.join(models, "DataModel", "res")
    for folder in (target, data_model):
        os.makedirs(folder, exist_ok=True)
    write_bmp(icon_strip(ICONS), os.path.join(target, "icons.bmp"))
    write_bmp(icon_strip(DATA_MODEL_ICONS), os.path.join(data_model, "icons.bmp"))


if __name__ == "__main__":
    main()
