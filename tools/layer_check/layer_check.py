#!/usr/bin/env python3
"""Fails when a file includes across the layers the project keeps.

usage: layer_check.py ROOT [--skip FOLDER]...

Reads every #include of the C and C++ files below ROOT (and, for the rule on
test sources, the CMake files), resolves quoted names against the including
file's folder and then against ROOT, and checks each against RULES. Prints
one line per include that breaks a rule: "PATH:LINE: RULE: includes NAME".
Folders given with --skip (relative to ROOT) are not read.
"""
import os
import re
import sys

SOURCES = ('.c', '.cc', '.cpp', '.h', '.hpp', '.inc')
CMAKE = ('CMakeLists.txt', '.cmake')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
# A test source named in a CMake file: a C or C++ file below tests/.
CMAKE_TEST_SOURCE = re.compile(r'tests/[^\s"()]*\.(?:c|cc|cpp)\b')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
# The tree's top folders: a quoted name that starts with one is the tree's.
FOLDERS = ('cores', 'machine', 'gamedata', 'host', 'extras', 'menu', 'harness', 'app',
           'tests', 'bench', 'tools')


def under(path, *folders):
    return any(path == f or path.startswith(f + '/') for f in folders)


def core_of(path):
    return '/'.join(path.split('/')[:2])


def is_sdl(name):
    return re.match(r'SDL[0-9]*[/_.]', name) is not None


# What the extras may use of the host: the player's files' read and whole-file
# write, the translation, the UI text and the draw sink (with the SDL types it
# passes).
EXTRAS_HOST_SERVICES = ('host/file_read.h', 'host/file_write.h', 'host/lang.h', 'host/ui_text.h', 'host/draw_sink.h',
                        'host/platform/sdl.h')


# Each rule: its name, the files it governs, and when an include of theirs
# breaks it. `target` is the included file relative to ROOT, or None for a
# header from outside the tree; `name` is the include as written.
# Each folder of the tree that has rules of its own has its row here.
RULES = [
    ('cores', 'a core includes only its own folder',
     lambda f: under(f, 'cores'),
     lambda f, target, name: target is not None and not under(target, core_of(f))),
    ('machine', 'the board includes only itself, the cores and the ROM-set record',
     lambda f: under(f, 'machine'),
     lambda f, target, name: target is not None and not (
         under(target, 'machine', 'cores') or target == 'gamedata/rom_set.h')),
    ('gamedata', 'the game data includes nothing of the board, the host or the harness',
     lambda f: under(f, 'gamedata'),
     lambda f, target, name: target is not None and under(target, 'machine', 'host', 'harness')),
    ('extras', 'the extras include only themselves, the board, the game data and the host '
     'services they draw and write with',
     lambda f: under(f, 'extras'),
     lambda f, target, name: target is not None and not (
         under(target, 'extras', 'machine', 'gamedata') or target in EXTRAS_HOST_SERVICES)),
    ('menu', 'the menus include nothing of the harness or the program',
     lambda f: under(f, 'menu'),
     lambda f, target, name: target is not None and under(target, 'harness', 'app')),
    ('sdl', 'only host/platform includes SDL; the rest reaches it through host/platform/sdl.h',
     lambda f: not under(f, 'host/platform'),
     lambda f, target, name: is_sdl(name.split('/')[-1]) or is_sdl(name)),
    ('test-sources', 'benchmarks and tools use tests/ only through the headers of tests/support',
     lambda f: under(f, 'bench', 'tools'),
     lambda f, target, name: target is not None and under(target, 'tests') and not (
         under(target, 'tests/support') and target.endswith(('.h', '.hpp')))),
]


def code_of(text):
    # Blank comments but keep the line breaks for line numbers.
    return COMMENT.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)


def resolve(root, rel_file, kind, name):
    """The included file relative to ROOT, or None when it is not the tree's."""
    if kind == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(rel_file), name))
        if os.path.isfile(os.path.join(root, beside)):
            return beside.replace(os.sep, '/')
        if '/' in name and name.split('/')[0] in FOLDERS:
            return os.path.normpath(name).replace(os.sep, '/')
    return None


def files_below(root, skip):
    for base, dirs, files in os.walk(root):
        rel_base = os.path.relpath(base, root).replace(os.sep, '/')
        rel_base = '' if rel_base == '.' else rel_base + '/'
        dirs[:] = sorted(d for d in dirs if not d.startswith(('.', 'build'))
                         and (rel_base + d) not in skip)
        for file in sorted(files):
            yield rel_base + file


def breaks(root, skip):
    found = []
    for rel in files_below(root, skip):
        path = os.path.join(root, rel)
        if rel.endswith(SOURCES):
            with open(path, encoding='utf-8', errors='replace') as f:
                text = code_of(f.read())
            for m in INCLUDE.finditer(text):
                line = text.count('\n', 0, m.start()) + 1
                kind, name = m.group(1), m.group(2)
                target = resolve(root, rel, kind, name)
                for rule, _, governs, forbids in RULES:
                    if governs(rel) and forbids(rel, target, name):
                        found.append(f'{rel}:{line}: {rule}: includes {name}')
        elif rel.endswith(CMAKE) and under(rel, 'bench', 'tools'):
            with open(path, encoding='utf-8', errors='replace') as f:
                lines = f.read().split('\n')
            for number, text in enumerate(lines, 1):
                text = text.split('#')[0]
                for name in CMAKE_TEST_SOURCE.findall(text):
                    found.append(f'{rel}:{number}: test-sources: compiles {name}')
    return found


def main(argv):
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    root, skip, rest = argv[0], set(), argv[1:]
    while rest:
        if rest[0] != '--skip' or len(rest) < 2:
            print(__doc__, file=sys.stderr)
            return 2
        skip.add(rest[1].strip('/'))
        rest = rest[2:]
    found = breaks(root, skip)
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} include(s) across the layers; the rules:', file=sys.stderr)
        for rule, meaning, _, _ in RULES:
            print(f'  {rule}: {meaning}', file=sys.stderr)
        return 1
    print(f'every include keeps to the layers ({len(RULES)} rules)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
