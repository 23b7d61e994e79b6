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


def platform_env(platform, display, xserver_pid=None, bus=None):
    env = dict(os.environ, QT_QPA_PLATFORM=platform, QT_ENABLE_HIGHDPI_SCALING='0')
    env['DISPLAY'] = display
    # Without an address, a client looks for a bus through the X server or starts one itself.
    env.pop('DBUS_SESSION_BUS_ADDRESS', None)
    if bus is not None:
        env['DBUS_SESSION_BUS_ADDRESS'] = bus
    if xserver_pid is not None:
        env['BENCH_XSERVER_PID'] = str(xserver_pid)
    return env


class SessionBus:
    """A private session bus that both programs share, stopped on exit."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ['dbus-daemon', '--session', '--nofork', '--nopidfile', f'--print-address={write_end}'],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            self.address = reader.readline().strip()
        if not self.address:
            sys.exit('run_benchmarks: dbus-daemon did not start')
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


class NoBus:
    address = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pass


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def move_rounds(dragmove, baseline, env, rounds, first_round_also=()):
    """Program and yardstick in turn, round after round: the median of every figure, and of each
    figure's ratio to the yardstick's in the same round."""
    ours, theirs, ratios = {}, {}, {}
    for round_number in range(rounds):
        also = list(first_round_also) if round_number == 0 else []
        mine = figures(run([dragmove, 'cpuPerMove', *also], env))
        plain = figures(run([baseline, 'cpuPerMove'], env))
        for name, value in mine.items():
            ours.setdefault(name, []).append(value)
            yardstick = plain.get(name.replace('project1 ', 'baseline ', 1))
            if yardstick:
                ratios.setdefault(name, []).append(value / yardstick)
        for name, value in plain.items():
            theirs.setdefault(name, []).append(value)
    return ({name: median(v) for name, v in ours.items()},
            {name: median(v) for name, v in theirs.items()},
            {name: median(v) for name, v in ratios.items()})


# Per move, the program's CPU time against the plain Qt version's, at most.
MOVE_TARGETS = {'panel': 0.3, 'picture': 0.45}
# Start-up to the first frame against the plain version in the same face, at most.
STARTUP_TARGETS = {'no session bus': 0.7, 'a private session bus': 0.8}


def verdict(value, limit):
    return 'met' if value <= limit else 'NOT met'


def ratio_text(value, yardstick):
    return f'{value / yardstick:.2f} x plain Qt' if yardstick else '-'


def report_moves(platform, condition, dragmove, baseline, env, rounds, summary, memory=False):
    # The memory over many moves in the first round, after the moves of every stroke.
    also = ['residentMemoryOverManyMoves'] if memory else []
    ours, theirs, ratios = move_rounds(dragmove, baseline, env, rounds, also)
    print(f'  {platform}, {condition}, medians of {rounds} rounds, every figure against the plain '
          'Qt version of the same stroke (the median of the rounds\' ratios):')
    for name, value in sorted(ours.items()):
        ratio = f'{ratios[name]:.2f} x plain Qt' if name in ratios else '-'
        print(f'    {name}: {value:.2f}  ({ratio})')
    for name, value in sorted(theirs.items()):
        print(f'    {name}: {value:.2f}')
    for stroke, limit in MOVE_TARGETS.items():
        for what in ('cpu per move', 'x server cpu per move'):
            name = f'project1 {stroke} {what}'
            if name not in ratios:
                continue
            met = verdict(ratios[name], limit) if what == 'cpu per move' else '-'
            summary.append((f'{platform}, {condition}: {what} ({stroke}), project1 / plain Qt',
                            f'{ours[name]:.1f} us ({ratios[name]:.2f} x)', met,
                            f'<= {limit} x' if met != '-' else '-'))
    if memory:
        growth = ours['project1 rss growth over 100000 moves']
        summary.append((f'{platform}: resident growth over 100,000 moves', f'{growth:.0f} kB',
                        verdict(growth, 0), '0 kB'))


def report_startup(bench, condition, env, args, summary):
    startup = figures(run([bench / 'bench_startup', str(args.startup_rounds),
                           str(args.startup_runs)], env))
    print(f'  start-up, {condition}:')
    for name, value in sorted(startup.items()):
        print(f'    {name}: {value:.3f}')
    yardstick = 'plain Qt in the Japanese face'
    limit = STARTUP_TARGETS[condition]
    ratio = startup[f'project1 start-up / {yardstick}, median of the rounds']
    summary.append((f'{condition}: start-up to first frame, project1 / {yardstick} (rounds)',
                    f'{ratio:.2f} x', verdict(ratio, limit), f'<= {limit} x'))
    ratio = startup[f'project1 start-up / {yardstick}']
    summary.append((f'{condition}: start-up to first frame, project1 / {yardstick} (all runs)',
                    f'{ratio:.2f} x', verdict(ratio, limit), f'<= {limit} x'))
    ratio = startup[f'project1 resident / {yardstick}']
    resident = startup['project1 resident after first frame']
    summary.append((f'{condition}: resident after first frame, project1 / {yardstick}',
                    f'{resident:.0f} kB ({ratio:.2f} x)', verdict(ratio, 1.0), '<= 1.0 x'))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('build', type=Path, help='the CMake build directory')
    parser.add_argument('--callgrind-iterations', type=int, default=1000)
    parser.add_argument('--move-rounds', type=int, default=7)
    parser.add_argument('--startup-rounds', type=int, default=7)
    parser.add_argument('--startup-runs', type=int, default=7, help='runs per round')
    args = parser.parse_args()
    bench = args.build / 'bench'
    dragmove, baseline = bench / 'bench_dragmove', bench / 'bench_baseline'
    summary = []

    # The bus changes nothing offscreen and in the instructions per move: measured once, without.
    with Xvfb() as xvfb:
        env = platform_env('offscreen', xvfb.display)
        report_moves('offscreen', 'no session bus', dragmove, baseline, env, args.move_rounds,
                     summary, memory=True)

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
        for stroke in MOVE_TARGETS:
            count = ours[('acceptedMove', stroke)]
            ratio = count / theirs[('acceptedMove', stroke)]
            summary.append((f'xcb callgrind: instructions per {stroke} move',
                            f'{count:,.0f} ({ratio:.2f} x plain Qt)', verdict(count, 70000),
                            '<= 70,000'))

    # Each condition on a server of its own, so that no bus one run started outlives it.
    for condition, bus_kind in (('no session bus', NoBus), ('a private session bus', SessionBus)):
        with Xvfb() as xvfb, bus_kind() as bus:
            env = platform_env('xcb', xvfb.display, xvfb.process.pid, bus.address)
            report_moves('xcb', condition, dragmove, baseline, env, args.move_rounds, summary,
                         memory=bus.address is None)
            report_startup(bench, condition, platform_env('xcb', xvfb.display, bus=bus.address),
                           args, summary)

    print('\nSummary')
    width = max(len(row[0]) for row in summary)
    for name, value, met, target in summary:
        print(f'  {name:{width}}  {value:>28}  target {target:>14}  {met}')


if __name__ == '__main__':
    main()
