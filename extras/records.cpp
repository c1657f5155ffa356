/*
 * Watches the game's memory frame by frame, turns a long enough step from one mission to the next
 * into a result, and keeps the bests in static variables shared by the functions here.
 * records_load() comes first, since it sets the path save() writes to. records_frame() then
 * follows the run through begin() and begin_or_stop(), while Arcade and Boss Rush results are
 * handed in through records_arcade() and records_rush(). Missions count from 0 in the tracking and
 * from 1 in the file and the query functions.
 */
#include "extras/records.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "extras/cheats.h"
#include "extras/extras_file.h"
#include "extras/extras_ram.h"
#include "extras/progress.h"
#include "gamedata/env.h"
#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "services/file_read.h"

enum { MISSION_ROWS = 8, DEFAULT_MIN_FRAMES = 3600 };

struct mission_best {
    // has tells an empty row from one with a stored score of 0.
    uint32_t frames, score, has;
};

static mission_best best[MISSION_ROWS];
static uint32_t arcade_score;
static int arcade_mission;
static uint8_t arcade_has;
static uint32_t rush_frames;
static int rush_defeated;
// The mission being timed, or -1 while none is.
static int cur = -1;
static uint64_t start_frame;
static uint32_t start_score;
static int clean;
static int turbo_used;
static int in_game_was;
static char file[EXTRAS_PATH_SIZE];
static int write_failed;

int records_supported(void) { return progress_supported() && profile_current()->score_bcd != 0; }

uint32_t records_score(void)
{
    uint32_t a = profile_current()->score_bcd, v = 0;
    // Highest digits first: the bytes 00 12 34 56 give 0, 12, 1234 and then 123456.
    for (uint32_t i = 0; i < 4; i++) {
        uint8_t b = ram8(a + i);
        v = v * 100 + (b >> 4) * 10 + (b & 15);
    }
    return v;
}

int records_text(char* buf, int size)
{
    int n = snprintf(buf, (size_t)size,
                     "; %s (native port): records.\n"
                     "; missionN=best time in frames (59.1856 per second),best score in the mission\n"
                     "; arcade=best score,furthest mission\n",
                     vx_game->title);
    // snprintf returns the length it wanted, so n can reach size or more. Later appends are then
    // skipped, which keeps size - n positive, and the result is -1.
    auto add = [&](int k) {
        if (n < 0 || k < 0) n = -1;
        else n += k;
    };
    for (int i = 0; i < MISSION_ROWS && n >= 0 && n < size; i++)
        if (best[i].has)
            add(snprintf(buf + n, (size_t)(size - n), "mission%d=%u,%u\n", i + 1, best[i].frames,
                         best[i].score));
    if (arcade_has && n >= 0 && n < size)
        add(snprintf(buf + n, (size_t)(size - n), "arcade=%u,%d\n", arcade_score, arcade_mission));
    if (rush_defeated != 0 && n >= 0 && n < size)
        add(snprintf(buf + n, (size_t)(size - n),
                     "; rush=best clear time in frames (0: none),most bosses defeated\nrush=%u,%d\n",
                     rush_frames, rush_defeated));
    return n >= 0 && n < size ? n : -1;
}

static void save(void)
{
    char text[1024];
    // A failure stays set through later good writes, until it is taken or everything is reset.
    if (extras_write_text(file, text, records_text(text, sizeof text)) != 0) write_failed = 1;
}

int records_take_write_failed(void)
{
    int f = write_failed;
    write_failed = 0;
    return f;
}

void records_load(const char* path)
{
    if (!extras_take_path(file, path, "records")) return;
    host_text t;
    if (host_text_read(&t, file) != HOST_READ_OK) return;
    char line[128];
    int n;
    unsigned a, b;
    while (host_text_line(&t, line, sizeof line)) {
        if (sscanf(line, "mission%d=%u,%u", &n, &a, &b) == 3) {
            // "mission3=4000,12000" fills best[2]; a row outside the table or a time of 0 is
            // dropped.
            if (n >= 1 && n <= MISSION_ROWS && a != 0) best[n - 1] = {a, b, 1};
        } else if (sscanf(line, "rush=%u,%u", &a, &b) == 2) {
            rush_frames = a;
            rush_defeated = (int)b;
        } else if (sscanf(line, "arcade=%u,%u", &a, &b) == 2) {
            arcade_score = a;
            arcade_mission = (int)b;
            arcade_has = 1;
        }
    }
    host_text_free(&t);
}

static uint64_t min_frames(void)
{
    const char* v = gd_getenv("QM_RECORDS_MIN_FRAMES");
    // Text without a number gives 0, so a step after any time counts; the default is about 61
    // seconds.
    return v ? strtoull(v, NULL, 10) : (uint64_t)DEFAULT_MIN_FRAMES;
}

static void begin(int m, int pure)
{
    cur = m;
    start_frame = vx.frame;
    start_score = records_score();
    clean = pure;
    turbo_used = cpu_turbo != 0;
}

static void begin_or_stop(int b, int pure)
{
    if (b < profile_current()->mission_count) begin(b, pure);
    else cur = -1;
}

