/*
 * Points profile_in_use at the caller's profile without copying, so it must stay alive.
 */
#include "gamedata/profile_seam.h"

#include "gamedata/game_profile.h"

void profile_install(const game_profile_desc* p) { profile_in_use = p ? p : &game_profile; }
