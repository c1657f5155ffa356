#include "shell/window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "extras/cheats.h"
#include "extras/progress.h"
#include "extras/records.h"
#include "frontend/input.h"
#include "frontend/player_files.h"
#include "gamedata/env.h"
#include "gamedata/file_io.h"
#include "gamedata/game_profile.h"
#include "gamedata/loader.h"
#include "gamedata/places.h"
#include "gamedata/rom_set.h"
#include "host/crt.h"
#include "host/debug_overlay.h"
#include "host/launch_options.h"
#include "host/machine_start.h"
#include "machine/runtime.h"
#include "machine/sound.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "menu/logo.h"
#include "menu/menu.h"
#include "menu/menu_draw.h"
#include "menu/menu_item.h"
#include "menu/rumble.h"
#include "menu/sound_page.h"
#include "menu/sound_tables.h"
#include "platform/display_lost.h"
#include "platform/frame_latency.h"
#include "services/config.h"
#include "services/config_file.h"
#include "services/file_read.h"
#include "services/file_write.h"
#include "services/lang.h"
#include "services/loop_math.h"
#include "services/notice.h"
#include "services/ui_text.h"
#include "shell/frame_loop.h"
#include "shell/picture.h"
#include "shell/window_test.h"

SDL_Texture* tex;
char find_roms_error[1200];

static const run_options* options;
static uint8_t audio_missing;   // SDL's audio could not start at all

static bool is_directory(const char* path) { return gd_kind(path, nullptr) == GD_KIND_DIR; }

// A folder cut short would put every file somewhere else (its parent, under
// names glued to the cut): it is refused, and the run keeps no user files.
static void pref_set(const char* folder, const char* separator)
{
    int n = snprintf(pref_dir, sizeof pref_dir, "%s%s", folder, separator);
    if (n >= 0 && n < (int)sizeof pref_dir) return;
    pref_dir[0] = 0;
    pref_none = 1;
    fprintf(stderr,
            "The preferences folder %s%s is too long (at most %d characters): no settings, saves or other "
            "files of yours are read or written in this run.\n",
            folder, separator, PREF_DIR_SIZE - 1);
}

// Without a folder the files would land in whatever folder the program was
// started from: none is read or written, and the player is told once.
static void pref_missing(const char* why)
{
    pref_dir[0] = 0;
    pref_none = 1;
    fprintf(stderr,
            "There is no preferences folder (%s): no settings, saves or other files of yours are read or "
            "written in this run.\n",
            why);
}

void pref_dir_resolve(const char* base)
{
    pref_none = 0;
    // Room for any path the system can name, so that a "save" folder too
    // long for pref_dir is still seen and refused.
    char save[4200] = "";
    if (base && *base) {
        int n = snprintf(save, sizeof save, "%ssave", base);
        if (n < 0 || n >= (int)sizeof save) save[0] = 0;
    }
    const char* env = gd_getenv("QM_PREF");
    if (!env && save[0] && is_directory(save)) {
        // The separator the program's folder ends with, a backslash on Windows.
        const char separator[2] = {base[strlen(base) - 1], 0};
        pref_set(save, separator);
    } else if (env) {
        if (*env) pref_set(env, "");
        else pref_missing("QM_PREF is empty");
    } else {
        char* p = SDL_GetPrefPath("Quillmark", vx_game->name);
        if (p && *p) pref_set(p, "");
        else pref_missing(p ? "the system gave an empty one" : SDL_GetError());
        SDL_free(p);
    }
}

// Why this copy writes nothing in the folder, in one sentence each, and
// whether stderr names the lock file after it (else the folder).
struct lock_sentence {
    int result;
    const char* text;
    bool names_file;
};
static const lock_sentence LOCK_SENTENCES[] = {
    {HOST_LOCK_BUSY, "The game is already open: this copy saves nothing", false},
    {HOST_LOCK_LINK, "The lock file is a link: this copy saves nothing", true},
    {HOST_LOCK_PIPE, "The lock file is a pipe: this copy saves nothing", true},
    {HOST_LOCK_FOLDER, "The lock file is a folder: this copy saves nothing", true},
    {HOST_LOCK_DEVICE, "The lock file is a device: this copy saves nothing", true},
    {HOST_LOCK_SOCKET, "The lock file is a socket: this copy saves nothing", true},
    {HOST_LOCK_NO_ROOM, "The preferences folder cannot be written: this copy saves nothing", false},
    {HOST_LOCK_UNOPENED, "The lock file cannot be opened: this copy saves nothing", true},
    {HOST_LOCK_UNSUPPORTED, "The preferences folder cannot be locked: this copy saves nothing", false},
};
static const lock_sentence* lock_said;
static char lock_path[PREF_PATH_SIZE];

