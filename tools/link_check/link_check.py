#!/usr/bin/env python3
"""Fails when built libraries call each other in a circle.

usage: link_check.py [--seam LIB=PREFIX[,PREFIX...]]... LIBRARY.a...

Reads each static library's global symbols with nm: a library that leaves a
symbol undefined which another of the given libraries defines calls that
library. A set of libraries in which each reaches every other through such
calls is a circle; each is printed as "circle: A -> B -> A", then every
call between its libraries with its symbols, and the check fails.

A seam is a call a library leaves, by design, to the program that embeds it
(a chip core's memory reads, for instance): with --seam LIB=PREFIX, LIB's
calls to symbols whose names (demangled) begin with PREFIX are no arrows.
"""
import os
import subprocess
import sys

STRONG = set('TDBRGSC')   # weak (W, V) and local definitions resolve nothing


def demangled(names):
    if not names:
        return {}
    out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True,
                         check=True).stdout.split('\n')
    return dict(zip(names, out))


def symbols(path):
    """(defined, undefined) global symbol names of one archive."""
    out = subprocess.run(['nm', '-g', path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == 'U':
            undefined.add(parts[1])
        elif len(parts) == 3 and parts[1] in STRONG:
            defined.add(parts[2])
    return defined, undefined - defined


def library_name(path):
    base = os.path.basename(path)
    if base.startswith('lib'):
        base = base[3:]
    return base[:-2] if base.endswith('.a') else base


def calls(paths, seams):
    """{caller: {callee: [demangled symbols]}} over the given archives."""
    defined, undefined = {}, {}
    for path in paths:
        name = library_name(path)
        defined[name], undefined[name] = symbols(path)
    definers = {}
    for name, syms in defined.items():
        for s in syms:
            definers.setdefault(s, []).append(name)
    names = demangled(sorted(set().union(*undefined.values()))) if undefined else {}
    graph = {name: {} for name in defined}
    for caller, syms in undefined.items():
        for s in sorted(syms):
            text = names.get(s, s)
            if any(text.startswith(p) for p in seams.get(caller, ())):
                continue
            for callee in definers.get(s, ()):
                if callee != caller:
                    graph[caller].setdefault(callee, []).append(text)
    return graph


def circles(graph):
    """The strongly connected sets of more than one library (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def a_cycle(graph, part):
    """The shortest closed walk from the circle's first library back to it."""
    members, start = set(part), part[0]
    came = {}
    queue = [start]
    while queue:
        here = queue.pop(0)
        for w in sorted(graph[here]):
            if w == start:
                walk = [here]
                while walk[-1] != start:
                    walk.append(came[walk[-1]])
                return walk[::-1] + [start]
            if w in members and w not in came:
                came[w] = here
                queue.append(w)
    return part + [start]


def main(argv):
    seams, paths = {}, []
    rest = list(argv)
    while rest:
        if rest[0] == '--seam' and len(rest) > 1 and '=' in rest[1]:
            lib, prefixes = rest[1].split('=', 1)
            seams.setdefault(lib, []).extend(p for p in prefixes.split(',') if p)
            rest = rest[2:]
        elif rest[0].startswith('--'):
            print(__doc__, file=sys.stderr)
            return 2
        else:
            paths.append(rest[0])
            rest = rest[1:]
    if not paths:
        print(__doc__, file=sys.stderr)
        return 2
    graph = calls(paths, seams)
    found = circles(graph)
    for part in found:
        walk = a_cycle(graph, part)
        others = [w for w in part if w not in walk]
        print('circle: ' + ' -> '.join(walk) + (f' (with {", ".join(others)})' if others else ''))
        members = set(part)
        for a in part:
            for b in sorted(w for w in graph[a] if w in members):
                syms = graph[a][b]
                shown = ', '.join(syms[:4]) + (f' and {len(syms) - 4} more' if len(syms) > 4 else '')
                print(f'  {a} -> {b}: {shown}')
    if found:
        print(f'{len(found)} circle(s) among {len(paths)} libraries', file=sys.stderr)
        return 1
    arrows = sum(len(v) for v in graph.values())
    print(f'every call between the {len(paths)} libraries points one way ({arrows} arrows)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
