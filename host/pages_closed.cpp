// The front-end operations as the menus see them while this build has none
// of them: game modes and the small operations do nothing.
#include "host/frontend.h"
#include "host/input_calls.h"

void fe_dev_menu(void) {}

int fe_arcade_active(void) { return 0; }
void fe_arcade_start(int32_t) {}
void fe_rush_start(void) {}
int fe_rush_mode(void) { return 0; }
int32_t fe_rush_result(int32_t*, int32_t*, uint32_t*) { return 0; }
uint32_t fe_arcade_result(int32_t*, uint64_t*, uint32_t*) { return 0; }
void fe_mission_start(int) {}
void fe_reset(void) {}
void fe_back_to_start(void) {}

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
