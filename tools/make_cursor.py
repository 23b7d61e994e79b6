#!/usr/bin/env python3
"""Writes the drag cursor resources/hnwse.cur and, with --fixtures, the cursor-file test fixtures.

The drag cursor is a black double-headed diagonal arrow (north-west to south-east) with a white
outline: 32 x 32, a 32-bit BGRA DIB with its AND mask, hot spot at the centre (16, 16).

The fixtures (tests/auto/vcl/cursorfile/data/) cover every bit depth the loader accepts, a PNG entry,
directories with several sizes and depths to choose from, and hostile files: each one is a valid
cursor with a single field broken, so that a test that rejects it shows which check is missing.
"""

import argparse
import struct
import zlib
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parent.parent
CURSOR_PATH = CHECKOUT / "resources" / "hnwse.cur"
FIXTURE_DIR = CHECKOUT / "tests" / "auto" / "vcl" / "cursorfile" / "data"

ICONDIR_SIZE = 6
ENTRY_SIZE = 16
INFO_HEADER_SIZE = 40
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

# Byte offsets in a one-entry cursor file, for the hostile fixtures.
DIR_RESERVED, DIR_TYPE, DIR_COUNT = 0, 2, 4
ENTRY_WIDTH, ENTRY_HEIGHT = 6, 7
ENTRY_BYTES, ENTRY_OFFSET = 14, 18
DIB = ICONDIR_SIZE + ENTRY_SIZE
DIB_SIZE, DIB_HEIGHT, DIB_PLANES, DIB_BIT_COUNT = DIB, DIB + 8, DIB + 12, DIB + 14
DIB_COMPRESSION, DIB_COLOURS_USED = DIB + 16, DIB + 32

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
TRANSPARENT = None

VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


# --- Images: rows of pixels, top row first -------------------------------------------------------
# A pixel is a palette index (for 1, 4 and 8 bits), an (r, g, b) or (r, g, b, a) tuple, or
# TRANSPARENT, which sets the AND-mask bit and leaves black (index 0) in the colour bitmap.


def image(width, height, pixel):
    return [[pixel(x, y) for x in range(width)] for y in range(height)]


def solid(side, colour):
    return image(side, side, lambda x, y: colour)


def padded(row):
    return row + bytes(-len(row) % 4)


def pack_indices(indices, bits):
    packed = bytearray()
    per_byte = 8 // bits
    for start in range(0, len(indices), per_byte):
        byte = 0
        for i, index in enumerate(indices[start:start + per_byte]):
            byte |= index << (8 - bits * (i + 1))
        packed.append(byte)
    return bytes(packed)


def colour_row(row, bits, opaque_alpha):
    if bits <= 8:
        return pack_indices([0 if p is TRANSPARENT else p for p in row], bits)
    out = bytearray()
    for p in row:
        r, g, b, a = (0, 0, 0, 0) if p is TRANSPARENT else (p + (opaque_alpha,))[:4]
        out += bytes((b, g, r, a) if bits == 32 else (b, g, r))
    return bytes(out)


def mask_row(row):
    return pack_indices([1 if p is TRANSPARENT else 0 for p in row], 1)


def dib(rows, bits, palette=(), colours_used=0, opaque_alpha=255):
    """A BITMAPINFOHEADER DIB as a cursor stores it: colour bitmap, then AND mask, bottom up.

    opaque_alpha=0 makes a 32-bit DIB from before alpha channels, where only the mask counts."""
    width, height = len(rows[0]), len(rows)
    header = struct.pack("<IiiHHIIiiII", INFO_HEADER_SIZE, width, 2 * height, 1, bits, 0, 0, 0, 0,
                         colours_used, 0)
    colour_table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    bitmap = b"".join(padded(colour_row(row, bits, opaque_alpha)) for row in reversed(rows))
    mask = b"".join(padded(mask_row(row)) for row in reversed(rows))
    return header + colour_table + bitmap + mask


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_header(width, height, colour_type, bit_depth=8):
    return png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0,
                                          0))


