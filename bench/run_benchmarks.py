#!/usr/bin/env python3
"""Runs every benchmark against a build directory and prints the figures with their ratios.

The drag benchmarks run on Qt's offscreen platform and on a private Xvfb, the instruction counts
under callgrind on the Xvfb, start-up on the Xvfb. Program and yardstick run in the same session,
so that the ratios compare like with like.
"""

import argparse
import os
import re
import subprocess
import sys
from pathlib import Path

RESULT_HEAD = re.compile(r'^RESULT : \w+::(\w+)\(\):"(.*)":$')
RESULT_VALUE = re.compile(r'^\s+([\d,.]+) (.+?) per iteration')
FIGURE = re.compile(r'^FIGURE (.+): (-?[\d.]+) (\S+)$')


class Xvfb:
    """A private X server with a black root window, stopped on exit."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24', '-br',
             '-nolisten', 'tcp'],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            sys.exit('run_benchmarks: Xvfb did not start')
        self.display = ':' + number
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


def run(command, env, timeout=1800):
    print('$', ' '.join(str(part) for part in command), flush=True)
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=timeout, check=False)
    if done.returncode != 0:
        print(done.stdout)
        sys.exit(f'run_benchmarks: {command[0]} failed with {done.returncode}')
    return done.stdout


def figures(output):
    found = {}
    for line in output.splitlines():
        if match := FIGURE.match(line):
            found[match.group(1)] = float(match.group(2))
    return found


def qtest_results(output):
    """{(function, tag): value} from QtTest's benchmark lines."""
    found = {}
    key = None
    for line in output.splitlines():
        if match := RESULT_HEAD.match(line):
            key = (match.group(1), match.group(2))
        elif key and (match := RESULT_VALUE.match(line)):
            found[key] = float(match.group(1).replace(',', ''))
            key = None
    return found


def platform_env(platform, display):
    env = dict(os.environ, QT_QPA_PLATFORM=platform, QT_ENABLE_HIGHDPI_SCALING='0')
    env['DISPLAY'] = display
    return env


def verdict(value, limit):
    return 'met' if value <= limit else 'NOT met'


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('build', type=Path, help='the CMake build directory')
    parser.add_argument('--callgrind-iterations', type=int, default=1000)
    parser.add_argument('--startup-runs', type=int, default=21)
    args = parser.parse_args()
    bench = args.build / 'bench'
    dragmove, baseline = bench / 'bench_dragmove', bench / 'bench_baseline'
    summary = []

    with Xvfb() as xvfb:
        for platform in ('offscreen', 'xcb'):
            env = platform_env(platform, xvfb.display)
            ours = figures(run([dragmove, 'cpuPerMove', 'residentMemoryOverManyMoves'], env))
            theirs = figures(run([baseline, 'cpuPerMove'], env))
            for name, value in sorted(ours.items()):
                print(f'  {platform:9} {name}: {value:.2f}')
            for name, value in sorted(theirs.items()):
                print(f'  {platform:9} {name}: {value:.2f}')
            for stroke in ('panel', 'picture'):
                ratio = ours[f'project1 {stroke} cpu per move'] / theirs[
                    f'baseline {stroke} cpu per move']
                summary.append((f'{platform}: CPU per {stroke} move, project1 / plain Qt',
                                f'{ratio:.2f} x', verdict(ratio, 0.5), '<= 0.5 x'))
            growth = ours['project1 rss growth over 100000 moves']
            summary.append((f'{platform}: resident growth over 100,000 moves', f'{growth:.0f} kB',
                            verdict(growth, 64), '~0 (<= 64 kB)'))

        env = platform_env('xcb', xvfb.display)
        iterations = ['-callgrind', '-iterations', str(args.callgrind_iterations)]
        ours = qtest_results(run([dragmove, *iterations, 'acceptedMove'], env))
        theirs = qtest_results(run([baseline, *iterations, 'acceptedMove'], env))
        for (function, tag), value in sorted(ours.items()):
            print(f'  xcb callgrind project1 {tag}: {value:,.0f} instructions per move')
        for (function, tag), value in sorted(theirs.items()):
            print(f'  xcb callgrind plain Qt {tag}: {value:,.0f} instructions per move')
        for stroke in ('panel', 'picture'):
            count = ours[('acceptedMove', stroke)]
            ratio = count / theirs[('acceptedMove', stroke)]
            limit = 100000 if stroke == 'panel' else float('inf')
            summary.append((f'xcb callgrind: instructions per {stroke} move',
                            f'{count:,.0f} ({ratio:.2f} x plain Qt)',
                            verdict(count, limit), '<= 100,000' if stroke == 'panel' else '-'))

        startup = figures(run([bench / 'bench_startup', str(args.startup_runs)],
                              platform_env('xcb', xvfb.display)))
        for name, value in sorted(startup.items()):
            print(f'  {name}: {value:.3f}')
        ratio = startup['start-up ratio project1 / empty window']
        summary.append(('start-up to first frame, project1 / empty window', f'{ratio:.2f} x',
                        verdict(ratio, 1.15), '<= 1.15 x'))
        extra = startup['resident difference project1 - empty window']
        summary.append(('resident after first frame, project1 - empty window',
                        f'{extra:.0f} kB', verdict(extra, 2048), '<= 2048 kB'))

    print('\nSummary')
    width = max(len(row[0]) for row in summary)
    for name, value, met, target in summary:
        print(f'  {name:{width}}  {value:>28}  target {target:>14}  {met}')


if __name__ == '__main__':
    main()
