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


def platform_env(platform, display, xserver_pid=None):
    env = dict(os.environ, QT_QPA_PLATFORM=platform, QT_ENABLE_HIGHDPI_SCALING='0')
    env['DISPLAY'] = display
    if xserver_pid is not None:
        env['BENCH_XSERVER_PID'] = str(xserver_pid)
    return env


def verdict(value, limit):
    return 'met' if value <= limit else 'NOT met'


def ratio_text(value, yardstick):
    return f'{value / yardstick:.2f} x plain Qt' if yardstick else '-'


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('build', type=Path, help='the CMake build directory')
    parser.add_argument('--callgrind-iterations', type=int, default=1000)
    parser.add_argument('--startup-rounds', type=int, default=5)
    parser.add_argument('--startup-runs', type=int, default=7, help='runs per round')
    args = parser.parse_args()
    bench = args.build / 'bench'
    dragmove, baseline = bench / 'bench_dragmove', bench / 'bench_baseline'
    summary = []

    with Xvfb() as xvfb:
        for platform in ('offscreen', 'xcb'):
            env = platform_env(platform, xvfb.display, xvfb.process.pid)
            ours = figures(run([dragmove, 'cpuPerMove', 'residentMemoryOverManyMoves'], env))
            theirs = figures(run([baseline, 'cpuPerMove'], env))
            print(f'  {platform}, every figure against the plain Qt version of the same stroke:')
            for name, value in sorted(ours.items()):
                plain = theirs.get(name.replace('project1 ', 'baseline ', 1))
                print(f'    {name}: {value:.2f}  ({ratio_text(value, plain)})')
            for name, value in sorted(theirs.items()):
                print(f'    {name}: {value:.2f}')
            for stroke in ('panel', 'picture'):
                for what in ('cpu per move', 'x server cpu per move'):
                    mine = ours.get(f'project1 {stroke} {what}')
                    plain = theirs.get(f'baseline {stroke} {what}')
                    if mine is None or not plain:
                        continue
                    ratio = mine / plain
                    met = verdict(ratio, 0.3) if what == 'cpu per move' else '-'
                    summary.append((f'{platform}: {what} ({stroke}), project1 / plain Qt',
                                    f'{mine:.1f} us ({ratio:.2f} x)', met,
                                    '<= 0.3 x' if met != '-' else '-'))
            growth = ours['project1 rss growth over 100000 moves']
            summary.append((f'{platform}: resident growth over 100,000 moves', f'{growth:.0f} kB',
                            verdict(growth, 0), '0 kB'))

        env = platform_env('xcb', xvfb.display)
        iterations = ['-callgrind', '-iterations', str(args.callgrind_iterations)]
        ours = qtest_results(run([dragmove, *iterations, 'acceptedMove'], env))
        theirs = qtest_results(run([baseline, *iterations, 'acceptedMove'], env))
        for (function, tag), value in sorted(ours.items()):
            plain = theirs.get((function, tag))
            print(f'  xcb callgrind project1 {tag}: {value:,.0f} instructions per move'
                  f'  ({ratio_text(value, plain)})')
        for (function, tag), value in sorted(theirs.items()):
            print(f'  xcb callgrind plain Qt {tag}: {value:,.0f} instructions per move')
        for stroke in ('panel', 'picture'):
            count = ours[('acceptedMove', stroke)]
            ratio = count / theirs[('acceptedMove', stroke)]
            summary.append((f'xcb callgrind: instructions per {stroke} move',
                            f'{count:,.0f} ({ratio:.2f} x plain Qt)', verdict(count, 70000),
                            '<= 70,000'))

        startup = figures(run([bench / 'bench_startup', str(args.startup_rounds),
                               str(args.startup_runs)], platform_env('xcb', xvfb.display)))
        for name, value in sorted(startup.items()):
            print(f'  {name}: {value:.3f}')
        yardstick = 'plain Qt in the Japanese face'
        ratio = startup[f'project1 start-up / {yardstick}, median of the rounds']
        summary.append((f'start-up to first frame, project1 / {yardstick} (rounds)',
                        f'{ratio:.2f} x', verdict(ratio, 0.9), '<= 0.9 x'))
        ratio = startup[f'project1 start-up / {yardstick}']
        summary.append((f'start-up to first frame, project1 / {yardstick} (all runs)',
                        f'{ratio:.2f} x', verdict(ratio, 0.9), '<= 0.9 x'))
        ratio = startup[f'project1 resident / {yardstick}']
        resident = startup['project1 resident after first frame']
        summary.append((f'resident after first frame, project1 / {yardstick}',
                        f'{resident:.0f} kB ({ratio:.2f} x)', verdict(ratio, 1.0), '<= 1.0 x'))

    print('\nSummary')
    width = max(len(row[0]) for row in summary)
    for name, value, met, target in summary:
        print(f'  {name:{width}}  {value:>28}  target {target:>14}  {met}')


if __name__ == '__main__':
    main()
