#!/usr/bin/env python3
"""Render the main window's picture and store it as a 16-colour Windows BMP.

The picture is a sculpted bronze bust on a socle beside four chiselled Roman capitals, with a
thin golden curve that ends in a stippled grey sphere. It is rendered with shading at full
colour, then dithered into the fixed 16-colour palette and written as a bottom-up 4-bit BMP.

Usage: make_picture.py [OUT.bmp]   (default: resources/picture/Image1.bmp)

Floating point is limited to +, -, *, / and math.sqrt, which IEEE 754 rounds exactly, and the
dithering runs on integers, so every platform writes the same bytes.
"""

import math
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 153, 139
SUPERSAMPLE = 3  # samples per pixel along each axis

# (red, green, blue) by palette index.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
USED_COLOURS = 13

NEG = -1.0e9  # height of "no surface here"

# What a sample shows: the background, a letter's cast shadow, or one of the materials.
KINDS = BACKGROUND, SHADOW, LAPIS_KIND, BRONZE_KIND, PATINA_KIND, PORPHYRY_KIND, EYE_KIND = range(7)


def normalised(x, y, z):
    length = math.sqrt(x * x + y * y + z * z)
    return (x / length, y / length, z / length)


# Image y grows downwards, z points at the viewer: the key light comes from the upper left.
KEY_LIGHT = normalised(-0.68, -0.55, 0.48)
FILL_LIGHT = normalised(0.7, -0.1, 0.45)
HALF_VECTOR = normalised(KEY_LIGHT[0], KEY_LIGHT[1], KEY_LIGHT[2] + 1.0)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def clamp(value, low, high):
    return low if value < low else high if value > high else value


def smooth_max(a, b, k):
    """Maximum with a rounded fillet of width k where the two surfaces meet."""
    h = clamp(0.5 + 0.5 * (a - b) / k, 0.0, 1.0)
    return b + (a - b) * h + k * h * (1.0 - h)


def smooth_min(a, b, k):
    return -smooth_max(-a, -b, k)


def power(base, exponent):
    """base ** exponent for a positive integer exponent, without the platform's pow()."""
    result = 1.0
    while exponent:
        if exponent & 1:
            result *= base
        base *= base
        exponent >>= 1
    return result


class Grid:
    """Per-sample values over the supersampled picture."""

    def __init__(self, fill):
        self.width = WIDTH * SUPERSAMPLE
        self.height = HEIGHT * SUPERSAMPLE
        self.rows = [[fill] * self.width for _ in range(self.height)]

    @staticmethod
    def position(index):
        """Centre of a sample in picture pixels."""
        return (index + 0.5) / SUPERSAMPLE

    def get(self, i, j, fallback):
        if 0 <= i < self.width and 0 <= j < self.height:
            return self.rows[j][i]
        return fallback


def sample_span(low, high, limit):
    """Sample indices whose centres lie within [low, high] picture pixels."""
    first = max(0, int(low * SUPERSAMPLE))
    last = min(limit, int(high * SUPERSAMPLE) + 2)
    return range(first, last)


# --- surfaces -------------------------------------------------------------------------------


def dome(x, y, cx, cy, rx, ry, depth, base):
    """Front half of an ellipsoid: base + depth at its centre, NEG outside its outline."""
    dx = (x - cx) / rx
    dy = (y - cy) / ry
    u = dx * dx + dy * dy
    if u >= 1.0:
        return NEG
    return base + depth * math.sqrt(1.0 - u)


def bump(x, y, cx, cy, rx, ry):
    """A smooth hill of height 1 at its centre and 0 at its elliptic rim."""
    dx = (x - cx) / rx
    dy = (y - cy) / ry
    u = dx * dx + dy * dy
    if u >= 1.0:
        return 0.0
    return (1.0 - u) * (1.0 - u)


def lcg(start):
    """A tiny deterministic pseudo-random stream in [0, 1)."""
    state = start
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state / 0x80000000


# --- the bust -------------------------------------------------------------------------------

BUST_X = 98.0  # the head's axis of symmetry


def cranium_height(x, y):
    return dome(x, y, BUST_X, 33.0, 21.5, 25.0, 21.0, 0.0)


