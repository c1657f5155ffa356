#!/usr/bin/env python3
"""Fails when a file includes across the layers the project keeps.

usage: layer_check.py ROOT [--skip FOLDER]...

Reads every #include of the C and C++ files below ROOT (and, for the rule on
test sources, the CMake files), resolves quoted names against the including
file's folder and then against ROOT, and checks each against RULES. Prints
one line per include that breaks a rule: "PATH:LINE: RULE: includes NAME".
Folders given with --skip (relative to ROOT) are not read.
"""
import fnmatch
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


# The front end's three lines, by file. The services at the bottom: file
# writing, the settings record and file, the language table, the UI text and
# labels, the draw sink, the notice and the loop's arithmetic.
HOST_SERVICES = ('host/file_write.*', 'host/file_read.*', 'host/png_file.h', 'host/config*', 'host/lang.*', 'host/ui_text.*', 'host/font_label.*',
                 'host/draw_sink.*', 'host/notice.*', 'host/loop_math.*')
# The operations over them: the fe_* with the window's handles, and the input.
HOST_OPERATIONS = ('host/frontend.h', 'host/window_handles.*', 'host/fe_ops.cpp', 'host/slots.cpp',
                   'host/modes.cpp', 'host/screenshot.cpp', 'host/input.*')
# The shell on top: the window program, the frame loop, the picture, the
# finder, the self-test driver.
HOST_SHELL = ('host/window.*', 'host/frame_loop.*', 'host/picture.*', 'host/finder.cpp', 'host/window_test.*')
# The menus' navigation codes, which the input sends.
NAV_CODES = 'menu/menu_input.h'


def is_in(path, patterns):
    return path is not None and any(fnmatch.fnmatchcase(path, p) for p in patterns)


def is_service(path):
    return is_in(path, HOST_SERVICES) or under(path, 'host/platform')


# What the harness may use of the host and the menus: the platform module,
# the launch options, run-ahead and the whole-file write; the sound page it
# plays and the codes that navigate it.
HARNESS_HOST = ('host/launch_options.h', 'host/runahead.h', 'host/file_write.h')
HARNESS_MENU = ('menu/sound_page.h', NAV_CODES)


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
     'services',
     lambda f: under(f, 'extras'),
     lambda f, target, name: target is not None and not (
         under(target, 'extras', 'machine', 'gamedata') or is_service(target))),
    ('services', 'a front-end service includes only the services, the platform module, the '
     'game descriptor (the settings file\'s title line) and the game data\'s regular-file opener',
     lambda f: is_in(f, HOST_SERVICES),
     lambda f, target, name: target is not None and not (
         is_service(target) or target in ('gamedata/rom_set.h', 'gamedata/file_io.h'))),
    ('operations', 'the operations and the input include nothing of the shell, the harness or the '
     'program, and of the menus only the navigation codes',
     lambda f: is_in(f, HOST_OPERATIONS),
     lambda f, target, name: target is not None and (
         is_in(target, HOST_SHELL) or under(target, 'harness', 'app')
         or (under(target, 'menu') and target != NAV_CODES))),
    ('shell', 'only the shell includes the menus (the input: their navigation codes), and only '
     'the shell, the entry, the program, tests and benchmarks include the shell',
     lambda f: not (is_in(f, HOST_SHELL) or is_in(f, ('host/entry.*',)) or under(f, 'app', 'tests', 'bench')),
     lambda f, target, name: target is not None and (
         is_in(target, HOST_SHELL)
         or (under(f, 'host') and under(target, 'menu') and target != NAV_CODES))),
    ('harness', 'the harness uses of the host only the platform module, the launch options, '
     'run-ahead and file writing, and of the menus only the sound page',
     lambda f: under(f, 'harness'),
     lambda f, target, name: target is not None and (
         under(target, 'app', 'tests', 'bench')
         or (under(target, 'host') and not (under(target, 'host/platform') or target in HARNESS_HOST))
         or (under(target, 'menu') and target not in HARNESS_MENU))),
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
