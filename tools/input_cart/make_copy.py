#!/usr/bin/env python3
"""Writes a synthetic PC release of the game: the layout, names and sizes of
the store's copy, holding a small test cartridge instead of the game.

    make_copy.py --bios bios.bin --cart cart.bin --z80 sound.bin --out FOLDER

FOLDER/Data/rom gets the five release files, FOLDER/vantor the platform's
three system files. The Z80 program sits in m1.bin's window at 0x10000. Program and BIOS are stored as the release stores them,
each 16-bit word low byte first. The large files are sparse, all zero but
for two sprite tiles in c1.bin, the program's opaque tile and its title's
marker tile, the font of the program's text in s2.bin, and the sound
driver's two samples in v1.bin.
"""
import argparse
import os

RELEASE = [("p1.bin", 0x500000), ("c1.bin", 0x3000000), ("s2.bin", 0x80000),
           ("m1.bin", 0x90000), ("v1.bin", 0x1000000)]
SYSTEM_SIZE = 0x20000
Z80_WINDOW = 0x10000
OPAQUE_TILE = 0x12345   # every pixel colour 15
MARKER_TILE = 0x1CABF   # the title's marker: its first half colour 15
# ADPCM nibbles of full size and alternating sign: a loud, steady buzz.
ADPCM_A = (0x0000, 0x4000)
ADPCM_B = (0x10000, 0x8000)
# The cartridge's text: the fix tile of a character is its code in the bank
# the fix layer reads of a large s2.bin while the program sets no bank.
FONT_BANK = 3 * 4096
FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11100", "10010", "10001", "10001", "10001", "10010", "11100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
}


def word_swapped(data):
    if len(data) % 2:
        data += b"\xff"
    out = bytearray(len(data))
    out[0::2] = data[1::2]
    out[1::2] = data[0::2]
    return bytes(out)


def fix_tile(rows):
    """An 8x8 fix tile in the file's order (pixel pairs at bytes 16, 24, 0
    and 8 of each row, the left pixel in the low nibble), colour 15 on
    transparent, the glyph one pixel in from the left."""
    tile = bytearray(32)
    for y, bits in enumerate(rows):
        px = [0] + [15 if b == "1" else 0 for b in bits] + [0, 0]
        for pair, base in enumerate((16, 24, 0, 8)):
            tile[base + y] = px[2 * pair] | px[2 * pair + 1] << 4
    return bytes(tile)


def write(path, size, head=b"", pieces=()):
    """head at the start, then each (offset, bytes) piece; zeros elsewhere."""
    for at, data in [(0, head)] + list(pieces):
        if at + len(data) > size:
            raise SystemExit("%s: %d bytes at %d do not fit in %d" % (path, len(data), at, size))
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(size)
        for at, data in pieces:
            f.seek(at)
            f.write(data)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bios", required=True)
    ap.add_argument("--cart", required=True)
    ap.add_argument("--z80", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    rom = os.path.join(a.out, "Data", "rom")
    system = os.path.join(a.out, "vantor")
    os.makedirs(rom, exist_ok=True)
    os.makedirs(system, exist_ok=True)
    cart = open(a.cart, "rb").read()
    bios = open(a.bios, "rb").read()
    heads = {"p1.bin": word_swapped(cart),
             "m1.bin": b"\0" * Z80_WINDOW + open(a.z80, "rb").read()}
    pieces = {"c1.bin": [(OPAQUE_TILE * 128, b"\xff" * 128),
                         (MARKER_TILE * 128, b"\xff" * 64)],
              "s2.bin": [((FONT_BANK + ord(c)) * 32, fix_tile(rows)) for c, rows in FONT.items()],
              "v1.bin": [(at, b"\x7f" * n) for at, n in (ADPCM_A, ADPCM_B)]}
    for name, size in RELEASE:
        write(os.path.join(rom, name), size, heads.get(name, b""), pieces.get(name, ()))
    write(os.path.join(system, "synthetic.sp1"), SYSTEM_SIZE, word_swapped(bios))
    # Transparent fix tiles and an empty zoom table; a last byte apiece tells
    # the two files apart by their digests.
    write(os.path.join(system, "sfix.sfix"), SYSTEM_SIZE, b"\0" * (SYSTEM_SIZE - 1) + b"\x01")
    write(os.path.join(system, "000-lo.lo"), SYSTEM_SIZE, b"\0" * (SYSTEM_SIZE - 1) + b"\x02")


if __name__ == "__main__":
    main()