static const lock_sentence* lock_sentence_of(int result)
{
    if (result == HOST_LOCK_HELD) return nullptr;
    for (const lock_sentence& s : LOCK_SENTENCES)
        if (s.result == result) return &s;
    return lock_sentence_of(HOST_LOCK_UNOPENED);   // not held either way
}

const char* pref_lock_sentence(int lock_result)
{
    const lock_sentence* s = lock_sentence_of(lock_result);
    return s ? s->text : nullptr;
}

// Two copies on one folder would each replace the other's saves: the one
// that comes second plays, reads the files, and writes nothing there. So
// does every copy that cannot hold the folder's lock, whatever stands in
// its way: it cannot know that it is alone.
static void pref_lock(void)
{
    pref_read_only = nullptr;
    lock_said = nullptr;
    if (pref_none) return;
    snprintf(lock_path, sizeof lock_path, "%s%s.lock", pref_dir, vx_game->name);
    lock_said = lock_sentence_of(host_folder_lock(lock_path, pref_dir));
    if (lock_said) pref_read_only = lock_said->text;
}

static int load_path(const char* path, char* err)
{
    return vx_roms_load(&vx_roms, path, err, VX_ERROR_SIZE);
}

// As an absolute path without "." and ".." parts, so that a start from
// another folder finds it and a folder named on the way may go. The parts
// go lexically, keeping the links the player named; only where a ".."
// follows a link, and the lexical path names another place, the resolved
// path is kept. One too long for the settings is not remembered rather
// than cut.
#ifndef _WIN32
// The paths go in and out as UTF-8.
static std::string utf8_of(const std::filesystem::path& p)
{
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}
#endif

void remember_roms(const char* path)
{
#ifdef _WIN32
    // Windows itself takes ".." lexically, links or not: the whole path as
    // it makes it is the place. Through the long-path conversion, which
    // std::filesystem's calls lack.
    std::string full;
    if (!gd_full_path(path, &full)) full = path;
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path whole = fs::absolute(fs::path(std::u8string((const char8_t*)path)), ec);
    fs::path lexical = whole.lexically_normal();
    std::string full = ec ? std::string() : utf8_of(lexical);
    if (!full.empty() && !fs::equivalent(lexical, whole, ec)) {
        fs::path real = fs::canonical(whole, ec);
        if (!ec) full = utf8_of(real);
    }
    if (full.empty()) full = path;
#endif
    if (full.size() < sizeof cfg.roms) memcpy(cfg.roms, full.c_str(), full.size() + 1);
}

int find_roms(const run_options* o, const char* base)
{
    static char system_path[PREF_PATH_SIZE];
    static char places[PLACES_MAX][PLACE_PATH_SIZE];
    snprintf(system_path, sizeof system_path, "%sgame", base);
    vx_roms_system_path = system_path;
    find_roms_error[0] = 0;
    if (o->roms) {
        if (load_path(o->roms, find_roms_error) == 0) {
            remember_roms(o->roms);
            return 1;
        }
        return ask_for_game(find_roms_error);
    }
    // A remembered path that no longer loads says nothing: the player may
    // have moved the copy, and the places below are what matters now.
    char scratch[VX_ERROR_SIZE];
    if (cfg.roms[0] && load_path(cfg.roms, scratch) == 0) return 1;
    int n = game_places(base, places, PLACES_MAX);
    for (int i = 0; i < n; i++) {
        if (load_path(places[i], scratch) == 0) {
            remember_roms(places[i]);
            return 1;
        }
        if (!find_roms_error[0]) snprintf(find_roms_error, sizeof find_roms_error, "%s", scratch);
    }
    return ask_for_game(find_roms_error);
}

