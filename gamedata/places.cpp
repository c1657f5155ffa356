/*
 * Collects folders that may hold an installed copy of the game into a caller's array. game_places
 * adds the two folders beside the program just because they exist; the later sources (store
 * records, Steam libraries, drives) pass each candidate to try_install, which wants a known game
 * file inside. Every path ends in append, which drops repeats and whatever no longer fits, so the
 * order of the sources decides what a short list keeps. File, registry and drive access goes
 * through the table from places_os_current().
 */
#include "gamedata/places.h"

#include <stdio.h>
#include <string.h>

#include "gamedata/file_io.h"
#include "gamedata/game_constants.h"
#include "gamedata/places_os.h"

// The key two spellings of one folder share, as Windows compares names:
// letters of either case, "/" for a backslash, a run of separators as one,
// none at the end but a drive root's. Steam's registry names its root
// "c:/program files (x86)/steam", its library file "C:\Program Files (x86)\Steam".
// On Windows the keys are then compared case-blind in every script, as the
// system compares names.
static void place_key(const char* dir, char out[PLACE_PATH_SIZE])
{
    int n = 0;
    for (const char* p = dir; *p && n < PLACE_PATH_SIZE - 1; p++) {
        // For example "C:/Games//X/" and "c:\games\x" both give "c:\games\x", while "C:\" keeps
        // its last separator because a colon stands before it.
        char c = *p == '/' ? '\\' : *p >= 'A' && *p <= 'Z' ? (char)(*p - 'A' + 'a') : *p;
        if (c == '\\' && n > 0 && out[n - 1] == '\\') continue;
        out[n++] = c;
    }
    while (n > 1 && out[n - 1] == '\\' && out[n - 2] != ':') n--;
    out[n] = 0;
}

// Stores dir as it was spelled; the keys serve only the comparison. The copy would cut a longer
// path, so callers pass at most PLACE_PATH_SIZE - 1 characters.
static void append(place_list* list, const char* dir)
{
    char key[PLACE_PATH_SIZE], held[PLACE_PATH_SIZE];
    place_key(dir, key);
    for (int32_t i = 0; i < list->count; i++) {
        place_key(list->items[i], held);
        if (gd_same_name(held, key)) return;
    }
    if (list->count >= list->capacity) return;
    snprintf(list->items[list->count++], PLACE_PATH_SIZE, "%s", dir);
}

// Joins with the layer's separator; a result that does not fit is refused,
// since a shortened path names another place.
static int join(char* out, size_t size, const char* fmt_a, const char* a, const char* b,
                const char* c)
{
    // snprintf returns the length it wanted to write, so n equal to size already means a lost
    // character: 1,024 bytes hold at most 1,023.
    int n = snprintf(out, size, fmt_a, a, b, c);
    return n >= 0 && (size_t)n < size ? 0 : -1;
}

void try_install(place_list* list, const char* dir)
{
    const places_os* os = places_os_current();
    // append would shorten such a path to the name of some other folder.
    if (strlen(dir) >= PLACE_PATH_SIZE) return;
    const game_desc* g = vx_game;
    char c = os->sep;
    char probe[2048];
    int n;
    const char* zarnet = g->zarnet_files[0].name;
    // A null name in the first row means the game has no such release, so there is nothing to
    // probe.
    if (zarnet) {
        n = snprintf(probe, sizeof probe, "%s%cresources%cgame%c%s", dir, c, c, c, zarnet);
        if (n > 0 && n < (int)sizeof probe && os->exists(probe)) append(list, dir);
    }
    const char* olvenic = g->olvenic_files[0].name;
    // A folder may pass both probes; append then keeps it once.
    if (olvenic) {
        n = snprintf(probe, sizeof probe, "%s%cData%crom%c%s", dir, c, c, c, olvenic);
        if (n > 0 && n < (int)sizeof probe && os->exists(probe)) append(list, dir);
    }
}

// Carries the list and the parent folder through the single pointer that list_dir hands to its
// callback.
struct library_ctx {
    place_list* list;
    const char* common;
};

static void library_entry(void* ctx, const char* name)
{
    library_ctx* l = (library_ctx*)ctx;
    // Leaves out "." and ".." along with any other name that begins with a dot.
    if (name[0] == '.') return;
    char dir[PLACE_PATH_SIZE];
    char s[2] = {places_os_current()->sep, 0};
    if (join(dir, sizeof dir, "%s%s%s", l->common, s, name) == 0) try_install(l->list, dir);
}

void steam_library(place_list* list, const char* root)
{
    const places_os* os = places_os_current();
    char s[2] = {os->sep, 0};
    char common[PLACE_PATH_SIZE];
    char sub[32];
    snprintf(sub, sizeof sub, "%ssteamapps%scommon", s, s);
    if (join(common, sizeof common, "%s%s%s", root, sub, "") != 0) return;
    // The context and the path it points to are locals, so list_dir must finish its callbacks
    // before it returns.
    library_ctx ctx = {list, common};
    os->list_dir(common, library_entry, &ctx);
}

