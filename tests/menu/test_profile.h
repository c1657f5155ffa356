// A profile of the menu tests' own with the stand-in game's sound tables.
#pragma once
#include "gamedata/game_profile.h"

// The built-in profile with other sound tables: the stand-in's rows, and
// optionally no mode table or stop sequence of its own (the defaults).
struct test_sound_profile {
    game_profile_desc p;
    explicit test_sound_profile(bool own_tables = true);
};