void sram_read(void)
{
    char path[PREF_PATH_SIZE];
    if (!pref_file(path, "sram.bin")) return;
    FILE* f = host_read_open(path);
    if (!f) return;
    size_t n = fread(vx.backup_ram, 1, sizeof vx.backup_ram, f);
    if (host_read_close(f, path) != 0 || n < sizeof vx.backup_ram) memset(vx.backup_ram, 0, sizeof vx.backup_ram);
}

int sram_write(void)
{
    char path[PREF_PATH_SIZE];
    if (!pref_file(path, "sram.bin")) return -1;
    return host_write_file_atomic(path, vx.backup_ram, sizeof vx.backup_ram);
}

double refresh_rate(void)
{
    const char* q = gd_getenv("QM_HZ");
    if (q) return atof(q);
    const SDL_DisplayMode* m = window ? SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(window)) : nullptr;
    if (m && m->refresh_rate > 1.0f) return m->refresh_rate;
    return 60.0;
}

// The settings, with --scale and --turbo over the stored values.
static void settings_read(const run_options* o)
{
    // No settings file at all without a folder: "" is never opened.
    if (pref_none) cfg_path[0] = 0;
    else snprintf(cfg_path, sizeof cfg_path, "%s%s.ini", pref_dir, vx_game->name);
    config_defaults(&cfg);
    config_load(&cfg, cfg_path);
    menu_settings_apply(AT_SETTINGS_READ);
    if (o->scale > 0) cfg.scale = o->scale;
    cfg.scale = clamp_scale(cfg.scale);
    if (o->turbo >= 0) cfg.turbo = o->turbo;
}

static void machine_prepare(const run_options* o)
{
    vx_audio_enabled = o->no_audio || audio_missing ? 0 : 1;
    menu_settings_apply(AT_MACHINE_START);
    machine_start(o);
    power_on_frame = 0;
    boot_until = cfg.fast_boot ? power_on_frame + game_profile.boot_frames : 0;
    const char* state = gd_getenv("QM_LOAD_STATE");
    if (state) {
        // Only read, never written: a file that cannot be read is named,
        // not kept from writes that never come.
        size_t size = 0, cap = (size_t)vx_state_size();
        void* blob = malloc(cap);
        const char* why = nullptr;
        int r = blob ? host_read_input(state, blob, cap, &size, &why) : HOST_READ_MISSING;
        if (r == HOST_READ_REFUSED) {
            fprintf(stderr, tr("QM_LOAD_STATE: %s cannot be read (%s)"), state, tr(why));
            fputc('\n', stderr);
        }
        if (r == HOST_READ_OK && size && vx_state_load((const uint8_t*)blob, size) == 0) boot_until = 0;
        free(blob);
    }
    rumble_init(pads, 2);
    menu_settings_apply(AT_MACHINE_READY);
    if (!o->empty_sram) sram_read();
}

static int window_open(void)
{
    int w, h;
    window_size(cfg.scale, cfg.aspect, &w, &h);
    // The least size is set before the window is shown: set on a shown
    // window, SDL puts the window back to its first size, undoing a size
    // that a window manager or the player gave it meanwhile.
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    bool made = SDL_CreateWindowAndRenderer(vx_game->title, w, h, flags, &window, &render);
#ifdef _WIN32
    // Wine now and then refuses a window without a reason ("Couldn't create
    // window: Success."), as it does its own components' windows just after
    // its server starts; the next one is made. Asked once more.
    if (!made) made = SDL_CreateWindowAndRenderer(vx_game->title, w, h, flags, &window, &render);
#endif
    if (!made) {
        fprintf(stderr, "SDL_CreateWindowAndRenderer: %s\n", SDL_GetError());
        return -1;
    }
    SDL_SetWindowMinimumSize(window, VX_WIDTH, VX_HEIGHT);
    SDL_ShowWindow(window);
    const char* name = SDL_GetRendererName(render);
    if (vx_trace) fprintf(vx_trace, "renderer: %s\n", name ? name : "?");
    platform_frame_latency(render);
    tex = SDL_CreateTexture(render, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, VX_WIDTH, VX_HEIGHT);
    menu_settings_apply(AT_WINDOW_OPEN);
    return 0;
}

