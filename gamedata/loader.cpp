#include "gamedata/loader.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/candidates.h"
#include "gamedata/convert.h"
#include "gamedata/digest.h"
#include "gamedata/file_io.h"
#include "gamedata/game_constants.h"
#include "gamedata/loader_internal.h"

const char* vx_roms_system_path = NULL;

static void* plain_alloc(size_t n) { return gd_alloc(n); }
void* (*loader_alloc)(size_t) = plain_alloc;

void set_error(char* err, int32_t size, const char* format, ...)
{
    if (!err || size <= 0) return;
    va_list ap;
    va_start(ap, format);
    vsnprintf(err, (size_t)size, format, ap);
    va_end(ap);
}

void describe(vx_rom_set* roms, int32_t source, int32_t verified)
{
    const game_desc* g = vx_game;
    roms->source = (uint32_t)source;
    roms->verified = (uint32_t)verified;
    // Never past the images actually held.
    uint32_t program_len = roms->program_size < (1u << 20) ? roms->program_size : (1u << 20);
    sha256(roms->program, program_len, roms->program_sha256);
    char hex[65];
    hex_string(roms->program_sha256, 32, hex);
    if (g->gog_program_sha256 && strcmp(g->gog_program_sha256, hex) == 0)
        roms->program_kind = PROGRAM_KIND_GOG;
    sha256(roms->bios, roms->bios ? (uint32_t)SYSTEM_FILE_SIZE : 0u, roms->bios_sha256);
    const char* source_text = source == ROM_SOURCE_OLVENIC ? "PC release files (Olvenic)"
                              : source == ROM_SOURCE_MAME  ? "MAME set"
                                                           : "PC release files (Zarnet)";
    const char* program_text = roms->program_kind == PROGRAM_KIND_GOG      ? "GOG program"
                               : roms->program_kind == PROGRAM_KIND_ARCADE ? "arcade program"
                                                                           : "unknown program";
    snprintf(roms->description, sizeof roms->description, "%s, %s, BIOS %s%s", source_text,
             program_text, roms->bios_tag, verified ? "" : " (unverified)");
}

// Working state of one load; everything here is released before returning.
struct load_state {
    candidate_list list;
    uint8_t* system[3];          // BIOS fix tiles, zoom table, BIOS
    const rom_file* system_row[3];
};

static void add_missing(char* list, size_t size, const char* name)
{
    size_t n = strlen(list);
    if (n + 1 < size) snprintf(list + n, size - n, "%s%s", n ? ", " : "", name);
}

static const char* const SYSTEM_MISSING[3] = {"sfix.sfix", "000-lo.lo", "a KVX BIOS"};

// Fills the empty system slots from the whole candidate list, in table order.
static void find_system(load_state* st)
{
    for (int32_t i = 0; i < vx_system_count; i++) {
        const rom_file* row = &vx_system_files[i];
        if (row->region > SYSTEM_REGION_BIOS || st->system[row->region]) continue;
        uint8_t* data = read_mame(&st->list, SYSTEM_FILE_SIZE, row->crc32, row->sha1_hex);
        if (data) {
            st->system[row->region] = data;
            st->system_row[row->region] = row;
        }
    }
}

static void copy_tag(vx_rom_set* roms, const rom_file* row)
{
    snprintf(roms->bios_tag, sizeof roms->bios_tag, "%s", row && row->tag ? row->tag : "");
}

