#!/usr/bin/env python3
"""Checks the freedesktop.org integration: the desktop entry and what `cmake --install` installs.

  validate  runs desktop-file-validate on the entry and checks that it starts the program and names
            an icon that exists in every theme size; exits 77 (skipped) without the validator
  install   installs the desktop integration component into a scratch prefix and compares the files
"""

import argparse
import configparser
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
THEME_SIZES = (16, 24, 32, 48, 256)
COMPONENT = "desktop_integration"


def read_entry(desktop_file):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(desktop_file, encoding="utf-8")
    return parser["Desktop Entry"]


def validate(args):
    tool = shutil.which("desktop-file-validate")
    if tool is None:
        print("desktop-file-validate not found: skipped")
        return SKIPPED
    result = subprocess.run([tool, str(args.desktop_file)], capture_output=True, text=True)
    report = (result.stdout + result.stderr).strip()
    problems = [line for line in report.splitlines() if "error:" in line or "warning:" in line]
    if report:
        print(report)
    failures = []
    if result.returncode != 0 or problems:
        failures.append(f"desktop-file-validate reported problems (exit {result.returncode})")

    entry = read_entry(args.desktop_file)
    command = entry.get("Exec", "").split()
    if not command or command[0] != args.executable:
        failures.append(f"Exec={entry.get('Exec')} does not start {args.executable}")
    icon = entry.get("Icon", "")
    for size in THEME_SIZES:
        if not (args.icon_theme_dir / f"{size}x{size}" / "apps" / f"{icon}.png").is_file():
            failures.append(f"Icon={icon} has no {size}x{size} image in the theme")
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


def install(args):
    expected = {
        Path(args.datadir) / "applications" / args.desktop_file.name: args.desktop_file,
    }
    for size in THEME_SIZES:
        relative = Path(f"{size}x{size}") / "apps" / "project1.png"
        installed_path = Path(args.datadir) / "icons" / "hicolor" / relative
        expected[installed_path] = args.icon_theme_dir / relative

    with tempfile.TemporaryDirectory() as prefix:
        command = [args.cmake, "--install", str(args.build_dir), "--prefix", prefix]
        command += ["--component", COMPONENT]
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            print(f"FAIL: cmake --install failed: {result.stderr.strip()}")
            return 1
        root = Path(prefix)
        installed = {p.relative_to(root) for p in root.rglob("*") if p.is_file()}
        failures = [f"missing {path}" for path in sorted(expected.keys() - installed)]
        failures += [f"unexpected {path}" for path in sorted(installed - expected.keys())]
        failures += [
            f"{path} differs from {source}"
            for path, source in sorted(expected.items())
            if path in installed and (root / path).read_bytes() != source.read_bytes()
        ]
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--desktop-file", type=Path, required=True)
    parser.add_argument("--icon-theme-dir", type=Path, required=True, help="resources/icon/hicolor")
    commands = parser.add_subparsers(dest="command", required=True)
    validate_parser = commands.add_parser("validate")
    validate_parser.add_argument("--executable", required=True)
    validate_parser.set_defaults(run=validate)
    install_parser = commands.add_parser("install")
    install_parser.add_argument("--cmake", required=True)
    install_parser.add_argument("--build-dir", type=Path, required=True)
    install_parser.add_argument("--datadir", required=True, help="CMAKE_INSTALL_DATADIR")
    install_parser.set_defaults(run=install)
    args = parser.parse_args()
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