def hairline(x):
    dx = (x - BUST_X) / 19.0
    return 25.5 + 13.0 * dx * dx


def make_curls():
    """Short curly hair: small domes set on the cranium above the hairline."""
    curls = []
    noise = lcg(1971)
    row = 0
    y = 7.5
    while y < 44.0:
        x = BUST_X - 26.0 + (2.3 if row % 2 else 0.0)
        while x < BUST_X + 26.0:
            jx = x + (next(noise) - 0.5) * 1.6
            jy = y + (next(noise) - 0.5) * 1.6
            base = cranium_height(jx, jy)
            if base > 2.5 and jy < hairline(jx):
                radius = 2.9 + next(noise) * 0.9
                curls.append((jx, jy, radius, base - 0.6))
            x += 4.6
        y += 3.9
        row += 1
    return curls


CURLS = make_curls()


def hair_height(x, y, skull):
    height = skull
    for cx, cy, radius, base in CURLS:
        if abs(x - cx) < radius and abs(y - cy) < radius:
            height = smooth_max(height, dome(x, y, cx, cy, radius, radius, 2.6, base), 0.7)
    return height


def nose_height(x, y):
    """A wedge that widens and rises from the brow to the tip, with a shadowed underside."""
    if not 37.0 < y < 55.5:
        return 0.0
    t = (y - 37.0) / 15.0
    half_width = 1.7 + 2.0 * t
    dx = (x - BUST_X) / half_width
    if abs(dx) >= 1.0:
        return 0.0
    underside = clamp((55.5 - y) / 3.0, 0.0, 1.0)
    return 4.6 * min(t, 1.0) * (1.0 - dx * dx) * underside * (2.0 - underside)


# The eyes are inlaid in white stone, as in the great Greek bronzes, around a bronze pupil.
EYE_X, EYE_Y, EYE_RX, EYE_RY = BUST_X - 7.2, 42.4, 3.6, 1.8
PUPIL_RADIUS = 1.0


def is_inlaid_eye(x, y):
    dx = (BUST_X - abs(x - BUST_X) - EYE_X) / EYE_RX
    dy = (y - EYE_Y) / EYE_RY
    if dx * dx + dy * dy >= 1.0:
        return False
    px, py = dx * EYE_RX, dy * EYE_RY
    return px * px + py * py >= PUPIL_RADIUS * PUPIL_RADIUS


def face_height(x, y):
    mirrored = BUST_X - abs(x - BUST_X)  # left/right symmetric features
    h = dome(x, y, BUST_X, 49.0, 15.5, 18.0, 17.0, 2.0)  # jaw and lower face
    if h <= NEG:
        return h
    h += 1.8 * bump(mirrored, y, BUST_X - 7.0, 38.2, 8.0, 3.0)  # brow
    h += 1.3 * bump(mirrored, y, BUST_X - 9.0, 47.0, 6.0, 4.0)  # cheekbone
    h -= 6.5 * bump(mirrored, y, BUST_X - 7.2, 42.0, 6.0, 4.2)  # eye socket
    h += 3.4 * bump(mirrored, y, EYE_X, EYE_Y, EYE_RX, EYE_RY)  # eyeball
    h += 0.8 * bump(mirrored, y, EYE_X, EYE_Y - 1.3, EYE_RX + 0.2, 0.9)  # upper lid
    h -= 1.5 * bump(mirrored, y, EYE_X, EYE_Y, PUPIL_RADIUS, PUPIL_RADIUS)  # pupil
    h += nose_height(x, y)
    h += 1.2 * bump(mirrored, y, BUST_X - 3.0, 53.3, 2.2, 1.8)  # wing of the nose
    h += 1.3 * bump(x, y, BUST_X, 57.2, 5.0, 1.6)  # upper lip
    h += 1.4 * bump(x, y, BUST_X, 59.8, 4.2, 1.7)  # lower lip
    h -= 1.5 * bump(x, y, BUST_X, 58.5, 5.2, 0.7)  # parting of the lips
    h -= 1.0 * bump(mirrored, y, BUST_X - 5.2, 58.5, 1.3, 1.3)  # corner of the mouth
    h += 2.0 * bump(x, y, BUST_X, 63.5, 6.5, 4.2)  # chin
    return h


