// The game finder: a small window of its own, drawn with SDL's debug text
// on a 320x224 logical screen before the UI fonts exist. It takes a dropped
// folder, zip or file, or one chosen in the folder dialog, and loads each at
// once; it closes when a copy loaded or the player quits.
#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/env.h"
#include "gamedata/game_profile.h"
#include "gamedata/loader.h"
#include "gamedata/rom_set.h"
#include "services/config.h"
#include "services/lang.h"
#include "services/png_file.h"
#include "shell/window.h"

enum { FINDER_PATH_SIZE = 1024 };

static char dialog_path[FINDER_PATH_SIZE];
static std::atomic<int> dialog_done;
// The desktop could show no dialog (set before dialog_done, read after it).
static int dialog_failed;

// Shown in place of the error once Enter found no folder dialog.
static const char* const NO_DIALOG = "No folder dialog is available here.\nDrop the folder or zip on this window.";

// The screen is 320 units wide; text keeps 8 units from either edge.
enum { SCREEN_W = 320, SCREEN_H = 224, ROOM = SCREEN_W - 16, MESSAGE_COLUMNS = 38 };

static const char* const LINES[11] = {
    "Your copy of the game was not found.",
    "",
    "Drop its folder or zip on this window,",
    "or press ENTER to choose a folder.",
    "",
    "It works with the GOG or Steam release",
    "(the install folder) or a MAME set",
    "(the game's zip + vantor.zip, or files).",
    "",
    "Or copy it to the \"game\" folder",
    "next to the executable.",
};

static const char* const LINES_MAME[11] = {
    "Your copy of the game was not found.",
    "",
    "Drop its folder or zip on this window,",
    "or press ENTER to choose a folder.",
    "",
    "It works with the MAME set",
    "(the game's zip + vantor.zip,",
    "or their files).",
    "",
    "Or copy it to the \"game\" folder",
    "next to the executable.",
};

// May run on the dialog's own thread: the path first, then the flag.
void on_folder_chosen(void* userdata, const char* const* filelist, int filter)
{
    (void)userdata;
    (void)filter;
    if (filelist && filelist[0]) snprintf(dialog_path, sizeof dialog_path, "%s", filelist[0]);
    dialog_failed = filelist == nullptr;
    dialog_done.store(1, std::memory_order_release);
}

// The dialog always answers through the callback (no list where the
// desktop has no dialog), so this wait ends. 0 when no dialog could be shown.
static int choose_folder(SDL_Window* w, char* pending)
{
    dialog_done.store(0, std::memory_order_relaxed);
    dialog_path[0] = 0;
    dialog_failed = 0;
    SDL_ShowOpenFolderDialog(on_folder_chosen, nullptr, w, nullptr, false);
    SDL_Event e;
    while (!dialog_done.load(std::memory_order_acquire)) SDL_WaitEventTimeout(&e, 50);
    if (dialog_path[0]) snprintf(pending, FINDER_PATH_SIZE, "%s", dialog_path);
    return !dialog_failed;
}

static int code_points(const char* s)
{
    int n = 0;
    for (; *s; s++)
        if (((unsigned char)*s & 0xC0) != 0x80) n++;
    return n;
}

