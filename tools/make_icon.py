#!/usr/bin/env python3
"""Draws the application icon and writes it as a Windows icon group and as hicolor theme PNGs.

The motif: a framed picture with a light-green panel in front of it, and on the panel a four-way
move arrow. Every size is drawn on its own pixel grid with the main edges snapped to whole pixels,
so the small sizes stay crisp; edges are anti-aliased by supersampling.

Output (relative to --output-dir, by default resources/icon of the checkout):
  MAINICON.ico                          256 (PNG), 48, 32, 24, 16 (32-bit DIB with AND mask)
  hicolor/<N>x<N>/apps/project1.png     for every size
"""

import argparse
import math
import struct
import zlib
from pathlib import Path

ICO_SIZES = (256, 48, 32, 24, 16)
PNG_IN_ICO_SIZES = (256,)
THEME_ICON_NAME = "project1"
DESIGN_GRID = 256
SUPERSAMPLES = 8
HALF_PIXEL_DIAGONAL = math.sqrt(0.5)

FRAME_COLOUR = (52, 64, 86)
SKY_COLOUR = (206, 226, 244)
SUN_COLOUR = (246, 190, 52)
MOUNTAIN_COLOUR = (78, 118, 176)
HILL_COLOUR = (58, 92, 140)
PANEL_COLOUR = (170, 214, 160)
PANEL_BORDER_COLOUR = (82, 132, 74)
ARROW_COLOUR = (34, 70, 34)
SHADOW_COLOUR = (0, 0, 0)


# --- Shapes: each gives its bounding box and a signed distance (negative inside) -----------------


class RoundedRect:
    def __init__(self, left, top, right, bottom, radius):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom
        self.radius = max(0.0, min(radius, (right - left) / 2, (bottom - top) / 2))

    def bounds(self):
        return self.left, self.top, self.right, self.bottom

    def distance(self, x, y):
        r = self.radius
        half_width = (self.right - self.left) / 2 - r
        half_height = (self.bottom - self.top) / 2 - r
        dx = abs(x - (self.left + self.right) / 2) - half_width
        dy = abs(y - (self.top + self.bottom) / 2) - half_height
        outside = _length(max(dx, 0.0), max(dy, 0.0))
        return outside + min(max(dx, dy), 0.0) - r


class Circle:
    def __init__(self, cx, cy, radius):
        self.cx, self.cy, self.radius = cx, cy, radius

    def bounds(self):
        r = self.radius
        return self.cx - r, self.cy - r, self.cx + r, self.cy + r

    def distance(self, x, y):
        return _length(x - self.cx, y - self.cy) - self.radius


class Polygon:
    def __init__(self, points):
        self.points = list(points)

    def bounds(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs), min(ys), max(xs), max(ys)

    def distance(self, x, y):
        nearest = math.inf
        inside = False
        previous = self.points[-1]
        for current in self.points:
            nearest = min(nearest, _segment_distance(x, y, previous, current))
            (x0, y0), (x1, y1) = previous, current
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
            previous = current
        return -nearest if inside else nearest


class Intersection:
    """Both shapes at once; the maximum of the distances never overstates the true distance."""

    def __init__(self, first, second):
        self.first, self.second = first, second

    def bounds(self):
        a, b = self.first.bounds(), self.second.bounds()
        return max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])

    def distance(self, x, y):
        return max(self.first.distance(x, y), self.second.distance(x, y))


def _length(dx, dy):
    # math.hypot's rounding has changed between Python releases; sqrt is exact to the last bit.
    return math.sqrt(dx * dx + dy * dy)


def _segment_distance(x, y, start, end):
    (x0, y0), (x1, y1) = start, end
    dx, dy = x1 - x0, y1 - y0
    length_squared = dx * dx + dy * dy
    t = 0.0 if length_squared == 0 else ((x - x0) * dx + (y - y0) * dy) / length_squared
    t = min(1.0, max(0.0, t))
    return _length(x - (x0 + t * dx), y - (y0 + t * dy))