def neck_height(x, y):
    """A column under the jaw that flares where it meets the shoulders."""
    if not 58.0 < y < 118.0:
        return NEG
    radius = 12.0 + 0.3 * max(0.0, y - 78.0)
    dx = (x - BUST_X) / radius
    if abs(dx) >= 1.0:
        return NEG
    return 10.5 * math.sqrt(1.0 - dx * dx)


def body_height(x, y):
    mirrored = BUST_X - abs(x - BUST_X)
    cut = 118.0 - 0.0105 * (x - BUST_X) * (x - BUST_X)  # the bust's curved lower edge
    if y > cut:
        return NEG
    h = neck_height(x, y)
    chest = dome(x, y, BUST_X, 108.0, 40.0, 27.0, 14.0, 0.0)
    chest = smooth_max(chest, dome(x, y, BUST_X, 91.0, 33.0, 11.5, 7.0, 4.0), 6.0)  # trapezius
    chest = smooth_max(chest, dome(mirrored, y, BUST_X - 33.0, 98.0, 10.5, 11.5, 6.0, 4.0), 2.0)
    h = smooth_max(h, chest, 4.0)
    h += 1.8 * bump(mirrored, y, BUST_X - 12.0, 99.0, 13.0, 9.0)  # breast
    h += 0.9 * bump(mirrored, y, BUST_X - 11.0, 87.0, 10.0, 1.6)  # collar bone
    h += 1.0 * bump(mirrored, y, BUST_X - 5.0, 76.0, 2.2, 11.0)  # neck tendon
    return h


def cloak_height(x, y, body):
    """A cloak over the left shoulder, pinned with a round brooch, falling in folds."""
    if body <= NEG or y < 80.0 or x > BUST_X - 9.0:
        return body
    # Distance past the cloak's edge, a diagonal from the shoulder down to the sternum.
    edge = (x - BUST_X + 18.0) * 0.8 + (y - 84.0) * 0.6
    if edge > 0.0:
        return body
    phase = edge / 4.5
    frac = phase - math.floor(phase)
    fold = 4.0 * frac * (1.0 - frac)
    depth = clamp(-edge / 2.0, 0.0, 1.0)
    h = body + depth * (1.6 + 1.4 * fold)
    return smooth_max(h, dome(x, y, BUST_X - 24.0, 88.0, 4.0, 4.0, 2.5, body + 2.0), 0.6)


def socle_radius(y):
    """The turned socle's profile: a neck, a torus, a hollow, a larger torus, a square foot."""
    if y < 114.0:
        return 8.0
    if y < 118.0:
        t = (y - 116.0) / 2.0
        return 9.0 + 2.0 * math.sqrt(max(0.0, 1.0 - t * t))
    if y < 125.0:
        t = (y - 121.5) / 3.5
        return 7.0 + 2.2 * t * t
    if y < 130.0:
        t = (y - 127.5) / 2.5
        return 11.5 + 3.0 * math.sqrt(max(0.0, 1.0 - t * t))
    return 0.0


def socle_height(x, y):
    if y < 106.0 or y > 136.0:
        return NEG
    if y >= 130.0:
        if abs(x - BUST_X) > 19.0:
            return NEG
        return 16.0  # the square foot's flat front
    radius = socle_radius(y)
    dx = x - BUST_X
    if abs(dx) >= radius:
        return NEG
    return 2.0 + math.sqrt(radius * radius - dx * dx)


def bust_surface(x, y):
    """Height and material of the bust at one point."""
    head = NEG
    if 4.0 < y < 70.0 and abs(x - BUST_X) < 27.0:
        skull = cranium_height(x, y)
        ears = dome(BUST_X - abs(x - BUST_X), y, BUST_X - 20.0, 45.0, 3.2, 6.5, 3.5, 6.0)
        head = smooth_max(skull, face_height(x, y), 3.0)
        head = smooth_max(head, ears, 1.0)
        head = hair_height(x, y, head)
    body = cloak_height(x, y, body_height(x, y))
    bronze = smooth_max(head, body, 2.0)
    socle = socle_height(x, y)
    if socle > bronze:
        return socle, PORPHYRY_KIND
    if bronze <= NEG / 2:
        return NEG, BACKGROUND
    return bronze, EYE_KIND if is_inlaid_eye(x, y) else BRONZE_KIND


