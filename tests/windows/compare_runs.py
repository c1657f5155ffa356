#!/usr/bin/env python3
"""The rows of headless_wine.sh: each Linux run against its Wine run.

usage: compare_runs.py PLACE LINUX_RUNS WINE_RUNS NAME...

LINUX_RUNS/NAME and WINE_RUNS/NAME are the two runs of a row. Each holds out/ (the outputs), code, stdout, stderr and places
(four lines: the output folder, the copy and the inputs as that system's
program was given them, and its separator). Prints one line per
difference, or an "ok" line for a row without any; exits with the number of
rows that differ.
"""
import filecmp
import os
import re
import sys

SPEED = re.compile(rb'^frames: (\d+) in [0-9.]+ s \(\d+ frames/s\)', re.M)


def places(run):
    with open(os.path.join(run, 'places'), 'rb') as f:
        out, copy, inputs, sep = f.read().decode('utf-8').split('\n')[:4]
    return ((out, b'@O'), (copy, b'@C'), (inputs, b'@I')), sep


def text(run, name):
    """The stream with its paths turned back into placeholders and the run's
    speed, the one thing of it that may differ, taken out."""
    with open(os.path.join(run, name), 'rb') as f:
        t = f.read()
    marks, sep = places(run)
    for value, mark in marks:
        v = value.encode('utf-8')
        t = t.replace(v + sep.encode(), mark + b'/').replace(v, mark)
    return SPEED.sub(rb'frames: \1 in T s (R frames/s)', t)


def files(top):
    found = []
    for root, dirs, names in os.walk(top):
        for n in dirs + names:
            found.append(os.path.relpath(os.path.join(root, n), top))
    return sorted(found)


def compare(label, linux, wine):
    problems = []
    code = [open(os.path.join(r, 'code')).read().strip() for r in (linux, wine)]
    if code[0] != code[1]:
        problems.append('exit code %s on Linux, %s under Wine' % tuple(code))
    lo, wo = os.path.join(linux, 'out'), os.path.join(wine, 'out')
    lf, wf = files(lo), files(wo)
    if lf != wf:
        problems.append('other files: only on Linux %s, only under Wine %s'
                        % (sorted(set(lf) - set(wf)), sorted(set(wf) - set(lf))))
    for f in sorted(set(lf) & set(wf)):
        a, b = os.path.join(lo, f), os.path.join(wo, f)
        if os.path.isfile(a) and not filecmp.cmp(a, b, shallow=False):
            problems.append('%s differs' % f)
    # The C runtime writes the standard streams in text mode on Windows: each
    # line ends with CR LF there; nothing else of them may differ.
    for stream in ('stdout', 'stderr'):
        lt, wt = text(linux, stream), text(wine, stream)
        if lt.replace(b'\n', b'\r\n') != wt:
            problems.append('%s differs: %r against %r' % (stream, lt[:300], wt[:300]))
    for p in problems:
        print('FAIL: %s: %s' % (label, p))
    if not problems:
        print('ok   %s (%d outputs, exit code %s)' % (label, sum(os.path.isfile(os.path.join(lo, f)) for f in lf),
                                                    code[0]))
    return 1 if problems else 0


def main():
    place, linux, wine = sys.argv[1:4]
    return sum(compare(place + '/' + n, os.path.join(linux, n), os.path.join(wine, n)) for n in sys.argv[4:])


sys.exit(main())
