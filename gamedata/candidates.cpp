/*
 * Searches a folder tree for files that may be game data, then picks out the one whose contents
 * match. walk lists paths and zip entries that pass a cheap name and size test, with add appending
 * each to one growing list. read_mame then goes through that list by size, CRC-32 and SHA-1,
 * reading contents as late as it can. The list carries the caps and failure counts that bound both
 * stages, and candidates_free ends its life.
 */
#include "gamedata/candidates.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/digest.h"
#include "gamedata/file_io.h"
#include "gamedata/rom_set.h"

// Both separators count on any host: "a\b/c.bin" gives "c.bin", and a path ending in a separator
// gives "".
static const char* after_separator(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

void base_name_lower(const char* path, char out[256])
{
    const char* base = after_separator(path);
    size_t n = 0;
    for (; base[n] && n < 255; n++) {
        char c = base[n];
        out[n] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    }
    out[n] = 0;
}

static bool ends_with_zip(const char* lower)
{
    size_t n = strlen(lower);
    return n >= 4 && strcmp(lower + n - 4, ".zip") == 0;
}

// Equal prefixes mean lower has at least n characters, so lower[n] is at worst its terminator.
static bool has_set_prefix(const char* lower)
{
    const char* set = vx_game->name;
    size_t n = strlen(set);
    return strncmp(lower, set, n) == 0 && lower[n] == '_';
}

// Only a first sieve, made before any contents are read. A row of olvenic_files needs name and
// size together; a MAME row needs the size alone, so a renamed file still gets in.
int interesting(const char* lower_name, uint32_t size)
{
    const game_desc* g = vx_game;
    if (has_set_prefix(lower_name)) return 1;
    for (const pc_file& row : g->olvenic_files)
        if (row.name && strcmp(row.name, lower_name) == 0 && row.size == size) return 1;
    for (int32_t i = 0; g->mame_files && i < g->mame_count; i++)
        if (g->mame_files[i].size == size) return 1;
    switch (size) {
    case 128u << 10:
    case 1u << 20:
    case 2u << 20:
    case 4u << 20:
    case 8u << 20:
        return 1;
    }
    return 0;
}

// The pointer holds only until the next add, because realloc may move the items; that is why
// archives are remembered by index. Null means the list is full, which also sets capped, or memory
// ran out, which does not.
candidate* add(candidate_list* list)
{
    if (list->count >= (int32_t)CANDIDATES_MAX) {
        list->capped = 1;
        return NULL;
    }
    if (list->count == list->capacity) {
        // Capacity runs 64, 128 and so on up to 32768, the first step that holds CANDIDATES_MAX.
        int32_t cap = list->capacity ? list->capacity * 2 : 64;
        if (list->capacity > (1 << 24)) return NULL;
        candidate* grown = (candidate*)realloc(list->items, (size_t)cap * sizeof(candidate));
        if (!grown) return NULL;
        list->items = grown;
        list->capacity = cap;
    }
    candidate* c = &list->items[list->count++];
    memset(c, 0, sizeof *c);
    c->archive = -1;
    return c;
}

void add_zip(candidate_list* list, const char* zip)
{
    if (list->capped) return;   // a full list takes nothing more: not even the listing
    zip_entry* entries;
    int32_t n = zip_list(zip, &entries);
    // Entries of one archive lie side by side from this index on; spend relies on that run when it
    // marks its neighbours.
    int32_t first = list->count;
    for (int32_t i = 0; i < n; i++) {
        const zip_entry* e = &entries[i];
        char name[256];
        base_name_lower(e->name, name);
        if (!interesting(name, e->size)) continue;
        // The cap on zip entries ends the whole search through capped, while the per-archive cap
        // below ends only this archive.
        if (list->zip_count >= (int32_t)ZIP_MAX_CANDIDATES) {
            list->capped = 1;
            break;
        }
        if (list->count - first >= (int32_t)ZIP_ARCHIVE_MAX_CANDIDATES) break;
        candidate* c = add(list);
        if (!c) break;
        list->zip_count++;
        snprintf(c->path, sizeof c->path, "%s", zip);
        // The entry's folder part keeps its separator: "set/a.bin" has 9 characters less 5 for the
        // base name, so "set/" goes into the group.
        int dir_len = (int)(strlen(e->name) - strlen(after_separator(e->name)));
        snprintf(c->group, sizeof c->group, "%s|%.*s", zip, dir_len, e->name);
        memcpy(c->name, name, sizeof name);
        c->in_zip = 1;
        c->entry = *e;
        c->size = e->size;
        c->crc32 = e->crc32;
        c->crc_known = 1;
        c->archive = first;
        // Moved on with each entry added, so the run is right wherever the loop stops.
        list->items[first].archive_end = list->count;
    }
    free(entries);
}

struct walk_ctx {
    candidate_list* list;
    const char* path;
    uint32_t depth;
};

static void walk_child(void* ctx, const char* entry)
{
    walk_ctx* w = (walk_ctx*)ctx;
    size_t n = strlen(w->path);
    const char* sep = (n && (w->path[n - 1] == '/' || w->path[n - 1] == '\\')) ? "" : "/";
    char child[1024];
    // A child path cut short would name another file: skip it instead.
    int len = snprintf(child, sizeof child, "%s%s%s", w->path, sep, entry);
    if (len < 0 || len >= (int)sizeof child) return;
    walk(w->list, child, w->depth + 1);
}

// Calls itself through gd_list_dir and walk_child, one level deeper each time. A folder at depth
// WALK_MAX_DEPTH is still listed, but folders inside it are not; visits counts each call, whatever
// the path turns out to be.
void walk(candidate_list* list, const char* path, uint32_t depth)
{
    if (list->visits++ > (int32_t)WALK_MAX_VISITS || list->capped) return;
    uint64_t size = 0;
    int kind = gd_kind(path, &size);
    if (kind == GD_KIND_DIR) {
        if (depth > WALK_MAX_DEPTH) return;
        walk_ctx ctx = {list, path, depth};
        gd_list_dir(path, walk_child, &ctx);
        return;
    }
    // Only regular files are candidates: a pipe or device is never read.
    if (kind != GD_KIND_FILE) return;
    // Tested ahead of the zip branch too, so the path copied into a candidate by either route is
    // whole.
    if (strlen(path) >= sizeof(((candidate*)0)->path)) return;
    char name[256];
    base_name_lower(path, name);
    if (ends_with_zip(name)) {
        add_zip(list, path);
        return;
    }
    // The size limit comes first: past it, the cast to 32 bits could make a huge file look like a
    // small one.
    if (size > LOOSE_MAX_SIZE || !interesting(name, (uint32_t)size)) return;
    candidate* c = add(list);
    if (!c) return;
    snprintf(c->path, sizeof c->path, "%s", path);
    // Lower-casing keeps the length, so the difference is the folder part: "roms/A.bin" gives 10 -
    // 5 characters, "roms/".
    snprintf(c->group, sizeof c->group, "%.*s", (int)(strlen(path) - strlen(name)), path);
    memcpy(c->name, name, sizeof name);
    c->size = (uint32_t)size;
}

// The caller frees the block. Null means the contents could not be had.
uint8_t* read_candidate(candidate* c)
{
    if (c->in_zip) return zip_read(c->path, &c->entry);
    FILE* f = gd_open_regular(c->path);
    if (!f) return NULL;
    uint8_t* data = (uint8_t*)gd_alloc(c->size);
    if (data && gd_read_at(f, 0, data, c->size) != 0) {
        free(data);
        data = NULL;
    }
    fclose(f);
    return data;
}

// Holds contents read for the CRC on their candidate while the budget lasts.
static void keep(candidate_list* list, candidate* c, uint8_t* data)
{
    if (data && !c->kept && list->kept_bytes + c->size <= KEPT_MAX_BYTES) {
        c->kept = data;
        list->kept_bytes += c->size;
    } else {
        free(data);
    }
}

// A read that did not give the file wanted: the entry, and every entry of
// its archive sharing its local header (the same bytes), is not read again;
// an archive or a search past its budget of such reads is not read at all.
static void spend(candidate_list* list, candidate* c)
{
    c->spent = 1;
    list->failures++;
    if (c->archive < 0) return;
    candidate* first = &list->items[c->archive];
    first->failures++;
    for (int32_t i = c->archive; i < first->archive_end; i++) {
        candidate* o = &list->items[i];
        if (first->failures >= (int32_t)ARCHIVE_MAX_FAILURES ||
            o->entry.header_offset == c->entry.header_offset)
            o->spent = 1;
    }
}

// Returns the first contents that match in size, CRC-32 and SHA-1, owned by the caller, or null.
// The tests run from cheapest to dearest, and a loose file's CRC is computed once and remembered
// for later rows.
uint8_t* read_mame(candidate_list* list, uint32_t size, uint32_t crc32, const char* sha1_hex)
{
    // A row whose digest the build does not know matches nothing.
    if (!sha1_hex) return NULL;
    for (int32_t i = 0; i < list->count; i++) {
        candidate* c = &list->items[i];
        if (c->size != size || c->spent) continue;
        uint8_t* data = NULL;
        if (!c->crc_known) {
            data = read_candidate(c);
            // crc_known stays 0 here, so a later lookup tries this file again.
            if (!data) continue;
            c->crc32 = crc32_update(0, data, size);
            c->crc_known = 1;
        } else if (c->kept) {
            // Ownership passes from the candidate to data, and the budget drops with it; on a CRC
            // mismatch keep hands the block back.
            data = c->kept;
            c->kept = NULL;
            list->kept_bytes -= c->size;
        }
        if (c->crc32 != crc32) {
            keep(list, c, data);
            continue;
        }
        // Past the search's failure budget no further match is read, though the loop still
        // computes loose files' CRCs.
        if (list->failures >= (int32_t)SEARCH_MAX_FAILURES) {
            free(data);
            continue;
        }
        // The contents read for the CRC serve the SHA-1 as well.
        if (!data) data = read_candidate(c);
        if (!data) {
            if (c->in_zip) spend(list, c);
            continue;
        }
        uint8_t digest[20];
        char hex[41];
        sha1(data, size, digest);
        hex_string(digest, 20, hex);
        // hex_string writes lower-case digits, so sha1_hex must be lower case as well.
        if (strcmp(hex, sha1_hex) == 0) return data;
        free(data);
        spend(list, c);
    }
    return NULL;
}

// Frees blocks still kept, but not those read_mame returned. The zeroed list can be filled again.
void candidates_free(candidate_list* list)
{
    for (int32_t i = 0; i < list->count; i++) free(list->items[i].kept);
    free(list->items);
    memset(list, 0, sizeof *list);
}
