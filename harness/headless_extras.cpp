/*
 * Runs the optional game extras beside the emulated frames and prints a line when something
 * happens in them. The start and load calls read the variables once and set the switches that the
 * per-frame calls test, so both must come before the first frame. An extra that is switched off is
 * not called.
 */
#include "harness/headless_extras.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "extras/bosses.h"
#include "extras/bossrush.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "gamedata/env.h"

static int progress_on, records_on, rush_on, bossbar_on;
// The boss text printed last; it starts empty, so a bar hidden from the beginning prints nothing.
static char last[96];

void headless_extras_start(void)
{
    rush_on = gd_getenv("QM_BOSSRUSH") != NULL;
    bossbar_on = gd_getenv("QM_BOSSBAR") != NULL;
    if (rush_on) bossrush_start();
}

void headless_extras_load(void)
{
    const char* v;
    if ((v = gd_getenv("QM_PROGRESS"))) {
        progress_on = 1;
        progress_load(v);
    }
    if ((v = gd_getenv("QM_RECORDS"))) {
        records_on = 1;
        records_load(v);
    }
}

void headless_extras_progress(uint64_t n)
{
    if (!progress_on) return;
    unsigned long long f = (unsigned long long)n;
    // A result of 0 means no unlock in this frame; otherwise it is the mission number printed.
    if (int u = progress_frame()) printf("mission %d unlocked at frame %llu\n", u, f);
    if (progress_take_completed()) printf("game completed at frame %llu\n", f);
}

static void records_line(uint64_t n, const record_result& r)
{
    char time[32];
    records_time_text(r.frames, time, sizeof time);
    // The slowdown is named as the reason only when turbo_used is set; other unclean runs get the
    // plain note.
    const char* purity = r.clean ? "" : r.turbo_used ? " (not clean: slowdown off)" : " (not clean)";
    printf("mission %u completed at frame %llu: %u frames (%s), score %u%s%s%s\n", r.mission,
           (unsigned long long)n, r.frames, time, r.score, purity,
           r.new_time ? ", new best time" : "", r.new_score ? ", new best score" : "");
}

void headless_extras_after(uint64_t n)
{
    unsigned long long f = (unsigned long long)n;
    if (rush_on) {
        if (int e = bossrush_frame())
            printf("bossrush %llu: %s, %d/%d bosses defeated\n", f, e == 2 ? "cleared" : "next boss",
                   bossrush_defeated(), bossrush_total());
    }
    if (bossbar_on) {
        bossbar_frame();
        const char* t = bossbar_describe();
        // Prints on a change only, so a text that stays the same for 100 frames gives one line. An
        // empty text is shown as "hidden".
        if (strcmp(t, last) != 0) {
            printf("bossbar %llu: %s\n", f, t[0] ? t : "hidden");
            snprintf(last, sizeof last, "%s", t);
        }
    }
    record_result r;
    if (records_on && records_frame(&r)) records_line(n, r);
}
