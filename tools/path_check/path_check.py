#!/usr/bin/env python3
"""Fails when a Windows object file calls the system with a path of its own.

usage: path_check.py NM LIBRARY.a...

Windows caps a plain path at MAX_PATH; the program's paths reach the system
through the one conversion that lifts the cap (gd_path_w in
gamedata/file_io_windows.cpp). So the calls that take a path, Windows' own,
the C runtime's, SDL's and std::filesystem's, are left only to the object
files named in ALLOWED, each for its reason; any other object file that
imports one is printed as "plain path: OBJECT: SYMBOL" and the check fails.
"""
import re
import subprocess
import sys

# Windows' and the C runtime's calls that take a path.
SYSTEM = re.compile(r'^(__imp_)?(CreateFile[AW2]?|GetFileAttributes(Ex)?[AW]|SetFileAttributes[AW]|'
                    r'FindFirstFile(Ex)?[AW]|MoveFile(Ex)?[AW]|DeleteFile[AW]|CopyFile[AW]|'
                    r'CreateDirectory[AW]|RemoveDirectory[AW]|GetFullPathName[AW]|ReplaceFile[AW]|'
                    r'_w?fopen|_w?open|_w?stat(64|32)?|_w?rename|_w?remove|_w?unlink|_w?mkdir|_w?access|'
                    r'fopen|rename|remove|_wfreopen)$')
# SDL's calls that take a path.
SDL = re.compile(r'^SDL_(GetPathInfo|RenamePath|RemovePath|CreateDirectory|IOFromFile|LoadFile|'
                 r'CopyFile|GlobDirectory|EnumerateDirectory)$')

# object file -> (the calls it may make, why)
ALLOWED = {
    'file_io_windows.cpp.obj': (SYSTEM, 'the conversion itself, and calls on the paths it converts'),
    'file_write_windows.cpp.obj': (SYSTEM, 'the writer: every path through gd_path_w'),
    'console.cpp.obj': (re.compile(r'^(__imp_)?CreateFileW$'), 'the console and NUL, no file'),
    'png.cpp.obj': (re.compile(r'^SDL_IOFromFile$'), "platform_load_png and platform_save_png, the tests' own"),
}


def imports(nm, path):
    """{object: set of undefined symbols} of one archive."""
    out = subprocess.run([nm, '-A', '-u', path], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        # ARCHIVE:OBJECT:                 U SYMBOL
        head, _, sym = line.rpartition(' ')
        obj = head.split(':')[1] if head.count(':') >= 2 else head.split(':')[0]
        found.setdefault(obj, set()).add(sym)
    return found


def plain(sym):
    if SYSTEM.match(sym) or SDL.match(sym):
        return True
    # std::filesystem's operations, which call the system with the path as given.
    return sym.startswith('_ZNSt10filesystem')


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    nm, failed = argv[1], False
    for path in argv[2:]:
        for obj, syms in sorted(imports(nm, path).items()):
            allowed, _ = ALLOWED.get(obj, (None, None))
            for sym in sorted(syms):
                if plain(sym) and not (allowed and allowed.match(sym)):
                    print(f'plain path: {obj}: {sym}')
                    failed = True
    if not failed:
        print(f'no plain path in {len(argv) - 2} libraries')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