// One Olvenic attempt from the candidate that holds the program file.
static int olvenic_attempt(load_state* st, const candidate* start, vx_rom_set* roms, char* err,
                           int32_t err_size)
{
    const pc_file* rows = vx_game->olvenic_files;
    uint8_t* data[5] = {};
    uint32_t verified = 1;
    char missing[300] = "";
    for (int r = 0; r < 5; r++) {
        for (int32_t i = 0; i < st->list.count && !data[r]; i++) {
            candidate* c = &st->list.items[i];
            if (!rows[r].name || strcmp(c->group, start->group) != 0 || strcmp(c->name, rows[r].name) != 0 ||
                c->size != rows[r].size)
                continue;
            data[r] = read_candidate(c);
            break;
        }
        if (!data[r]) {
            add_missing(missing, sizeof missing, rows[r].name ? rows[r].name : "?");
            continue;
        }
        uint8_t digest[32];
        char hex[65];
        sha256(data[r], rows[r].size, digest);
        hex_string(digest, 32, hex);
        if (!rows[r].sha256_hex || strcmp(hex, rows[r].sha256_hex) != 0) verified = 0;
    }
    int result = -1;
    do {
        if (missing[0]) {
            set_error(err, err_size, "Incomplete GOG copy (Olvenic): missing %s", missing);
            break;
        }
        find_system(st);
        char sys_missing[100] = "";
        for (int s = 0; s < 3; s++)
            if (!st->system[s]) add_missing(sys_missing, sizeof sys_missing, SYSTEM_MISSING[s]);
        if (sys_missing[0]) {
            set_error(err, err_size,
                      "GOG copy found, without the Vantor system files (%s). Copy vantor.zip, "
                      "MAME's Vantor BIOS set, %s.",
                      sys_missing,
                      vx_roms_system_path ? "to the \"game\" folder next to the program"
                                          : "next to the game");
            break;
        }
        // The new blocks come first: on failure nothing has moved, so the
        // system files stay in their slots for the next attempt.
        uint8_t* fix = (uint8_t*)loader_alloc(rows[2].size);
        uint8_t* fix_bios = (uint8_t*)loader_alloc(SYSTEM_FILE_SIZE);
        uint8_t* z80 = (uint8_t*)loader_alloc(Z80_WINDOW_SIZE);
        if (!fix || !fix_bios || !z80) {
            free(fix);
            free(fix_bios);
            free(z80);
            set_error(err, err_size, "Out of memory");
            break;
        }
        memset(roms, 0, sizeof *roms);
        roms->program = data[0];
        roms->program_size = rows[0].size;
        pc_sprites_reorder(data[1], rows[1].size);
        roms->tiles = data[1];
        roms->tile_count = rows[1].size / 128;
        fix_to_zarnet(data[2], fix, rows[2].size);
        roms->fix_game = fix;
        roms->fix_game_size = rows[2].size;
        fix_to_zarnet(st->system[SYSTEM_REGION_FIX], fix_bios, SYSTEM_FILE_SIZE);
        roms->fix_bios = fix_bios;
        memcpy(z80, data[3] + Z80_WINDOW_START, Z80_WINDOW_SIZE);
        roms->z80 = z80;
        roms->z80_size = Z80_WINDOW_SIZE;
        roms->adpcm = data[4];
        roms->adpcm_size = rows[4].size;
        roms->bios = st->system[SYSTEM_REGION_BIOS];
        roms->zoom = st->system[SYSTEM_REGION_ZOOM];
        copy_tag(roms, st->system_row[SYSTEM_REGION_BIOS]);
        st->system[SYSTEM_REGION_BIOS] = st->system[SYSTEM_REGION_ZOOM] = NULL;
        data[0] = data[1] = data[4] = NULL;
        describe(roms, ROM_SOURCE_OLVENIC, (int32_t)verified);
        result = 0;
    } while (0);
    for (uint8_t* d : data) free(d);
    return result;
}

enum { MAME_REGIONS = 5, MAME_SLOTS = 16 };

