// A recording double of the front-end operations (frontend/frontend.h) and the
// notice, for tests of the modules that call them without the window
// program: each call appends its name (and arguments) to `fe_calls`, and
// the answers come from `fe_answers`.
#pragma once
#include <stdint.h>

#include <string>

#include "frontend/frontend.h"

struct fe_double_answers {
    int arcade_active = 0;
    int rush_mode = 0;
    int resume_available = 0;
    int resume = 1;
    int state_load = 1;
    int has_info = 0;
    resume_info info = {};
    uint32_t score = 0;
    int mission = 0;
    int max_scale = 4;
    int32_t rush_defeated = 0, rush_total = 0;
    uint32_t rush_cleared = 0;
    int32_t arcade_score = 0;
    uint64_t arcade_frames = 0;
    uint32_t continues_used = 0;
    SDL_Gamepad* gamepad[2] = {};
};

extern std::string fe_calls;        // "fe_play;fe_window_size 3;" ...
extern std::string fe_last_notice;  // the text of the last fe_notify
extern fe_double_answers fe_answers;

// Clears the log, the notice and the answers.
void fe_double_reset(void);
