/*
 * Lets a test drive front-end callers and read back what they did. Functions that act append an
 * entry to one log string, others hand back values from one struct of answers, and a few do both.
 * Plain queries such as fe_score_p1 leave the log alone, so a test that compares the whole log
 * does not depend on how often they are asked. All of this is global state, so fe_double_reset
 * comes first and the test's own answers after it.
 */
#include "tests/support/fe_double.h"

#include <stdarg.h>
#include <stdio.h>

std::string fe_calls;
std::string fe_last_notice;
fe_double_answers fe_answers;

// fe_double_reset does not touch the variables from here to test_frames: a test that changes one
// has to put it back itself.
uint64_t resume_next;
uint8_t resume_writes = 1;
arcade_state arc;
uint8_t mission_game;
int32_t play_frame = -1;
uint64_t play_ready;
int32_t test_frames;

void fe_double_reset(void)
{
    fe_calls.clear();
    fe_last_notice.clear();
    // Brings back the defaults of the struct, which are not all zero: resume and state_load return
    // to 1 and max_scale to 4.
    fe_answers = fe_double_answers{};
}

// Every entry ends with a semicolon, so calls read in order, as in "fe_reset;fe_cycle_gamepad 1
// -1;".
static void called(const char* name) { fe_calls += std::string(name) + ";"; }

static void called(const char* name, long long a)
{
    fe_calls += std::string(name) + " " + std::to_string(a) + ";";
}

static void called(const char* name, long long a, long long b)
{
    fe_calls += std::string(name) + " " + std::to_string(a) + " " + std::to_string(b) + ";";
}

void fe_notify(const char* format, ...)
{
    char b[256];
    va_list ap;
    va_start(ap, format);
    // Cuts a notice to 255 characters and ends it with a zero, so a longer text is logged and kept
    // in its cut form.
    vsnprintf(b, sizeof b, format, ap);
    va_end(ap);
    fe_last_notice = b;
    fe_calls += "notice " + fe_last_notice + ";";
}

void fe_state_save(void) { called("fe_state_save"); }
int fe_state_load(void)
{
    called("fe_state_load");
    return fe_answers.state_load;
}
int fe_resume_available(void) { return fe_answers.resume_available; }
int fe_resume(void)
{
    called("fe_resume");
    return fe_answers.resume;
}
// Without has_info the caller gets an empty record, even if the test has filled fe_answers.info.
int fe_resume_info(resume_info* info)
{
    *info = fe_answers.has_info ? fe_answers.info : resume_info{};
    return fe_answers.has_info;
}
SDL_Texture* fe_resume_thumbnail(void) { return NULL; }
void resume_save(void) { called("resume_save"); }
int resume_due_ok(void) { return 0; }
uint32_t fe_score_p1(void) { return fe_answers.score; }
int fe_mission_now(void) { return fe_answers.mission; }

int fe_arcade_active(void) { return fe_answers.arcade_active; }
void fe_arcade_start(int32_t continues) { called("fe_arcade_start", continues); }
void fe_rush_start(void) { called("fe_rush_start"); }
int fe_rush_mode(void) { return fe_answers.rush_mode; }
int32_t fe_rush_result(int32_t* defeated, int32_t* total, uint32_t* cleared)
{
    *defeated = fe_answers.rush_defeated;
    *total = fe_answers.rush_total;
    *cleared = fe_answers.rush_cleared;
    return (int32_t)fe_answers.rush_cleared;
}
uint32_t fe_arcade_result(int32_t* score, uint64_t* play_frames, uint32_t* continues_used)
{
    *score = fe_answers.arcade_score;
    *play_frames = fe_answers.arcade_frames;
    *continues_used = fe_answers.continues_used;
    return fe_answers.continues_used;
}
void fe_mission_start(int mission) { called("fe_mission_start", mission); }
void fe_reset(void) { called("fe_reset"); }
void fe_back_to_start(void) { called("fe_back_to_start"); }
void arcade_frame(void) {}

// The low bit picks the player, and a player without a gamepad gets the other one's: with only
// gamepad[0] set, player 1 gets that. NULL comes back only when both are missing.
// fe_player_gamepad has no such fallback.
SDL_Gamepad* fe_gamepad(int player)
{
    SDL_Gamepad* g = fe_answers.gamepad[player & 1];
    return g ? g : fe_answers.gamepad[(player & 1) ^ 1];
}
SDL_Gamepad* fe_player_gamepad(int player) { return fe_answers.gamepad[player & 1]; }
void fe_cycle_gamepad(int player, int step) { called("fe_cycle_gamepad", player, step); }
int fe_take_settings_write_failed(void) { return 0; }
int fe_save_config(void)
{
    called("fe_save_config");
    return 0;
}
void fe_apply_video(void) { called("fe_apply_video"); }
void fe_apply_volume(void) { called("fe_apply_volume"); }
void fe_play(void) { called("fe_play"); }
void fe_service(void) { called("fe_service"); }
void fe_apply_blood(void) { called("fe_apply_blood"); }
void fe_dev_menu(void) { called("fe_dev_menu"); }
void fe_quit(void) { called("fe_quit"); }
void fe_window_size(int scale) { called("fe_window_size", scale); }
int fe_max_window_scale(void) { return fe_answers.max_scale; }
