#include "harness/headless_cheats.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "extras/cheats.h"
#include "gamedata/env.h"
#include "gamedata/game_profile.h"
#include "harness/out_files.h"
#include "machine/vx.h"

int cheat_entry_next(const char** text, cheat_entry* e)
{
    unsigned long long f;
    int used = 0;
    if (!**text || sscanf(*text, "%llu,%15[a-z],%d,%d%n", &f, e->name, &e->a, &e->b, &used) != 4)
        return 0;
    e->frame = f;
    *text += used;
    if (**text == ';') (*text)++;
    else *text += strlen(*text);   // nothing may follow an entry but the next
    return 1;
}

// The 0-based mission a variable names, or -1 when it is not set or names
// none of the profile's missions (a number past an int never wraps into one).
// The number as strtol reads it, with blanks allowed on both sides alike.
static int mission_of(const char* name, const char* v)
{
    if (!v) return -1;
    char* end = NULL;
    errno = 0;
    long n = strtol(v, &end, 10);
    bool number = end != v;
    while (number && isspace((unsigned char)*end)) end++;
    int count = profile_current()->mission_count;
    if (!number || *end || errno == ERANGE || n < 1 || n > count) {
        fprintf(stderr, "%s: %s is not a mission of the game (1 to %d)\n", name, v, count);
        return -1;
    }
    return (int)n - 1;
}

int headless_cheats_check(void)
{
    static const char* const NAMES[] = {"QM_START_MISSION", "QM_MISSION_ONCE"};
    for (const char* name : NAMES) {
        const char* v = gd_getenv(name);
        if (v && mission_of(name, v) < 0) return 2;
    }
    return 0;
}

void headless_cheats_prepare(void)
{
    const char* v;
    if ((v = gd_getenv("QM_DIPS"))) cheats_dips = (uint16_t)strtoul(v, NULL, 16);
    if (gd_getenv("QM_DEVMODE")) cheats_devmode = 1;
    if ((v = gd_getenv("QM_START_MISSION"))) cheats_start_mission = mission_of("QM_START_MISSION", v);
    if ((v = gd_getenv("QM_MISSION_ONCE"))) {
        cheats_start_mission_once = mission_of("QM_MISSION_ONCE", v);
        if (profile_current()->start_mission_addr)
            cheats_mission_from = profile_current()->boot_frames;
    }
    cheats_apply();
}

void headless_cheats_open_log(void)
{
    const char* v = gd_getenv("QM_SPAWN_POKES");
    if (v) cheats_spawn_log = out_stream_open(v, "w");
}

// The entry's action; -1 for a name with none, else what the setter said.
static int apply(const cheat_entry& e)
{
    const char* n = e.name;
    if (!strcmp(n, "weapon")) return cheats_give_weapon(e.a, e.b);
    if (!strcmp(n, "bombs")) return cheats_set_bombs(e.a, e.b);
    if (!strcmp(n, "lives")) return cheats_set_lives(e.a, e.b);
    if (!strcmp(n, "soldier")) return cheats_set_soldier(e.a, e.b);
    if (!strcmp(n, "form")) return cheats_set_form(e.a, e.b);
    if (!strcmp(n, "vehicle")) return cheats_spawn_vehicle(e.b);
    if (!strcmp(n, "spawntype")) return cheats_spawn_type(e.b);
    if (!strcmp(n, "devmenu")) {
        cheats_dev_menu();
    } else if (!strcmp(n, "poke")) {
        // The player's object plus the high bits of b: for trying a byte of it.
        uint32_t base = profile_current()->player_objects[e.a ? 1 : 0];
        vx.work_ram[(base + ((uint32_t)e.b >> 8)) & 0xFFFF] = (uint8_t)e.b;
    }
    return -1;
}

void headless_cheats_before(uint64_t n)
{
    const char* list = gd_getenv("QM_CHEAT");
    cheat_entry e;
    for (const char* p = list ? list : ""; cheat_entry_next(&p, &e);) {
        if (e.frame != n || apply(e) != 0) continue;
        fprintf(stderr, "QM_CHEAT: %s not applied at frame %llu (not in game)\n", e.name,
                (unsigned long long)n);
    }
    cheats_input(&vx.p1_joy, &vx.p1_sys);
}

void headless_cheats_after(uint64_t n)
{
    int m = cheats_start_mission_once;
    cheats_frame();
    if (m >= 0 && cheats_start_mission_once < 0)
        printf("start mission %d written at frame %llu\n", m + 1, (unsigned long long)n);
}

void headless_cheats_end(void)
{
    if (cheats_spawn_log) out_stream_close(cheats_spawn_log);
    cheats_spawn_log = NULL;
}