# --- shading --------------------------------------------------------------------------------


def surface_normal(heights, i, j):
    here = heights.rows[j][i]
    step = 2.0 / SUPERSAMPLE

    def at(a, b):
        value = heights.get(a, b, NEG)
        return here if value <= NEG / 2 else value

    gx = (at(i + 1, j) - at(i - 1, j)) / step
    gy = (at(i, j + 1) - at(i, j - 1)) / step
    return normalised(-gx, -gy, 1.0)


def in_shadow(heights, i, j):
    """March from a sample towards the key light and see whether the surface blocks it."""
    lx, ly, lz = KEY_LIGHT
    planar = math.sqrt(lx * lx + ly * ly)
    start = heights.rows[j][i]
    for step in range(1, 30 * SUPERSAMPLE):
        a = int(i + 0.5 + step * lx / planar)
        b = int(j + 0.5 + step * ly / planar)
        height = heights.get(a, b, NEG)
        if height > start + 0.4 + step / SUPERSAMPLE * lz / planar:
            return True
        if b < 0 or a < 0:
            return False
    return False


def box_blur(heights, radius, floor):
    """Mean height over a square window; empty samples count as `floor`."""
    w, h = heights.width, heights.height
    table = [[0.0] * (w + 1) for _ in range(h + 1)]
    for j in range(h):
        running = 0.0
        row = heights.rows[j]
        above, current = table[j], table[j + 1]
        for i in range(w):
            value = row[i]
            running += floor if value <= NEG / 2 else value
            current[i + 1] = above[i + 1] + running
    blurred = Grid(floor)
    for j in range(h):
        j0, j1 = max(0, j - radius), min(h, j + radius + 1)
        for i in range(w):
            i0, i1 = max(0, i - radius), min(w, i + radius + 1)
            total = table[j1][i1] - table[j0][i1] - table[j1][i0] + table[j0][i0]
            blurred.rows[j][i] = total / ((j1 - j0) * (i1 - i0))
    return blurred


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


# Metal and stone change hue with the light: each material's colour is looked up from its
# brightness, from the dark of its shadows to its highlights. The stops keep to colours the
# material's ramp can mix, so the dither has no reason to scatter stray hues.
GRADIENTS = {
    BRONZE_KIND: [(0.0, (0, 0, 0)), (0.22, (96, 28, 0)), (0.45, (140, 78, 0)),
                  (0.68, (180, 150, 0)), (0.88, (250, 226, 20)), (1.05, (255, 255, 220))],
    PATINA_KIND: [(0.0, (0, 0, 0)), (0.5, (40, 96, 0)), (1.0, (128, 140, 20))],
    PORPHYRY_KIND: [(0.0, (0, 0, 0)), (0.4, (96, 0, 40)), (0.7, (140, 16, 64)),
                    (1.0, (240, 50, 50))],
    EYE_KIND: [(0.0, (48, 48, 48)), (0.15, (128, 128, 128)), (0.45, (255, 255, 255))],
}
SHINE = {BRONZE_KIND: 0.5, PATINA_KIND: 0.1, PORPHYRY_KIND: 0.25, EYE_KIND: 0.3}
PATINA_DEPTH = 0.82  # occlusion below which the bronze shows the green of its crevices


def gradient_colour(stops, value):
    if value <= stops[0][0]:
        return stops[0][1]
    for (low, dark), (high, light) in zip(stops, stops[1:]):
        if value <= high:
            return mix(dark, light, (value - low) / (high - low))
    return stops[-1][1]


def shade_bust(normal, lit, occlusion, kind):
    key = max(0.0, dot(normal, KEY_LIGHT)) if lit else 0.0
    fill = max(0.0, dot(normal, FILL_LIGHT))
    gloss = max(0.0, dot(normal, HALF_VECTOR))
    highlight = SHINE[kind] * power(gloss, 24) if lit else 0.0
    value = (0.06 + 0.72 * key + 0.15 * fill) * occlusion + highlight
    return gradient_colour(GRADIENTS[kind], value)


