// The nine quick-save slots and the resume files, in the preferences folder.
//
// Every file is written whole beside its final name and renamed over it, so
// a failed or interrupted write leaves the previous save as it was. A
// resume picture or text that could not be written beside a new state is
// removed: the card never describes another game than Continue loads.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "extras/bosses.h"
#include "extras/extras_ram.h"
#include "extras/records.h"
#include "frontend/frontend.h"
#include "frontend/player_files.h"
#include "frontend/window_handles.h"
#include "gamedata/file_io.h"
#include "gamedata/game_profile.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "services/config.h"
#include "services/file_read.h"
#include "services/file_write.h"
#include "services/lang.h"
#include "services/notice.h"
#include "services/png_file.h"

uint64_t resume_next;
uint8_t resume_writes = 1;

static SDL_Texture* resume_thumb;
static bool resume_thumb_tried;
static resume_info resume_text;   // "resume.ini" as last read
static int resume_text_read = -1;   // its answer; -1 until read

// The slot's numbered file NAME ("state_%d.bin") in the preferences folder.
static bool slot_file(char (&path)[PREF_PATH_SIZE], const char* format, int slot)
{
    char name[32];
    snprintf(name, sizeof name, format, slot);
    return pref_file(path, name);
}

// The slot's file, with an older Spanish-named one moved to the new name
// first when only it is there.
static bool slot_path(char (&path)[PREF_PATH_SIZE], int slot)
{
    char legacy[PREF_PATH_SIZE];
    if (!slot_file(path, "state_%d.bin", slot)) return false;
    if (slot_file(legacy, "estado_%d.bin", slot) && !host_write_refused(path) && !path_exists(path) && path_exists(legacy))
        gd_rename(legacy, path);
    return true;
}

// Read only up to the one length a state has: a folder or a device in the
// file's place is no state.
int state_file_read(const char* path, void** data, size_t* size)
{
    size_t cap = (size_t)vx_state_size();
    *data = malloc(cap);
    *size = 0;
    int r = *data ? host_read_whole(path, *data, cap, size) : HOST_READ_MISSING;
    if (r != HOST_READ_OK) {
        free(*data);
        *data = nullptr;
    }
    return r;
}

// A loaded state replaces the game under way: no hidden boot to finish, no
// record run to trust, no boss to follow.
static void state_loaded(void)
{
    boot_until = 0;
    records_invalidate();
    bossbar_reset();
}

void fe_state_save(void)
{
    int slot = cfg.slot;
    if (arc.active) {
        fe_notify("%s", tr("Not in Arcade mode"));
        return;
    }
    uint64_t size = 0;
    uint8_t* state = vx_state_save(&size);
    char path[PREF_PATH_SIZE];
    bool ok = slot_path(path, slot) && state && host_write_file_atomic(path, state, size) == 0;
    free(state);
    char said[256];
    if (!ok && pref_read_only) fe_notify("%s", tr(pref_read_only));
    else if (!ok && player_file_sentence(path, said, sizeof said)) fe_notify("%s", said);
    else fe_notify(ok ? tr("State saved to slot %d") : tr("Could not save slot %d"), slot);
}

int fe_state_load(void)
{
    int slot = cfg.slot;
    if (arc.active) {
        fe_notify("%s", tr("Not in Arcade mode"));
        return 0;
    }
    char path[PREF_PATH_SIZE];
    size_t size = 0;
    void* data = nullptr;
    int loaded = 0;
    int r = slot_path(path, slot) ? state_file_read(path, &data, &size) : HOST_READ_MISSING;
    // A file of no bytes holds no game either; one longer than a state is
    // from another build.
    if (r == HOST_READ_LONG) fe_notify(tr("Slot %d is from another port version"), slot);
    else if (!data || size == 0) fe_notify(tr("Slot %d is empty"), slot);
    else if (vx_state_load((const uint8_t*)data, size) != 0) fe_notify(tr("Slot %d is from another port version"), slot);
    else {
        state_loaded();
        fe_notify(tr("State loaded from slot %d"), slot);
        loaded = 1;
    }
    free(data);
    return loaded;
}

int fe_resume_available(void)
{
    char path[PREF_PATH_SIZE];
    uint64_t size = 0;
    return pref_file(path, "resume.bin") && gd_kind(path, &size) == GD_KIND_FILE && size > 0;
}

int fe_resume(void)
{
    char path[PREF_PATH_SIZE];
    size_t size = 0;
    void* data = nullptr;
    if (pref_file(path, "resume.bin")) state_file_read(path, &data, &size);
    int ok = data && vx_state_load((const uint8_t*)data, size) == 0;
    free(data);
    if (!ok) {
        fe_notify("%s", tr("Could not continue the last game"));
        return 0;
    }
    state_loaded();
    return 1;
}