// A line of 8-unit glyphs; one wider than the room is drawn on a larger
// logical screen of the same shape, so that it shrinks by room / width.
static void text_line(SDL_Renderer* r, float x, float y, const char* s)
{
    int width = 8 * code_points(s);
    if (width <= ROOM) {
        SDL_RenderDebugText(r, x, y, s);
        return;
    }
    // Widths in steps of 10 keep the screen's 10:7 shape exact.
    int lw = ((width * SCREEN_W + ROOM - 1) / ROOM + 9) / 10 * 10, lh = lw * 7 / 10;
    float k = (float)lw / (float)SCREEN_W;
    SDL_SetRenderLogicalPresentation(r, lw, lh, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_RenderDebugText(r, x * k, y * k, s);
    SDL_SetRenderLogicalPresentation(r, SCREEN_W, SCREEN_H, SDL_LOGICAL_PRESENTATION_LETTERBOX);
}

static bool path_separator(char c) { return c == '/' || c == '\\'; }

size_t finder_line(const char* s, size_t n, const char** rest)
{
    size_t len = strcspn(s, "\n"), cut = len;
    if (len > n) {
        size_t space = 0;   // the last space that fits: the line ends before it
        for (size_t i = n; i > 0 && !space; i--)
            if (s[i] == ' ') space = i;
        // The word across the edge; one too wide for a line of its own (a
        // long path) is broken here, after a separator.
        size_t word = space ? space + 1 : 0, separator = 0;
        if (strcspn(s + word, " \n") > n)
            for (size_t i = n; i > word && !separator; i--)
                if (path_separator(s[i - 1])) separator = i;
        cut = separator ? separator : space ? space : n;
        // A cut at the edge keeps a character's bytes together.
        if (cut == n)
            while (cut > 1 && ((unsigned char)s[cut] & 0xC0) == 0x80) cut--;
    }
    const char* next = s + cut;
    while (*next == ' ') next++;
    if (*next == '\n') next++;
    *rest = next;
    return cut;
}

static void draw(SDL_Renderer* r, const char* error, bool loading)
{
    SDL_SetRenderDrawColor(r, 16, 16, 24, 255);
    SDL_RenderClear(r);
    char head[96];
    snprintf(head, sizeof head, "%s  native port v%s", game_profile.title, "1.0.0");
    SDL_SetRenderDrawColor(r, 255, 200, 64, 255);
    text_line(r, 8, 8, head);
    const char* const* lines = vx_game->store_id && vx_game->store_id[0] ? LINES : LINES_MAME;
    SDL_SetRenderDrawColor(r, 230, 230, 230, 255);
    for (int i = 0; i < 11; i++)
        if (lines[i][0]) text_line(r, 8, 28.0f + 10.0f * i, tr(lines[i]));
    const char* message = loading ? tr("Loading...") : error;
    SDL_SetRenderDrawColor(r, 255, 120, 100, 255);
    // Lines of up to 38 characters, as many as fit above the last line.
    const char* at = message;
    for (int y = 146; *at && y < 200; y += 10) {
        const char* next;
        size_t n = finder_line(at, MESSAGE_COLUMNS, &next);
        char piece[MESSAGE_COLUMNS + 1];
        snprintf(piece, sizeof piece, "%.*s", (int)n, at);
        text_line(r, 8, (float)y, piece);
        at = next;
    }
    SDL_SetRenderDrawColor(r, 160, 160, 160, 255);
    text_line(r, 8, 210, tr("ESC: quit"));
}

// SDL sends a gamepad's buttons only once it is open: the finder opens every
// gamepad there is and each that arrives, and closes them when it closes
// (the game's input opens them anew, each in its player's slot).
enum { FINDER_PADS = 8 };
static SDL_Gamepad* finder_pads[FINDER_PADS];

static void finder_pad_open(SDL_JoystickID id)
{
    if (SDL_GetGamepadFromID(id)) return;   // open already
    for (SDL_Gamepad*& g : finder_pads)
        if (!g) {
            g = SDL_OpenGamepad(id);
            return;
        }
}

static void finder_pad_close(SDL_JoystickID id)
{
    for (SDL_Gamepad*& g : finder_pads)
        if (g && (id == 0 || SDL_GetGamepadID(g) == id)) {
            SDL_CloseGamepad(g);
            g = nullptr;
        }
}

static void finder_pads_open(void)
{
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    for (int i = 0; ids && i < count; i++) finder_pad_open(ids[i]);
    SDL_free(ids);
}

static void save_frame(SDL_Renderer* r, const char* path)
{
    SDL_Surface* s = SDL_RenderReadPixels(r, nullptr);
    if (!s) return;
    if (host_output_png(s, path) != 0) fprintf(stderr, "Could not write %s\n", path);
    SDL_DestroySurface(s);
}

int ask_for_game(char* error)
{
    SDL_Window* w = nullptr;
    SDL_Renderer* r = nullptr;
    if (!SDL_CreateWindowAndRenderer(vx_game->title, 960, 672, SDL_WINDOW_RESIZABLE, &w, &r)) return 0;
    SDL_SetRenderLogicalPresentation(r, SCREEN_W, SCREEN_H, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    char pending[FINDER_PATH_SIZE] = "";
    bool loading = false, close = false, no_dialog = false;
    int result = 0;
    finder_pads_open();
    while (!close) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_EVENT_QUIT || (e.type == SDL_EVENT_KEY_DOWN && e.key.key == SDLK_ESCAPE)) {
                close = true;
            } else if (e.type == SDL_EVENT_DROP_FILE && e.drop.data) {
                // A path cut short would name another file, maybe one that
                // loads: it is refused with the loader's own message for it.
                if (strlen(e.drop.data) < sizeof pending) snprintf(pending, sizeof pending, "%s", e.drop.data);
                else vx_roms_load(&vx_roms, e.drop.data, error, VX_ERROR_SIZE);
                no_dialog = false;
            } else if ((e.type == SDL_EVENT_KEY_DOWN && (e.key.key == SDLK_RETURN || e.key.key == SDLK_KP_ENTER)) ||
                       (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN && e.button.button == SDL_BUTTON_LEFT) ||
                       (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN && e.gbutton.button == SDL_GAMEPAD_BUTTON_SOUTH)) {
                no_dialog = !choose_folder(w, pending);
                finder_pads_open();   // the wait dropped the arrivals
            } else if (e.type == SDL_EVENT_GAMEPAD_ADDED) {
                finder_pad_open(e.gdevice.which);
            } else if (e.type == SDL_EVENT_GAMEPAD_REMOVED) {
                finder_pad_close(e.gdevice.which);
            }
        }
        const char* test = gd_getenv("QM_FIND_TEST");
        if (test) close = true;
        draw(r, no_dialog ? tr(NO_DIALOG) : error, loading);
        if (test) save_frame(r, test);
        SDL_RenderPresent(r);
        if (loading) {
            if (vx_roms_load(&vx_roms, pending, error, VX_ERROR_SIZE) == 0) {
                remember_roms(pending);
                result = 1;
                close = true;
            }
            pending[0] = 0;
            SDL_Delay(16);
            loading = false;
        } else if (pending[0]) {
            loading = true;
        } else {
            SDL_Delay(16);
        }
    }
    finder_pad_close(0);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    return result;
}