static int mame_attempt(load_state* st, vx_rom_set* roms, char* err, int32_t err_size)
{
    const game_desc* g = vx_game;
    const rom_file* row_at[MAME_REGIONS][MAME_SLOTS] = {};
    const rom_file* found_row[MAME_REGIONS][MAME_SLOTS] = {};
    uint8_t* data[MAME_REGIONS][MAME_SLOTS] = {};
    uint32_t slots[MAME_REGIONS] = {};
    uint32_t total[MAME_REGIONS] = {};
    for (int32_t i = 0; i < g->mame_count; i++) {
        const rom_file* row = &g->mame_files[i];
        if (row->region >= MAME_REGIONS || row->slot >= MAME_SLOTS) continue;
        if (slots[row->region] < row->slot + 1) slots[row->region] = row->slot + 1;
        if (!row_at[row->region][row->slot]) row_at[row->region][row->slot] = row;
        if (data[row->region][row->slot]) continue;
        uint8_t* d = read_mame(&st->list, row->size, row->crc32, row->sha1_hex);
        if (d) {
            data[row->region][row->slot] = d;
            found_row[row->region][row->slot] = row;
        }
    }
    find_system(st);
    // The program may be a modified build of the same name and size.
    uint32_t verified = 1;
    const rom_file* p0 = row_at[0][0];
    if (p0 && !data[0][0] && p0->name) {
        for (int32_t i = 0; i < st->list.count && !data[0][0]; i++) {
            candidate* c = &st->list.items[i];
            if (c->size == p0->size && strcmp(c->name, p0->name) == 0) data[0][0] = read_candidate(c);
        }
        verified = 0;
    }
    char missing[600] = "";
    int found = 0;
    for (int r = 0; r < MAME_REGIONS; r++) {
        for (uint32_t s = 0; s < slots[r]; s++) {
            const rom_file* row = row_at[r][s];
            if (data[r][s] && row) {
                found++;
                total[r] += row->size;
            } else {
                add_missing(missing, sizeof missing, row && row->name ? row->name : "?");
            }
        }
    }
    static const char* const SYSTEM_MISSING_MAME[3] = {"sfix.sfix", "000-lo.lo",
                                                       "a KVX BIOS (vantor.zip)"};
    for (int s = 0; s < 3; s++) {
        if (st->system[s]) found++;
        else add_missing(missing, sizeof missing, SYSTEM_MISSING_MAME[s]);
    }
    int result = -1;
    do {
        if (missing[0] || slots[0] == 0) {
            if (found >= 3) set_error(err, err_size, "Incomplete MAME set: missing %s", missing);
            break;
        }
        // A plain region of one file keeps that file's block; others get a
        // new block, which can take huge pages (a grown file block would
        // fault in its new part 4 KiB at a time). On failure the file blocks
        // left in their slots are freed with the others.
        uint8_t* plain[MAME_REGIONS] = {};
        bool oom = false;
        static const int PLAIN_REGIONS[3] = {0, 2, 3};
        for (int r : PLAIN_REGIONS) {
            if (slots[r] == 1) {
                plain[r] = data[r][0];
                data[r][0] = NULL;
            } else {
                plain[r] = (uint8_t*)loader_alloc(total[r]);
            }
            oom |= plain[r] == NULL;
        }
        uint8_t* program = plain[0];
        uint8_t* z80 = plain[2];
        uint8_t* adpcm = plain[3];
        uint8_t* fix = (uint8_t*)loader_alloc(total[1]);
        uint8_t* fix_bios = (uint8_t*)loader_alloc(SYSTEM_FILE_SIZE);
        uint8_t* tiles = (uint8_t*)loader_alloc(total[4]);
        if (oom || !fix || !fix_bios || !tiles) {
            free(program);
            free(fix);
            free(fix_bios);
            free(tiles);
            free(adpcm);
            free(z80);
            set_error(err, err_size, "Out of memory");
            break;
        }
        memset(roms, 0, sizeof *roms);
        uint8_t* dest[MAME_REGIONS] = {program, fix, z80, adpcm, tiles};
        for (int r = 0; r < MAME_REGIONS; r++) {
            uint32_t at = 0;
            for (uint32_t s = 0; s < slots[r]; s++) {
                uint32_t size = row_at[r][s]->size;
                if (r == 1) {
                    fix_to_zarnet(data[r][s], dest[r] + at, size);
                } else if (r == 4) {
                    if (s & 1) continue;
                    // Pairs of plane files; a lone last file has no partner.
                    if (s + 1 < slots[r])
                        sprites_to_zarnet(data[r][s], data[r][s + 1], size, dest[r] + at);
                    else
                        memset(dest[r] + at, 0, size);
                    at += s + 1 < slots[r] ? 2 * size : size;
                    continue;
                } else if (slots[r] > 1) {
                    memcpy(dest[r] + at, data[r][s], size);
                }
                at += size;
            }
        }
        fix_to_zarnet(st->system[SYSTEM_REGION_FIX], fix_bios, SYSTEM_FILE_SIZE);
        roms->program = program;
        roms->program_size = total[0];
        roms->fix_game = fix;
        roms->fix_game_size = total[1];
        roms->fix_bios = fix_bios;
        roms->tiles = tiles;
        roms->tile_count = total[4] / 128;
        roms->adpcm = adpcm;
        roms->adpcm_size = total[3];
        roms->z80 = z80;
        roms->z80_size = total[2];
        roms->bios = st->system[SYSTEM_REGION_BIOS];
        roms->zoom = st->system[SYSTEM_REGION_ZOOM];
        st->system[SYSTEM_REGION_BIOS] = st->system[SYSTEM_REGION_ZOOM] = NULL;
        const rom_file* first = found_row[0][0];
        if (first && first->tag && strcmp(first->tag, "arcade") == 0)
            roms->program_kind = PROGRAM_KIND_ARCADE;
        copy_tag(roms, st->system_row[SYSTEM_REGION_BIOS]);
        describe(roms, ROM_SOURCE_MAME, (int32_t)verified);
        result = 0;
    } while (0);
    for (auto& region : data)
        for (uint8_t* d : region) free(d);
    return result;
}

