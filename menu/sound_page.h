// The "MUSIC AND SOUNDS" page: every sound of the game's driver, played with
// the game frozen. Opening takes a snapshot of the whole machine and queues
// the driver's stop sequence; while open only the sound side runs (one
// queued byte sent per frame); closing loads the snapshot back, so the game
// goes on exactly where it was, its driver in the mode it had.
#pragma once
#include <stdint.h>

#include "frontend/menu_input.h"
#include "platform/sdl.h"

struct sound_pair {
    uint8_t mode, command;
};

enum { SOUND_TABS = 4, SOUND_RECENT = 16, SOUND_NAME_MAX = 31 };

struct sound_page_state {
    SDL_Window* window;      // for text input
    int open;
    int tab;                 // 0 Music, 1 Effects, 2 Voices, 3 Recent
    int cursor[SOUND_TABS];  // kept while the page is closed
    int playing;
    uint8_t playing_mode, playing_command;
    uint8_t* snapshot;
    uint64_t snapshot_size;
    uint8_t queue[16];       // driver bytes still to send, the first one next
    int queue_len;
    uint64_t play_start;     // ns
    uint8_t saved_mode;
    sound_pair recent[SOUND_RECENT];   // newest first
    int recent_count;
    int renaming;
    char rename_text[SOUND_NAME_MAX + 1];
    uint64_t rename_from;    // ns; typed text before it is dropped
};
extern sound_page_state sound_page;

void sounds_show(void);
void sounds_close(void);
int sounds_open(void);
void sounds_frame(void);
void sounds_navigate(int code);
int sounds_editing(void);
void sounds_text(const char* utf8);
void sounds_edit_key(int scancode);
void sounds_draw(SDL_Renderer* renderer, int w, int h);

// The rows of a tab (at most 256) into out; their count.
int sounds_tab_rows(int tab, sound_pair* out);
// 1 and the pair under the current tab's cursor (clamped and stored), or 0.
int selected(sound_pair* out);