# --- the capitals ---------------------------------------------------------------------------

# Glyphs in units of the cap height, y downwards. Each stroke is a list of points joined by a
# Catmull-Rom spline ("closed" strokes wrap round); a stroke of two points is straight.
SQRT3_2 = math.sqrt(3.0) / 2.0


def ellipse(cx, cy, rx, ry):
    unit = [(1, 0), (SQRT3_2, 0.5), (0.5, SQRT3_2), (0, 1), (-0.5, SQRT3_2), (-SQRT3_2, 0.5),
            (-1, 0), (-SQRT3_2, -0.5), (-0.5, -SQRT3_2), (0, -1), (0.5, -SQRT3_2),
            (SQRT3_2, -0.5)]
    return [(cx + rx * ux, cy + ry * uy) for ux, uy in unit]


def foot(x0, x1, y):
    return [(x0, y), (x1, y)]


GLYPHS = {
    "S": [
        [(0.53, 0.17), (0.42, 0.04), (0.24, 0.02), (0.08, 0.13), (0.10, 0.32), (0.30, 0.47),
         (0.47, 0.62), (0.50, 0.82), (0.34, 0.97), (0.14, 0.97), (0.02, 0.84)],
        [(0.545, 0.04), (0.545, 0.21)],
        [(0.005, 0.78), (0.005, 0.96)],
    ],
    "P": [
        [(0.12, 0.01), (0.12, 0.99)],
        [(0.12, 0.03), (0.36, 0.025), (0.54, 0.12), (0.57, 0.29), (0.45, 0.46), (0.25, 0.52),
         (0.12, 0.52)],
        foot(-0.02, 0.28, 0.985),
        foot(-0.02, 0.14, 0.015),
    ],
    "Q": [
        ellipse(0.43, 0.5, 0.39, 0.48) + ["closed"],
        [(0.40, 0.86), (0.56, 0.99), (0.78, 1.07), (0.98, 1.08)],
    ],
    "R": [
        [(0.12, 0.01), (0.12, 0.99)],
        [(0.12, 0.03), (0.34, 0.025), (0.52, 0.11), (0.55, 0.26), (0.44, 0.43), (0.25, 0.49),
         (0.12, 0.49)],
        [(0.27, 0.49), (0.66, 0.985)],
        foot(-0.02, 0.28, 0.985),
        foot(0.56, 0.78, 0.985),
        foot(-0.02, 0.14, 0.015),
    ],
}

# (letter, left, top, cap height) in picture pixels.
CAPITALS = [("S", 7, 6, 31), ("P", 37, 6, 31), ("Q", 5, 43, 31), ("R", 38, 43, 31)]

THICK, THIN = 0.16, 0.045
NIB = normalised(0.95, -0.31, 0.0)  # a broad pen held at a shallow angle


def catmull_rom(points, closed):
    """Points along a Catmull-Rom spline through `points`."""
    if len(points) == 2:
        return list(points)
    n = len(points)
    count = n if closed else n - 1
    out = []
    for k in range(count):
        if closed:
            p0, p1, p2, p3 = (points[(k + d) % n] for d in (-1, 0, 1, 2))
        else:
            p0, p1 = points[max(k - 1, 0)], points[k]
            p2, p3 = points[k + 1], points[min(k + 2, n - 1)]
        for s in range(6):
            t = s / 6.0
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * (2.0 * p1[c] + (p2[c] - p0[c]) * t
                       + (2.0 * p0[c] - 5.0 * p1[c] + 4.0 * p2[c] - p3[c]) * t2
                       + (3.0 * p1[c] - p0[c] - 3.0 * p2[c] + p3[c]) * t3)
                for c in range(2)))
    out.append(points[0] if closed else points[-1])
    return out


