#!/usr/bin/env python3
"""Compiles the resource script with windres and checks the records of the resulting .res file:
the icon group, its icon images, the manifest, the layout and its picture as raw data, their
languages, and that no version record exists.

Exits 77 (skipped) when windres is not installed.
"""

import argparse
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
RT_ICON = 3
RT_RCDATA = 10
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
JAPANESE = 0x0411
NEUTRAL = 0
GROUP_NAME = "MAINICON"
ICON_SIZES = (256, 48, 32, 24, 16)


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def compile_resources(windres, rc_file, output):
    command = [windres, "-O", "res", str(rc_file), "-o", str(output)]
    # Without the cross compiler, windres cannot run its default preprocessor; the host's does.
    cross_gcc = Path(windres).name.replace("windres", "gcc")
    if shutil.which(cross_gcc) is None and shutil.which("cpp") is not None:
        command.insert(1, "--preprocessor=" + shutil.which("cpp"))
    result = subprocess.run(command, capture_output=True, text=True)
    expect(result.returncode == 0, f"windres failed ({result.returncode}): {result.stderr.strip()}")


def read_id(data, offset):
    """A type or name field: 0xFFFF and an ordinal, or a NUL-terminated UTF-16 string."""
    expect(offset + 2 <= len(data), "truncated type or name")
    (first,) = struct.unpack_from("<H", data, offset)
    if first == 0xFFFF:
        expect(offset + 4 <= len(data), "truncated ordinal")
        return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
    end = offset
    while True:
        expect(end + 2 <= len(data), "unterminated name")
        if data[end : end + 2] == b"\0\0":
            return data[offset:end].decode("utf-16-le"), end + 2
        end += 2


def align4(value):
    return (value + 3) & ~3


def read_records(data):
    records = []
    offset = 0
    while offset < len(data):
        expect(offset + 8 <= len(data), f"truncated record header at {offset}")
        data_size, header_size = struct.unpack_from("<II", data, offset)
        expect(header_size >= 32, f"record header at {offset} too short: {header_size}")
        kind, position = read_id(data, offset + 8)
        name, position = read_id(data, position)
        position = offset + align4(position - offset)
        expect(position + 16 <= offset + header_size, f"record header at {offset} overruns")
        _, _, language, _, _ = struct.unpack_from("<IHHII", data, position)
        body_start = offset + header_size
        expect(body_start + data_size <= len(data), f"record data at {offset} overruns the file")
        if not (kind == 0 and name == 0 and data_size == 0):  # the empty record that opens a .res
            records.append((kind, name, language, data[body_start : body_start + data_size]))
        offset = align4(body_start + data_size)
    return records


def ico_images(ico):
    _, _, count = struct.unpack_from("<HHH", ico, 0)
    images = []
    for index in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * index + 8)
        images.append(ico[offset : offset + size])
    return images


def check_raw_data(records, expected):
    """expected: name -> the bytes the record must hold, in the neutral language."""
    raw = {r[1]: r for r in records if r[0] == RT_RCDATA}
    expect(sorted(raw) == sorted(expected), f"raw data records {sorted(raw)}")
    for name, body in expected.items():
        _, _, language, data = raw[name]
        expect(language == NEUTRAL, f"raw data {name} has language {language}")
        expect(data == body, f"raw data {name} differs from its file")


def check_records(records, ico, manifest):
    groups = [r for r in records if r[0] == RT_GROUP_ICON]
    expect(len(groups) == 1, f"expected one icon group, found {len(groups)}")
    _, name, language, group = groups[0]
    expect(name == GROUP_NAME, f"icon group is named {name!r}")
    expect(language == JAPANESE, f"icon group has language {language}")
    expect(len(group) == 6 + 14 * len(ICON_SIZES), f"icon group holds {len(group)} bytes")
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    header = (reserved, kind, count)
    expect(header == (0, 1, len(ICON_SIZES)), f"group header (reserved, type, count) {header}")

    icons = {r[1]: r for r in records if r[0] == RT_ICON}
    expect(len(icons) == len(ICON_SIZES), f"expected five icon images, found {len(icons)}")
    images = ico_images(ico)
    for index, size in enumerate(ICON_SIZES):
        width, height, colours, _, planes, bits, byte_count, icon_id = struct.unpack_from(
            "<BBBBHHIH", group, 6 + 14 * index
        )
        dimension = size % 256  # 0 stands for 256
        expect(
            (width, height, colours, planes, bits) == (dimension, dimension, 0, 1, 32),
            f"group entry {index}: {width}x{height}, {colours} colours, {planes} planes, "
            f"{bits} bits",
        )
        expect(icon_id in icons, f"group entry {index} names the missing icon {icon_id}")
        _, _, icon_language, icon_data = icons[icon_id]
        expect(icon_language == JAPANESE, f"icon {icon_id} has language {icon_language}")
        expect(byte_count == len(icon_data), f"group entry {index} says {byte_count} bytes")
        expect(icon_data == images[index], f"icon {icon_id} differs from image {index} of the file")

    manifests = [r for r in records if r[0] == RT_MANIFEST]
    expect(len(manifests) == 1, f"expected one manifest, found {len(manifests)}")
    _, name, language, body = manifests[0]
    expect(name == 1, f"manifest has the id {name!r}")
    expect(language == JAPANESE, f"manifest has language {language}")
    expect(body == manifest, "manifest record differs from the manifest file")

    expect(not any(r[0] == RT_VERSION for r in records), "a version record is present")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--windres", default="x86_64-w64-mingw32-windres")
    parser.add_argument("--rc", type=Path, required=True)
    parser.add_argument("--ico", type=Path, required=True)
    parser.add_argument("--manifest", type=Path, required=True)
    parser.add_argument("--layout", type=Path, required=True)
    parser.add_argument("--picture", type=Path, required=True)
    args = parser.parse_args()

    windres = shutil.which(args.windres)
    if windres is None:
        print(f"{args.windres} not found: skipped")
        return SKIPPED
    try:
        with tempfile.TemporaryDirectory() as work:
            res_file = Path(work) / "Project1.res"
            compile_resources(windres, args.rc, res_file)
            records = read_records(res_file.read_bytes())
        check_records(records, args.ico.read_bytes(), args.manifest.read_bytes())
        # Named as the layout reader looks them up: the class, and the path the layout gives.
        check_raw_data(
            records,
            {"TFORM1": args.layout.read_bytes(), "PICTURE/IMAGE1.BMP": args.picture.read_bytes()},
        )
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    print(f"PASS: {len(records)} records checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
