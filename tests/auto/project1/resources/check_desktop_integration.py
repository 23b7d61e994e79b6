#!/usr/bin/env python3
"""Checks what `cmake --install` installs into a scratch prefix: the layout and the desktop entry.

  validate  runs desktop-file-validate on the installed entry and appstreamcli on the installed
            AppStream metadata, and checks that the entry starts the program in the directory that
            holds its drag cursor and names an icon that exists in every theme size; exits 77
            (skipped) without either validator
  install   compares the installed files with their sources: the drag cursor, the entry, the
            icons, the metadata, the manual page, the copyright and the changelog; and nothing else
            but the executable is installed
"""

import argparse
import configparser
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
THEME_SIZES = (16, 24, 32, 48, 256)
# The component id is the desktop entry's name, which Wayland compositors match against the
# program's app id. A reverse-DNS id needs a domain the project owns; it has none.
APPSTREAM_OVERRIDES = ["--override=cid-desktopapp-is-not-rdns=info"]


def read_entry(desktop_file):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(desktop_file, encoding="utf-8")
    return parser["Desktop Entry"]


def install_into(prefix, args):
    """Installs the build into prefix; returns the error output on failure."""
    command = [args.cmake, "--install", str(args.build_dir), "--prefix", str(prefix)]
    result = subprocess.run(command, capture_output=True, text=True)
    return None if result.returncode == 0 else result.stderr.strip() or result.stdout.strip()


def run_validator(command):
    """Runs a validator; returns its failure, or None when it found nothing to report."""
    result = subprocess.run(command, capture_output=True, text=True)
    report = (result.stdout + result.stderr).strip()
    if report:
        print(report)
    problems = [line for line in report.splitlines() if "error:" in line or "warning:" in line]
    problems += [line for line in report.splitlines() if line.startswith(("E:", "W:"))]
    if result.returncode != 0 or problems:
        return f"{Path(command[0]).name} reported problems (exit {result.returncode})"
    return None


def validate(args, prefix):
    desktop_validator = shutil.which("desktop-file-validate")
    appstream_validator = shutil.which("appstreamcli")
    if desktop_validator is None or appstream_validator is None:
        print("desktop-file-validate or appstreamcli not found: skipped")
        return SKIPPED
    datadir = prefix / args.datadir
    desktop_file = datadir / "applications" / "project1.desktop"
    metainfo = datadir / "metainfo" / "project1.metainfo.xml"
    reports = (
        run_validator([desktop_validator, str(desktop_file)]),
        run_validator([appstream_validator, "validate", "--no-net", *APPSTREAM_OVERRIDES,
                       str(metainfo)]),
    )
    failures = [report for report in reports if report]

    entry = read_entry(desktop_file)
    command = entry.get("Exec", "").split()
    if not command or command[0] != args.executable:
        failures.append(f"Exec={entry.get('Exec')} does not start {args.executable}")
    if not (prefix / args.bindir / args.executable).is_file():
        failures.append(f"{args.executable} is not installed in {args.bindir}")
    data_dir = datadir / "project1"
    if entry.get("Path") != str(data_dir):
        failures.append(f"Path={entry.get('Path')} is not the data directory {data_dir}")
    if not (data_dir / "hnwse.cur").is_file():
        failures.append(f"the drag cursor hnwse.cur is not in {data_dir}")
    icon = entry.get("Icon", "")
    theme = datadir / "icons" / "hicolor"
    for size in THEME_SIZES:
        if not (theme / f"{size}x{size}" / "apps" / f"{icon}.png").is_file():
            failures.append(f"Icon={icon} has no {size}x{size} image in the theme")
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


def gzip_header_problems(path):
    """Debian wants compressed pages and changelogs without a stored name or time."""
    header = path.read_bytes()[:10]
    problems = []
    if header[3] & 0x08:
        problems.append(f"{path.name} stores the original file name")
    if header[4:8] != b"\0\0\0\0":
        problems.append(f"{path.name} stores a time stamp")
    return problems


def install(args, root):
    datadir = Path(args.datadir)
    doc_dir = datadir / "doc" / "project1"
    executable = Path(args.bindir) / args.executable
    linux = args.resources / "linux"
    plain = {
        datadir / "project1" / "hnwse.cur": args.resources / "hnwse.cur",
        datadir / "metainfo" / "project1.metainfo.xml": linux / "project1.metainfo.xml",
        doc_dir / "copyright": args.packaging / "debian" / "copyright",
    }
    for size in THEME_SIZES:
        relative = Path("hicolor") / f"{size}x{size}" / "apps" / "project1.png"
        plain[datadir / "icons" / relative] = args.resources / "icon" / relative
    compressed = {
        Path(args.mandir) / "man1" / f"{args.executable}.1.gz": linux / "Project1.1",
        doc_dir / "changelog.gz": args.packaging / "debian" / "changelog",
    }
    entry = datadir / "applications" / "project1.desktop"

    installed = {p.relative_to(root) for p in root.rglob("*") if p.is_file()}
    expected = plain.keys() | compressed.keys() | {entry, executable}
    failures = [f"missing {path}" for path in sorted(expected - installed)]
    failures += [f"unexpected {path}" for path in sorted(installed - expected)]
    failures += [
        f"{path} differs from {source}"
        for path, source in sorted(plain.items())
        if path in installed and (root / path).read_bytes() != source.read_bytes()
    ]
    # Installing may rewrite the executable's run path, so only its presence is compared.
    if executable in installed and not os.access(root / executable, os.X_OK):
        failures.append(f"{executable} is not executable")
    for path, source in sorted(compressed.items()):
        if path not in installed:
            continue
        if gzip.decompress((root / path).read_bytes()) != source.read_bytes():
            failures.append(f"{path} does not unpack to {source}")
        failures += gzip_header_problems(root / path)
    if entry in installed:
        template = (linux / "project1.desktop.in").read_text(encoding="utf-8")
        wanted = template.replace("@PROJECT1_DATA_DIR@", str(root / datadir / "project1"))
        if (root / entry).read_text(encoding="utf-8") != wanted:
            failures.append(f"{entry} is not its template with Path set to the data directory")
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", type=Path, required=True)
    parser.add_argument("--executable", required=True, help="the executable's file name")
    parser.add_argument("--bindir", required=True, help="CMAKE_INSTALL_BINDIR")
    parser.add_argument("--datadir", required=True, help="CMAKE_INSTALL_DATADIR")
    parser.add_argument("--mandir", required=True, help="CMAKE_INSTALL_MANDIR")
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("validate").set_defaults(run=validate)
    install_parser = commands.add_parser("install")
    install_parser.add_argument("--resources", type=Path, required=True, help="resources/")
    install_parser.add_argument("--packaging", type=Path, required=True, help="packaging/")
    install_parser.set_defaults(run=install)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        prefix = Path(scratch)
        error = install_into(prefix, args)
        if error is not None:
            print(f"FAIL: cmake --install failed: {error}")
            return 1
        return args.run(args, prefix)


if __name__ == "__main__":
    sys.exit(main())
