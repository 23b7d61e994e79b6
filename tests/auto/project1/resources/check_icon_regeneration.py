#!/usr/bin/env python3
"""Runs the icon generator into a scratch directory and compares its output, byte for byte and
file for file, with the committed icon files."""

import argparse
import subprocess
import sys
import tempfile
from pathlib import Path


def files_below(root):
    return {p.relative_to(root): p.read_bytes() for p in root.rglob("*") if p.is_file()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generator", type=Path, required=True)
    parser.add_argument("--committed", type=Path, required=True, help="resources/icon")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        command = [sys.executable, str(args.generator), "--output-dir", scratch]
        subprocess.run(command, check=True)
        generated = files_below(Path(scratch))
    committed = files_below(args.committed)

    failures = [f"not generated: {path}" for path in sorted(committed.keys() - generated.keys())]
    failures += [f"not committed: {path}" for path in sorted(generated.keys() - committed.keys())]
    failures += [
        f"differs: {path}"
        for path in sorted(committed.keys() & generated.keys())
        if committed[path] != generated[path]
    ]
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"PASS: {len(committed)} files reproduced")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