def pen_radius(a, b):
    """Half the width a broad nib leaves when moving from a to b."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.sqrt(dx * dx + dy * dy)
    if length == 0.0:
        return THIN / 2.0
    across = abs(dx * NIB[1] - dy * NIB[0]) / length
    return (THIN + (THICK - THIN) * across * across) / 2.0


def stroke_segments(stroke):
    """Straight pieces (ax, ay, bx, by, radius at a, radius at b) of one pen stroke."""
    closed = stroke[-1] == "closed"
    points = catmull_rom(stroke[:-1] if closed else stroke, closed)
    radii = []
    for k in range(len(points)):
        before = points[max(k - 1, 0)]
        after = points[min(k + 1, len(points) - 1)]
        radii.append(pen_radius(before, after))
    return [(points[k][0], points[k][1], points[k + 1][0], points[k + 1][1], radii[k], radii[k + 1])
            for k in range(len(points) - 1)]


def segment_distance(px, py, segment):
    ax, ay, bx, by, ra, rb = segment
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0.0 else clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0)
    ex, ey = px - ax - t * dx, py - ay - t * dy
    return math.sqrt(ex * ex + ey * ey) - (ra + (rb - ra) * t)


SERIF_BRACKET = 0.05  # the fillet where strokes meet, in units of the cap height
FAR = 0.2  # beyond this a stroke cannot change the outline, in units of the cap height


def segments_box(segments):
    reach = max(max(segment[4], segment[5]) for segment in segments)
    xs = [v for segment in segments for v in (segment[0], segment[2])]
    ys = [v for segment in segments for v in (segment[1], segment[3])]
    return (min(xs) - reach, min(ys) - reach, max(xs) + reach, max(ys) + reach)


class Capital:
    """One letter placed on the picture, as a signed distance in pixels (negative inside)."""

    def __init__(self, letter, left, top, size):
        self.left, self.top, self.size = left, top, size
        strokes = [stroke_segments(stroke) for stroke in GLYPHS[letter]]
        self.strokes = [(segments_box(segments), segments) for segments in strokes]

    def distance(self, x, y):
        ex, ey = (x - self.left) / self.size, (y - self.top) / self.size
        result = None
        for (x0, y0, x1, y1), segments in self.strokes:
            gap = max(x0 - ex, ex - x1, y0 - ey, ey - y1)
            if gap > FAR:
                d = gap  # a lower bound is enough this far out
            else:
                d = min(segment_distance(ex, ey, segment) for segment in segments)
            result = d if result is None else smooth_min(result, d, SERIF_BRACKET)
        return result * self.size

    def bounds(self):
        return (self.left - 3, self.top - 3, self.left + 1.1 * self.size + 4,
                self.top + 1.15 * self.size + 4)


LAPIS = (0, 30, 150)
LETTER_BEVEL = 2.2  # pixels from a stroke's edge to its ridge
SHADOW_OFFSET = 2  # pixels right and down


def shade_letter(normal):
    key = max(0.0, dot(normal, KEY_LIGHT))
    gloss = max(0.0, dot(normal, HALF_VECTOR))
    light = 0.25 + 1.05 * key
    sheen = 0.35 * power(gloss, 12)
    return (LAPIS[0] * light + 80.0 * sheen, LAPIS[1] * light + 200.0 * sheen,
            LAPIS[2] * light + 255.0 * sheen)


# --- the curve and the sphere ---------------------------------------------------------------

SPHERE = (21.0, 104.0, 12.5)  # centre and radius
# A cubic Bezier from the foot of the socle to the sphere.
CURVE = [(77.0, 133.0), (44.0, 128.0), (58.0, 90.0), (31.0, 95.0)]


def bezier_point(t):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = CURVE
    s = 1.0 - t
    a, b, c, d = s * s * s, 3.0 * s * s * t, 3.0 * s * t * t, t * t * t
    return (a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3)


def sphere_level(x, y):
    """Brightness 0..255 of the sphere at a pixel centre, or None outside it."""
    cx, cy, r = SPHERE
    dx, dy = (x - cx) / r, (y - cy) / r
    u = dx * dx + dy * dy
    if u >= 1.0:
        return None
    key = max(0.0, dot((dx, dy, math.sqrt(1.0 - u)), KEY_LIGHT))
    return 25.0 + 240.0 * key


# --- composing and dithering ----------------------------------------------------------------

# Each material dithers into its own ramp of palette colours, and error spreads only between
# pixels of one group, so no colour bleeds from one object into another.
RAMPS = {
    LAPIS_KIND: [BLACK, NAVY, BLUE, TEAL],
    BRONZE_KIND: [BLACK, MAROON, RED, OLIVE, YELLOW, WHITE],
    PATINA_KIND: [BLACK, GREEN, OLIVE],
    PORPHYRY_KIND: [BLACK, PURPLE, MAROON, RED],
    EYE_KIND: [BLACK, GREY, WHITE],
}
GROUPS = {LAPIS_KIND: 1, BRONZE_KIND: 2, PATINA_KIND: 2, PORPHYRY_KIND: 2, EYE_KIND: 3}
LUMA_WEIGHT = 4  # how much more a brightness error counts than a hue error


def render_samples():
    """Colour and kind of every sample, drawn back to front."""
    kinds = Grid(BACKGROUND)
    colours = Grid(PALETTE[SILVER])
    draw_capitals(kinds, colours)
    draw_bust(kinds, colours)
    return kinds, colours


def draw_capitals(kinds, colours):
    offset = SHADOW_OFFSET * SUPERSAMPLE
    for letter, left, top, size in CAPITALS:
        capital = Capital(letter, left, top, size)
        x0, y0, x1, y1 = capital.bounds()
        rows = sample_span(y0, y1, HEIGHT * SUPERSAMPLE)
        columns = sample_span(x0, x1, WIDTH * SUPERSAMPLE)
        heights = Grid(NEG)
        for j in rows:
            y = Grid.position(j)
            for i in columns:
                inside = -capital.distance(Grid.position(i), y)
                if inside > 0.0:
                    heights.rows[j][i] = min(inside, LETTER_BEVEL)
        for j in rows:
            for i in columns:
                if heights.rows[j][i] > NEG / 2:
                    kinds.rows[j][i] = LAPIS_KIND
                    colours.rows[j][i] = shade_letter(surface_normal(heights, i, j))
                elif kinds.rows[j][i] == BACKGROUND and \
                        heights.get(i - offset, j - offset, NEG) > NEG / 2:
                    kinds.rows[j][i] = SHADOW
                    colours.rows[j][i] = PALETTE[GREY]


def draw_bust(kinds, colours):
    heights = Grid(NEG)
    materials = Grid(BACKGROUND)
    for j in sample_span(0, HEIGHT, heights.height):
        y = Grid.position(j)
        for i in sample_span(BUST_X - 50.0, BUST_X + 50.0, heights.width):
            heights.rows[j][i], materials.rows[j][i] = bust_surface(Grid.position(i), y)
    blurred = box_blur(heights, 3 * SUPERSAMPLE, -4.0)
    for j in range(heights.height):
        for i in range(heights.width):
            height = heights.rows[j][i]
            if height <= NEG / 2:
                continue
            occlusion = clamp(1.0 + (height - blurred.rows[j][i]) * 0.14, 0.3, 1.0)
            kind = materials.rows[j][i]
            if kind == BRONZE_KIND and occlusion < PATINA_DEPTH:
                kind = PATINA_KIND
            kinds.rows[j][i] = kind
            colours.rows[j][i] = shade_bust(surface_normal(heights, i, j),
                                            not in_shadow(heights, i, j), occlusion, kind)


def downsample(kinds, colours):
    """Average the samples of each pixel; a pixel shows its most covered kind."""
    n = SUPERSAMPLE
    pixel_kinds = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    pixel_colours = [[PALETTE[SILVER]] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            counts = [0] * len(KINDS)
            total = [0.0, 0.0, 0.0]
            for j in range(y * n, y * n + n):
                for i in range(x * n, x * n + n):
                    counts[kinds.rows[j][i]] += 1
                    for c in range(3):
                        total[c] += colours.rows[j][i][c]
            if 2 * counts[BACKGROUND] >= n * n:
                continue
            pixel_kinds[y][x] = max(KINDS[1:], key=lambda k: counts[k])
            pixel_colours[y][x] = tuple(int(clamp(t / (n * n), 0.0, 255.0) + 0.5) for t in total)
    return pixel_kinds, pixel_colours


def nearest(colour, ramp):
    """The ramp's colour closest to `colour`, where brightness counts more than hue."""

    def distance(index):
        dr, dg, db = (colour[c] - PALETTE[index][c] for c in range(3))
        dy = (299 * dr + 587 * dg + 114 * db) // 1000
        return LUMA_WEIGHT * dy * dy + dr * dr + dg * dg + db * db

    return min(ramp, key=distance)


