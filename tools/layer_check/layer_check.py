#!/usr/bin/env python3
"""Fails when a file includes across the layers the project keeps.

usage: layer_check.py ROOT [--skip FOLDER]...

Reads every #include of the C and C++ files below ROOT (and, for the rule on
test sources, the CMake files), resolves quoted names against the including
file's folder and then against ROOT, and checks each against RULES. Prints
one line per include that breaks a rule: "PATH:LINE: RULE: includes NAME",
and "PATH:1: folders: belongs to no layer" for a source in a folder that is
neither a layer's nor tests/, bench/ or tools/. Folders given with --skip
(relative to ROOT) are not read.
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
# The layers, one per folder, from the program down (the README lists them
# from the bottom up): what the files of each folder may include of the tree
# besides their own folder, as folders or single files of one. A new file
# inherits its folder's rule.
LAYERS = [
    ('app', 'the program and the command line\'s entry: anything of the product',
     ('shell', 'harness', 'menu', 'frontend', 'extras', 'host', 'services', 'platform', 'gamedata',
      'machine', 'cores')),
    ('shell', 'the window program: the menus, the operations and the input, and everything below',
     ('menu', 'frontend', 'extras', 'host', 'services', 'platform', 'gamedata', 'machine')),
    ('harness', 'the headless runner: the board, the game data, the extras, the platform module, '
     'and of the layers between only the launch options, run-ahead, file writing, the sound page '
     'and its navigation codes',
     ('extras', 'platform', 'gamedata', 'machine', 'host/launch_options.h', 'host/runahead.h',
      'services/file_write.h', 'menu/sound_page.h', 'frontend/menu_input.h')),
    ('menu', 'the menus: the operations\' declarations and the navigation codes, and everything '
     'below',
     ('frontend/frontend.h', 'frontend/menu_input.h', 'extras', 'host', 'services', 'platform',
      'gamedata', 'machine')),
    ('frontend', 'the operations and the input: the extras, the machine\'s side, the services',
     ('extras', 'host', 'services', 'platform', 'gamedata', 'machine')),
    ('extras', 'the game-aware extras: the services, the board and the game data',
     ('services', 'gamedata', 'machine')),
    ('host', 'the machine\'s side: the board, the game data and the platform module',
     ('platform', 'gamedata', 'machine')),
    ('services', 'the services: the platform module, the game descriptor (the settings file\'s '
     'title line) and the game data\'s regular-file opener',
     ('platform', 'gamedata/rom_set.h', 'gamedata/file_io.h')),
    ('platform', 'the platform module: SDL alone', ()),
    ('machine', 'the board: the cores, the ROM-set record and the environment reader',
     ('cores', 'gamedata/rom_set.h', 'gamedata/env.h')),
    ('gamedata', 'the game data: nothing of the board or above', ()),
]
# The folders of the tree that are no layer of the product.
OTHER = ('tests', 'bench', 'tools')
# The tree's top folders: a quoted name that starts with one is the tree's.
FOLDERS = tuple(folder for folder, _, _ in LAYERS) + ('cores',) + OTHER


def under(path, *folders):
    return any(path == f or path.startswith(f + '/') for f in folders)


def core_of(path):
    return '/'.join(path.split('/')[:2])


def is_sdl(name):
    return re.match(r'SDL[0-9]*[/_.]', name) is not None


def layer_rule(folder, meaning, allowed):
    return (folder, meaning,
            lambda f: under(f, folder),
            lambda f, target, name: target is not None and not under(target, folder, *allowed)
            and under(target, *FOLDERS))


# Each rule: its name, the files it governs, and when an include of theirs
# breaks it. `target` is the included file relative to ROOT, or None for a
# header from outside the tree; `name` is the include as written.
RULES = [
    ('cores', 'a core includes only its own folder',
     lambda f: under(f, 'cores'),
     lambda f, target, name: target is not None and not under(target, core_of(f))),
] + [layer_rule(*layer) for layer in LAYERS] + [
    ('sdl', 'only platform/ includes SDL; the rest reaches it through platform/sdl.h',
     lambda f: not under(f, 'platform'),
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
        if rel.endswith(SOURCES) and '/' in rel and not under(rel, *FOLDERS):
            found.append(f'{rel}:1: folders: belongs to no layer')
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
        print('  folders: every source sits in a folder of the layers, tests/, bench/ or tools/',
              file=sys.stderr)
        return 1
    print(f'every include keeps to the layers ({len(RULES)} rules)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
