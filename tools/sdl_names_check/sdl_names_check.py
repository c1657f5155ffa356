#!/usr/bin/env python3
"""Fails when the project's code uses an SDL name the platform module does not supply.

usage: sdl_names_check.py MODULE_HEADER... -- FOLDER...

The supplied names are every SDL_/SDLK_ name declared in the module's headers;
the used names are every such name in the C++ files of the folders (comments
and strings left out). platform/ itself is skipped: it is the module.
"""
import os
import re
import sys

NAME = re.compile(r'\bSDLK?_[A-Za-z0-9_]+')
COMMENT_OR_STRING = re.compile(
    r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
SOURCES = ('.c', '.cc', '.cpp', '.h', '.hpp', '.inc')


def code_of(text):
    # Blank comments and strings but keep the line breaks for line numbers.
    return COMMENT_OR_STRING.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)


def names_in(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = code_of(f.read())
    for number, line in enumerate(text.split('\n'), 1):
        for name in NAME.findall(line):
            yield number, name


def main(argv):
    if '--' not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    cut = argv.index('--')
    headers, folders = argv[:cut], argv[cut + 1:]
    supplied = {name for h in headers for _, name in names_in(h)}
    missing = []
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for root, dirs, files in os.walk(folder):
            dirs[:] = sorted(d for d in dirs if not os.path.join(root, d).endswith(os.sep + 'platform'))
            for file in sorted(files):
                if not file.endswith(SOURCES):
                    continue
                path = os.path.join(root, file)
                for number, name in names_in(path):
                    if name not in supplied:
                        missing.append(f'{path}:{number}: {name}')
    for line in missing:
        print(line)
    if missing:
        print(f'{len(missing)} use(s) of SDL names the platform module does not supply '
              '(add them to platform/sdl3_api.h with SDL3\'s meaning)', file=sys.stderr)
        return 1
    print(f'every SDL name used is supplied ({len(supplied)} supplied)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
