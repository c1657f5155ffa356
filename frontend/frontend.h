// The front-end operations that the shortcuts, the main loop and the menus
// share: the quick-save slots and the resume files, the game modes (Arcade,
// Boss Rush, Mission start, reset, back to start) and the small operations
// on the window, the gamepads and the settings. All run on the main thread
// between frames. The notice is services/notice.h's.
#pragma once
#include <stdint.h>

#include "platform/sdl.h"

// --- Save slots and resume ---

struct resume_info {
    int32_t mission;   // 1-based; 0 = unknown
    uint32_t score;    // player 1's
    int64_t saved;     // ns since 1970-01-01 UTC
};

// Quick save and load through the slot the setting `slot` names. The load
// answers 1 when the machine was restored.
void fe_state_save(void);
int fe_state_load(void);
// 1 when "resume.bin" exists and is not empty.
int fe_resume_available(void);
// Continues the last game: 1 when the machine was restored.
int fe_resume(void);
// 1 when "resume.ini" could be read into *info (zeroed first); read once
// per change of the resume files.
int fe_resume_info(resume_info* info);
// The thumbnail of the resume save, loaded once per save; none when missing.
// Neither reads a file that this run may not write (file_write.h).
SDL_Texture* fe_resume_thumbnail(void);
// Writes "resume.bin", then "resume.png" and "resume.ini"; a picture or text
// that could not be written beside the new state is removed.
void resume_save(void);
// Drops the thumbnail and the description read so far: the next call of
// fe_resume_thumbnail or fe_resume_info reads its file again.
void resume_forget(void);
// The autosave rule's conditions (writes on, no run, not behind the start
// page, a player in the game, not past the last mission).
int resume_due_ok(void);
// After each game frame: a save when one is due (resume_next reached, or a
// mission was just unlocked) and the conditions hold; otherwise resume_next
// stays, so the next frame tries again.
void resume_autosave(int mission_unlocked);
// Player 1's score from the game's BCD digits; 0 without a supported profile.
uint32_t fe_score_p1(void);
// The mission in progress, 1-based; 0 when unknown or past the last.
int fe_mission_now(void);

// One minute of emulated time at 59.1856 frames per second.
constexpr uint64_t RESUME_PERIOD = 3551;

extern uint64_t resume_next;    // the frame at or after which the next autosave is due
extern uint8_t resume_writes;   // off in a self-test run without QM_PREF

// --- Game modes ---

struct arcade_state {
    int32_t active;             // an Arcade run or a Boss Rush is under way
    int32_t played;             // a player has been playing since the run began
    int32_t continues_left;     // negative = unlimited
    int32_t continues_used;
    int32_t finished;           // results recorded, results page opened
    uint64_t play_frames;       // frames with a player in the game
    uint16_t saved_dips;
    int32_t saved_devmode;
    int32_t saved_start_mission;
    int32_t saved_turbo;
    int32_t saved_debug;
    uint8_t last_coin;          // the coin bits of the previous frame
    uint8_t coin_blocked;       // a refused coin held off until released
    int32_t rush;               // the run is a Boss Rush
    int32_t rush_cleared;
    int32_t rush_unclean;       // the speed-up was on during the rush
    int32_t weapon_delay;       // frames until the rush weapon; -1 = never or given
};

extern arcade_state arc;
extern uint8_t mission_game;    // the game was started from Mission mode
extern int32_t play_frame;      // step of the automatic coin and start; -1 = idle
extern uint64_t play_ready;     // frames after power-on before it may begin

int fe_arcade_active(void);
void fe_arcade_start(int32_t continues);   // negative = unlimited
void fe_rush_start(void);
int fe_rush_mode(void);
int32_t fe_rush_result(int32_t* defeated, int32_t* total, uint32_t* cleared);
uint32_t fe_arcade_result(int32_t* score, uint64_t* play_frames, uint32_t* continues_used);
void fe_mission_start(int mission);        // 0-based
void fe_reset(void);
void fe_back_to_start(void);
// The run's bookkeeping after each emulated frame while a run is active.
void arcade_frame(void);
// Before each game frame, on the sampled system bytes: the continue rule of
// a run (a coin uses a continue; without one it is held off until
// released), then the automatic coin and start that the starts arm.
void arcade_continue_rule(void);
void auto_coin_start(void);

// --- What the operations ask of the menus ---
// Set by the shell (window_wire), in the manner of machine/hooks.h; zero
// until set, and a zero slot answers as if no menu were there.
// At the end of a run: opens the results page (menu_arcade_results).
extern int (*fe_hook_arcade_results)(void);
// The resume test: 1 while the game runs behind the start page (menu_game_runs).
extern int (*fe_hook_game_runs)(void);
// After the window went into or out of full screen: the refresh rate is read
// again (loop_display_changed).
extern void (*fe_hook_display_changed)(void);

// --- Small operations ---

extern int32_t test_frames;     // emulated frames the service button stays held

SDL_Gamepad* fe_gamepad(int player);          // the player's, else the other's
SDL_Gamepad* fe_player_gamepad(int player);   // the player's only
void fe_cycle_gamepad(int player, int step);
int fe_save_config(void);
// 1 once after the menus' save of the settings failed (for the window to say).
int fe_take_settings_write_failed(void);
// Into or out of full screen, waiting (bounded) for the window to get
// there; cfg.fullscreen then says what it became.
void fe_fullscreen(int on);
// The full-screen setting and vsync, as cfg says.
void fe_apply_video(void);
void fe_apply_volume(void);
void fe_play(void);
void fe_service(void);
void fe_apply_blood(void);
void fe_dev_menu(void);
void fe_quit(void);
void fe_window_size(int scale);
int fe_max_window_scale(void);
// Saves the machine's picture under the preferences folder's "screenshots".
void screenshot(void);
// The machine's 320x224 picture as a PNG, written whole through a temporary
// file. 0, or -1 on failure.
int picture_save_png(const char* path);
// The text that names a pad: its name, "?" when it has none.
inline const char* pad_display_name(const char* name) { return name ? name : "?"; }