static int any_set_file(const candidate_list* list)
{
    const char* set = vx_game->name;
    size_t n = strlen(set);
    for (int32_t i = 0; i < list->count; i++)
        if (strncmp(list->items[i].name, set, n) == 0 && list->items[i].name[n] == '_') return 1;
    return 0;
}

int vx_roms_load(vx_rom_set* roms, const char* path, char* err, int32_t err_size)
{
    const game_desc* g = vx_game;
    memset(roms, 0, sizeof *roms);
    set_error(err, err_size, "No %s files found in %s", g->title, path);
    // A path that does not fit the record would be loaded under another name.
    if (strlen(path) >= sizeof roms->path) return -1;

    load_state st = {};
    walk(&st.list, path, 0);
    if (vx_roms_system_path && strcmp(vx_roms_system_path, path) != 0)
        walk(&st.list, vx_roms_system_path, 0);
    char name[256];
    base_name_lower(path, name);
    size_t name_len = strlen(name);
    if (name_len >= 4 && strcmp(name + name_len - 4, ".zip") == 0 && strcmp(name, "vantor.zip") != 0) {
        char system_zip[1100];
        snprintf(system_zip, sizeof system_zip, "%.*svantor.zip", (int)(strlen(path) - name_len), path);
        add_zip(&st.list, system_zip);
    }

    int result = -1;
    int pc_release = 0;
    if (st.list.count > 0 && g->olvenic_files[0].name) {
        const pc_file* p1 = &g->olvenic_files[0];
        int32_t tried[PC_MAX_ATTEMPTS], attempts = 0;
        for (int32_t i = 0; i < st.list.count && result != 0 && attempts < (int32_t)PC_MAX_ATTEMPTS; i++) {
            const candidate* c = &st.list.items[i];
            if (c->size != p1->size || strcmp(c->name, p1->name) != 0) continue;
            pc_release = 1;
            // An attempt takes its files by group: a second start in the same
            // group would only repeat the first.
            bool repeat = false;
            for (int32_t k = 0; k < attempts && !repeat; k++)
                repeat = strcmp(st.list.items[tried[k]].group, c->group) == 0;
            if (repeat) continue;
            tried[attempts++] = i;
            candidate start = *c;  // the list is not changed by an attempt
            result = olvenic_attempt(&st, &start, roms, err, err_size);
        }
    }
    if (result != 0) {
        char saved[600];
        snprintf(saved, sizeof saved, "%s", err);
        if (g->mame_files) result = mame_attempt(&st, roms, err, err_size);
        if (result != 0 && (pc_release || any_set_file(&st.list))) set_error(err, err_size, "%s", saved);
    }

    candidates_free(&st.list);
    for (uint8_t* d : st.system) free(d);
    if (result != 0) {
        memset(roms, 0, sizeof *roms);
        return -1;
    }
    word_swap(roms->program, roms->program_size);
    word_swap(roms->bios, SYSTEM_FILE_SIZE);
    snprintf(roms->path, sizeof roms->path, "%s", path);
    vx_roms_serial++;
    return 0;
}