void resume_forget(void)
{
    if (resume_thumb) SDL_DestroyTexture(resume_thumb);
    resume_thumb = nullptr;
    resume_thumb_tried = false;
    resume_text_read = -1;
}

// A picture or text that could not be written must not stay beside the new
// state: it goes. One this run may not touch is not shown either.
static void resume_stale_drop(const char* path)
{
    if (gd_kind(path, nullptr) == GD_KIND_FILE && !host_path_protected(path)) gd_remove(path);
}

static bool resume_text_write(const char* path)
{
    SDL_Time now = 0;
    SDL_GetCurrentTime(&now);
    host_atomic_file a;
    if (host_atomic_open(&a, path, "w") != 0) return false;
    fprintf(a.f, "mission=%d\nscore=%u\nsaved=%lld\n", fe_mission_now(), fe_score_p1(), (long long)now);
    return host_atomic_commit(&a, 1) == 0;
}

void resume_save(void)
{
    resume_forget();
    resume_next = vx.frame + RESUME_PERIOD;
    char path[PREF_PATH_SIZE];
    uint64_t size = 0;
    uint8_t* state = vx_state_save(&size);
    bool saved = state && pref_file(path, "resume.bin") && host_write_file_atomic(path, state, size) == 0;
    free(state);
    // The picture and the text describe the state: without a new one they
    // keep describing the one still there.
    if (!saved) return;
    if (pref_file(path, "resume.png") && picture_save_png(path) != 0) resume_stale_drop(path);
    if (pref_file(path, "resume.ini") && !resume_text_write(path)) resume_stale_drop(path);
}

static int resume_info_read(resume_info* info)
{
    *info = {};
    char path[PREF_PATH_SIZE];
    host_text t;
    if (!pref_file(path, "resume.ini") || host_path_protected(path) || host_text_read(&t, path) != HOST_READ_OK) return 0;
    char line[128];
    long long v;
    while (host_text_line(&t, line, sizeof line)) {
        if (sscanf(line, "mission=%lld", &v) == 1) info->mission = (int32_t)(uint32_t)v;
        else if (sscanf(line, "score=%lld", &v) == 1) info->score = (uint32_t)v;
        else if (sscanf(line, "saved=%lld", &v) == 1) info->saved = v;
    }
    host_text_free(&t);
    return 1;
}

// Read once per change of the resume files, as the thumbnail is: the card
// asks on every pass.
int fe_resume_info(resume_info* info)
{
    if (resume_text_read < 0) resume_text_read = resume_info_read(&resume_text);
    *info = resume_text;
    return resume_text_read;
}

SDL_Texture* fe_resume_thumbnail(void)
{
    if (resume_thumb_tried) return resume_thumb;
    resume_thumb_tried = true;
    char path[PREF_PATH_SIZE];
    // Only a picture of the board's own size is one this program saved.
    int sized = 1;
    bool shown = pref_file(path, "resume.png") && !host_path_protected(path);
    SDL_Surface* s = shown ? host_load_png(path, VX_WIDTH, VX_HEIGHT, true, &sized) : nullptr;
    if (!s) return nullptr;
    resume_thumb = render ? SDL_CreateTextureFromSurface(render, s) : nullptr;
    SDL_DestroySurface(s);
    if (resume_thumb) SDL_SetTextureScaleMode(resume_thumb, SDL_SCALEMODE_LINEAR);
    return resume_thumb;
}

uint32_t fe_score_p1(void)
{
    const game_profile_desc* p = profile_current();
    if (p->score_bcd == 0 || !profile_supported()) return 0;
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; i++) {
        uint8_t b = ram8(p->score_bcd + i);
        v = v * 100 + (b >> 4) * 10 + (b & 15);
    }
    return v;
}

// The game's 0-based mission byte, or -1 without one.
static int mission_byte(void)
{
    const game_profile_desc* p = profile_current();
    if (p->mission_byte == 0 || !profile_supported()) return -1;
    return ram8(p->mission_byte);
}

int fe_mission_now(void)
{
    int b = mission_byte();
    return b >= 0 && b < profile_current()->mission_count ? b + 1 : 0;
}

int resume_due_ok(void)
{
    if (!resume_writes || arc.active || (fe_hook_game_runs && fe_hook_game_runs())) return 0;
    if (!player_in_game(0) && !player_in_game(1)) return 0;
    int b = mission_byte();
    return b < 0 || b < profile_current()->mission_count;
}

void resume_autosave(int mission_unlocked)
{
    if ((mission_unlocked || vx.frame >= resume_next) && resume_due_ok()) resume_save();
}