# --- Canvas: premultiplied RGBA floats, painted with "source over" --------------------------------


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [(0.0, 0.0, 0.0, 0.0)] * (size * size)

    def fill(self, shape, colour, opacity=1.0):
        self._paint(shape, colour, lambda x, y: opacity * _coverage(shape, x, y))

    def soft_shadow(self, shape, opacity, softness):
        """A blurred copy of the shape: full opacity deep inside, fading out over `softness`."""

        def alpha(x, y):
            t = min(1.0, max(0.0, 0.5 - shape.distance(x + 0.5, y + 0.5) / (2 * softness)))
            return opacity * t * t * (3 - 2 * t)

        self._paint(shape, SHADOW_COLOUR, alpha, margin=softness)

    def _paint(self, shape, colour, alpha_at, margin=0.0):
        left, top, right, bottom = shape.bounds()
        columns = self._span(left - margin, right + margin)
        rows = self._span(top - margin, bottom + margin)
        red, green, blue = (channel / 255 for channel in colour)
        for y in rows:
            for x in columns:
                alpha = alpha_at(x, y)
                if alpha <= 0.0:
                    continue
                index = y * self.size + x
                r, g, b, a = self.pixels[index]
                keep = 1.0 - alpha
                self.pixels[index] = (
                    red * alpha + r * keep,
                    green * alpha + g * keep,
                    blue * alpha + b * keep,
                    alpha + a * keep,
                )

    def _span(self, start, end):
        return range(max(0, math.floor(start)), min(self.size, math.ceil(end)))

    def rgba_rows(self):
        """Straight (not premultiplied) 8-bit RGBA, top row first; fully transparent is all 0."""
        rows = []
        for y in range(self.size):
            row = bytearray()
            for r, g, b, a in self.pixels[y * self.size : (y + 1) * self.size]:
                alpha = _to_byte(a)
                if alpha == 0:
                    row += b"\0\0\0\0"
                else:
                    row += bytes((_to_byte(r / a), _to_byte(g / a), _to_byte(b / a), alpha))
            rows.append(bytes(row))
        return rows


def _coverage(shape, x, y):
    """The share of pixel (x, y) that the shape covers; only pixels on an edge are supersampled."""
    centre_distance = shape.distance(x + 0.5, y + 0.5)
    if centre_distance <= -HALF_PIXEL_DIAGONAL:
        return 1.0
    if centre_distance >= HALF_PIXEL_DIAGONAL:
        return 0.0
    step = 1.0 / SUPERSAMPLES
    offsets = [(i + 0.5) * step for i in range(SUPERSAMPLES)]
    hits = sum(1 for dy in offsets for dx in offsets if shape.distance(x + dx, y + dy) < 0)
    return hits / (SUPERSAMPLES * SUPERSAMPLES)


def _to_byte(value):
    return int(min(1.0, max(0.0, value)) * 255 + 0.5)


# --- The motif ------------------------------------------------------------------------------------


def draw_icon(size):
    canvas = Canvas(size)
    unit = size / DESIGN_GRID

    def snap(v):
        return float(round(v * unit))

    def stroke(v):
        return float(max(1, round(v * unit)))

    large = size >= 48
    picture = RoundedRect(snap(10), snap(26), snap(166), snap(152), 14 * unit)
    panel = RoundedRect(snap(90), snap(100), snap(246), snap(238), 18 * unit)

    if large:
        canvas.soft_shadow(_shifted(picture, 0, 4 * unit), 0.30, 6 * unit)
    _draw_picture(canvas, picture, stroke(12), unit)
    if large:
        canvas.soft_shadow(_shifted(panel, 2 * unit, 5 * unit), 0.40, 7 * unit)
    _draw_panel(canvas, panel, stroke(7), unit)
    return canvas


def _draw_picture(canvas, frame, frame_width, unit):
    canvas.fill(frame, FRAME_COLOUR)
    inner = _inset(frame, frame_width, 3 * unit)
    canvas.fill(inner, SKY_COLOUR)
    left, top, right, bottom = inner.bounds()
    width, height = right - left, bottom - top

    def at(fx, fy):
        return left + fx * width, top + fy * height

    sun_x, sun_y = at(0.74, 0.28)
    sun = Circle(math.floor(sun_x) + 0.5, math.floor(sun_y) + 0.5, max(0.8, 0.12 * height))
    canvas.fill(sun, SUN_COLOUR)
    mountain = Polygon([at(-0.1, 1.1), at(0.34, 0.34), at(0.62, 0.7), at(0.78, 0.52), at(1.1, 1.1)])
    canvas.fill(Intersection(mountain, inner), MOUNTAIN_COLOUR)
    hill = Polygon([at(-0.1, 1.1), at(-0.1, 0.78), at(0.22, 0.64), at(0.56, 0.86), at(0.7, 1.1)])
    canvas.fill(Intersection(hill, inner), HILL_COLOUR)


def _draw_panel(canvas, panel, border_width, unit):
    canvas.fill(panel, PANEL_BORDER_COLOUR)
    face = _inset(panel, border_width, 11 * unit)
    canvas.fill(face, PANEL_COLOUR)
    canvas.fill(_move_arrow(face, unit), ARROW_COLOUR)