static bool extras_path(char (&path)[PREF_PATH_SIZE], const char* name)
{
    if (pref_none) return false;   // said once already
    if (pref_file(path, name)) return true;
    fprintf(stderr, "The path of %s is too long; it is not read or written.\n", name);
    return false;
}

static void extras_prepare(void)
{
    font_create(render);
    // Too long a folder cuts the name short: nothing is read from or
    // written to the file that names, and the player is told.
    char path[PREF_PATH_SIZE];
    bool named = extras_path(path, "title_logo.png");
    int logo = named ? logo_prepare(render, path) : -1;
    const char* why = pref_none ? tr("not available (no preferences folder)")
                      : !named  ? tr("not available (its path is too long)")
                                : "not available (the title screen was not found)";
    fprintf(stderr, "Preferences: %s\nTitle logo: %s\n", pref_dir[0] ? pref_dir : "(none)", logo == 0 ? "ok" : why);
    char old[PREF_PATH_SIZE];
    if (extras_path(path, "sounds.ini") && extras_path(old, "sonidos.ini")) {
        if (!host_write_refused(path) && !path_exists(path) && path_exists(old)) gd_rename(old, path);
        sounds_init(window, path);
    }
    if (extras_path(path, "progress.ini")) progress_load(path);
    if (extras_path(path, "records.ini")) records_load(path);
    if (cfg.start_screen) menu_start();
}

static void audio_open(void)
{
    if (!vx_audio_enabled) return;
    SDL_AudioSpec spec = {SDL_AUDIO_S16LE, 2, AUDIO_RATE};
    audio = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    if (!audio) {
        fprintf(stderr, "No audio: %s\n", SDL_GetError());
        vx_audio_enabled = 0;
        return;
    }
    static const uint8_t silence[AUDIO_PRIMING] = {};
    SDL_PutAudioStreamData(audio, silence, AUDIO_PRIMING);
    menu_settings_apply(AT_AUDIO_OPEN);
    SDL_ResumeAudioStreamDevice(audio);
}

void shortcut_key_name(char out[32], int scancode)
{
    if (!scancode) {
        snprintf(out, 32, "-");
        return;
    }
    const char* n = SDL_GetScancodeName((SDL_Scancode)scancode);
    snprintf(out, 32, "%s", n ? n : "");
}

// The first drawing builds the CRT filter's layers and the text atlases of
// the menu and the notice. It is done once before the clock starts, so that
// the first pass costs the pacing no frames; nothing of it is presented.
static void draw_warm_up(void)
{
    picture_draw(&loop);
    int w = 0, h = 0;
    SDL_GetRenderOutputSize(render, &w, &h);
    menu_draw(render, w, h);
    // Unseen, this drawing does not start the notice's 2.5 s.
    uint64_t until = notice_until;
    picture_notice();
    notice_until = until;
}

static void start_notices(void)
{
    if (!cfg.start_screen) {
        char menu[32], save[32], load[32];
        shortcut_key_name(menu, cfg.hotkey_keys[HK_MENU]);
        shortcut_key_name(save, cfg.hotkey_keys[HK_QUICK_SAVE]);
        shortcut_key_name(load, cfg.hotkey_keys[HK_QUICK_LOAD]);
        fe_notify(tr("%s: menu   %s/%s: save/load game"), menu, save, load);
    }
    if (!profile_supported()) fe_notify("%s", tr("Unrecognized game version: cheats and debug are off"));
    if (lock_said) {
        fprintf(stderr, "%s (%s)\n", tr(lock_said->text), lock_said->names_file ? lock_path : pref_dir);
        fe_notify("%s", tr(lock_said->text));
    }
    player_files_notice(!options->empty_sram);
}

static void backup_ram_keep(void)
{
    // The window is closing: no notice would be seen. A copy that writes
    // nothing in its folder said so at start.
    if (!options->empty_sram && !pref_read_only && sram_write() != 0) fprintf(stderr, "%s\n", tr("Could not save the backup RAM"));
}

