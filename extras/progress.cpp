/*
 * Unlocks missions by watching the mission byte, and keeps the result in a small text file.
 * progress_load sets the path and reads earlier values; progress_frame compares the byte with the
 * previous call's and saves on an unlock, while completion waits in a flag until taken. With no
 * path loaded, unlocks live in memory and save reports no failure.
 */
#include "extras/progress.h"

#include <stdio.h>
#include <string.h>

#include "extras/extras_file.h"
#include "extras/extras_ram.h"
#include "gamedata/rom_set.h"
#include "services/file_read.h"

static int unlocked = 1;
static int rush;
static uint8_t completed;
static int last = -1;
static char file[EXTRAS_PATH_SIZE];
static int write_failed;

int progress_supported(void)
{
    const game_profile_desc* p = profile_current();
    return p->mission_byte != 0 && p->mission_count >= 2 && profile_supported();
}

int progress_text(char* buf, int size)
{
    int n = snprintf(buf, (size_t)size,
                     "; %s (native port): mission mode progress.\n"
                     "; unlocked: missions you can start at\nunlocked=%d\n"
                     "; boss_rush: 1 once the game was completed in Arcade or Mission mode\n"
                     "boss_rush=%d\n",
                     vx_game->title, unlocked, rush);
    // A text that was cut short gives -1, which save passes on as a failed write instead of
    // storing half a file.
    return n >= 0 && n < size ? n : -1;
}

static void save(void)
{
    char text[512];
    if (extras_write_text(file, text, progress_text(text, sizeof text)) != 0) write_failed = 1;
}

int progress_take_write_failed(void)
{
    int f = write_failed;
    write_failed = 0;
    return f;
}

void progress_load(const char* path)
{
    if (!extras_take_path(file, path, "progress")) return;
    host_text t;
    if (host_text_read(&t, file) != HOST_READ_OK) return;
    char line[128];
    int count = profile_current()->mission_count, v;
    while (host_text_line(&t, line, sizeof line)) {
        if (sscanf(line, "unlocked=%d", &v) == 1) {
            // A number outside 1 to the mission count is ignored and the earlier value stays.
            if (v >= 1 && v <= count) unlocked = v;
        } else if (sscanf(line, "boss_rush=%d", &v) == 1) {
            rush = v != 0;
        }
    }
    host_text_free(&t);
}

int progress_frame(void)
{
    if (!progress_supported()) return 0;
    const game_profile_desc* p = profile_current();
    int b = ram8(p->mission_byte);
    bool playing = ram8(PLAYER_STATE) == 1 || ram8(PLAYER_STATE + 1) == 1;
    int d = last;
    last = b;
    if (playing && d == p->mission_count - 1 && b == p->mission_count) completed = 1;
    // The byte counts from 0 and must rise by exactly one: going from 1 to 2 with two missions
    // unlocked opens the third. After a reset last is -1, so the first frame cannot unlock
    // anything.
    if (playing && d >= 0 && b == d + 1 && b < p->mission_count && unlocked <= b) {
        unlocked = b + 1;
        save();
        return unlocked;
    }
    return 0;
}

int progress_unlocked(void) { return unlocked; }
int progress_rush_unlocked(void) { return rush; }

void progress_unlock_rush(void)
{
    if (rush) return;
    rush = 1;
    save();
}

int progress_take_completed(void)
{
    int c = completed;
    completed = 0;
    return c;
}

void progress_reset(void)
{
    unlocked = 1;
    rush = 0;
    completed = 0;
    last = -1;
    file[0] = 0;
    write_failed = 0;
}
