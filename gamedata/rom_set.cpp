/*
 * Holds the one loaded set and its serial, and releases a set's buffers.
 */
#include "gamedata/rom_set.h"

#include <stdlib.h>
#include <string.h>

vx_rom_set vx_roms;
uint32_t vx_roms_serial;

void vx_roms_free(vx_rom_set* set)
{
    free(set->program);
    free(set->bios);
    free(set->fix_game);
    free(set->fix_bios);
    free(set->tiles);
    free(set->zoom);
    free(set->z80);
    free(set->adpcm);
    // Clears the freed pointers too, so a repeated call frees nothing twice.
    memset(set, 0, sizeof *set);
    vx_roms_serial++;
}
