/*
 * Treats a loaded ROM set as a table of eight named memory regions, built by regions_of, and
 * either writes each one to a file or compares two sets region by region. Both tools stop at the
 * first failure and return 1.
 */
#include "harness/rom_tools.h"

#include "gamedata/rom_set.h"
#include "harness/out_files.h"

#include <string.h>

struct rom_region {
    const char* name;
    const uint8_t* data;
    uint32_t size;
};

enum { REGIONS = 8 };

static void regions_of(const vx_rom_set* s, rom_region out[REGIONS])
{
    // The order matters: compare_roms picks regions by index in VARIABLE, so a region moved or
    // added here needs that list changed too.
    out[0] = {"p", s->program, s->program_size};
    out[1] = {"bios", s->bios, 0x20000};
    out[2] = {"fix_game", s->fix_game, s->fix_game_size};
    out[3] = {"fix_bios", s->fix_bios, 0x20000};
    out[4] = {"tiles", s->tiles, s->tile_count * 128u};
    out[5] = {"zoom", s->zoom, 0x20000};
    out[6] = {"z80", s->z80, s->z80_size};
    out[7] = {"adpcm", s->adpcm, s->adpcm_size};
}

int dump_roms(const char* folder)
{
    rom_region r[REGIONS];
    regions_of(&vx_roms, r);
    // An empty folder is the current one, never the root.
    if (!folder || !*folder) folder = ".";
    for (const rom_region& g : r) {
        char path[OUT_PATH_SIZE];
        // The write is tried only if the path fitted. Files written before a failure stay in the
        // folder.
        int ok = path_format(path, sizeof path, "%s/%s.bin", folder, g.name) == 0 &&
                 host_write_file_replace(path, g.data, g.size) == 0;
        if (!ok) {
            fprintf(stderr, "could not write %s/%s.bin\n", folder, g.name);
            return 1;
        }
        printf("%s %u bytes\n", path, g.size);
    }
    return 0;
}

static int listed(const char* known, const char* name)
{
    size_t n = strlen(name);
    for (const char* p = known; *p;) {
        size_t len = strcspn(p, ",");
        // The whole item must match, length included, so "fix" in the list does not stand for
        // "fix_game".
        if (len == n && memcmp(p, name, n) == 0) return 1;
        p += len;
        if (*p == ',') p++;
    }
    return 0;
}

int compare_roms(const vx_rom_set* a, const vx_rom_set* b, const char* known)
{
    rom_region ra[REGIONS], rb[REGIONS];
    regions_of(a, ra);
    regions_of(b, rb);
    // These are the regions whose size comes from the set; the others are fixed at 0x20000 bytes.
    // Sizes must agree before the loop below, because memcmp reads a's size from both copies.
    static const int VARIABLE[] = {0, 2, 4, 6, 7};
    for (int k : VARIABLE) {
        if (ra[k].size != rb[k].size) {
            fprintf(stderr, "The copies differ in size: region %s has %u bytes against %u.\n",
                    ra[k].name, ra[k].size, rb[k].size);
            return 1;
        }
    }
    if (!known) known = "";
    for (int k = 0; k < REGIONS; k++) {
        int differs = ra[k].size && memcmp(ra[k].data, rb[k].data, ra[k].size) != 0;
        int is_listed = listed(known, ra[k].name);
        // With a list given, a listed region that turns out identical fails just as an unlisted
        // one that differs. Without a list, any difference fails.
        int unexpected = *known ? is_listed != differs : differs;
        printf("%-9s %s%s\n", ra[k].name, differs ? "DIFFERENT" : "identical",
               is_listed ? " (known difference)" : "");
        if (unexpected) return 1;
    }
    return 0;
}
