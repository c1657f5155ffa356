#!/usr/bin/env python3
"""Compiles the project's SDL-using sources against SDL 3.4's headers.

usage: sdl3_check.py COMPILE_COMMANDS_JSON SOURCE_DIR SDL3_INCLUDE_DIR

The build uses the SDL 3.2 that Debian ships; every source of platform/ and
the folders above it that the build compiles is compiled again with
-fsyntax-only against the newer headers in place of the build's own, so the
code also builds on a later SDL 3: no object files, no linking. Exit 77
(skipped) when the headers are absent outside CI.
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

FOLDERS = ('platform', 'services', 'host', 'extras', 'frontend', 'menu', 'harness', 'shell', 'app')


def is_sdl_root(path):
    return os.path.isfile(os.path.join(path, 'SDL3', 'SDL.h'))


def sdl3_command(entry, include_root):
    args = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
    out, skip = [], False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        if a in ('-I', '-isystem') and i + 1 < len(args) and is_sdl_root(args[i + 1]):
            skip = True
            continue
        if a.startswith('-I') and is_sdl_root(a[2:]):
            continue
        if a in ('-c', '-MD', '-MMD'):
            continue
        out.append(a)
    # SDL's headers as system headers: their warnings are not the project's.
    return out + ['-fsyntax-only', '-isystem', include_root]


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    db_path, source_dir, sdl3_include = argv
    if not os.path.isfile(os.path.join(sdl3_include, 'SDL.h')):
        if os.environ.get('CI'):
            print(f'SDL3 reference headers missing in CI: {sdl3_include}', file=sys.stderr)
            return 1
        print(f'SDL3 reference headers not found: {sdl3_include}; skipped')
        return 77
    source_dir = os.path.realpath(source_dir)
    with open(db_path) as f:
        entries = json.load(f)
    wanted = []
    for e in entries:
        path = os.path.realpath(os.path.join(e.get('directory', ''), e['file']))
        rel = os.path.relpath(path, source_dir)
        if rel.split(os.sep)[0] not in FOLDERS:
            continue
        wanted.append((rel, e))
    failed = 0
    with tempfile.TemporaryDirectory() as root:
        # The headers sit in one folder; the code includes them as <SDL3/...>.
        os.symlink(os.path.realpath(sdl3_include), os.path.join(root, 'SDL3'))
        for rel, e in sorted(wanted, key=lambda w: w[0]):
            r = subprocess.run(sdl3_command(e, root), cwd=e.get('directory', '.'), capture_output=True, text=True)
            if r.returncode != 0:
                failed += 1
                print(f'--- {rel} does not compile against SDL3:\n{r.stderr}')
    print(f'{len(wanted) - failed} of {len(wanted)} sources compile against SDL3')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