def error_diffuse(indices, pixel_kinds, pixel_colours, group):
    """Serpentine Floyd-Steinberg over the pixels of one group of kinds, each pixel choosing
    from its kind's ramp. The carried error is bounded so that it cannot pile up into streaks."""
    work = [[list(c) for c in row] for row in pixel_colours]

    def member(x, y):
        return GROUPS.get(pixel_kinds[y][x]) == group

    for y in range(HEIGHT):
        forward = y % 2 == 0
        ahead = 1 if forward else -1
        for x in range(WIDTH) if forward else range(WIDTH - 1, -1, -1):
            if not member(x, y):
                continue
            wanted = [clamp(v, -48, 303) for v in work[y][x]]
            index = nearest(wanted, RAMPS[pixel_kinds[y][x]])
            indices[y][x] = index
            error = [wanted[c] - PALETTE[index][c] for c in range(3)]
            for dx, dy, weight in ((ahead, 0, 7), (-ahead, 1, 3), (0, 1, 5), (ahead, 1, 1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < WIDTH and ny < HEIGHT and member(nx, ny):
                    target = work[ny][nx]
                    for c in range(3):
                        target[c] += error[c] * weight // 16


BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
STIPPLE_STEPS = [(0, BLACK), (128, GREY), (192, SILVER), (255, WHITE)]


def stipple_sphere(indices):
    """The sphere in ordered dither over the greys, which leaves it visibly dotted."""
    for y in range(HEIGHT):
        for x in range(WIDTH):
            level = sphere_level(x + 0.5, y + 0.5)
            if level is None:
                continue
            level = clamp(level, 0.0, 255.0)
            for (low, dark), (high, light) in zip(STIPPLE_STEPS, STIPPLE_STEPS[1:]):
                if level <= high:
                    threshold = (BAYER4[y % 4][x % 4] + 0.5) / 16.0
                    indices[y][x] = light if (level - low) / (high - low) > threshold else dark
                    break


def draw_curve(indices):
    """A one-pixel line across the background."""
    steps = 600
    for k in range(steps + 1):
        x, y = bezier_point(k / steps)
        px, py = int(x), int(y)
        if indices[py][px] == SILVER:
            indices[py][px] = YELLOW


def compose():
    kinds, colours = render_samples()
    pixel_kinds, pixel_colours = downsample(kinds, colours)
    indices = [[GREY if kind == SHADOW else SILVER for kind in row] for row in pixel_kinds]
    for group in sorted(set(GROUPS.values())):
        error_diffuse(indices, pixel_kinds, pixel_colours, group)
    draw_curve(indices)
    stipple_sphere(indices)
    return indices


# --- the file -------------------------------------------------------------------------------

ROW_BYTES = (WIDTH * 4 + 31) // 32 * 4
PIXEL_OFFSET = 14 + 40 + 4 * len(PALETTE)


def bmp_bytes(indices):
    image_size = ROW_BYTES * HEIGHT
    file_header = struct.pack("<2sIHHI", b"BM", PIXEL_OFFSET + image_size, 0, 0, PIXEL_OFFSET)
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, image_size, 0, 0,
                              len(PALETTE), 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    rows = []
    for row in reversed(indices):  # bottom row first
        padded = row + [0] * (ROW_BYTES * 2 - WIDTH)
        rows.append(bytes(padded[k] << 4 | padded[k + 1] for k in range(0, len(padded), 2)))
    return file_header + info_header + palette + b"".join(rows)


def check(indices):
    used = {index for row in indices for index in row}
    if len(used) != USED_COLOURS:
        sys.exit(f"picture uses {len(used)} colours, {sorted(used)}; expected {USED_COLOURS}")
    corners = {indices[0][0], indices[0][-1], indices[-1][0], indices[-1][-1]}
    if corners != {SILVER}:
        sys.exit("the background must fill the corners")


def main(argv):
    out = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent / \
        "resources/picture/Image1.bmp"
    indices = compose()
    check(indices)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(bmp_bytes(indices))


if __name__ == "__main__":
    main(sys.argv)