def _move_arrow(face, unit):
    """A four-way arrow centred on the face, its straight edges on whole pixels. Up to 32 pixels
    the heads are pixel staircases, which stay sharp where a slanted edge would blur."""
    left, top, right, bottom = face.bounds()
    room = min(right - left, bottom - top) / 2
    shaft_width = max(1, round(14 * unit))
    shaft = shaft_width / 2
    cx = _pixel_centre((left + right) / 2, shaft_width)
    cy = _pixel_centre((top + bottom) / 2, shaft_width)
    if room <= 9:
        margin = 0 if room <= 4 else 1
        reach = math.floor(room - margin - shaft) + shaft
        arm = [(0.0, -reach)]
        head_rows = shaft_width + 1
        for step in range(head_rows):
            half = shaft + step
            arm += [(half, -reach + step), (half, -reach + step + 1)]
        arm += [(shaft, -reach + head_rows)]
    else:
        reach = math.floor(room - max(1.0, 10 * unit) - shaft) + shaft
        head = _width_with_parity(44 * unit, shaft_width) / 2
        base = reach - round(24 * unit)
        arm = [(0.0, -reach), (head, -base), (shaft, -base)]
    arm.append((shaft, -shaft))
    # The upper arm's right half, then its mirror image in the diagonal: the right arm's upper half.
    quarter = arm + [(-y, -x) for x, y in reversed(arm[1:-1])]
    points = []
    for turn in range(4):
        for x, y in quarter:
            for _ in range(turn):
                x, y = -y, x
            points.append((cx + x, cy + y))
    return Polygon(points)


def _width_with_parity(wanted, narrower):
    """A whole-pixel width near `wanted`, wider than `narrower` and centred on the same line."""
    width = max(narrower + 2, round(wanted))
    return width if (width - narrower) % 2 == 0 else width + 1


def _pixel_centre(centre, width):
    """Moves a centre by up to half a pixel so that a band `width` pixels wide has whole-pixel
    edges."""
    offset = (width % 2) / 2
    return math.floor(centre - offset + 0.5) + offset


def _inset(rect, amount, radius):
    return RoundedRect(
        rect.left + amount, rect.top + amount, rect.right - amount, rect.bottom - amount, radius
    )


def _shifted(rect, dx, dy):
    return RoundedRect(
        rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy, rect.radius
    )


# --- Encoders -------------------------------------------------------------------------------------


def encode_png(size, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8 bits per channel, RGBA
    scanlines = b"".join(_filter_row(row, previous) for row, previous in _with_previous(rgba_rows))
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(scanlines, 9))
        + chunk(b"IEND", b"")
    )


def _with_previous(rows):
    previous = bytes(len(rows[0]))
    for row in rows:
        yield row, previous
        previous = row


def _filter_row(row, previous, bytes_per_pixel=4):
    """Picks the PNG filter with the smallest sum of absolute differences, as libpng does."""
    candidates = []
    for filter_type in range(5):
        filtered = bytearray(len(row))
        for i, value in enumerate(row):
            a = row[i - bytes_per_pixel] if i >= bytes_per_pixel else 0
            b = previous[i]
            c = previous[i - bytes_per_pixel] if i >= bytes_per_pixel else 0
            predictor = (0, a, b, (a + b) // 2, _paeth(a, b, c))[filter_type]
            filtered[i] = (value - predictor) & 0xFF
        cost = sum(v if v < 128 else 256 - v for v in filtered)
        candidates.append((cost, filter_type, bytes(filtered)))
    cost, filter_type, filtered = min(candidates)
    return bytes((filter_type,)) + filtered


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def encode_dib(size, rgba_rows):
    """A 32-bit BGRA bitmap with alpha as an icon stores it: doubled height, bottom row first,
    then the 1-bit AND mask with a bit set wherever the pixel is fully transparent."""
    mask_stride = (size + 31) // 32 * 4
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rgba_rows):
        mask_row = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x : 4 * x + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                mask_row[x // 8] |= 0x80 >> (x % 8)
        mask += mask_row
    header = struct.pack(
        "<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0
    )
    return header + bytes(colour) + bytes(mask)


def encode_ico(images):
    """images: (size, encoded bytes) in directory order."""
    directory_size = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = directory_size
    for size, data in images:
        dimension = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + b"".join(data for _, data in images)


# --- Main -----------------------------------------------------------------------------------------


def generate(output_dir):
    ico_images = []
    for size in ICO_SIZES:
        rows = draw_icon(size).rgba_rows()
        png = encode_png(size, rows)
        theme_path = output_dir / "hicolor" / f"{size}x{size}" / "apps" / f"{THEME_ICON_NAME}.png"
        theme_path.parent.mkdir(parents=True, exist_ok=True)
        theme_path.write_bytes(png)
        ico_images.append((size, png if size in PNG_IN_ICO_SIZES else encode_dib(size, rows)))
    (output_dir / "MAINICON.ico").write_bytes(encode_ico(ico_images))


def main():
    default_output = Path(__file__).resolve().parent.parent / "resources" / "icon"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output-dir", type=Path, default=default_output)
    generate(parser.parse_args().output_dir)


if __name__ == "__main__":
    main()
