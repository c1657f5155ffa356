// Developer tools that look at the game data instead of running the game:
// dump the loaded ROM images, compare two copies region by region.
#pragma once
#include <stdio.h>

struct vx_rom_set;

// Writes the eight regions of the loaded set (vx_roms) as FOLDER/NAME.bin;
// 0, or 1 at the first file that cannot be written whole (reported on stderr).
int dump_roms(const char* folder);
// Compares copy b with copy a (b's description was printed by the caller);
// known is the comma list of regions expected to differ. 0 when every region
// is as expected, else 1.
int compare_roms(const vx_rom_set* a, const vx_rom_set* b, const char* known);