int records_frame(record_result* out)
{
    if (!records_supported()) return 0;
    const game_profile_desc* p = profile_current();
    uint8_t s1 = ram8(PLAYER_STATE), s2 = ram8(PLAYER_STATE + 1);
    // Either player in state 1 or 2 keeps the timing going when the other drops out.
    int ingame = s1 == 1 || s1 == 2 || s2 == 1 || s2 == 2;
    int b = ram8(p->mission_byte);
    int pure = cheats_dips == 0 && cheats_devmode == 0 && cpu_turbo == 0;
    int was = in_game_was;
    in_game_was = ingame;
    // One impure frame spoils the whole mission: switching the cheat off again does not restore
    // clean, only the next begin() sets it anew.
    if (!pure) {
        clean = 0;
        if (cpu_turbo) turbo_used = 1;
    }
    if (!ingame) {
        cur = -1;
        return 0;
    }
    if (!was || cur < 0) {
        if (b < p->mission_count) begin(b, pure);
        return 0;
    }
    if (b == cur) return 0;
    uint64_t dt = vx.frame - start_frame;
    // The byte may equal mission_count here, or finishing the last mission would give no result.
    // With cur 2 and b 3, b is also the 1-based number of the mission just finished.
    if (b == cur + 1 && b <= p->mission_count && dt >= min_frames()) {
        uint32_t score = records_score();
        *out = {};
        out->mission = (uint32_t)b;
        out->frames = (uint32_t)dt;
        // The score can be below its starting value; the unsigned difference would then wrap to a
        // huge gain.
        out->score = score > start_score ? score - start_score : 0;
        out->clean = (uint32_t)clean;
        out->turbo_used = (uint32_t)turbo_used;
        // An unclean result is still reported to the caller, but never enters the table.
        if (clean && cur < MISSION_ROWS) {
            mission_best& r = best[cur];
            // Time and score are compared separately, so a row can combine two different runs.
            if (r.has) {
                if (out->frames < r.frames) r.frames = out->frames, out->new_time = 1;
                if (out->score > r.score) r.score = out->score, out->new_score = 1;
            } else {
                r = {out->frames, out->score, 1};
                out->new_time = out->new_score = 1;
            }
            save();
        }
        begin_or_stop(b, pure);
        return 1;
    }
    // A jump or a too early step gives no result; timing restarts at the mission reached.
    begin_or_stop(b, pure);
    return 0;
}

void records_invalidate(void) { clean = 0; }

void records_reset_tracking(void)
{
    in_game_was = 0;
    cur = -1;
}

int records_arcade(uint32_t score, int mission)
{
    if (!records_supported()) return 0;
    // The first result is stored even with a score of 0, though it is not reported as a new best.
    int better = !arcade_has || score > arcade_score;
    if (better) arcade_score = score;
    if (mission > arcade_mission) arcade_mission = mission;
    arcade_has = 1;
    save();
    return better && score != 0;
}

int records_rush(int defeated, uint32_t frames, int cleared)
{
    if (!records_supported()) return 0;
    int is_new = 0;
    if (cleared && (rush_frames == 0 || frames < rush_frames)) {
        rush_frames = frames;
        is_new = 1;
    }
    if (defeated > rush_defeated) {
        rush_defeated = defeated;
        // More bosses count as a new record only until a clear time exists; after that the count
        // is stored silently.
        if (rush_frames == 0) is_new = 1;
    }
    save();
    return is_new;
}

static bool row_ok(int n) { return n >= 1 && n <= MISSION_ROWS; }
uint32_t records_mission_frames(int n) { return row_ok(n) ? best[n - 1].frames : 0; }
uint32_t records_mission_score(int n) { return row_ok(n) ? best[n - 1].score : 0; }
int records_mission_has(int n) { return row_ok(n) ? (int)best[n - 1].has : 0; }
uint32_t records_arcade_score(void) { return arcade_has ? arcade_score : 0; }
int records_arcade_mission(void) { return arcade_has ? arcade_mission : 0; }
uint32_t records_rush_frames(void) { return rush_frames; }
int records_rush_defeated(void) { return rush_defeated; }

int records_time_text(uint32_t frames, char* buf, int size)
{
    // 64 bits are needed: the product passes 32 bits from 4295 frames on. For 3600 frames the
    // divisions give 1 minute, 60 % 60 = 0 seconds and 6082 % 100 = 82 hundredths, so "1:00.82".
    uint64_t t = (uint64_t)frames * 1000000u;
    unsigned minutes = (unsigned)(t / 3551136000u);
    unsigned seconds = (unsigned)(t / 59185600u % 60);
    unsigned hundredths = (unsigned)(t / 591856u % 100);
    return snprintf(buf, (size_t)size, "%u:%02u.%02u", minutes, seconds, hundredths);
}

void records_reset(void)
{
    memset(best, 0, sizeof best);
    arcade_score = 0;
    arcade_mission = 0;
    arcade_has = 0;
    rush_frames = 0;
    rush_defeated = 0;
    cur = -1;
    start_frame = 0;
    start_score = 0;
    clean = 0;
    turbo_used = 0;
    in_game_was = 0;
    write_failed = 0;
    file[0] = 0;
}
