// The front-end operations as the menus see them while this build has none
// of them: slots, resume, game modes and the small operations do nothing,
// and there is no saved game, mission or score.
#include "host/frontend.h"
#include "host/input_calls.h"

void fe_state_save(void) {}
void fe_state_load(void) {}
void fe_dev_menu(void) {}

int fe_resume_available(void) { return 0; }
int fe_resume(void) { return 0; }
int fe_resume_info(resume_info*) { return 0; }
SDL_Texture* fe_resume_thumbnail(void) { return nullptr; }
uint32_t fe_score_p1(void) { return 0; }
int fe_mission_now(void) { return 0; }

int fe_arcade_active(void) { return 0; }
void fe_arcade_start(int32_t) {}
void fe_rush_start(void) {}
int fe_rush_mode(void) { return 0; }
int32_t fe_rush_result(int32_t*, int32_t*, uint32_t*) { return 0; }
uint32_t fe_arcade_result(int32_t*, uint64_t*, uint32_t*) { return 0; }
void fe_mission_start(int) {}
void fe_reset(void) {}
void fe_back_to_start(void) {}

SDL_Gamepad* fe_gamepad(int) { return nullptr; }
SDL_Gamepad* fe_player_gamepad(int) { return nullptr; }
void fe_cycle_gamepad(int, int) {}
int fe_save_config(void) { return 0; }
void fe_apply_video(void) {}
void fe_apply_volume(void) {}
void fe_play(void) {}
void fe_service(void) {}
void fe_apply_blood(void) {}
void fe_quit(void) {}
void fe_window_size(int) {}
int fe_max_window_scale(void) { return 1; }