def png_file(width, height, colour_type, sample_rows, chunks=(), bit_depth=8):
    """A PNG, unfiltered; chunks go between IHDR and IDAT."""
    raw = b"".join(b"\0" + row for row in sample_rows)
    return (PNG_SIGNATURE + png_header(width, height, colour_type, bit_depth) + b"".join(chunks)
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def png(rows, extra_chunks=(), bit_depth=8):
    """An RGBA PNG; at 16 bits each sample stores its 8-bit value in both bytes."""
    def samples(p):
        rgba = (0, 0, 0, 0) if p is TRANSPARENT else p + (255,)
        return bytes(byte for sample in rgba for byte in (sample,) * (bit_depth // 8))
    sample_rows = [b"".join(samples(p) for p in row) for row in rows]
    return png_file(len(rows[0]), len(rows), 6, sample_rows, extra_chunks, bit_depth)


def indexed_png(rows, palette, alphas):
    """A palette PNG whose first len(alphas) colours carry those alpha values (tRNS)."""
    colours = png_chunk(b"PLTE", b"".join(bytes(colour) for colour in palette))
    transparency = png_chunk(b"tRNS", bytes(alphas))
    return png_file(len(rows[0]), len(rows), 3, [bytes(row) for row in rows],
                    [colours, transparency])


def cursor(*entries):
    """A cursor file; each entry is (width, height, (hot x, hot y), image bytes)."""
    directory = struct.pack("<HHH", 0, 2, len(entries))
    offset = ICONDIR_SIZE + ENTRY_SIZE * len(entries)
    for width, height, (hot_x, hot_y), data in entries:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, hot_x, hot_y,
                                 len(data), offset)
        offset += len(data)
    return directory + b"".join(data for *_, data in entries)


def square_cursor(rows, hot_spot, data):
    return cursor((len(rows[0]), len(rows), hot_spot, data))


# --- The drag cursor -----------------------------------------------------------------------------

CURSOR_SIDE = 32
ARROW_TIP = 4            # the right-angled arrow heads sit this far in from the corners
ARROW_HEAD_LEGS = 9      # length of each head's two legs along the image edges
ARROW_SHAFT_HALF = 1.5   # half the shaft's width, measured along an axis


def in_arrow(x, y):
    # Pixel centres; the shape is symmetric about the centre of the image.
    px, py = x + 0.5, y + 0.5
    far = CURSOR_SIDE - ARROW_TIP
    near = ARROW_TIP
    north_west_head = px >= near and py >= near and px + py <= 2 * near + ARROW_HEAD_LEGS
    south_east_head = px <= far and py <= far and px + py >= 2 * far - ARROW_HEAD_LEGS
    shaft = abs(px - py) <= ARROW_SHAFT_HALF and near <= min(px, py) and max(px, py) <= far
    return north_west_head or south_east_head or shaft


def touches_arrow(x, y):
    return any(in_arrow(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def drag_cursor():
    rows = image(CURSOR_SIDE, CURSOR_SIDE, lambda x, y: BLACK if in_arrow(x, y)
                 else WHITE if touches_arrow(x, y) else TRANSPARENT)
    return square_cursor(rows, (CURSOR_SIDE // 2, CURSOR_SIDE // 2), dib(rows, 32))


# --- Fixtures ------------------------------------------------------------------------------------


def valid_fixtures():
    halves = image(32, 32, lambda x, y: TRANSPARENT if y >= 24 else (1 if x < 16 else 0))
    diagonals = image(16, 16, lambda x, y: (x + y) % 16)
    stripes = image(48, 48, lambda x, y: x // 16)
    gradient = image(15, 15, lambda x, y: TRANSPARENT if x == 14 else (x * 17, y * 17, 0x80))
    magenta_half = image(32, 32, lambda x, y: (255, 0, 255) if x < 16 else TRANSPARENT)
    masked_top = image(16, 16, lambda x, y: TRANSPARENT if y < 4 else (0x20, 0x40, 0x60))
    translucent = image(16, 16, lambda x, y: (255, 0, 0, 0x80) if x < 8 else (0, 0, 255, 0x40))
    text = png_chunk(b"tEXt", b"Comment\0ancillary chunks are dropped before decoding")
    index_halves = image(32, 32, lambda x, y: 0 if x < 16 else 1)
    return {
        "mono-1bit.cur": square_cursor(halves, (5, 7), dib(halves, 1, [BLACK, WHITE])),
        "vga-4bit.cur": square_cursor(diagonals, (3, 4), dib(diagonals, 4, VGA_PALETTE)),
        "short-palette-8bit.cur": square_cursor(
            stripes, (47, 0), dib(stripes, 8, [(255, 0, 0), (0, 255, 0), (0, 0, 255)], 3)),
        "odd-width-24bit.cur": square_cursor(gradient, (7, 7), dib(gradient, 24)),
        "translucent-32bit.cur": square_cursor(translucent, (0, 0), dib(translucent, 32)),
        "legacy-32bit-zero-alpha.cur": square_cursor(masked_top, (1, 2),
                                                     dib(masked_top, 32, opaque_alpha=0)),
        "png-entry.cur": square_cursor(magenta_half, (16, 16), png(magenta_half, [text])),
        "png-palette-transparency.cur": square_cursor(
            index_halves, (16, 16), indexed_png(index_halves, [WHITE, (0, 255, 0)], [0])),
        "multi-size.cur": cursor(
            (48, 48, (24, 24), dib(solid(48, (0, 0, 255)), 32)),
            (16, 16, (8, 8), dib(solid(16, (255, 0, 0)), 32)),
            (256, 256, (128, 128), png(solid(256, (255, 255, 0)))),
            (32, 32, (16, 16), dib(solid(32, (0, 255, 0)), 32)),
        ),
        "hotspot-outside.cur": square_cursor(solid(32, BLACK), (200, 65535),
                                             dib(solid(32, BLACK), 32)),
    }


RED = (255, 0, 0)
BLUE = (0, 0, 255)
GREEN = (0, 255, 0)


def solid_entry(width, height, colour, bits=32):
    """A directory entry of one colour with its hot spot at the centre; up to 8 bits, the colour
    is the palette's only one."""
    rows = image(width, height, lambda x, y: 0 if bits <= 8 else colour)
    data = dib(rows, bits, [colour], 1) if bits <= 8 else dib(rows, bits)
    return width, height, (width // 2, height // 2), data


def png_entry(side, data):
    return side, side, (side // 2, side // 2), data


def choice_fixtures():
    """Directories without a best entry in the first place: for a 32 x 32 request the entry
    drawn in red is the right one, blue and green are not."""
    cut_bit_count = patched(solid_entry(32, 32, BLUE)[3], DIB_BIT_COUNT - DIB, "<H", 16)
    return {
        "choice-24-48.cur": cursor(solid_entry(24, 24, RED), solid_entry(48, 48, BLUE)),
        "choice-48-24.cur": cursor(solid_entry(48, 48, BLUE), solid_entry(24, 24, RED)),
        "choice-64-24.cur": cursor(solid_entry(64, 64, BLUE), solid_entry(24, 24, RED)),
        "choice-64-48.cur": cursor(solid_entry(64, 64, BLUE), solid_entry(48, 48, RED)),
        "choice-wide-over.cur": cursor(solid_entry(40, 8, BLUE), solid_entry(16, 16, RED)),
        "choice-wide-fits.cur": cursor(solid_entry(32, 16, BLUE), solid_entry(24, 24, RED)),
        "choice-depth.cur": cursor(solid_entry(32, 32, BLUE, 4), solid_entry(32, 32, RED, 32),
                                   solid_entry(32, 32, GREEN, 24)),
        "choice-same-depth.cur": cursor(solid_entry(32, 32, RED, 24),
                                        solid_entry(32, 32, BLUE, 24)),
        "choice-png-rgba.cur": cursor(solid_entry(32, 32, BLUE, 8),
                                      png_entry(32, png(solid(32, RED)))),
        "choice-png-palette.cur": cursor(
            png_entry(32, indexed_png(solid(32, 0), [BLUE], [255])), solid_entry(32, 32, RED, 24)),
        "choice-png-64bit.cur": cursor(solid_entry(32, 32, RED),
                                       png_entry(32, png(solid(32, BLUE), bit_depth=16))),
        "choice-broken-first.cur": cursor((32, 32, (16, 16), cut_bit_count),
                                          solid_entry(32, 32, RED, 8)),
    }


def patched(data, offset, fmt, value):
    out = bytearray(data)
    struct.pack_into(fmt, out, offset, value)
    return bytes(out)


def with_entry_bytes(data, size):
    """Cuts the image to size bytes and records that size in the entry."""
    return patched(data, ENTRY_BYTES, "<I", size)[:DIB + size]


def with_png(side, png_bytes):
    return cursor((side, side, (0, 0), png_bytes))


def hostile_fixtures():
    base = square_cursor(solid(16, WHITE), (0, 0), dib(solid(16, WHITE), 32))
    base32 = square_cursor(solid(32, WHITE), (0, 32), dib(solid(32, WHITE), 32))
    indexed = dib(solid(16, 1), 8, [BLACK, WHITE], 2)
    dib_size = len(base) - DIB
    mask_size = 16 * 4
    good_png = png(solid(32, WHITE))
    ihdr_end = len(PNG_SIGNATURE) + len(png_header(32, 32, 6))
    return {
        "empty.cur": b"",
        "truncated-directory.cur": base[:4],
        "truncated-entry.cur": base[:ICONDIR_SIZE + 10],
        "icon-type.cur": patched(base, DIR_TYPE, "<H", 1),
        "reserved-set.cur": patched(base, DIR_RESERVED, "<H", 1),
        "count-zero.cur": patched(base, DIR_COUNT, "<H", 0),
        "count-past-end.cur": patched(base, DIR_COUNT, "<H", 0xFFFF),
        "offset-past-end.cur": patched(base, ENTRY_OFFSET, "<I", len(base)),
        "offset-wraps.cur": patched(patched(base, ENTRY_OFFSET, "<I", 0xFFFFFFF0),
                                    ENTRY_BYTES, "<I", 0x20),
        "size-zero.cur": patched(base, ENTRY_BYTES, "<I", 0),
        "size-huge.cur": patched(base, ENTRY_BYTES, "<I", 0xFFFFFFFF),
        # Qt falls back to the entry's bit count, which in a cursor is the hot spot's y (32 here).
        "bit-count-zero.cur": patched(base32, DIB_BIT_COUNT, "<H", 0),
        "bit-count-16.cur": patched(base, DIB_BIT_COUNT, "<H", 16),
        "planes-zero.cur": patched(base, DIB_PLANES, "<H", 0),
        "rle8.cur": patched(base, DIB_COMPRESSION, "<I", 1),
        "bitfields.cur": patched(base, DIB_COMPRESSION, "<I", 3),
        "header-v5.cur": patched(base, DIB_SIZE, "<I", 124),
        "height-not-doubled.cur": patched(base, DIB_HEIGHT, "<i", 16),
        "top-down.cur": patched(base, DIB_HEIGHT, "<i", -32),
        "entry-larger-than-dib.cur": patched(patched(base, ENTRY_WIDTH, "B", 32),
                                             ENTRY_HEIGHT, "B", 32),
        "palette-too-large.cur": square_cursor(solid(16, 1), (0, 0),
                                               dib(solid(16, 1), 8, [WHITE] * 257, 257)),
        "colour-table-on-32bit.cur": patched(base, DIB_COLOURS_USED, "<I", 2),
        "palette-cut.cur": with_entry_bytes(square_cursor(solid(16, 1), (0, 0), indexed),
                                            INFO_HEADER_SIZE + 4),
        "mask-missing.cur": with_entry_bytes(base, dib_size - mask_size),
        "mask-one-byte-short.cur": with_entry_bytes(base, dib_size - 1),
        "png-wrong-dims.cur": with_png(48, good_png),
        "png-huge-width.cur": with_png(256, PNG_SIGNATURE + png_header(65535, 256, 6)
                                       + good_png[ihdr_end:]),
        "png-huge-height.cur": with_png(256, PNG_SIGNATURE + png_header(256, 65535, 6)
                                        + good_png[ihdr_end:]),
        # Shaped like the header it stands in for: 13 bytes that start with the entry's size.
        "png-ihdr-not-first.cur": with_png(32, PNG_SIGNATURE
                                           + png_chunk(b"tEXt", struct.pack(">II5x", 32, 32))
                                           + good_png[len(PNG_SIGNATURE):]),
        "png-truncated.cur": with_png(32, good_png[:-12]),
        "png-chunk-length-huge.cur": with_png(32, good_png[:ihdr_end] + b"\xff\xff\xff\xf0IDAT"
                                              + good_png[ihdr_end + 8:]),
        "png-bad-crc.cur": with_png(32, good_png[:-16] + b"\0\0\0\0" + good_png[-12:]),
        "png-signature-only.cur": with_png(32, PNG_SIGNATURE),
        "png-no-image-data.cur": with_png(32, good_png[:ihdr_end] + png_chunk(b"IEND", b"")),
    }


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def write_fixtures(directory):
    """Writes every fixture and removes the cursor files there that are no longer made."""
    fixtures = {**valid_fixtures(), **choice_fixtures(), **hostile_fixtures()}
    for stale in directory.glob("*.cur"):
        if stale.name not in fixtures:
            stale.unlink()
    for name, data in fixtures.items():
        write(directory / name, data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cursor", type=Path, default=CURSOR_PATH, metavar="FILE",
                        help="where to write the drag cursor "
                             f"({CURSOR_PATH.relative_to(CHECKOUT)})")
    parser.add_argument("--fixtures", type=Path, nargs="?", const=FIXTURE_DIR, metavar="DIR",
                        help="also write the test fixtures, to DIR or to "
                             f"{FIXTURE_DIR.relative_to(CHECKOUT)}")
    args = parser.parse_args()
    write(args.cursor, drag_cursor())
    if args.fixtures:
        write_fixtures(args.fixtures)


if __name__ == "__main__":
    main()