// The folder named by a "path" key of Steam's library file, with doubled
// backslashes undone; 0 when the line holds one.
static int vdf_path(const char* line, char out[PLACE_PATH_SIZE])
{
    const char* key = strstr(line, "\"path\"");
    if (!key) return -1;
    // The quoted key is 6 characters long, so the next quote after it opens the value.
    const char* q = strchr(key + 6, '"');
    if (!q) return -1;
    int n = 0;
    for (const char* p = q + 1; *p && *p != '"' && *p != '\n' && *p != '\r' && n < PLACE_PATH_SIZE - 1; p++) {
        out[n++] = *p;
        // The first backslash of a pair is already copied and the second is stepped over, so
        // D:\\Games in the file becomes D:\Games.
        if (p[0] == '\\' && p[1] == '\\') p++;
    }
    out[n] = 0;
    return 0;
}

// The environment variable wins over the registry; with neither there is no root and the search
// ends. The root's own library is searched first, then the folders its library file names. That
// file may name the root again, which append filters out.
static void steam(place_list* list)
{
    const places_os* os = places_os_current();
    char root[PLACE_PATH_SIZE];
    const char* env = os->env("QM_STEAM_ROOT");
    if (env) {
        snprintf(root, sizeof root, "%s", env);
    } else if (os->reg_string(REG_HIVE_USER, "Software\\Valve\\Steam", "SteamPath", root,
                              sizeof root) != 0) {
        return;
    }
    steam_library(list, root);
    char s[2] = {os->sep, 0};
    char vdf[2048];
    char sub[64];
    snprintf(sub, sizeof sub, "%ssteamapps%slibraryfolders.vdf", s, s);
    if (join(vdf, sizeof vdf, "%s%s%s", root, sub, "") != 0) return;
    FILE* f = os->open_text(vdf);
    if (!f) return;
    char line[1200];
    while (fgets(line, sizeof line, f)) {
        char folder[PLACE_PATH_SIZE];
        if (vdf_path(line, folder) == 0) steam_library(list, folder);
    }
    fclose(f);
}

static void store_records(place_list* list)
{
    const places_os* os = places_os_current();
    const game_desc* g = vx_game;
    // A null or empty key name switches off the search of the store's records.
    if (!vx_store_registry_key || !vx_store_registry_key[0]) return;
    char games[512];
    snprintf(games, sizeof games, "SOFTWARE\\WOW6432Node\\%s\\Games", vx_store_registry_key);
    char key[2048], dir[PLACE_PATH_SIZE];
    snprintf(key, sizeof key, "%s\\%s", games, g->store_id);
    if (os->reg_string(REG_HIVE_MACHINE_32, key, "path", dir, sizeof dir) == 0) try_install(list, dir);
    char sub[1024];
    // Looks at every record as well, to find a copy filed under another id. The walk stops at the
    // first index that gives no subkey; a record without a name or path is merely passed over.
    for (uint32_t i = 0; os->reg_subkey(REG_HIVE_MACHINE_32, games, i, sub, sizeof sub) == 0; i++) {
        char name[2048];
        snprintf(key, sizeof key, "%s\\%s", games, sub);
        if (os->reg_string(REG_HIVE_MACHINE_32, key, "gameName", name, sizeof name) != 0) continue;
        // Matches the title anywhere in the name, with case counting, so a longer name that
        // contains the title also passes.
        if (!strstr(name, g->title)) continue;
        if (os->reg_string(REG_HIVE_MACHINE_32, key, "path", dir, sizeof dir) == 0) try_install(list, dir);
    }
}

static void drives(place_list* list)
{
    const places_os* os = places_os_current();
    const char* title = vx_game->title;
    uint32_t mask = os->drives();
    // Each format must take a drive letter and then the title, in that order, because one snprintf
    // call below serves them all.
    static const char* const FOLDERS[4] = {
        "%c:\\GOG Games\\%s",
        "%c:\\%s",
        "%c:\\Program Files (x86)\\GOG Galaxy\\Games\\%s",
        "%c:\\Games\\%s",
    };
    for (int i = 0; i < 26; i++) {
        // Bit i stands for the letter 'A' + i: a mask of 4 has only bit 2 set, which gives "C:\".
        if (!(mask & (1u << i))) continue;
        char root[4] = {(char)('A' + i), ':', '\\', 0};
        uint32_t type = os->drive_type(root);
        // Other kinds, such as network and optical drives, are not searched.
        if (type != DRIVE_KIND_REMOVABLE && type != DRIVE_KIND_FIXED) continue;
        for (const char* fmt : FOLDERS) {
            char dir[PLACE_PATH_SIZE];
            int n = snprintf(dir, sizeof dir, fmt, 'A' + i, title);
            if (n > 0 && n < (int)sizeof dir) try_install(list, dir);
        }
    }
}

int32_t game_places(const char* base, char out[][PLACE_PATH_SIZE], int32_t max)
{
    const places_os* os = places_os_current();
    // A negative max counts as 0, so append stores nothing.
    place_list list = {out, 0, max > 0 ? max : 0};
    char dir[PLACE_PATH_SIZE];
    // base already ends in a separator, so the name is joined directly.
    if (join(dir, sizeof dir, "%s%s%s", base, "game", "") == 0 && os->exists(dir)) append(&list, dir);
    if (join(dir, sizeof dir, "%s%s%s", base, "roms", "") == 0 && os->exists(dir)) append(&list, dir);
    const char* store = vx_game->store_id;
    // A game without a store id has no installs to look for beyond the two folders above.
    if (!store || !store[0]) return list.count;
    store_records(&list);
    steam(&list);
    drives(&list);
    return list.count;
}
