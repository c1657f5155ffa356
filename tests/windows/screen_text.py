#!/usr/bin/env python3
"""The text a terminal shows after the output of script(1)'s typescript.

usage: screen_text.py TYPESCRIPT

Wine's console draws into the terminal with cursor moves and erases, and
leaves out the cells it takes for unchanged: the text is what stands on
the screen at the end, one line per row, blank rows and script(1)'s own
lines left out.
"""
import re
import sys

ESCAPE = re.compile(r'\x1b\[([?0-9;]*)([A-Za-z])')


def screen(data):
    rows = {}
    r = c = 0

    def line(n):
        return rows.setdefault(n, [])

    i = 0
    while i < len(data):
        ch = data[i]
        m = ESCAPE.match(data, i) if ch == '\x1b' else None
        if m:
            args, cmd = m.groups()
            i = m.end()
            nums = [int(a) if a.isdigit() else 0 for a in args.split(';')] if args and args[0] != '?' else []
            n = nums[0] if nums and nums[0] else 1
            if cmd == 'C':
                c += n
            elif cmd == 'D':
                c = max(0, c - n)
            elif cmd == 'A':
                r = max(0, r - n)
            elif cmd == 'B':
                r += n
            elif cmd == 'G':
                c = n - 1
            elif cmd == 'H':
                r = (nums[0] if nums and nums[0] else 1) - 1
                c = (nums[1] if len(nums) > 1 and nums[1] else 1) - 1
            elif cmd == 'K':
                mode = nums[0] if nums else 0
                if mode == 0:
                    del line(r)[c:]
                elif mode == 2:
                    rows[r] = []
            elif cmd == 'J' and (nums[0] if nums else 0) == 2:
                rows.clear()
            continue
        i += 1
        if ch == '\x1b':
            continue
        if ch == '\r':
            c = 0
        elif ch == '\n':
            r += 1
        elif ch == '\b':
            c = max(0, c - 1)
        elif ch >= ' ':
            cells = line(r)
            cells.extend(' ' * (c + 1 - len(cells)))
            cells[c] = ch
            c += 1
    if not rows:
        return []
    return [''.join(rows.get(k, [])).rstrip() for k in range(max(rows) + 1)]


def main():
    with open(sys.argv[1], 'rb') as f:
        lines = f.read().decode('utf-8', 'replace').split('\n')
    # script(1) writes a line of its own before and after what it records.
    if lines and lines[0].startswith('Script started'):
        lines = lines[1:]
    while lines and (lines[-1].startswith('Script done') or not lines[-1].strip()):
        lines.pop()
    for row in screen('\n'.join(lines)):
        if row:
            print(row)


main()
