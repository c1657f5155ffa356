#!/usr/bin/env python3
"""Writes a synthetic PC release of the game: the layout, names and sizes of
the store's copy, holding a small test cartridge instead of the game.

    make_copy.py --bios bios.bin --cart cart.bin --z80 sound.bin --out FOLDER

FOLDER/Data/rom gets the five release files, FOLDER/vantor the platform's
three system files. The Z80 program sits in m1.bin's window at 0x10000. Program and BIOS are stored as the release stores them,
each 16-bit word low byte first. The large files are sparse, all zero but
for two sprite tiles in c1.bin, the program's opaque tile and its title's
marker tile, and the sound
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


def word_swapped(data):
    if len(data) % 2:
        data += b"\xff"
    out = bytearray(len(data))
    out[0::2] = data[1::2]
    out[1::2] = data[0::2]
    return bytes(out)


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