// The display went away: the process ends when this returns. The files that
// need no display come first; the sound page's end and the resume save
// (whose thumbnail is released through the renderer) last.
static void files_keep_display_lost(void)
{
    backup_ram_keep();
    config_save(&cfg, cfg_path);
    sounds_close();
    if (resume_due_ok()) resume_save();
}

static void shutdown(void)
{
    sounds_close();   // an open sound page gives the game back its state
    if (resume_due_ok()) resume_save();
    backup_ram_keep();
    config_save(&cfg, cfg_path);
    display_lost_hook(nullptr);   // kept: what follows only closes
    host_folder_unlock();
    if (vx_trace) {
        loop_summary(&loop, SDL_GetTicksNS(), vx_trace);
        fflush(vx_trace);
    }
    if (audio) SDL_DestroyAudioStream(audio);
    audio = nullptr;
    for (SDL_Gamepad*& p : pads) {
        if (p) SDL_CloseGamepad(p);
        p = nullptr;
    }
    debug_destroy();
    font_destroy();
    logo_destroy();
    crt_destroy();
    picture_destroy();
    if (tex) SDL_DestroyTexture(tex);
    tex = nullptr;
    SDL_DestroyRenderer(render);
    render = nullptr;
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
    vx_roms_free(&vx_roms);
}

void window_wire(void)
{
    fe_hook_arcade_results = menu_arcade_results;
    fe_hook_game_runs = menu_game_runs;
    fe_hook_display_changed = loop_display_changed;
    input_pages = {.menu_open = menu_open,
                   .menu_navigate = menu_navigate,
                   .menu_pause = menu_pause,
                   .menu_set_gamepad = menu_set_gamepad,
                   .menu_mouse_move = menu_mouse_move,
                   .menu_mouse_click = menu_mouse_click,
                   .menu_mouse_wheel = menu_mouse_wheel,
                   .menu_capturing = menu_capturing,
                   .menu_capture_key = menu_capture_key,
                   .menu_capture_button = menu_capture_button,
                   .sounds_open = sounds_open,
                   .sounds_editing = sounds_editing,
                   .sounds_edit_key = sounds_edit_key,
                   .sounds_text = sounds_text,
                   .sounds_navigate = sounds_navigate};
}

int window_run(const run_options* o)
{
    window_wire();
    options = o;
    quit = 0;
    // The software renderer's picture goes to the window as an X11 image,
    // not through a second, OpenGL renderer that costs three times the CPU.
    // A player's own setting of the hint still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_InitFlags flags = SDL_INIT_VIDEO | SDL_INIT_GAMEPAD;
    audio_missing = 0;
    if (!SDL_Init(flags | (o->no_audio ? 0 : SDL_INIT_AUDIO))) {
        // Without any audio the game still plays, as without a device.
        char why[256];
        snprintf(why, sizeof why, "%s", SDL_GetError());
        if (o->no_audio || !SDL_Init(flags)) {
            fprintf(stderr, "SDL_Init: %s\n", o->no_audio ? why : SDL_GetError());
            return 1;
        }
        fprintf(stderr, "No audio: %s\n", why);
        audio_missing = 1;
    }
    const char* base = SDL_GetBasePath();
    if (!base) base = "";
    pref_dir_resolve(base);
    pref_lock();
    settings_read(o);
    if (!find_roms(o, base)) {
        SDL_Quit();
        return 1;
    }
    config_save(&cfg, cfg_path);
    machine_prepare(o);
    if (window_open() != 0) {
        vx_roms_free(&vx_roms);
        SDL_Quit();
        return 1;
    }
    extras_prepare();
    audio_open();
    start_notices();
    window_test_setup();
    // Pads connected before now: the finder, when it opened, took their
    // arrival events, and the announcement outlasts the start notices.
    input_pads_scan();
    resume_next = vx.frame + RESUME_PERIOD;
    draw_warm_up();
    display_lost_hook(files_keep_display_lost);
    loop_begin(&loop);
    while (!quit) loop_pass(&loop);
    window_test_hold();
    shutdown();
    return window_test_failed() ? 1 : 0;
}
